// Parts kept from one pass to the next: every pass through the keeping renderer gives the
// very pixels of drawing everything afresh, over sequences where some parts change at
// some frames and not at others.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CG_Context.h"
#include "CG_DrawnTiles.h"
#include "CG_Image.h"
#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_KeptParts.h"
#include "GRAPHICS_Renderer.h"

namespace graphics_keptparts_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// A panel of premultiplied pixels with alpha that varies across it, as gauge faces have.
std::unique_ptr<graphics::Bitmap_t> Panel(int width, int height, uint8_t shade) {
  auto bitmap = std::make_unique<graphics::Bitmap_t>(float(width), float(height));
  auto lock = bitmap->PixelLock();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t a = static_cast<uint8_t>(40 + (x * 7 + y * 3) % 200);
      lock->SetColorAt(x, y, Color_t(static_cast<uint8_t>(shade * a / 255), static_cast<uint8_t>(a / 2), 0, a));
    }
  }
  return bitmap;
}

// What one frame shows: the inputs of each part.
struct Frame_t {
  double needle;           // the needle's angle in degrees
  std::wstring text;       // the value's text
  bool overlapBefore;      // something drawn under the dial by the part before it
  Color_t firstColor;      // the colour the third gauge starts with
  bool newPicture;         // the fourth gauge's picture changed (same bitmap, new pixels)
  bool valueKnown;         // the first gauge draws its needle and text
  float dialLeft = 10;     // where the dock puts the dial (outside the parts)
};

struct Scene_t {
  graphics::Factory_t factory;
  std::unique_ptr<graphics::Bitmap_t> dial = Panel(90, 90, 200);
  std::unique_ptr<graphics::Bitmap_t> face = Panel(70, 40, 90);
  std::unique_ptr<graphics::Bitmap_t> changing = Panel(50, 50, 30);
  std::unique_ptr<graphics::FontIntf_t> font = factory.CreateFont({L"DejaVu Sans"}, 14);

  void Draw(graphics::RenderIntf_t& renderer, const Frame_t& frame) {
    renderer.SaveState();
    renderer.SetClip(Rect_t(0, 0, kWidth, kHeight));
    // A part drawn before the dial that now and then draws under it.
    renderer.DrawPart([&](graphics::RenderIntf_t& part) {
      part.SetFillColor(Color_t(0, 90, 200, 160));
      part.FillRect(Rect_t(250, 10, 20, 20));
      if (frame.overlapBefore) part.FillRect(Rect_t(20, 30, 40, 30));
    });
    // A dial: its face, then a turned needle and the value's text.
    renderer.SaveState();
    renderer.TranslateContext(frame.dialLeft, 10);
    renderer.DrawPart([&](graphics::RenderIntf_t& part) {
      part.DrawBitmap(*dial, Point_t(0, 0));
      part.DrawBitmap(*face, Rect_t(10.5, 20.25, 70, 40));
      if (!frame.valueKnown) return;
      part.SaveState();
      part.TranslateContext(45, 45);
      part.RotateContext(static_cast<float>(frame.needle));
      part.SetFillColor(Color_t(250, 40, 10, 255));
      part.FillPath({Point_t(-2, 0), Point_t(0, -40), Point_t(2, 0)});
      part.RestoreState();
      auto label = factory.CreateLabel(frame.text, *font, Color_t(255, 255, 255, 230), {});
      part.DrawLabel(*label, Point_t(20, 60));
    });
    renderer.RestoreState();
    // A gauge that never changes, across a tile edge.
    renderer.SaveState();
    renderer.TranslateContext(120, 50);
    renderer.DrawPart([&](graphics::RenderIntf_t& part) {
      part.SetStrokeColor(Color_t(255, 255, 0, 200));
      part.SetStrokeThickness(3);
      part.StrokeRect(Rect_t(0, 0, 60, 30));
      part.StrokePath({Point_t(0, 40), Point_t(30, 70), Point_t(60, 40)}, false);
    });
    renderer.RestoreState();
    // A gauge whose first colour changes now and then, with a marker after it.
    renderer.DrawPart([&](graphics::RenderIntf_t& part) {
      part.SetFillColor(frame.firstColor);
      part.FillRect(Rect_t(200, 120, 80, 60));
      part.SetFillColor(Color_t(0, 0, 0, 128));
      part.FillRect(Rect_t(210 + frame.needle / 10, 130, 6, 6));
    });
    // A picture whose pixels change while the bitmap stays the same object.
    renderer.DrawPart([&](graphics::RenderIntf_t& part) {
      if (frame.newPicture) {
        auto lock = changing->RenderLock();
        lock->Renderer().SetFillColor(Color_t(0, 255, 0, 255));
        lock->Renderer().FillRect(Rect_t(5, 5, 10, 10));
      }
      part.DrawBitmap(*changing, Point_t(130, 130));
    });
    renderer.RestoreState();
  }
};

