// The renderer: transformations, paths, clips, bitmaps and layers drawn where the drawing
// interface says, and the state stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_TestSupport.h"

namespace graphics_renderer_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using graphics_test::Target_t;

const Color_t kRed(255, 0, 0, 255);
const Color_t kBlue(0, 0, 255, 255);

// A bitmap whose every pixel is the colour.
std::unique_ptr<graphics::Bitmap_t> Solid(int width, int height, const Color_t& color) {
  auto bitmap = std::make_unique<graphics::Bitmap_t>(float(width), float(height));
  auto lock = bitmap->RenderLock();
  lock->Renderer().SetFillColor(color);
  lock->Renderer().FillRect(Rect_t(0, 0, width, height));
  return bitmap;
}

void ExpectRect(const Rect_t& actual, const Rect_t& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
}

TEST(GraphicsRenderer, RotationIsClockwiseInDegrees) {
  Target_t target;
  target.renderer.SetFillColor(kRed);
  target.renderer.RotateContext(90);
  // A 4 by 4 square whose corner touches (10, 0) lands below the origin.
  target.renderer.FillRect(Rect_t(10, -4, 4, 4));
  ExpectRect(target.Inked(), Rect_t(0, 10, 4, 4));
  const cg::Point_t p = target.context.UserToDevice({10, 0});
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 10, 1e-9);
}

