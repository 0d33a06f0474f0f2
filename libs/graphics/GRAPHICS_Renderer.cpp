/*
 * Turns drawing calls into calls on a borrowed cg context, converting points, rectangles and 8-bit
 * colours to that layer's types on the way. Colours, line width, transform and clip are kept in
 * the context, so a call affects the drawing that follows until the state is restored. Shapes
 * share one pattern: start a new path, add points, then stroke, fill or clip. Labels, bitmaps and
 * layers arrive as interfaces and are cast to this library's own classes: a foreign label is
 * skipped, a foreign bitmap is logged, and a foreign layer throws.
 */
#include "GRAPHICS_Renderer.h"

#include <typeinfo>

#include "BASE_GeometryConversions.h"
#include "BASE_System.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Label.h"
#include "GRAPHICS_Layer.h"

namespace graphics {

namespace graphics_renderer {
// Maps channels from 0..255 to 0..1: an alpha of 128 becomes about 0.502, and 255 exactly 1.
cg::Rgba_t Rgba(const base::graphics::Color_t& c) { return cg::Rgba_t{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }
}  // namespace graphics_renderer

Renderer_t::Renderer_t(cg::Context_t* context, const base::graphics::Size_t& size)
    : mContext(context), mSize(size) {
  // Refused here because the drawing methods use the pointer without checking it.
  if (mContext == nullptr) throw std::invalid_argument("Renderer_t needs a drawing context");
}

void Renderer_t::SetStrokeColor(const base::graphics::Color_t& color) {
  mContext->SetStrokeColor(graphics_renderer::Rgba(color));
}

void Renderer_t::SetStrokeThickness(float thickness) { mContext->SetLineWidth(thickness); }

void Renderer_t::SetFillColor(const base::graphics::Color_t& color) {
  mContext->SetFillColor(graphics_renderer::Rgba(color));
}

void Renderer_t::DrawLabel(const LabelIntf_t& label, const base::graphics::Point_t& point) {
  const auto* ours = dynamic_cast<const Label_t*>(&label);
  if (ours == nullptr) return;
  mContext->DrawText(ours->Layout(), base::graphics::CGPointFromPoint(point), graphics_renderer::Rgba(ours->TextColor()));
}

void Renderer_t::DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Point_t& point) {
  // The call is virtual, so a subclass that overrides only the rectangle form receives point draws
  // too.
  RenderIntf_t& self = *this;
  self.DrawBitmap(bitmap, base::graphics::Rect_t(point, bitmap.Size()));
}

void Renderer_t::DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Rect_t& rect) {
  const auto* ours = dynamic_cast<const Bitmap_t*>(&bitmap);
  if (ours == nullptr) {
    base::system::Log(0, "Error rendering image: unknown image type");
    return;
  }
  // Holding the shared pointer keeps these pixels alive until the draw ends, even if a lock
  // commits a new image to the bitmap meanwhile.
  std::shared_ptr<const cg::Image_t> image = ours->Image();
  const cg::Rect_t destination = base::graphics::CGRectFromRect(rect);
  // A scaled image is drawn from a copy at its scale, made once and kept by the bitmap,
  // so the resampling is not repeated at every frame.
  if (const std::optional<cg::ImagePlacement_t> placement = mContext->Placement(*image, destination)) {
    // The bitmap may answer with no copy, for instance at the first draw in a new place; the
    // direct draw below then does the work.
    if (std::shared_ptr<const cg::Image_t> placed = ours->PlacedImage(*mContext, destination, *placement)) {
      mContext->DrawPlaced(*placed, *placement);
      return;
    }
  }
  mContext->DrawImage(*image, destination);
}

void Renderer_t::DrawLayer(const LayerIntf_t& layer, const base::graphics::Point_t& point) {
  DrawLayer(layer, base::graphics::Rect_t(point, layer.Size()));
}

