// Images, bitmaps and offscreen layers drawn through the drawing context, checked by
// pixel probes: which way up an image lands, scaling, the bitmap's y-up source
// rectangles and snapshot, the part of a layer that shows, and layers of another kind.
#include <gtest/gtest.h>

#include <utility>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Layer.h"

namespace gdi_images_layers_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

using gdi::Bitmap_t;
using gdi::Color_t;
using gdi::CoreGraphicsContext_t;
using gdi::CoreGraphicsImage_t;
using gdi::Point_t;
using gdi::Rect_t;

// A picture whose top row is red and whose other rows are blue.
CoreGraphicsImage_t RedTopImage(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = y == 0 ? gcRed : gcBlue;
  }
  return CoreGraphicsImage_t(std::move(image));
}

// A bitmap whose pixel row y (top row 0) holds the opaque colour 0xFF0000yy.
void FillRowNumbers(Bitmap_t& bitmap) {
  for (unsigned long y = 0; y < bitmap.Height(); ++y) {
    for (unsigned long x = 0; x < bitmap.Width(); ++x) *bitmap.At(x, y) = 0xFF000000u | y;
  }
}

TEST(GdiImages, AnImageLandsUprightInANormalisedContextAndScalesIntoItsRectangle) {
  Bitmap_t bitmap(10, 10);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.DrawImage(Point_t(0, 0), RedTopImage(10, 10));
  EXPECT_EQ(Pixel(bitmap, 0, 0), gcRed);
  EXPECT_EQ(Pixel(bitmap, 9, 0), gcRed);
  EXPECT_EQ(Pixel(bitmap, 5, 1), gcBlue);
  EXPECT_EQ(Pixel(bitmap, 5, 9), gcBlue);
  EXPECT_EQ(context.NativeContext().SaveDepth(), 0);

  // Scaled by 2: the band of the top half (5 rows red) ends at row 10. Scaled pixels are
  // interpolated, so the probes keep away from the band's edge.
  cg::Image_t halves(10, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) halves.Row(y)[x] = y < 5 ? gcRed : gcBlue;
  }
  Bitmap_t twice(20, 20);
  CoreGraphicsContext_t scaled(twice);
  scaled.NormalizeOrientation();
  scaled.DrawImage(Rect_t(0, 0, 20, 20), CoreGraphicsImage_t(std::move(halves)));
  EXPECT_EQ(Pixel(twice, 3, 0), gcRed);
  EXPECT_EQ(Pixel(twice, 3, 8), gcRed);
  EXPECT_EQ(Pixel(twice, 3, 11), gcBlue);
  EXPECT_EQ(Pixel(twice, 19, 19), gcBlue);
}

TEST(GdiImages, AnImageInAContextStillYUpLandsUpsideDown) {
  Bitmap_t bitmap(10, 10);
  CoreGraphicsContext_t context(bitmap);
  context.DrawImage(Point_t(0, 0), RedTopImage(10, 10));
  EXPECT_EQ(Pixel(bitmap, 4, 9), gcRed);
  EXPECT_EQ(Pixel(bitmap, 4, 0), gcBlue);
}

