// The graphics-factory holder and the pixel helpers of gauge pictures.
#include <gtest/gtest.h>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ImageHelpers.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace hud_imagehelpers_tests {

using base::graphics::Color_t;
using base::graphics::Rect_t;

// Packs the four channels into one unsigned number, so a single comparison covers colour and alpha
// together.
uint32_t Argb(const Color_t& c) { return static_cast<uint32_t>(c.ARGB()); }

// The factory holder is shared by the whole program. A new factory is installed before each test
// and removed after it, so no test depends on what another left behind.
class HudImageHelpers : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // A bitmap with the given pixels set (the rest transparent).
  std::unique_ptr<graphics::BitmapIntf_t> Picture(int w, int h, std::vector<std::tuple<int, int, Color_t>> pixels) {
    // Works only while a factory is installed, which SetUp sees to. The lock ends with this
    // function, so callers take a lock of their own.
    auto bitmap = hud::GraphicsFactory().CreateBitmap(w, h);
    auto lock = bitmap->PixelLock();
    for (const auto& [x, y, c] : pixels) lock->SetColorAt(x, y, c);
    return bitmap;
  }
};

TEST(HudGraphicsFactory, ThrowsUntilInstalledAndTheLatestInstallWins) {
  // Empties the holder first, so the throw is tested whatever ran before.
  hud::DestroyGraphicsFactory();
  try {
    hud::GraphicsFactory();
    // Reached only when the call returns; without it a missing throw would pass unnoticed.
    ADD_FAILURE();
  } catch (const base::except::Exception_t& e) {
    EXPECT_EQ(e.Message(), L"InitializeGraphicsFactory() needs to be called first.");
    EXPECT_NE(e.File().find("HUD_GraphicsFactory"), std::string::npos);
  }
  auto first = std::make_shared<graphics::Factory_t>();
  auto second = std::make_shared<graphics::Factory_t>();
  hud::InitializeGraphicsFactory(first);
  EXPECT_EQ(&hud::GraphicsFactory(), first.get());
  // Made by the first factory and kept across the change to the second.
  auto made = hud::GraphicsFactory().CreateBitmap(3, 3);
  hud::InitializeGraphicsFactory(second);
  EXPECT_EQ(&hud::GraphicsFactory(), second.get());
  first.reset();
  EXPECT_EQ(made->Size().width, 3);  // objects of the first stay valid
  hud::DestroyGraphicsFactory();
  EXPECT_EQ(hud::cDefaultTemplateFilename, L"_Default_1_r.cwt");
}

