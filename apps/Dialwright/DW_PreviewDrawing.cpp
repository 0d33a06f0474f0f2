/*
 * Computes where a gauge or template lands in the preview area and draws it there over an optional
 * background picture. DrawPreview chooses the path by the view's type, gets the frame from
 * WidgetDrawFrame or WidgetDockDrawFrame, then paints picture, dashed outline and view in that
 * order. For a gauge, the frame it returns and the factor from PreviewScale fit together, so
 * ScaledPoint can turn a preview position back into the gauge's own coordinates.
 */
#include "DW_PreviewDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Font.h"
#include "GRAPHICS_Label.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_WidgetDock.h"

namespace dw_preview_drawing {

// The readout's font and colours, made once per process.
const graphics::Font_t& PointTextFont() {
  static const graphics::Font_t font({L"Arial"}, 12);
  return font;
}
const base::graphics::Color_t scTextColor(0, 0, 0, 255);
// The alpha of 200 lets the drawing beneath show faintly through the readout's box.
const base::graphics::Color_t scFillColor(255, 255, 255, 200);

// Draws the source rectangle of the picture into the destination: the whole picture is
// scaled so that the source fills the destination, and clipped to the destination.
void DrawPicturePart(cg::Context_t& context, const cg::Image_t& picture, const base::graphics::Rect_t& source,
                     const base::graphics::Rect_t& destination) {
  if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0) return;
  const double sx = destination.width / source.width;
  const double sy = destination.height / source.height;
  // Save and Restore bracket the clip, which would otherwise cut off everything drawn later.
  context.Save();
  context.NewPath();
  context.AddRect({{destination.x, destination.y}, {destination.width, destination.height}});
  context.ClipToPath();
  // The whole picture is shifted so that the source's corner meets the destination's. With source
  // x 50 and width 100 in a picture 200 wide, and destination x 10 and width 300, sx is 3: the
  // picture starts at -140, is 600 wide, and its columns 50 to 150 cover 10 to 310.
  context.DrawImage(picture, {{destination.x - source.x * sx, destination.y - source.y * sy},
                              {picture.Width() * sx, picture.Height() * sy}});
  context.Restore();
}

}  // namespace dw_preview_drawing