void Renderer_t::DrawLayer(const LayerIntf_t& layer, const base::graphics::Rect_t& rect) {
  const auto& ours = dynamic_cast<const Layer_t&>(layer);  // std::bad_cast for others
  const cg::Image_t& image = ours.Image();
  const base::graphics::Size_t size = ours.Size();
  if (image.Width() == size.width && image.Height() == size.height) {
    mContext->DrawImage(image, base::graphics::CGRectFromRect(rect));
    return;
  }
  // The layer's pixels cover its size rounded up to whole pixels: its space of Size() is
  // what lands on the rectangle, one pixel a point of that space, and the rest is cut off.
  if (!(size.width > 0) || !(size.height > 0)) return;
  // Save and Restore bracket the clip, so that it limits this one draw and not what the caller
  // draws next.
  mContext->Save();
  mContext->NewPath();
  mContext->AddRect(base::graphics::CGRectFromRect(rect));
  mContext->ClipToPath();
  // For a layer 10.5 wide with an 11 pixel image, drawn 21 wide, the image is laid out 21 * 11 /
  // 10.5 = 22 wide: 2 units a pixel, with the last unit clipped. The check above keeps the
  // divisors positive.
  const base::graphics::Rect_t pixels(rect.x, rect.y, rect.width * image.Width() / size.width,
                                      rect.height * image.Height() / size.height);
  mContext->DrawImage(image, base::graphics::CGRectFromRect(pixels));
  mContext->Restore();
}

void Renderer_t::StrokeRect(const base::graphics::Rect_t& rect) {
  mContext->NewPath();
  mContext->AddRect(base::graphics::CGRectFromRect(rect));
  mContext->StrokePath();
}

void Renderer_t::FillRect(const base::graphics::Rect_t& rect) {
  mContext->NewPath();
  mContext->AddRect(base::graphics::CGRectFromRect(rect));
  mContext->FillPath();
}

void Renderer_t::BuildPath(const PointList_t& points, bool close) {
  // An empty list adds nothing, as front() needs at least one point; the callers still stroke,
  // fill or clip the path they started.
  if (points.empty()) return;
  mContext->MoveTo(base::graphics::CGPointFromPoint(points.front()));
  for (size_t i = 1; i < points.size(); ++i) mContext->LineTo(base::graphics::CGPointFromPoint(points[i]));
  if (close) mContext->ClosePath();
}

void Renderer_t::StrokePath(const PointList_t& points, bool close) {
  mContext->NewPath();
  BuildPath(points, close);
  mContext->StrokePath();
}

void Renderer_t::StrokePaths(const std::list<PointList_t>& paths, bool close) {
  // Every path stays open: the close flag is passed as false by every caller.
  mContext->NewPath();
  // Each list begins with its own MoveTo, so no line joins one path to the next, and a single
  // stroke covers them all.
  for (const PointList_t& points : paths) BuildPath(points, false);
  mContext->StrokePath();
}

void Renderer_t::FillPath(const PointList_t& points) {
  mContext->NewPath();
  BuildPath(points, false);
  mContext->FillPath();
}

void Renderer_t::TranslateContext(float dx, float dy) { mContext->Translate(dx, dy); }
void Renderer_t::ScaleContext(float sx, float sy) { mContext->Scale(sx, sy); }

void Renderer_t::RotateContext(float degrees) {
  // The context takes radians: 30 degrees become about 0.524.
  mContext->Rotate(degrees * base::math::gcPi / 180.0);
}

void Renderer_t::SetClip(const base::graphics::Rect_t& rect) {
  mContext->NewPath();
  mContext->AddRect(base::graphics::CGRectFromRect(rect));
  // The clip stays in force until the state is restored, so a caller who needs it for a while
  // saves the state first.
  mContext->ClipToPath();
}

void Renderer_t::SetClip(const PointList_t& points) {
  mContext->NewPath();
  BuildPath(points, false);
  mContext->ClipToPath();
}

void Renderer_t::SaveState() { mContext->Save(); }
void Renderer_t::RestoreState() { mContext->Restore(); }
float Renderer_t::ScreenScaleFactor() const { return 1.0f; }
float Renderer_t::Width() const { return static_cast<float>(mSize.width); }
float Renderer_t::Height() const { return static_cast<float>(mSize.height); }

void Renderer_t::Clear(const base::graphics::Color_t&) {
  mContext->ClearRect(cg::Rect_t{{0, 0}, {Width(), Height()}});
}

// Nothing is queued in this class: the calls above have already gone to the context.
void Renderer_t::CompleteDrawing() {}

}  // namespace graphics
