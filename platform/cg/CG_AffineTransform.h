// An affine transformation of the plane in the layout movies and drawing share:
//   x' = a*x + c*y + tx,   y' = b*x + d*y + ty.
#pragma once

#include "CG_Geometry.h"

namespace cg {

struct AffineTransform_t {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform_t Identity() { return AffineTransform_t{}; }
  constexpr bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  constexpr Point_t Apply(Point_t p) const { return Point_t{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool operator==(const AffineTransform_t&) const = default;
};

}  // namespace cg