TEST(GraphicsRenderer, BitmapAtAPointCoversExactlyItsRectangleUpright) {
  Target_t target;
  auto bitmap = Solid(10, 20, kBlue);
  {
    auto lock = bitmap->PixelLock();
    for (int x = 0; x < 10; ++x) lock->SetColorAt(x, 0, kRed);  // the first row red
  }
  target.renderer.DrawBitmap(*bitmap, Point_t(5, 7));
  ExpectRect(target.Inked(), Rect_t(5, 7, 10, 20));
  EXPECT_EQ(target.Count(), 200);
  EXPECT_EQ(target.At(5, 7), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(target.At(5, 8), (cg::Pixel_t{0, 0, 255, 255}));

  // Scaled into a rectangle: still upright, still exactly the rectangle.
  Target_t scaled;
  scaled.renderer.DrawBitmap(*bitmap, Rect_t(0, 0, 20, 40));
  ExpectRect(scaled.Inked(), Rect_t(0, 0, 20, 40));
  EXPECT_EQ(scaled.At(10, 0).r, 255);
  EXPECT_EQ(scaled.At(10, 39).b, 255);
}

TEST(GraphicsRenderer, ClearMakesEveryPixelTransparentWhateverTheColour) {
  Target_t target(30, 20);
  target.renderer.SetFillColor(kRed);
  target.renderer.FillRect(Rect_t(0, 0, 30, 20));
  target.renderer.Clear(kBlue);
  EXPECT_EQ(target.Count(), 0);
}

TEST(GraphicsRenderer, SmartStateRestoresTransformClipAndColours) {
  Target_t target;
  target.renderer.SetFillColor(kRed);
  {
    auto state = target.renderer.CreateSmartState();
    target.renderer.TranslateContext(50, 50);
    target.renderer.SetClip(Rect_t(0, 0, 1, 1));
    target.renderer.SetFillColor(kBlue);
  }
  const cg::Point_t origin = target.context.UserToDevice({0, 0});
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  target.renderer.FillRect(Rect_t(0, 0, 10, 10));
  EXPECT_EQ(target.Count(), 100);
  EXPECT_EQ(target.At(9, 9), (cg::Pixel_t{255, 0, 0, 255}));
  // PivotRotate-like pairs nest; a restore without a save is an error the smart state swallows.
  EXPECT_THROW(target.renderer.RestoreState(), std::logic_error);
}

TEST(GraphicsRenderer, PathsStrokeFillAndClip) {
  Target_t target;
  target.renderer.SetStrokeColor(kRed);
  target.renderer.SetStrokeThickness(4);
  target.renderer.StrokePath({Point_t(10, 10)}, false);  // one point: nothing
  target.renderer.FillPath({});                          // nothing
  EXPECT_EQ(target.Count(), 0);

  target.renderer.StrokePath({Point_t(10, 10), Point_t(30, 10)}, false);
  ExpectRect(target.Inked(), Rect_t(10, 8, 20, 4));

  Target_t closed;
  closed.renderer.SetStrokeThickness(2);
  closed.renderer.StrokePath({Point_t(10, 10), Point_t(30, 10), Point_t(30, 30)}, true);
  EXPECT_GT(closed.At(20, 20).a, 0);  // the closing diagonal
  Target_t open;
  open.renderer.SetStrokeThickness(2);
  open.renderer.StrokePath({Point_t(10, 10), Point_t(30, 10), Point_t(30, 30)}, false);
  EXPECT_EQ(open.At(20, 20).a, 0);

  Target_t two;
  two.renderer.StrokePaths({{Point_t(0, 5), Point_t(100, 5)}, {Point_t(0, 50), Point_t(100, 50)}}, false);
  EXPECT_GT(two.At(50, 5).a, 0);
  EXPECT_GT(two.At(50, 50).a, 0);

  // The polygon clip keeps the triangle's inside only.
  Target_t clipped;
  clipped.renderer.SetFillColor(kBlue);
  clipped.renderer.SetClip({Point_t(0, 0), Point_t(40, 0), Point_t(0, 40)});
  clipped.renderer.FillRect(Rect_t(0, 0, 100, 100));
  EXPECT_EQ(clipped.At(5, 5).a, 255);
  EXPECT_EQ(clipped.At(35, 35).a, 0);
  ExpectRect(clipped.Inked(), Rect_t(0, 0, 40, 40));
}

TEST(GraphicsRenderer, SizeIsTheOneGivenAtConstruction) {
  cg::Image_t image(10, 10);
  cg::Context_t context(image);
  graphics::Renderer_t renderer(&context, base::graphics::Size_t(640.5, 480));
  EXPECT_EQ(renderer.Width(), 640.5f);
  EXPECT_EQ(renderer.Height(), 480.0f);
  EXPECT_EQ(renderer.ScreenScaleFactor(), 1.0f);
}

TEST(GraphicsRenderer, ScaleByZeroHidesDrawingOnlyUntilTheStateIsRestored) {
  // A needle scaled to nothing must not take the rest of the frame with it.
  Target_t target;
  target.renderer.SetFillColor(kRed);
  {
    auto state = target.renderer.CreateSmartState();
    target.renderer.ScaleContext(0, 1);
    target.renderer.FillRect(Rect_t(0, 0, 10, 10));
  }
  EXPECT_EQ(target.Count(), 0);
  target.renderer.FillRect(Rect_t(0, 0, 10, 10));
  EXPECT_EQ(target.Count(), 100);
}

class ForeignBitmap_t : public graphics::BitmapIntf_t {
 public:
  base::graphics::Size_t Size() const override { return base::graphics::Size_t(4, 4); }
  std::unique_ptr<graphics::BitmapPixelLockIntf_t> PixelLock() override { return nullptr; }
  std::unique_ptr<graphics::BitmapRenderLockIntf_t> RenderLock() override { return nullptr; }
};

class ForeignLayer_t : public graphics::LayerIntf_t {
 public:
  graphics::RenderIntf_t& Renderer() override { throw std::logic_error("none"); }
  base::graphics::Size_t Size() const override { return base::graphics::Size_t(4, 4); }
};

TEST(GraphicsRenderer, ForeignBitmapsAreLoggedAndForeignLayersRefused) {
  Target_t target;
  testing::internal::CaptureStdout();
  target.renderer.DrawBitmap(ForeignBitmap_t(), Point_t(0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error rendering image: unknown image type\n");
  EXPECT_EQ(target.Count(), 0);
  EXPECT_THROW(target.renderer.DrawLayer(ForeignLayer_t(), Point_t(0, 0)), std::bad_cast);
}

TEST(GraphicsRenderer, LayerIsDrawnAtItsSizeOrScaled) {
  Target_t target;
  graphics::Factory_t factory;
  auto layer = factory.CreateLayer(target.renderer, base::graphics::Size_t(8, 6));
  layer->Renderer().SetFillColor(kRed);
  layer->Renderer().FillRect(Rect_t(0, 0, 8, 3));  // the top half
  target.renderer.DrawLayer(*layer, Point_t(20, 30));
  ExpectRect(target.Inked(), Rect_t(20, 30, 8, 3));
  Target_t scaled;
  scaled.renderer.DrawLayer(*layer, Rect_t(0, 0, 16, 12));
  ExpectRect(scaled.Inked(127), Rect_t(0, 0, 16, 6));  // smoothing blurs the edge row a little
  EXPECT_EQ(layer->Size().width, 8);

  // A layer of a size between whole pixels: one pixel a point all the same, cut off at
  // its size.
  auto between = factory.CreateLayer(target.renderer, base::graphics::Size_t(8.5, 6));
  between->Renderer().SetFillColor(kRed);
  between->Renderer().FillRect(Rect_t(0, 0, 8, 3));
  Target_t atPoint;
  atPoint.renderer.DrawLayer(*between, Point_t(20, 30));
  ExpectRect(atPoint.Inked(), Rect_t(20, 30, 8, 3));
  EXPECT_EQ(atPoint.At(27, 31).a, 255);
  between->Renderer().FillRect(Rect_t(0, 0, 9, 6));
  Target_t whole;
  whole.renderer.DrawLayer(*between, Point_t(20, 30));
  ExpectRect(whole.Inked(), Rect_t(20, 30, 9, 6));
  EXPECT_EQ(whole.At(27, 35).a, 255);
  EXPECT_NEAR(whole.At(28, 35).a, 128, 1);  // half of the last pixel lies inside its size
  Target_t doubled;
  doubled.renderer.DrawLayer(*between, Rect_t(0, 0, 17, 12));
  ExpectRect(doubled.Inked(127), Rect_t(0, 0, 17, 12));
  EXPECT_EQ(doubled.At(15, 5).a, 255);
}

// A scaled bitmap is drawn from a copy kept between draws; a change of its pixels, of the
// scale or of its place within a pixel is drawn as it is, never from a stale copy, and a
// bitmap over borrowed pixels shows its owner's changes.
TEST(GraphicsRenderer, ScaledBitmapsShowTheirCurrentPixelsAtEveryScale) {
  const auto drawn = [](graphics::Bitmap_t& bitmap, float scale, const Rect_t& rect) {
    Target_t target;
    target.renderer.ScaleContext(scale, scale);
    target.renderer.DrawBitmap(bitmap, rect);
    return target.At(30, 30);
  };
  auto bitmap = Solid(40, 40, kRed);
  EXPECT_EQ(drawn(*bitmap, 0.75f, Rect_t(20, 20, 40, 40)).r, 255);
  EXPECT_EQ(drawn(*bitmap, 0.75f, Rect_t(20, 20, 40, 40)).r, 255);
  {
    auto lock = bitmap->RenderLock();
    lock->Renderer().SetFillColor(kBlue);
    lock->Renderer().FillRect(Rect_t(0, 0, 40, 40));
  }
  EXPECT_EQ(drawn(*bitmap, 0.75f, Rect_t(20, 20, 40, 40)).b, 255);
  // Elsewhere and at other scales: the copy is at most two placements, none stale.
  EXPECT_EQ(drawn(*bitmap, 0.5f, Rect_t(40.5, 40.5, 40, 40)).b, 255);
  EXPECT_EQ(drawn(*bitmap, 1.5f, Rect_t(10.25, 10.25, 20, 20)).b, 255);
  EXPECT_EQ(drawn(*bitmap, 0.75f, Rect_t(20, 20, 40, 40)).b, 255);
  EXPECT_EQ(drawn(*bitmap, 0.75f, Rect_t(60, 60, 40, 40)).a, 0) << "drawn where it was before";

  std::vector<uint32_t> pixels(40 * 40, cg::PackPixel({255, 0, 0, 255}));
  graphics::Bitmap_t borrowed(
      cg::Image_t::Wrap(reinterpret_cast<unsigned char*>(pixels.data()), 40, 40, 40 * 4));
  EXPECT_EQ(drawn(borrowed, 0.75f, Rect_t(20, 20, 40, 40)).r, 255);
  std::fill(pixels.begin(), pixels.end(), cg::PackPixel({0, 255, 0, 255}));
  EXPECT_EQ(drawn(borrowed, 0.75f, Rect_t(20, 20, 40, 40)).g, 255);
}

}  // namespace graphics_renderer_tests
