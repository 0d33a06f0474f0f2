// Bitmaps, their locks, PNG loading and writing, and five-part bitmaps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_FivePartBitmap.h"
#include "GRAPHICS_Renderer.h"
#include "GRAPHICS_TestSupport.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace graphics_bitmap_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using tlx::test::PngFixture_t;

// Gives the message of the std::invalid_argument that f throws. When f throws nothing, the
// placeholder text makes the comparison fail readably; an exception of another type passes through
// and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(GraphicsBitmap, SizesAreTruncatedToWholePixels) {
  // The fraction is dropped, not rounded: 10.9 gives 10, where rounding would give 11.
  graphics::Bitmap_t bitmap(10.9f, 3.2f);
  EXPECT_EQ(bitmap.Size().width, 10);
  EXPECT_EQ(bitmap.Size().height, 3);
  // A negative size becomes zero.
  EXPECT_EQ(graphics::Bitmap_t(-3.0f, 5.0f).Size().width, 0);
  auto lock = bitmap.PixelLock();
  // (9, 2) is the last pixel of the 10 x 3 bitmap, and a new bitmap starts out transparent.
  EXPECT_EQ(lock->ColorAt(9, 2).a, 0);
}

TEST(GraphicsBitmap, PixelAccessOutsideTheBitmapThrows) {
  graphics::Bitmap_t bitmap(4, 3);
  auto lock = bitmap.PixelLock();
  const std::string message = "X or Y is out of bounds of the bitmap";
  // Valid x runs from 0 to 3 and y from 0 to 2, so 4 and 3 are the first values past the end.
  EXPECT_EQ(ErrorOf([&] { lock->ColorAt(4, 0); }), message);
  EXPECT_EQ(ErrorOf([&] { lock->ColorAt(0, 3); }), message);
  EXPECT_EQ(ErrorOf([&] { lock->ColorAt(-1, 0); }), message);
  EXPECT_EQ(ErrorOf([&] { lock->SetColorAt(0, -1, Color_t()); }), message);
  // Large enough for the biggest copy asked for below, 16 * 4 = 64 bytes, so the buffer itself is
  // never the limit.
  unsigned char bytes[64] = {};
  const std::string copy = "Line size or count is out of bounds of bitmap";
  // A line holds 4 pixels of 4 bytes, 16 in all: 17 is one byte too long. The next call asks for 4
  // lines of a bitmap with 3, and the last passes a negative length.
  EXPECT_EQ(ErrorOf([&] { lock->CopyRawBytes(bytes, 17, 1); }), copy);
  EXPECT_EQ(ErrorOf([&] { lock->CopyRawBytes(bytes, 16, 4); }), copy);
  EXPECT_EQ(ErrorOf([&] { lock->CopyRawBytes(bytes, -4, 1); }), copy);
}

TEST(GraphicsBitmap, OnlyOneLockAtATimeAndOnlyChangesAreCommitted) {
  graphics::Bitmap_t bitmap(4, 4);
  // Keeping the old image alive also keeps its address from being reused, so the pointer
  // comparisons below really tell a new image from the old one.
  const auto original = bitmap.Image();
  {
    auto render = bitmap.RenderLock();
    ASSERT_TRUE(render);
    render->Renderer();
    // While one lock lives, a request for either kind gives an empty pointer instead of waiting.
    EXPECT_FALSE(bitmap.PixelLock());
    EXPECT_FALSE(bitmap.RenderLock());
  }
  // Asking for the renderer counts as a change: a new image with the same pixels.
  const auto afterRender = bitmap.Image();
  EXPECT_NE(afterRender, original);
  {
    auto lock = bitmap.PixelLock();
    // Only a read, so ending this lock must leave the bitmap with the very same image object.
    lock->ColorAt(1, 1);
  }
  EXPECT_EQ(bitmap.Image(), afterRender);
  {
    auto lock = bitmap.PixelLock();
    lock->SetColorAt(1, 2, Color_t(200, 100, 50, 255));
    // Readers see the old image until the lock ends.
    EXPECT_EQ(cg::UnpackPixel(bitmap.Image()->Row(2)[1]).a, 0);
  }
  EXPECT_NE(bitmap.Image(), afterRender);
  auto lock = bitmap.PixelLock();
  // A new lock starts from the committed pixels, so the change made under the previous one shows
  // here.
  EXPECT_EQ(lock->ColorAt(1, 2).ARGB(), Color_t(200, 100, 50, 255).ARGB());
}