// A failed load gives null and one line on standard output. The wording tells a path without a
// file from a file that is no picture.
TEST_F(HudImageHelpers, ImageAtPathLogsWhatWentWrong) {
  tlx::test::TempFolder_t folder;
  const std::wstring missing = folder.PathOf("missing.png");
  // Named like a picture but holding text, so the file is found and the decoding fails.
  const std::wstring text = folder.MakeTextFile("text.png", "no picture");
  const std::wstring good = folder.PathOf("good.png");
  tlx::test::PngFixture_t{1, 1, tlx::test::PngFixture_t::Kind_t::grey, {9}}.Write(base::string::ToUtf8(good));
  // An empty path and a folder count as not found, and the path is quoted as given: the folder
  // keeps its closing slash.
  const struct {
    std::wstring path;
    bool loads;
    std::string log;
  } cases[] = {
      {L"", false, "Image file not found at path: ''\n"},
      {folder.PathOf(""), false, "Image file not found at path: '" + folder.Path().string() + "/'\n"},
      {missing, false, "Image file not found at path: '" + base::string::ToUtf8(missing) + "'\n"},
      {text, false, "Failed to load image at path: '" + base::string::ToUtf8(text) + "'\n"},
      {good, true, ""},
  };
  for (const auto& c : cases) {
    // Reading the captured output also ends the capture, so every turn starts its own.
    testing::internal::CaptureStdout();
    auto image = hud::ImageAtPath(c.path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
    EXPECT_EQ(image != nullptr, c.loads);
  }
}

// Only the alpha of the source counts: the white pixel takes the new colour outright.
TEST_F(HudImageHelpers, ColoredImageKeepsTheShapeAndFoldsInTheAlpha) {
  auto source = Picture(3, 2, {{0, 0, Color_t(255, 255, 255, 255)}, {2, 1, Color_t(64, 64, 64, 128)}});
  auto lock = source->PixelLock();
  // Gives a new bitmap and leaves the source alone. At alpha 128 the channels come to 200 * 128 /
  // 255 = 100.39, then 50.2 and 25.1, stored as 100, 50 and 25.
  auto colored = hud::ColoredImage(*lock, Color_t(200, 100, 50, 255));
  auto out = colored->PixelLock();
  EXPECT_EQ(out->PixelBounds().width, 3);
  EXPECT_EQ(Argb(out->ColorAt(0, 0)), Argb(Color_t(200, 100, 50, 255)));
  // f = 128 / 255: each channel cut, not rounded.
  EXPECT_EQ(Argb(out->ColorAt(2, 1)), Argb(Color_t(100, 50, 25, 128)));
  EXPECT_EQ(out->ColorAt(1, 0).a, 0);
  out.reset();
  // The alpha of the new colour is multiplied in as well: at 0 even the opaque pixel becomes zero
  // in all four channels.
  auto clear = hud::ColoredImage(*lock, Color_t(200, 100, 50, 0));
  EXPECT_EQ(Argb(clear->PixelLock()->ColorAt(0, 0)), 0u);
}

// The overlay changes the locked pixels in place, so the results are read through the same lock.
TEST_F(HudImageHelpers, ColorOverlayCoversOnlyDrawnPixels) {
  auto picture = Picture(3, 1, {{0, 0, Color_t(0, 255, 0, 255)}, {1, 0, Color_t(0, 64, 0, 64)}});
  auto lock = picture->PixelLock();
  hud::ColorOverlay(Color_t(255, 0, 0, 255), *lock);
  EXPECT_EQ(Argb(lock->ColorAt(0, 0)), Argb(Color_t(255, 0, 0, 255)));
  const Color_t translucent = lock->ColorAt(1, 0);
  EXPECT_EQ(translucent.r, 255);
  EXPECT_EQ(translucent.g, 0);
  EXPECT_EQ(translucent.b, 0);
  // An opaque overlay makes the thin pixel opaque too instead of keeping its alpha of 64. The sum
  // 1 + a - a may end just under 1 and be cut to 254, so both values pass.
  EXPECT_GE(translucent.a, 254);
  // A pixel with nothing drawn stays empty; ordinary blending would have painted it red.
  EXPECT_EQ(Argb(lock->ColorAt(2, 0)), 0u);
  // Half-transparent red over opaque green, in single precision with every channel cut:
  // green 255 * (1 - 128/255) and alpha 1 + a - a both fall just short of a whole value.
  auto green = Picture(1, 1, {{0, 0, Color_t(0, 255, 0, 255)}});
  auto greenLock = green->PixelLock();
  hud::ColorOverlay(Color_t(255, 0, 0, 128), *greenLock);
  // Exact arithmetic would give (128, 127, 0, 255); the cut takes one from green and one from
  // alpha.
  EXPECT_EQ(Argb(greenLock->ColorAt(0, 0)), Argb(Color_t(128, 126, 0, 254)));
}

TEST_F(HudImageHelpers, TrimmedFrameIsTheSmallestRectangleOfDrawnPixels) {
  const Color_t ink(0, 0, 0, 255);
  std::vector<std::tuple<int, int, Color_t>> firstRow;
  for (int x = 0; x < 10; ++x) firstRow.emplace_back(x, 0, ink);
  // An empty picture gives an empty frame, but one that is a single pixel wide comes back whole.
  // In the last row x runs from 2 to 6 and y from 1 to 8, so the size is 5 by 8; alpha 1 already
  // counts as drawn.
  const struct {
    int w, h;
    std::vector<std::tuple<int, int, Color_t>> pixels;
    Rect_t expected;
  } cases[] = {
      {1, 5, {}, Rect_t(0, 0, 1, 5)},
      {10, 10, {}, Rect_t(0, 0, 0, 0)},
      {10, 10, {{3, 7, ink}}, Rect_t(3, 7, 1, 1)},
      {10, 10, firstRow, Rect_t(0, 0, 10, 1)},
      {10, 10, {{2, 8, ink}, {6, 1, Color_t(0, 0, 0, 1)}}, Rect_t(2, 1, 5, 8)},
  };
  for (const auto& c : cases) {
    auto picture = Picture(c.w, c.h, c.pixels);
    const Rect_t r = hud::TrimmedImageFrame(*picture->PixelLock());
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

// Draws nothing. Thickness and colour are set by separate calls before a stroke, so each stroke is
// stored with the values in force at that moment.
class StrokeRecorder_t : public graphics::Renderer_t {
 public:
  using Renderer_t::Renderer_t;
  void SetStrokeThickness(float t) override { thickness = t; }
  void SetStrokeColor(const Color_t& c) override { color = c; }
  void StrokeRect(const Rect_t& r) override { strokes.push_back({r, thickness, Argb(color)}); }
  struct Stroke_t {
    Rect_t rect;
    float thickness;
    uint32_t color;
  };
  float thickness = 0;
  Color_t color;
  std::vector<Stroke_t> strokes;
};

TEST_F(HudImageHelpers, SelectionOutlineIsBlackUnderWhiteOutsideTheRectangle) {
  // The image and the context are there to construct the recorder. They are declared first, so
  // they outlive it.
  cg::Image_t image(1, 1);
  cg::Context_t context(image);
  StrokeRecorder_t recorder(&context, base::graphics::Size_t(1, 1));
  hud::DrawSelectionRect(Rect_t(10, 10, 20, 20), recorder, Rect_t(0, 0, 100, 100), 2);
  // Stops here on a wrong count, as both strokes are read by index below.
  ASSERT_EQ(recorder.strokes.size(), 2u);
  // The order matters: the thin white line is drawn over the wider black one, which leaves a dark
  // rim on both sides.
  EXPECT_EQ(recorder.strokes[0].thickness, 2.0f);
  EXPECT_EQ(recorder.strokes[0].color, Argb(Color_t(0, 0, 0, 255)));
  EXPECT_EQ(recorder.strokes[1].thickness, 1.0f);
  EXPECT_EQ(recorder.strokes[1].color, Argb(Color_t(255, 255, 255, 255)));
  const Rect_t r = recorder.strokes[0].rect;
  // The outline lies 3 outside on each side: 10 - 3 = 7, and 20 + 2 * 3 = 26.
  EXPECT_EQ(r.x, 7);
  EXPECT_EQ(r.y, 7);
  EXPECT_EQ(r.width, 26);
  // Kept inside the bounds, less half the line.
  StrokeRecorder_t edge(&context, base::graphics::Size_t(1, 1));
  hud::DrawSelectionRect(Rect_t(0, 0, 20, 20), edge, Rect_t(0, 0, 100, 100), 1);
  // The left side is held at 2. The width of 24 puts the right side at 26, still outside the
  // rectangle that ends at 20.
  EXPECT_EQ(edge.strokes[0].rect.x, 2);
  EXPECT_EQ(edge.strokes[0].rect.width, 24);
}

}  // namespace hud_imagehelpers_tests