TEST(GdiImages, ABitmapIsDrawnUprightInYUpSpaceFromItsPixelsAtTheCall) {
  Bitmap_t source(16, 16);
  FillRowNumbers(source);
  struct Case_t {
    const char* name;
    unsigned long size;
    void (*draw)(CoreGraphicsContext_t&, const Bitmap_t&);
    unsigned long firstRow;  // the source row in the target's top row
    unsigned long step;      // target rows per source row
  };
  const Case_t cases[] = {
      {"whole", 16, [](CoreGraphicsContext_t& c, const Bitmap_t& b) { c.DrawBitmap(Point_t(0, 0), b); }, 0, 1},
      {"scaled", 32, [](CoreGraphicsContext_t& c, const Bitmap_t& b) { c.DrawBitmap(Rect_t(0, 0, 32, 32), b); }, 0,
       2},
      // The source's origin is its bottom-left corner: rows 12 to 15.
      {"part", 4,
       [](CoreGraphicsContext_t& c, const Bitmap_t& b) { c.DrawBitmap(Point_t(0, 0), Rect_t(0, 0, 4, 4), b); }, 12,
       1},
      {"part scaled", 8,
       [](CoreGraphicsContext_t& c, const Bitmap_t& b) {
         c.DrawBitmap(Rect_t(0, 0, 8, 8), Rect_t(0, 12, 4, 4), b);
       },
       0, 2},
  };
  for (const Case_t& c : cases) {
    Bitmap_t target(c.size, c.size);
    CoreGraphicsContext_t context(target);
    context.AntiAlias(false);
    c.draw(context, source);
    // A scaled pixel is interpolated between its two nearest source rows.
    for (unsigned long y = 0; y < c.size; y += c.step) {
      const uint32_t expected = 0xFF000000u | (c.firstRow + y / c.step);
      const uint32_t actual = Pixel(target, 1, y);
      EXPECT_TRUE(actual == expected || (c.step > 1 && actual + 1 == expected)) << c.name << " row " << y;
    }
  }

  // Drawing into the source afterwards leaves what was drawn as it was.
  Bitmap_t target(16, 16);
  CoreGraphicsContext_t context(target);
  context.DrawBitmap(Point_t(0, 0), source);
  CoreGraphicsContext_t(source).Clear(Color_t(gcGreen));
  EXPECT_EQ(Pixel(target, 3, 5), 0xFF000005u);
  // A bitmap drawn into itself draws its own earlier pixels.
  FillRowNumbers(source);
  CoreGraphicsContext_t self(source);
  self.DrawBitmap(Point_t(0, 8), Rect_t(0, 0, 16, 8), source);
  EXPECT_EQ(Pixel(source, 0, 0), 0xFF000008u);
  EXPECT_EQ(Pixel(source, 0, 15), 0xFF00000Fu);
}

// A layer of 20 by 20 painted blue, with a red square from (5, 5) to (15, 15) in the
// layer's own coordinates whose lowest three units (y 5 to 8) are green.
glo::AutoPtr<gdi::LayerIntf_t> PaintedLayer(CoreGraphicsContext_t& context) {
  glo::AutoPtr<gdi::LayerIntf_t> layer = context.CreateLayer(gdi::Size_t(20, 20));
  gdi::RenderIntf_t& render = layer->GetRender();
  render.AntiAlias(false);
  render.SetBrush(Color_t(gcBlue));
  render.FillRectangle(Rect_t(0, 0, 20, 20));
  render.SetBrush(Color_t(gcRed));
  render.FillRectangle(Rect_t(5, 5, 10, 10));
  render.SetBrush(Color_t(gcGreen));
  render.FillRectangle(Rect_t(5, 5, 10, 3));
  return layer;
}

TEST(GdiLayers, APartOfALayerShowsAtThePointAndNothingElse) {
  Bitmap_t bitmap(20, 20);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.AntiAlias(false);
  glo::AutoPtr<gdi::LayerIntf_t> layer = PaintedLayer(context);
  EXPECT_EQ(layer->Size(), gdi::Size_t(20, 20));
  context.DrawLayer(Point_t(2, 2), Rect_t(5, 5, 10, 10), *layer);
  // In the context's coordinates the layer's y grows as the context's does.
  EXPECT_EQ(Pixel(bitmap, 2, 2), gcGreen);
  EXPECT_EQ(Pixel(bitmap, 11, 4), gcGreen);
  EXPECT_EQ(Pixel(bitmap, 11, 5), gcRed);
  EXPECT_EQ(Pixel(bitmap, 11, 11), gcRed);
  for (const Point_t p : {Point_t(1, 1), Point_t(12, 5), Point_t(5, 12), Point_t(12, 12), Point_t(19, 0)}) {
    EXPECT_EQ(Pixel(bitmap, static_cast<unsigned long>(p.x), static_cast<unsigned long>(p.y)), 0u)
        << p.x << "," << p.y;
  }
  EXPECT_EQ(context.NativeContext().SaveDepth(), 0);
}

