// The value types the drawing layer measures in: a point, a size, a growable list of
// points (a polyline or a polygon contour) and an owning list of such lists. Coordinates
// are double-precision drawing units in a frame whose y axis grows downward.
#pragma once

#include <string>
#include <vector>

#include "CG_Geometry.h"
#include "GLO_PointerVector.h"

namespace thr {
class Stack_t;
}

namespace gdi {

// The resource type under which PNG pictures are looked up among the bundle's resources.
extern const std::wstring gcPngResourceType;

struct Point_t {
  double x = 0;
  double y = 0;

  Point_t() = default;
  Point_t(double px, double py) : x(px), y(py) {}
  bool operator==(const Point_t&) const = default;
};

struct Size_t {
  double width = 0;
  double height = 0;

  Size_t() = default;
  Size_t(double w, double h) : width(w), height(h) {}
  explicit Size_t(const cg::Size_t& size) : width(size.width), height(size.height) {}
  operator cg::Size_t() const { return cg::Size_t{width, height}; }  // NOLINT: one to one
  bool operator==(const Size_t&) const = default;
};

inline Point_t operator+(const Point_t& p, const Size_t& s) { return Point_t(p.x + s.width, p.y + s.height); }
inline Point_t operator-(const Point_t& p, const Size_t& s) { return Point_t(p.x - s.width, p.y - s.height); }
inline Point_t& operator+=(Point_t& p, const Size_t& s) {
  p.x += s.width;
  p.y += s.height;
  return p;
}
inline Point_t& operator-=(Point_t& p, const Size_t& s) {
  p.x -= s.width;
  p.y -= s.height;
  return p;
}
inline Size_t operator-(const Point_t& a, const Point_t& b) { return Size_t(a.x - b.x, a.y - b.y); }
inline Size_t operator-(const Size_t& s) { return Size_t(-s.width, -s.height); }

// A size crosses threads as its width's 8 bytes, then its height's; it is popped in the
// reverse order, height first.
thr::Stack_t& operator<<(thr::Stack_t& stack, const Size_t& size);
thr::Stack_t& operator>>(thr::Stack_t& stack, Size_t& size);

class PointBuffer_t : public std::vector<Point_t> {
 public:
  PointBuffer_t() = default;
  // n points at (0, 0).
  explicit PointBuffer_t(size_t n) : std::vector<Point_t>(n) {}

  // Clamps every coordinate of every point into [low, high].
  void Clip(double low, double high);
  // Drops, in one pass, each point that lies within `tolerance` of the line from the last
  // kept point to the point after it, unless it lies farther from the last kept point than
  // the point after it does. Nothing happens with fewer than three points or a tolerance
  // of 0; the first and last points always stay.
  void Simplify(double tolerance);
};

// Owns its point buffers; the last one is the one being filled.
class PointBufferList_t : public glo::PointerVector_t<PointBuffer_t> {
 public:
  ~PointBufferList_t() override = default;
  // Adds a new empty buffer at the end.
  void Append();
  PointBuffer_t& Last() { return *(*this)[size() - 1]; }
};

}  // namespace gdi