namespace app {

// The rectangle's own origin is dropped. A side larger than the bounds starts at 0 instead of a
// negative offset: width 80 in 200 gives x 60, width 300 in 200 gives x 0.
base::graphics::Rect_t CenteredFrame(const base::graphics::Rect_t& r, const base::graphics::Size_t& bounds) {
  base::graphics::Rect_t result(0, 0, r.width, r.height);
  if (bounds.width > r.width) result.x = (bounds.width - r.width) / 2;
  if (bounds.height > r.height) result.y = (bounds.height - r.height) / 2;
  return result;
}

double ScaleFactor(double w, double h, const base::graphics::Size_t& bounds) {
  // The smaller ratio lets both sides fit: 100 by 50 in 300 by 100 gives min(3, 2) = 2, so 200 by
  // 100.
  return std::min(bounds.width / w, bounds.height / h);
}

// Finds the largest centred part of a W by H picture with the proportions of r, so that filling r
// crops but does not distort. For r of 200 by 100 and a 400 by 400 picture, a is 2 and the part is
// 400 by 200 at y 100.
base::graphics::Rect_t BackgroundSourceRect(const base::graphics::Rect_t& r, double W, double H) {
  const double a = r.width / r.height;
  if (r.height / H > r.width / W) return base::graphics::Rect_t((W - a * H) / 2, 0, a * H, H);
  return base::graphics::Rect_t(0, (H - W / a) / 2, W, W / a);
}

base::graphics::Rect_t WidgetDrawFrame(const base::graphics::Rect_t& frame, bool scaleToFit,
                                       const base::graphics::Size_t& bounds) {
  base::graphics::Rect_t r = frame;
  if (scaleToFit) {
    const double s = ScaleFactor(frame.width, frame.height, bounds);
    r.width *= s;
    r.height *= s;
  }
  return CenteredFrame(r, bounds);
}

base::graphics::Rect_t WidgetDockDrawFrame(const base::graphics::Rect_t& frame,
                                           const std::optional<base::graphics::Size_t>& picture, bool scaleToFit,
                                           const base::graphics::Size_t& bounds) {
  base::graphics::Rect_t r(0, 0, frame.width, frame.height);
  if (picture) {
    r.width = picture->width;
    r.height = picture->height;
  }
  if (scaleToFit) {
    double w = r.width;
    double h = r.height;
    if (!picture) {
      // Without a picture the frame takes the proportions of the bounds and so fills them: height
      // 100 in bounds of 800 by 400 gives width 200, then scale 4 gives 800 by 400.
      w = bounds.width / bounds.height * r.height;
      r.width = w;
      h = r.height;
    }
    const double s = ScaleFactor(w, h, bounds);
    r.width *= s;
    r.height *= s;
  }
  return CenteredFrame(r, bounds);
}

base::graphics::Size_t PreviewFrameSize(const base::graphics::Size_t& scrollBounds, bool scaleToFit,
                                        const std::optional<base::graphics::Rect_t>& viewFrame) {
  base::graphics::Size_t size = scrollBounds;
  // An unscaled view may exceed the visible area, so each side grows separately: bounds of 400 by
  // 300 with a 500 by 200 view give 500 by 300.
  if (!scaleToFit && viewFrame) {
    size.width = std::max(size.width, viewFrame->width);
    size.height = std::max(size.height, viewFrame->height);
  }
  return size;
}

double PreviewScale(const hud::View_t* view, bool scaleToFit, const base::graphics::Size_t& bounds) {
  if (!view || !scaleToFit) return 1;
  const auto frame = view->Frame();
  return ScaleFactor(frame.width, frame.height, bounds);
}

void DrawDashedLine(cg::Context_t& context, const base::graphics::Rect_t& r,
                    const std::optional<base::graphics::Color_t>& color) {
  context.Save();
  // Opacity is forced to 1, so a transparent background colour still gives a visible outline.
  // Without a colour, the context's current stroke colour stays in use.
  if (color) context.SetStrokeColor({color->r / 255.0, color->g / 255.0, color->b / 255.0, 1.0});
  context.SetLineDash(0, {3.0});
  context.NewPath();
  context.AddRect({{r.x, r.y}, {r.width, r.height}});
  context.StrokePath();
  context.Restore();
}

base::graphics::Rect_t DrawPreview(cg::Context_t& context, const hud::View_t& view, const cg::Image_t* background,
                                   bool scaleToFit, const base::graphics::Size_t& bounds) {
  graphics::Renderer_t renderer(&context, bounds);
  // An empty picture counts as none, so its size does not replace the template's frame.
  const bool usable = background && !background->Empty();
  if (const auto* dock = dynamic_cast<const hud::WidgetDock_t*>(&view)) {
    std::optional<base::graphics::Size_t> picture;
    if (usable) picture = base::graphics::Size_t(background->Width(), background->Height());
    const auto r = WidgetDockDrawFrame(dock->Frame(), picture, scaleToFit, bounds);
    if (usable) {
      // The frame was derived from the picture's own size, so the whole picture fits it without
      // cropping.
      dw_preview_drawing::DrawPicturePart(context, *background,
                                          base::graphics::Rect_t(0, 0, background->Width(), background->Height()), r);
    }
    DrawDashedLine(context, r, std::nullopt);
    dock->Draw(renderer, r);
    return r;
  }
  const auto* widget = dynamic_cast<const hud::Widget_t*>(&view);
  const auto r = WidgetDrawFrame(view.Frame(), scaleToFit, bounds);
  if (usable) {
    dw_preview_drawing::DrawPicturePart(context, *background,
                                        BackgroundSourceRect(r, background->Width(), background->Height()), r);
  }
  std::optional<base::graphics::Color_t> outline;
  if (widget) outline = widget->Group().BackgroundColor();
  DrawDashedLine(context, r, outline);
  // Drawn last, so the gauge covers the picture and the outline where they overlap.
  view.Draw(renderer, r);
  return r;
}

base::graphics::Point_t ScaledPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& frame,
                                    double scale) {
  // The origin goes first because it is in preview units: x 130 with the frame at 30 and scale 2
  // gives 50. The scale must not be zero.
  return base::graphics::Point_t((point.x - frame.x) / scale, (point.y - frame.y) / scale);
}

std::wstring PointReadoutText(const base::graphics::Point_t& gaugePoint) {
  // Truncation goes toward zero, so 12.9 reads 12 and -0.5 reads 0; the integer cast keeps
  // decimals out of the text.
  const auto whole = [](double v) { return std::to_wstring(static_cast<long long>(std::trunc(v))); };
  return whole(gaugePoint.x) + L", " + whole(gaugePoint.y);
}

void DrawPointReadout(graphics::RenderIntf_t& renderer, const base::graphics::Point_t& point,
                      const base::graphics::Rect_t& renderFrame, double scale) {
  namespace here = dw_preview_drawing;
  const std::wstring text = PointReadoutText(ScaledPoint(point, renderFrame, scale));
  const base::graphics::Point_t at(point.x + 10, point.y);
  const graphics::Label_t label(text, here::PointTextFont(), here::scTextColor);
  renderer.SetFillColor(here::scFillColor);
  base::graphics::Rect_t box = label.GlyphBounds();
  // The glyph bounds are moved by the same offset the label is drawn at, so the box surrounds the
  // text; filling it first keeps the text on top.
  box.Offset(at.x, at.y);
  box.Inflate(1.5, 1.5);
  renderer.FillRect(box);
  renderer.DrawLabel(label, at);
}

}  // namespace app
