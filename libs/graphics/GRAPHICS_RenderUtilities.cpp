#include "GRAPHICS_RenderUtilities.h"

#include <algorithm>
#include <cmath>

namespace base::graphics {

namespace graphics_renderutilities {

// The alignment offsets of a label's typographic box.
Point_t Offsets(const ::graphics::LabelIntf_t& label, HorizontalAlignment_t horizontal,
                VerticalAlignment_t vertical) {
  const Rect_t bounds = label.TypographicsBounds();
  Point_t d;
  if (horizontal == HorizontalAlignment_t::right) d.x = bounds.width;
  if (horizontal == HorizontalAlignment_t::center) d.x = bounds.width * 0.5;
  if (vertical == VerticalAlignment_t::bottom) d.y = bounds.height;
  if (vertical == VerticalAlignment_t::center) d.y = bounds.height * 0.5;
  return d;
}

}  // namespace graphics_renderutilities

void PivotRotate(::graphics::RenderIntf_t& renderer, const Point_t& pivot, double degrees) {
  renderer.TranslateContext(static_cast<float>(pivot.x), static_cast<float>(pivot.y));
  renderer.RotateContext(static_cast<float>(degrees));
  renderer.TranslateContext(static_cast<float>(-pivot.x), static_cast<float>(-pivot.y));
}

void RadialTranslate(::graphics::RenderIntf_t& renderer, double radius, double degrees) {
  const double a = degrees * base::math::gcPi / 180.0;
  renderer.TranslateContext(static_cast<float>(std::sin(a) * radius), static_cast<float>(-(std::cos(a) * radius)));
}

void DrawAlignedLabel(::graphics::RenderIntf_t& renderer, const ::graphics::LabelIntf_t& label, const Point_t& point,
                      HorizontalAlignment_t horizontal, VerticalAlignment_t vertical) {
  auto state = renderer.CreateSmartState();
  const Point_t d = graphics_renderutilities::Offsets(label, horizontal, vertical);
  renderer.TranslateContext(static_cast<float>(point.x - d.x), static_cast<float>(point.y - d.y));
  renderer.DrawLabel(label, Point_t(0, 0));
}

Rect_t AlignedLabelGlyphFrame(const ::graphics::LabelIntf_t& label, const Point_t& point,
                              HorizontalAlignment_t horizontal, VerticalAlignment_t vertical) {
  const Rect_t g = label.GlyphBounds();
  const Point_t d = graphics_renderutilities::Offsets(label, horizontal, vertical);
  return Rect_t(point.x + g.x - d.x, point.y + g.y - d.y, g.width, g.height);
}

std::vector<Point_t> RadialClipPath(const Point_t& centre, double radius, double startDegrees, double endDegrees) {
  std::vector<Point_t> points{centre};
  const double a = startDegrees - 90.0;
  const double b = endDegrees - 90.0;
  const double lo = std::min(a, b);
  // More than a whole turn encloses the same disc (the outline is clipped and filled by
  // the non-zero rule): the arc stops after one turn, so that the angles of a gauge file,
  // however far apart, give a list of at most 364 points.
  const double hi = std::min(std::max(a, b), lo + 360.0);
  const auto at = [&](double t) {
    const double r = t * base::math::gcPi / 180.0;
    return Point_t(centre.x + radius * std::cos(r), centre.y + radius * std::sin(r));
  };
  if (std::isfinite(lo) && std::isfinite(hi)) {
    // Whole-degree steps counted from lo, so that no step drifts by repeated addition. At
    // most one turn of them: at angles so large that adding a degree changes nothing, the
    // sum alone would never pass hi.
    for (int step = 0; step <= 360 && lo + step <= hi; ++step) points.push_back(at(lo + step));
    points.push_back(at(hi));
  }
  points.push_back(centre);
  return points;
}

}  // namespace base::graphics
