// Drawing values (points, sizes, rectangles, colours), the numeric constants of the base
// library and a few angle and range helpers.
#pragma once

#include <cstdint>

#include "BASE_Optional.h"

namespace base::math {

constexpr double gcPi = 3.141592653589793;
constexpr double gcDegreesPerRadian = 57.29577951308232;
constexpr double gcRadiansPerDegree = 0.017453292519943295;
constexpr double gcMetersPerFoot = 0.3048;
constexpr double gcFeetPerMile = 5280;
constexpr double gcMetersPerMile = 1609.344;
constexpr double gcSquareFeetPerAcre = 43560;
constexpr double gcSquareMetersPerAcre = 4046.8564224;
constexpr double gcSquareMetersPerHectare = 10000;
constexpr double gcDegreesCPerDegreeF = 0.5555555555555556;
constexpr double gcDegreeConversionOffset = 32;
constexpr double gcKilogramsPerPound = 0.45359237;
constexpr double gcMetersPerKnot = 1852;           // metres travelled in one hour at one knot
constexpr double gcFeetPerFathom = 6;
constexpr double gcLitersPerGallon = 3.785411784;
constexpr double gcLitersPerImperialGallon = 4.54609;
constexpr double gcMilBarsPerPascal = 100;          // pascals in one millibar
constexpr double gcATMsPerPascal = 101325.335386;   // pascals in one atmosphere as used here
constexpr double gcBarsPerPascal = 100000;          // pascals in one bar
constexpr double gcPSIsPerPascal = 6894.649752;     // pascals in one pound per square inch as used here

// The angle in [0, 2*pi).
double NormalizeRadians(double angle);
// An angle in degrees brought into 0 ... 360.
double NormalizeAngle(double degrees);
// The minimum when set and greater than the value, else the maximum when set and less
// than the value, else the value.
double AdjustToRange(double value, const base::containers::optional<double>& minimum,
                     const base::containers::optional<double>& maximum);

}  // namespace base::math

namespace base::graphics {

struct Point_t {
  double x = 0.0;
  double y = 0.0;
  Point_t() = default;
  Point_t(double px, double py) : x(px), y(py) {}
};

class Size_t {
 public:
  Size_t() = default;
  Size_t(double w, double h) : width(w), height(h) {}

  bool Equals(const Size_t& other) const { return width == other.width && height == other.height; }
  // Both sides shorter than the single-precision value of 1e-6.
  bool Empty() const;

  double width = 0.0;
  double height = 0.0;
};

// y grows downward: Top() is y and Bottom() is y + height.
class Rect_t {
 public:
  Rect_t() = default;
  Rect_t(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}
  Rect_t(const Point_t& origin, const Size_t& size)
      : x(origin.x), y(origin.y), width(size.width), height(size.height) {}
  // The first point is the origin; the size runs to the second, so it may be negative.
  Rect_t(const Point_t& first, const Point_t& second)
      : x(first.x), y(first.y), width(second.x - first.x), height(second.y - first.y) {}

  double Left() const { return x; }
  double Top() const { return y; }
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  Size_t Size() const { return Size_t(width, height); }
  Point_t Center() const { return Point_t(x + width / 2, y + height / 2); }
  Point_t TopLeft() const { return Point_t(Left(), Top()); }
  Point_t TopRight() const { return Point_t(Right(), Top()); }
  Point_t BottomLeft() const { return Point_t(Left(), Bottom()); }
  Point_t BottomRight() const { return Point_t(Right(), Bottom()); }

  bool Equals(const Rect_t& other) const;
  // x <= px < x + width and y <= py < y + height.
  bool Contains(const Point_t& p) const;
  // Both corners of the other inside, half-open: a rectangle does not contain itself.
  bool Contains(const Rect_t& other) const;
  // Overlap with positive area on both axes; touching rectangles do not intersect.
  bool IntersectsWith(const Rect_t& other) const;
  template <typename List>
  bool IntersectsAny(const List& list) const {
    for (const Rect_t& r : list) {
      if (IntersectsWith(r)) return true;
    }
    return false;
  }
  // Width or height shorter than the single-precision value of 1e-6.
  bool IsEmptyArea() const;

  void Inflate(double left, double top, double right, double bottom);
  void Inflate(double dx, double dy);
  void Offset(double dx, double dy);
  // Grows to cover the other rectangle too (an empty one takes part like any other).
  void Union(const Rect_t& other);
  // Shrinks to the overlap; without overlap the size becomes 0 and the origin stays.
  void Intersect(const Rect_t& other);

  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// How a text or a box is placed at a point.
enum class HorizontalAlignment_t { left = 0, center = 1, right = 2 };
enum class VerticalAlignment_t { top = 0, center = 1, bottom = 2 };

// Eight bits per channel: red, green, blue, alpha. Opaque black by default.
class Color_t {
 public:
  Color_t() = default;
  Color_t(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
  // Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
  explicit Color_t(int32_t argb);

  int32_t ARGB() const;
  // The channels scaled to 0 ... 1.
  float Alpha() const { return a / 255.0f; }
  float Red() const { return r / 255.0f; }
  float Green() const { return g / 255.0f; }
  float Blue() const { return b / 255.0f; }

  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

}  // namespace base::graphics
