// Geometry gauges draw with: rotating about a pivot (needles), moving outwards along a
// dial direction, labels aligned at a point, and the outline of a pie slice. Dial angles
// are degrees clockwise from straight up (0 up, 90 right, 180 down) in the y-down space.
#pragma once

#include <vector>

#include "GRAPHICS_RenderIntf.h"

namespace base::graphics {

void PivotRotate(::graphics::RenderIntf_t& renderer, const Point_t& pivot, double degrees);
void RadialTranslate(::graphics::RenderIntf_t& renderer, double radius, double degrees);
// Draws the label so that its typographic box is aligned at the point; the renderer's
// state is left as it was.
void DrawAlignedLabel(::graphics::RenderIntf_t& renderer, const ::graphics::LabelIntf_t& label, const Point_t& point,
                      HorizontalAlignment_t horizontal, VerticalAlignment_t vertical);
// Where DrawAlignedLabel with the same arguments puts the label's ink.
Rect_t AlignedLabelGlyphFrame(const ::graphics::LabelIntf_t& label, const Point_t& point,
                              HorizontalAlignment_t horizontal, VerticalAlignment_t vertical);
// The closed outline of the pie slice from start to end (in either order): the centre,
// the arc in whole-degree steps and its exact end, the centre again.
std::vector<Point_t> RadialClipPath(const Point_t& centre, double radius, double startDegrees, double endDegrees);

}  // namespace base::graphics
