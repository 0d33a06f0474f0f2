// The geometry and drawing of the gauge designer's live preview: where the gauge or
// template lies in the view (centred, or scaled to fit), its background picture, the
// dashed outline, and the size the view takes in its scroll area. No window is needed:
// the preview draws through these into a bitmap that its widget shows.
#pragma once

#include <optional>
#include <string>

#include "BASE_Geometry.h"

namespace cg {
class Context_t;
class Image_t;
}  // namespace cg
namespace graphics {
class RenderIntf_t;
}
namespace hud {
class View_t;
}

namespace app {

// The rectangle moved to the middle of the bounds in each direction the bounds are
// larger; at 0 in a direction where it is as large or larger.
base::graphics::Rect_t CenteredFrame(const base::graphics::Rect_t& r, const base::graphics::Size_t& bounds);
// The smaller of bounds width / w and bounds height / h.
double ScaleFactor(double w, double h, const base::graphics::Size_t& bounds);
// The part of a picture of W x H points that fills a rectangle of r's proportions,
// cropped centrally.
base::graphics::Rect_t BackgroundSourceRect(const base::graphics::Rect_t& r, double W, double H);

// Where a gauge of the frame is drawn.
base::graphics::Rect_t WidgetDrawFrame(const base::graphics::Rect_t& frame, bool scaleToFit,
                                       const base::graphics::Size_t& bounds);
// Where a template of the frame is drawn: at the size of its background picture (its
// pixel size) when it has one, else at its own; scaled to fit the bounds when asked.
base::graphics::Rect_t WidgetDockDrawFrame(const base::graphics::Rect_t& frame,
                                           const std::optional<base::graphics::Size_t>& picture, bool scaleToFit,
                                           const base::graphics::Size_t& bounds);
// The size of the preview in its scroll area: the scroll area's, raised to the loaded
// view's frame when not scaling.
base::graphics::Size_t PreviewFrameSize(const base::graphics::Size_t& scrollBounds, bool scaleToFit,
                                        const std::optional<base::graphics::Rect_t>& viewFrame);
// 1 with nothing loaded or without scaling; else the scale factor of the view's frame.
double PreviewScale(const hud::View_t* view, bool scaleToFit, const base::graphics::Size_t& bounds);

// Strokes r with dashes and gaps of 3 points in the context's line width; in `color`
// with opacity 1 when given, else in the context's stroke colour.
void DrawDashedLine(cg::Context_t& context, const base::graphics::Rect_t& r,
                    const std::optional<base::graphics::Color_t>& color);

// Draws the view (a gauge or a template) as the preview shows it into a context over a
// bitmap of the bounds' size: the background picture, the dashed outline, the view.
// Answers the rectangle drawn into.
base::graphics::Rect_t DrawPreview(cg::Context_t& context, const hud::View_t& view, const cg::Image_t* background,
                                   bool scaleToFit, const base::graphics::Size_t& bounds);

// The gauge point under a point of the view: ((x - frame x) / scale, (y - frame y) / scale),
// with `frame` where the gauge was drawn.
base::graphics::Point_t ScaledPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& frame,
                                    double scale);
// The readout's text of a gauge point: "gx, gy", each truncated toward zero.
std::wstring PointReadoutText(const base::graphics::Point_t& gaugePoint);
// Draws the pointer's readout for the view point on top of what is drawn: its gauge
// coordinates in black Arial 12 at the point plus (10, 0), on a white box of alpha 200
// around the text's glyphs, inflated by 1.5 on each side.
void DrawPointReadout(graphics::RenderIntf_t& renderer, const base::graphics::Point_t& point,
                      const base::graphics::Rect_t& renderFrame, double scale);

}  // namespace app