// The frames: runs of unchanged frames, a needle that turns, text that changes every few
// frames (also alone), a gauge unknown for two frames, the dial moved by the dock, drawing under the first gauge, a first colour
// changed (the part's beginning differs from what was kept) and a changed picture.
const std::vector<Frame_t>& Frames() {
  static const Color_t a(30, 30, 200, 200), b(200, 30, 30, 140);
  static const std::vector<Frame_t> frames = {
      {10, L"12.3", false, a, false, true}, {10, L"12.3", false, a, false, true},
      {10, L"12.3", false, a, false, true}, {10, L"12.7", false, a, false, true},
      {10, L"12.7", false, a, false, true}, {10, L"12.7", false, a, false, true, 14},
      {10, L"12.7", false, a, false, true, 14}, {14, L"12.3", false, a, false, true},
      {18, L"12.4", false, a, false, true}, {18, L"12.4", false, a, false, true},
      {18, L"12.4", true, a, false, true},  {22, L"12.4", true, a, false, true},
      {22, L"12.5", false, b, false, true}, {22, L"12.5", false, b, true, true},
      {22, L"12.5", false, b, false, true}, {22, L"12.5", false, a, false, false},
      {22, L"12.5", false, a, false, false}, {26, L"12.6", false, a, false, true},
      {26, L"12.6", false, a, true, true},  {26, L"12.6", false, a, false, true},
      {30, L"12.6", false, a, false, true}, {30, L"12.6", false, a, false, true},
  };
  return frames;
}

std::vector<uint8_t> Bytes(const cg::Image_t& image) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < image.Height(); ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(image.Row(y));
    bytes.insert(bytes.end(), row, row + static_cast<std::size_t>(image.Width()) * 4);
  }
  return bytes;
}

TEST(GraphicsKeptParts, EveryPassDrawsThePixelsOfDrawingEverything) {
  // Twice over the frames: the second time starts from what the first left kept.
  Scene_t plainScene;
  Scene_t keptScene;
  cg::Image_t kept(kWidth, kHeight);
  cg::DrawnTiles_t tiles;
  tiles.Reset(kept);
  graphics::KeptParts_t parts;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < Frames().size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + " frame " + std::to_string(i));
      const Frame_t& frame = Frames()[i];
      cg::Image_t plain(kWidth, kHeight);
      {
        cg::Context_t context(plain);
        graphics::Renderer_t renderer(&context, base::graphics::Size_t(kWidth, kHeight));
        plainScene.Draw(renderer, frame);
      }
      tiles.Clear(kept);
      {
        cg::Context_t context(kept);
        context.TrackDrawnTiles(&tiles);
        graphics::Renderer_t renderer(&context, base::graphics::Size_t(kWidth, kHeight));
        graphics::KeptPartsRenderer_t keeping(renderer, kept, tiles, parts);
        keptScene.Draw(keeping, frame);
        // The renderer's state is back where it was: a restore more would throw.
        EXPECT_EQ(context.SaveDepth(), 0);
      }
      ASSERT_EQ(Bytes(plain), Bytes(kept));
      // Every drawn pixel lies in a marked tile (the next frame clears only those).
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          if (kept.Row(y)[x] != 0) {
            ASSERT_TRUE(tiles.Drawn(x / cg::DrawnTiles_t::kTile, y / cg::DrawnTiles_t::kTile)) << x << "," << y;
          }
        }
      }
    }
  }
  // The kept paths were taken: beginnings copied back, and parts drawn again when their
  // beginning turned out changed.
  const graphics::KeptParts_t::Counts_t& counts = parts.Counts();
  EXPECT_EQ(counts.parts, 2 * 5 * Frames().size());
  EXPECT_GT(counts.reused, counts.parts * 2 / 5);
  EXPECT_GT(counts.drawnAgain, 0u);
  EXPECT_GT(counts.tilesCopied, counts.reused);
}

TEST(GraphicsKeptParts, AnotherTargetSizeOrForgottenPartsDrawAfresh) {
  Scene_t scene;
  graphics::KeptParts_t parts;
  const Frame_t& frame = Frames()[0];
  for (const int width : {kWidth, kWidth, kWidth - 64, kWidth - 64, kWidth}) {
    SCOPED_TRACE(width);
    cg::Image_t plain(width, kHeight);
    {
      cg::Context_t context(plain);
      graphics::Renderer_t renderer(&context, base::graphics::Size_t(width, kHeight));
      scene.Draw(renderer, frame);
    }
    cg::Image_t kept(width, kHeight);
    cg::DrawnTiles_t tiles;
    tiles.Reset(kept);
    const std::size_t before = parts.Counts().reused;
    {
      cg::Context_t context(kept);
      context.TrackDrawnTiles(&tiles);
      graphics::Renderer_t renderer(&context, base::graphics::Size_t(width, kHeight));
      graphics::KeptPartsRenderer_t keeping(renderer, kept, tiles, parts);
      scene.Draw(keeping, frame);
    }
    ASSERT_EQ(Bytes(plain), Bytes(kept));
    if (width == kWidth - 64) parts.Forget();
    // After a change of size nothing kept for the other size is used.
    if (width != kWidth) {
      EXPECT_EQ(parts.Counts().reused, before);
    }
  }
}

}  // namespace graphics_keptparts_tests
