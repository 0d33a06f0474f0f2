// The graphics layer's plain geometry values: points, sizes and rectangles in drawing
// units (one unit is one point), with the origin at the rectangle's minimum corner.
#pragma once

namespace cg {

using Float_t = double;

struct Point_t {
  Float_t x = 0;
  Float_t y = 0;
};

struct Size_t {
  Float_t width = 0;
  Float_t height = 0;
};

struct Rect_t {
  Point_t origin;
  Size_t size;
};

inline bool operator==(const Point_t& a, const Point_t& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Size_t& a, const Size_t& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const Rect_t& a, const Rect_t& b) { return a.origin == b.origin && a.size == b.size; }

}  // namespace cg
