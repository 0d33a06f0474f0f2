// Conversions between the base library's drawing values and the graphics layer's,
// field by field.
#pragma once

#include "BASE_Geometry.h"
#include "CG_Geometry.h"

namespace base::graphics {

inline Rect_t RectFromCGRect(const cg::Rect_t& r) {
  return Rect_t(r.origin.x, r.origin.y, r.size.width, r.size.height);
}
inline cg::Rect_t CGRectFromRect(const Rect_t& r) { return cg::Rect_t{{r.x, r.y}, {r.width, r.height}}; }
inline Size_t SizeFromCGSize(const cg::Size_t& s) { return Size_t(s.width, s.height); }
inline cg::Size_t CGSizeFromSize(const Size_t& s) { return cg::Size_t{s.width, s.height}; }
inline Point_t PointFromCGPoint(const cg::Point_t& p) { return Point_t(p.x, p.y); }
inline cg::Point_t CGPointFromPoint(const Point_t& p) { return cg::Point_t{p.x, p.y}; }

}  // namespace base::graphics