TEST(GdiLayers, AWholeLayerLandsAtItsOriginOrScaledIntoARectangle) {
  Bitmap_t bitmap(40, 40);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.AntiAlias(false);
  glo::AutoPtr<gdi::LayerIntf_t> layer = PaintedLayer(context);
  context.Composite(false);  // drawing a layer blends whatever the mode
  context.Clear(Color_t(0xFF808080u));
  context.DrawLayer(*layer, Point_t(0, 0));
  EXPECT_EQ(Pixel(bitmap, 1, 1), gcBlue);
  EXPECT_EQ(Pixel(bitmap, 6, 6), gcGreen);
  EXPECT_EQ(Pixel(bitmap, 6, 9), gcRed);
  EXPECT_EQ(Pixel(bitmap, 30, 30), 0xFF808080u);
  context.DrawLayer(Rect_t(0, 0, 40, 40), *layer);
  EXPECT_EQ(Pixel(bitmap, 12, 12), gcGreen);
  EXPECT_EQ(Pixel(bitmap, 12, 17), gcRed);
  EXPECT_EQ(Pixel(bitmap, 35, 35), gcBlue);
  EXPECT_FALSE(context.Composite());
}

// A layer that this context did not make.
class OtherLayer_t : public gdi::LayerIntf_t {
 public:
  gdi::RenderIntf_t& GetRender() override { return mContext; }
  gdi::Size_t Size() const override { return gdi::Size_t(4, 4); }

 private:
  Bitmap_t mBitmap{4, 4};
  CoreGraphicsContext_t mContext{mBitmap};
};

// The assertion ends the process (it never reaches a catch clause).
TEST(GdiLayersDeathTest, ALayerOfAnotherKindIsABrokenPrecondition) {
  Bitmap_t bitmap(8, 8);
  CoreGraphicsContext_t context(bitmap);
  OtherLayer_t other;
  EXPECT_DEATH(context.DrawLayer(other, Point_t(0, 0)), "");
  EXPECT_DEATH(context.DrawLayer(Rect_t(0, 0, 8, 8), other), "");
  EXPECT_DEATH(context.DrawLayer(Point_t(0, 0), Rect_t(0, 0, 2, 2), other), "");
}

TEST(GdiLayers, ALayerOfNoPixelsIsNotMade) {
  Bitmap_t bitmap(8, 8);
  CoreGraphicsContext_t context(bitmap);
  EXPECT_THROW(context.CreateLayer(gdi::Size_t(0, 5)), gdi::LayerFactoryException_t);
  EXPECT_THROW(context.CreateLayer(gdi::Size_t(40000, 5)), gdi::LayerFactoryException_t);
  // The layer outlives the context that made it.
  glo::AutoPtr<gdi::LayerIntf_t> layer;
  {
    Bitmap_t other(4, 4);
    CoreGraphicsContext_t maker(other);
    layer.reset(maker.CreateLayer(gdi::Size_t(3, 3)).release());
  }
  layer->GetRender().SetBrush(Color_t(gcRed));
  layer->GetRender().FillRectangle(Rect_t(0, 0, 3, 3));
  context.DrawLayer(*layer, Point_t(0, 0));
  EXPECT_EQ(Pixel(bitmap, 1, 6), gcRed);
}

TEST(GdiImages, TheNativeBitmapHoldsTheImageUprightAndIsMadeOnce) {
  CoreGraphicsImage_t image = RedTopImage(6, 4);
  Bitmap_t& first = image.NativeBitmap();
  EXPECT_EQ(first.Width(), 6u);
  EXPECT_EQ(first.Height(), 4u);
  EXPECT_EQ(Pixel(first, 2, 0), gcRed);
  EXPECT_EQ(Pixel(first, 2, 3), gcBlue);
  image.Crop(Rect_t(0, 0, 2, 2));
  EXPECT_EQ(&image.NativeBitmap(), &first);
}

TEST(GdiImages, MaskingWithAColourMakesASilhouette) {
  glo::AutoPtr<CoreGraphicsImage_t> none;
  gdi::MaskImageWithColor(none, Color_t(gcRed));
  EXPECT_FALSE(none.get());

  cg::Image_t picture(2, 1);
  picture.Row(0)[0] = 0xFFFFFFFFu;  // white: fully kept
  picture.Row(0)[1] = 0u;           // transparent: dropped
  glo::AutoPtr<CoreGraphicsImage_t> image(new CoreGraphicsImage_t(std::move(picture)));
  const CoreGraphicsImage_t* before = image.get();
  gdi::MaskImageWithColor(image, Color_t(0x80102030u));
  ASSERT_TRUE(image.get());
  EXPECT_NE(image.get(), before);
  EXPECT_EQ(image->Image().Row(0)[0], 0xFF102030u);  // the colour's alpha is not used
  EXPECT_EQ(image->Image().Row(0)[1], 0u);
}

}  // namespace gdi_images_layers_test
