// Images, bitmaps and layers drawn through the drawing context.
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "BASE_Exception.h"
#include "CG_Context.h"
#include "GDI_Bitmap.h"
#include "GDI_Color.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Layer.h"

namespace gdi {

namespace gdi_core_graphics_images {

// Draws the picture into the rectangle the way the y-up drawing model does: its top row
// along the rectangle's higher y edge, so that it stands upright in a y-up space.
void DrawUpYImage(cg::Context_t& context, const cg::Image_t& image, const Rect_t& rect) {
  if (image.Empty()) return;
  context.Save();
  // The origin moves to the higher y edge and the y axis is then turned over. For a rectangle from
  // y 20 to 60, the picture's top row lands at 60 and its lower end at 20.
  context.Translate(rect.GetLeft(), rect.GetBottom());
  context.Scale(1, -1);
  context.DrawImage(image, cg::Rect_t{{0, 0}, {rect.GetWidth(), rect.GetHeight()}});
  context.Restore();
}

// The part of the bitmap's pixels at the call that the source rectangle covers in the
// bitmap's y-up space.
CoreGraphicsImage_t SnapshotPart(const Bitmap_t& bitmap, const Rect_t& source) {
  CoreGraphicsImage_t snapshot(bitmap);
  const double height = static_cast<double>(bitmap.Height());
  // Crop counts rows from the top, the source rectangle from the bottom. In a bitmap 100 high, a
  // source at y 10 with height 20 starts at row 100 - 10 - 20 = 70. Crop also cuts off what lies
  // outside the bitmap, so the part can be smaller than the source.
  snapshot.Crop(Rect_t(source.GetLeft(), height - source.GetTop() - source.GetHeight(), source.GetWidth(),
                       source.GetHeight()));
  return snapshot;
}

// The layer as one this layer's contexts make; any other kind is a broken precondition.
const Layer_t& NativeLayerOf(LayerIntf_t& layer) {
  const Layer_t* native = dynamic_cast<const Layer_t*>(&layer);
  BASE_ASSERT(native);
  return *native;
}

}  // namespace gdi_core_graphics_images

void CoreGraphicsContext_t::DrawImage(const Point_t& point, const CoreGraphicsImage_t& image) {
  RenderIntf_t& render = *this;
  // The size is in drawing units, so a picture 200 pixels wide at scale 2 covers 100 units.
  render.DrawImage(Rect_t(point.x, point.y, static_cast<double>(image.Width()), static_cast<double>(image.Height())),
                   image);
}

void CoreGraphicsContext_t::DrawImage(const Rect_t& rect, const CoreGraphicsImage_t& image) {
  InPushedState([&] {
    // This flip and the one inside DrawUpYImage cancel out, so the top row lands on the
    // rectangle's lower y edge: for y 20 to 60 it goes to 40 in the flipped space and from there
    // to 60 - 40 = 20. Images thus stand upright in a y-down space, bitmaps and layers in a y-up
    // one.
    mContext->Translate(rect.GetLeft(), rect.GetBottom());
    mContext->Scale(1, -1);
    gdi_core_graphics_images::DrawUpYImage(*mContext, image.Image(), Rect_t(0, 0, rect.GetWidth(), rect.GetHeight()));
  });
}

void CoreGraphicsContext_t::DrawBitmap(const Point_t& point, const Bitmap_t& bitmap) {
  const CoreGraphicsImage_t snapshot(bitmap);
  // One pixel covers one unit. DrawUpYImage saves and restores the context itself, so no pushed
  // state is needed.
  gdi_core_graphics_images::DrawUpYImage(
      *mContext, snapshot.Image(),
      Rect_t(point.x, point.y, snapshot.Image().Width(), snapshot.Image().Height()));
}

void CoreGraphicsContext_t::DrawBitmap(const Rect_t& rect, const Bitmap_t& bitmap) {
  const CoreGraphicsImage_t snapshot(bitmap);
  gdi_core_graphics_images::DrawUpYImage(*mContext, snapshot.Image(), rect);
}

void CoreGraphicsContext_t::DrawBitmap(const Point_t& point, const Rect_t& source, const Bitmap_t& bitmap) {
  const CoreGraphicsImage_t part = gdi_core_graphics_images::SnapshotPart(bitmap, source);
  gdi_core_graphics_images::DrawUpYImage(*mContext, part.Image(),
                                         Rect_t(point.x, point.y, part.Image().Width(), part.Image().Height()));
}

void CoreGraphicsContext_t::DrawBitmap(const Rect_t& destination, const Rect_t& source, const Bitmap_t& bitmap) {
  const CoreGraphicsImage_t part = gdi_core_graphics_images::SnapshotPart(bitmap, source);
  // Whatever is left of the source after cropping is stretched over the whole destination, also
  // when the source reached beyond the bitmap.
  gdi_core_graphics_images::DrawUpYImage(*mContext, part.Image(), destination);
}

glo::AutoPtr<LayerIntf_t> CoreGraphicsContext_t::CreateLayer(const Size_t& size) {
  return glo::AutoPtr<LayerIntf_t>(new Layer_t(size, *this));
}

void CoreGraphicsContext_t::DrawLayer(LayerIntf_t& layer, const Point_t& point) {
  InPushedState([&] {
    // The layer is composed with normal blending whatever mode the caller has set; the change is
    // made inside the pushed state to keep it from later drawing.
    mContext->SetBlendMode(cg::BlendMode_t::normal);
    const Layer_t& native = gdi_core_graphics_images::NativeLayerOf(layer);
    gdi_core_graphics_images::DrawUpYImage(*mContext, native.NativeLayer(), Rect_t(point, native.Size()));
  });
}

void CoreGraphicsContext_t::DrawLayer(const Rect_t& destination, LayerIntf_t& layer) {
  InPushedState([&] {
    mContext->SetBlendMode(cg::BlendMode_t::normal);
    const Layer_t& native = gdi_core_graphics_images::NativeLayerOf(layer);
    gdi_core_graphics_images::DrawUpYImage(*mContext, native.NativeLayer(), destination);
  });
}

void CoreGraphicsContext_t::DrawLayer(const Point_t& point, const Rect_t& source, LayerIntf_t& layer) {
  InPushedState([&] {
    mContext->SetBlendMode(cg::BlendMode_t::normal);
    const Layer_t& native = gdi_core_graphics_images::NativeLayerOf(layer);
    // The whole layer is drawn below, so the clip is what limits the result to the source part.
    // The clip must come before the drawing and stay inside the pushed state.
    SetClip(Rect_t(point.x, point.y, source.GetWidth(), source.GetHeight()));
    // The layer is shifted so that the source's corner meets the point: with point (100, 100) and
    // source corner (30, 10), the layer's origin goes to (70, 90).
    gdi_core_graphics_images::DrawUpYImage(
        *mContext, native.NativeLayer(),
        Rect_t(Point_t(point.x - source.GetLeft(), point.y - source.GetTop()), native.Size()));
  });
}

Bitmap_t& CoreGraphicsImage_t::NativeBitmap() const {
  if (!mNativeBitmap) {
    // The bitmap is sized in drawing units, not pixels: a picture 200 pixels wide at scale 2 gives
    // a bitmap 100 wide.
    glo::SmartPtr_t<Bitmap_t> bitmap(new Bitmap_t(static_cast<unsigned long>(Width()),
                                                  static_cast<unsigned long>(Height())));
    CoreGraphicsContext_t context(*bitmap);
    // Turned y-down first, so that the image lands upright with its top-left corner at
    // the bitmap's top-left pixel.
    context.NormalizeOrientation();
    context.DrawImage(Point_t(0, 0), *this);
    // Stored only once the drawing is done, so an exception on the way leaves the cache empty and
    // the next call starts over. The image keeps the bitmap, and the returned reference must not
    // outlive it.
    mNativeBitmap = bitmap;
  }
  return *mNativeBitmap;
}

void MaskImageWithColor(glo::AutoPtr<CoreGraphicsImage_t>& image, const Color_t& color) {
  if (!image.get()) return;
  const cg::Image_t& source = image->Image();
  if (source.Empty()) return;
  Bitmap_t bitmap(static_cast<unsigned long>(source.Width()), static_cast<unsigned long>(source.Height()));
  {
    // The context lives only in this block, so it is gone before the loop below reads the bitmap's
    // pixels.
    glo::AutoPtr<RenderIntf_t> render = NativeContext(bitmap);
    CoreGraphicsContext_t* context = dynamic_cast<CoreGraphicsContext_t*>(render.get());
    if (!context) return;
    // The components go from 0 to 255 to the 0 to 1 range; the colour's own alpha is not used, the
    // fill is opaque.
    context->NativeContext().SetFillColor(
        cg::Rgba_t{color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0, 1.0});
    context->NativeContext().NewPath();
    context->NativeContext().AddRect(cg::Rect_t{{0, 0}, {double(source.Width()), double(source.Height())}});
    context->NativeContext().FillPath();
  }
  // The grey view of the source takes each pixel's red sample; it acts as alpha over the
  // filled bitmap.
  cg::Image_t masked(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y) {
    const uint32_t* from = source.Row(y);
    const uint32_t* fill = bitmap.At(0, static_cast<unsigned long>(y));
    uint32_t* to = masked.Row(y);
    for (int x = 0; x < source.Width(); ++x) {
      // Only red counts, not the source's own alpha: an opaque black pixel becomes fully
      // transparent and an opaque white one takes the full colour.
      const unsigned alpha = cg::UnpackPixel(from[x]).r;
      const cg::Pixel_t paint = cg::UnpackPixel(fill[x]);
      // Adding 127 rounds to the nearest value: channel 200 at alpha 128 gives 25727 / 255 = 100,
      // and alpha 255 leaves a channel unchanged. Scaling alpha along with the colours keeps the
      // pixel premultiplied.
      const auto scaled = [alpha](unsigned channel) { return static_cast<uint8_t>((channel * alpha + 127) / 255); };
      to[x] = cg::PackPixel(cg::Pixel_t{scaled(paint.r), scaled(paint.g), scaled(paint.b), scaled(paint.a)});
    }
  }
  // This has to come last, because source refers into the image being replaced. The new object
  // starts with scale 1 and an identifier of its own.
  image.reset(new CoreGraphicsImage_t(std::move(masked)));
}

}  // namespace gdi
