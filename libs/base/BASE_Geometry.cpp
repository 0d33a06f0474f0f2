/*
 * Provides angle and range arithmetic and the operations of sizes, rectangles and colors.
 * Rectangles are kept as origin plus extent, so operations on edges convert to right and bottom
 * and back.
 */
#include "BASE_Geometry.h"

#include <cmath>

namespace base::math {

double NormalizeRadians(double angle) {
  double r = std::fmod(angle, 2 * gcPi);
  // fmod keeps the sign of the angle, so -1 becomes 2 * gcPi - 1.
  if (r < 0) r += 2 * gcPi;
  return r;
}

double NormalizeAngle(double degrees) {
  if (degrees < -360.0 || degrees > 720.0) {
    // One subtraction from 360 cannot bring these back; reduce them whole turns at a time.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    return r;
  }
  // Here -90 gives 270 and 450 gives 90. Both 0 and 360 are kept as they are, and 720 gives 360.
  if (degrees < 0.0 || degrees > 360.0) return std::fabs(360.0 - std::fabs(degrees));
  return degrees;
}

double AdjustToRange(double value, const base::containers::optional<double>& minimum,
                     const base::containers::optional<double>& maximum) {
  // The minimum is tested first and wins if the limits cross. A limit without a value does not
  // apply.
  if (minimum.has_value() && minimum.value() > value) return minimum.value();
  if (maximum.has_value() && maximum.value() < value) return maximum.value();
  return value;
}

}  // namespace base::math

namespace base::graphics {

namespace {
// 1e-6 as a single-precision number, compared in double.
constexpr double kEmptyLimit = static_cast<double>(1e-6f);
}  // namespace

// Both sides must be near zero here, while IsEmptyArea needs only one.
bool Size_t::Empty() const { return std::fabs(width) < kEmptyLimit && std::fabs(height) < kEmptyLimit; }

bool Rect_t::Equals(const Rect_t& o) const {
  return x == o.x && y == o.y && width == o.width && height == o.height;
}

bool Rect_t::Contains(const Point_t& p) const {
  // The left and top edges belong to the rectangle, the right and bottom ones do not.
  return x <= p.x && p.x < x + width && y <= p.y && p.y < y + height;
}

bool Rect_t::Contains(const Rect_t& o) const { return Contains(o.TopLeft()) && Contains(o.BottomRight()); }

bool Rect_t::IntersectsWith(const Rect_t& o) const {
  return o.x < x + width && x < o.x + o.width && o.y < y + height && y < o.y + o.height;
}

bool Rect_t::IsEmptyArea() const { return std::fabs(width) < kEmptyLimit || std::fabs(height) < kEmptyLimit; }

void Rect_t::Inflate(double left, double top, double right, double bottom) {
  x -= left;
  y -= top;
  width += left + right;
  height += top + bottom;
}

void Rect_t::Inflate(double dx, double dy) { Inflate(dx, dy, dx, dy); }

void Rect_t::Offset(double dx, double dy) {
  x += dx;
  y += dy;
}

void Rect_t::Union(const Rect_t& o) {
  // The far edges are taken before x and y change, since they depend on the old origin.
  const double right = std::fmax(Right(), o.Right());
  const double bottom = std::fmax(Bottom(), o.Bottom());
  x = std::fmin(x, o.x);
  y = std::fmin(y, o.y);
  width = right - x;
  height = bottom - y;
}

void Rect_t::Intersect(const Rect_t& o) {
  if (!IntersectsWith(o)) {
    // Without overlap the origin stays and only the extent becomes zero.
    width = 0.0;
    height = 0.0;
    return;
  }
  const double right = std::fmin(Right(), o.Right());
  const double bottom = std::fmin(Bottom(), o.Bottom());
  x = std::fmax(x, o.x);
  y = std::fmax(y, o.y);
  width = right - x;
  height = bottom - y;
}

Color_t::Color_t(int32_t argb) {
  // Unsigned, so the shifts bring in no sign bits: 0xFF102030 gives a 255, r 16, g 32, b 48.
  const uint32_t v = static_cast<uint32_t>(argb);
  a = static_cast<uint8_t>(v >> 24);
  r = static_cast<uint8_t>(v >> 16);
  g = static_cast<uint8_t>(v >> 8);
  b = static_cast<uint8_t>(v);
}

int32_t Color_t::ARGB() const {
  // Each byte is widened first, because 255 shifted by 24 does not fit a signed int.
  return static_cast<int32_t>((uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b});
}

}  // namespace base::graphics