TEST(GraphicsBitmap, ALockHeldOnAnotherThreadGivesAnEmptyResult) {
  graphics::Bitmap_t bitmap(4, 4);
  auto lock = bitmap.PixelLock();
  bool empty = false;
  // The request must return at once: if it waited for the lock held by this thread, join() would
  // never come back. Joining also makes it sound to read the flag afterwards.
  std::thread([&] { empty = bitmap.PixelLock() == nullptr; }).join();
  EXPECT_TRUE(empty);
}

TEST(GraphicsBitmap, RawBytesAreRedGreenBlueAlphaFromTheStart) {
  graphics::Bitmap_t bitmap(2, 2);
  {
    auto lock = bitmap.PixelLock();
    unsigned char bytes[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // One line of 8 bytes is two pixels, exactly the first row. The last four bytes of the array
    // are not copied, which the transparent pixel at (0, 1) confirms.
    lock->CopyRawBytes(bytes, 8, 1);
    EXPECT_EQ(lock->ColorAt(0, 0).ARGB(), Color_t(10, 20, 30, 40).ARGB());
    EXPECT_EQ(lock->ColorAt(1, 0).ARGB(), Color_t(50, 60, 70, 80).ARGB());
    EXPECT_EQ(lock->ColorAt(0, 1).a, 0);
  }
  auto lock = bitmap.PixelLock();
  // Read through a second lock, so the values have been through a commit and come back unchanged.
  EXPECT_EQ(lock->ColorAt(1, 0).ARGB(), Color_t(50, 60, 70, 80).ARGB());
}

TEST(GraphicsBitmap, BorrowedMemoryReceivesTheCommittedPixels) {
  // Declared before the bitmap, so that the borrowed memory outlives it.
  std::vector<uint32_t> frame(3 * 2, 0);
  // 12 is the length of a row in bytes: 3 pixels of 4 bytes.
  graphics::Bitmap_t bitmap(cg::Image_t::Wrap(reinterpret_cast<unsigned char*>(frame.data()), 3, 2, 12));
  {
    auto lock = bitmap.RenderLock();
    lock->Renderer().SetFillColor(Color_t(0, 255, 0, 255));
    lock->Renderer().FillRect(Rect_t(0, 0, 3, 2));
  }
  // Index 5 is the last pixel, row 1 * 3 + column 2. It is checked after the block because the
  // pixels arrive when the lock ends.
  EXPECT_EQ(frame[5], 0xFF00FF00u);
}

TEST(GraphicsBitmap, PngFilesOfEveryKindLoadOpaqueWhereTheyHaveNoAlpha) {
  tlx::test::TempFolder_t folder;
  // Grey and palette pictures take one byte a pixel, and rgb takes three, hence 2 * 2 * 3 = 12
  // bytes. The palette lists red as entry 0 and green as entry 1.
  const std::vector<std::pair<std::string, PngFixture_t>> files = {
      {"grey.png", {2, 2, PngFixture_t::Kind_t::grey, {0, 50, 100, 255}}},
      {"rgb.png", {2, 2, PngFixture_t::Kind_t::rgb, std::vector<uint8_t>(12, 90)}},
      {"palette.png", {2, 2, PngFixture_t::Kind_t::palette, {0, 1, 1, 0}, {255, 0, 0, 0, 255, 0}}},
  };
  for (const auto& [name, fixture] : files) {
    const std::wstring path = folder.PathOf(name);
    fixture.Write(base::string::ToUtf8(path));
    graphics::Bitmap_t bitmap(path);
    EXPECT_EQ(bitmap.Size().width, 2) << name;
    auto lock = bitmap.PixelLock();
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(lock->ColorAt(x, y).a, 255) << name;
  }
  graphics::Bitmap_t palette(folder.PathOf("palette.png"));
  // The pixel at (1, 0) holds index 1, so it must come out green: indices are looked up, not taken
  // as grey levels.
  EXPECT_EQ(palette.PixelLock()->ColorAt(1, 0).ARGB(), Color_t(0, 255, 0, 255).ARGB());

  // A file that cannot be read and a file that is no PNG give different messages.
  EXPECT_EQ(ErrorOf([&] { graphics::Bitmap_t(folder.PathOf("missing.png")); }), "Image file could not be read in");
  EXPECT_EQ(ErrorOf([&] { graphics::Bitmap_t(folder.MakeTextFile("text.png", "not a picture")); }),
            "Image data could not be interpreted as a png");
}

TEST(GraphicsWriter, WritesPngsIntoNewFoldersThatReadBackTheSame) {
  tlx::test::TempFolder_t folder;
  graphics::Factory_t factory;
  auto bitmap = factory.CreateBitmap(5, 4);
  {
    auto lock = bitmap->PixelLock();
    lock->SetColorAt(0, 0, Color_t(255, 0, 0, 255));
    // A half-transparent pixel in the far corner shows that alpha and colour both survive the
    // round trip, and that rows and columns keep their order.
    lock->SetColorAt(4, 3, Color_t(0, 0, 128, 128));
  }
  // None of the folders a, b and c exists yet; the writer has to create them.
  const std::wstring path = folder.PathOf("a/b/c/frame.png");
  auto writer = factory.CreateWriter();
  ASSERT_TRUE(writer->WritePNG(*bitmap, path));
  graphics::Bitmap_t back(path);
  EXPECT_EQ(back.Size().width, 5);
  auto lock = back.PixelLock();
  EXPECT_EQ(lock->ColorAt(0, 0).ARGB(), Color_t(255, 0, 0, 255).ARGB());
  EXPECT_EQ(lock->ColorAt(4, 3).ARGB(), Color_t(0, 0, 128, 128).ARGB());
  EXPECT_EQ(lock->ColorAt(2, 2).a, 0);

  // A bitmap class the writer does not know. It must be refused with false, without leaving a file
  // behind.
  class Other_t : public graphics::BitmapIntf_t {
   public:
    base::graphics::Size_t Size() const override { return {}; }
    std::unique_ptr<graphics::BitmapPixelLockIntf_t> PixelLock() override { return nullptr; }
    std::unique_ptr<graphics::BitmapRenderLockIntf_t> RenderLock() override { return nullptr; }
  };
  EXPECT_FALSE(writer->WritePNG(Other_t(), folder.PathOf("other.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "other.png"));

  // A file where a folder is needed: the write fails and says so.
  folder.MakeTextFile("blocked", "x");
  // The log line goes to standard output, so it is captured around the failing call.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(writer->WritePNG(*bitmap, folder.PathOf("blocked/frame.png")));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Failed to write image to path: " + (folder.Path() / "blocked/frame.png").string()),
            std::string::npos);
}


// One recorded draw: the size of the bitmap tells which piece it was, and the rectangle where it
// went.
struct Drawn_t {
  base::graphics::Size_t bitmap;
  Rect_t rect;
};

// Records rectangle draws instead of passing them to the context, so that the layout can be
// checked as numbers. Overriding one DrawBitmap hides the other overload, which the using
// declaration brings back.
class Recorder_t : public graphics::Renderer_t {
 public:
  explicit Recorder_t(cg::Context_t* context) : Renderer_t(context, base::graphics::Size_t(100, 100)) {}
  void DrawBitmap(const graphics::BitmapIntf_t& bitmap, const Rect_t& rect) override {
    drawn.push_back({bitmap.Size(), rect});
  }
  using Renderer_t::DrawBitmap;
  std::vector<Drawn_t> drawn;
};

TEST(GraphicsFivePartBitmap, PiecesAreLaidOutAroundTheCentre) {
  tlx::test::TempFolder_t folder;
  // Pieces of widths 3, 1, 5, 1, 4 and heights 2, 2, 6, 2, 2, each told apart by its size.
  const int widths[5] = {3, 1, 5, 1, 4};
  const int heights[5] = {2, 2, 6, 2, 2};
  std::wstring paths[5];
  for (int i = 0; i < 5; ++i) {
    PngFixture_t piece{widths[i], heights[i], PngFixture_t::Kind_t::grey,
                       std::vector<uint8_t>(widths[i] * heights[i], 200)};
    paths[i] = folder.PathOf("piece" + std::to_string(i) + ".png");
    piece.Write(base::string::ToUtf8(paths[i]));
  }
  graphics::Factory_t factory;
  auto bar = factory.CreateFivePartBitmap(paths[0], paths[1], paths[2], paths[3], paths[4], true);
  // 3 + 5 + 4 = 12: the stretched second and fourth pieces do not count towards the minimum.
  // Across the bar the tallest piece decides, here 6.
  EXPECT_EQ(bar->MinimumWidth(), 12);
  EXPECT_EQ(bar->MinimumHeight(), 6);

  cg::Image_t image(100, 100);
  cg::Context_t context(image);
  Recorder_t recorder(&context);
  bar->Render(recorder, Rect_t(10, 20, 12, 8));  // exactly the minimum width
  ASSERT_EQ(recorder.drawn.size(), 5u);
  // second, fourth, first, fifth, third; the stretched pieces are 1 point wide.
  const double cx = 16;
  // At the minimum width the stretched pieces have no room of their own: (12 - 3 - 5 - 4) / 2 = 0,
  // plus 1 point of overlap. Each begins half a point before the end of its neighbour, so the
  // second starts at 10 + 3 - 0.5 = 12.5.
  const Rect_t expected[5] = {Rect_t(10 + 3 - 0.5, 20, 1, 8), Rect_t(cx + 2.5 - 0.5, 20, 1, 8), Rect_t(10, 20, 3, 8),
                              Rect_t(22 - 4, 20, 4, 8), Rect_t(cx - 2.5, 20, 5, 8)};
  // The stretched pieces come first and the fixed ones after, so that the fixed ones cover the
  // overlapping ends. The second and fourth are both 1 wide, so their x tells them apart.
  const int order[5] = {1, 3, 0, 4, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(recorder.drawn[i].bitmap.width, widths[order[i]]) << i;
    EXPECT_DOUBLE_EQ(recorder.drawn[i].rect.x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(recorder.drawn[i].rect.y, expected[i].y) << i;
    EXPECT_DOUBLE_EQ(recorder.drawn[i].rect.width, expected[i].width) << i;
    EXPECT_DOUBLE_EQ(recorder.drawn[i].rect.height, expected[i].height) << i;
  }

  auto column = factory.CreateFivePartBitmap(paths[0], paths[1], paths[2], paths[3], paths[4], false);
  // The same rules turned upright: 2 + 6 + 2 = 10 high, and as wide as the widest piece, 5.
  EXPECT_EQ(column->MinimumHeight(), 10);
  EXPECT_EQ(column->MinimumWidth(), 5);
  Recorder_t vertical(&context);
  column->Render(vertical, Rect_t(0, 0, 7, 30));
  ASSERT_EQ(vertical.drawn.size(), 5u);
  // The stretched length: half of the 20 points left over, plus the 1 point of overlap, gives 11.
  const double s = (30 - 2 - 6 - 2) * 0.5 + 1;
  EXPECT_DOUBLE_EQ(vertical.drawn[0].rect.y, 2 - 0.5);
  EXPECT_DOUBLE_EQ(vertical.drawn[0].rect.height, s);
  // The centre piece is 6 high around the middle at 15, so it spans 12 to 18, and the fourth piece
  // starts half a point before its end, at 17.5.
  EXPECT_DOUBLE_EQ(vertical.drawn[1].rect.y, 15 + 3 - 0.5);
  // Entries 3 and 4 are the fifth and third pieces, in drawing order: the fifth ends at 30, so it
  // starts at 28.
  EXPECT_DOUBLE_EQ(vertical.drawn[3].rect.y, 28);
  EXPECT_DOUBLE_EQ(vertical.drawn[4].rect.y, 12);
  EXPECT_DOUBLE_EQ(vertical.drawn[4].rect.width, 7);

  // One missing picture makes the whole creation fail.
  EXPECT_THROW(factory.CreateFivePartBitmap(paths[0], L"/nonexistent.png", paths[2], paths[3], paths[4], true),
               std::invalid_argument);
}

// A scaled copy is made for a place the picture comes back to (a gauge drawn at every
// tick, or twice a frame at two places), not for one it leaves at once (a marker on the
// move), which is drawn directly: through the renderer both show the image's own pixels.
TEST(GraphicsBitmap, ScaledCopiesAreMadeForPlacesDrawnAgain) {
  cg::Image_t picture(30, 20);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // Alpha rises from 40 to 40 + 29 * 7 = 243, so it fits its byte and no pixel is fully opaque
      // or fully clear.
      const uint32_t alpha = uint32_t(40 + x * 7);
      // The factors y / 20, 1 / 3 and x / 30 are all below 1, so no colour channel exceeds the
      // alpha of its pixel.
      picture.Row(y)[x] = alpha << 24 | (alpha * uint32_t(y) / 20) << 16 | (alpha / 3) << 8 | alpha * uint32_t(x) / 30;
    }
  }
  graphics::Bitmap_t bitmap{cg::Image_t(picture.Copy())};
  cg::Image_t target(200, 120);
  cg::Context_t context(target);
  // Asks for the copy as the renderer does, at 45 x 30 for a 30 x 20 picture, a scale of 1.5 both
  // ways. Only x varies between calls.
  const auto ask = [&](double x) {
    const cg::Rect_t where{{x, 30.5}, {45, 30}};
    const auto placement = context.Placement(picture, where);
    EXPECT_TRUE(placement);
    return placement ? bitmap.PlacedImage(context, where, *placement) : nullptr;
  };
  // Three places seen once each, like a marker on the move: no copy is made for any of them.
  for (const double x : {10.25, 11.5, 12.75}) EXPECT_EQ(ask(x), nullptr) << x;
  // The second request in a row for 12.75 makes the copy, and the third must return the same
  // object, not a new one.
  const auto kept = ask(12.75);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ask(12.75), kept);
  // A first visit to another place gives no copy, yet it must not cost the first place the copy it
  // has.
  EXPECT_EQ(ask(60.5), nullptr);
  EXPECT_NE(ask(12.75), nullptr);
  const auto other = ask(60.5);
  ASSERT_NE(other, nullptr);
  // Both copies are held at once, so a picture drawn at two places in turn does not have them made
  // again and again.
  EXPECT_EQ(ask(12.75), kept);
  EXPECT_EQ(ask(60.5), other);

  // Drawn at a new place each time and at one place again and again, through the renderer,
  // as the image drawn directly.
  for (const bool moving : {true, false}) {
    SCOPED_TRACE(moving);
    cg::Image_t viaBitmap(200, 120), direct(200, 120);
    graphics::Bitmap_t drawn{cg::Image_t(picture.Copy())};
    for (int step = 0; step < 4; ++step) {
      // Moving gives 20.25, 29.75, 39.25 and 48.75, never the same place twice; otherwise all four
      // draws share one place and can use the kept copy.
      const double x = moving ? 20.25 + 9.5 * step : 20.25;
      {
        // A new context for each step, as for a new frame: the copy is kept by the bitmap, so it
        // has to serve contexts made later.
        cg::Context_t c(viaBitmap);
        graphics::Renderer_t renderer(&c, base::graphics::Size_t(200, 120));
        renderer.DrawBitmap(drawn, Rect_t(x, 40.5, 45, 30));
      }
      cg::Context_t c(direct);
      c.DrawImage(picture, {{x, 40.5}, {45, 30}});
    }
    // The translucent draws build up in both targets in the same order, so a difference in any
    // step would still show here. The match must be exact, with no tolerance.
    int differing = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 200; ++x) differing += viaBitmap.Row(y)[x] != direct.Row(y)[x];
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace graphics_bitmap_tests
