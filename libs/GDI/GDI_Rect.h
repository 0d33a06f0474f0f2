// A rectangle of the drawing layer: origin x, y and a width and height that may be
// negative until normalised. Y grows downwards, so the bottom edge is y + height.
#pragma once

#include <vector>

#include "GDI_Geometry.h"

namespace gdi {

class Rect_t {
 public:
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rect_t() = default;
  Rect_t(double left, double top, double w, double h) : x(left), y(top), width(w), height(h) {}
  Rect_t(const Point_t& origin, const Size_t& size) : x(origin.x), y(origin.y), width(size.width), height(size.height) {}
  // The first point is the origin; the size is the second minus the first.
  Rect_t(const Point_t& origin, const Point_t& corner)
      : x(origin.x), y(origin.y), width(corner.x - origin.x), height(corner.y - origin.y) {}
  explicit Rect_t(const cg::Rect_t& r) : x(r.origin.x), y(r.origin.y), width(r.size.width), height(r.size.height) {}
  operator cg::Rect_t() const { return cg::Rect_t{{x, y}, {width, height}}; }  // NOLINT: one to one

  double GetLeft() const { return x; }
  double GetTop() const { return y; }
  double GetRight() const { return x + width; }
  double GetBottom() const { return y + height; }
  double GetWidth() const { return width; }
  double GetHeight() const { return height; }
  Point_t TopLeft() const { return Point_t(x, y); }
  Point_t TopRight() const { return Point_t(x + width, y); }
  Point_t BottomLeft() const { return Point_t(x, y + height); }
  Point_t BottomRight() const { return Point_t(x + width, y + height); }
  Point_t CenterPoint() const { return Point_t(x + width / 2, y + height / 2); }
  gdi::Size_t Size() const { return gdi::Size_t(width, height); }

  // Edges count as inside.
  bool Contains(const Point_t& p) const { return x <= p.x && p.x <= x + width && y <= p.y && p.y <= y + height; }
  bool Contains(const Rect_t& r) const { return Contains(r.TopLeft()) && Contains(r.BottomRight()); }
  // Clamps the point into the rectangle.
  void Clip(Point_t& p) const;
  bool Equals(const Rect_t& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }

  void Offset(const Point_t& d) { Offset(d.x, d.y); }
  void Offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  void DeflateRect(double left, double top, double right, double bottom);
  // Makes width and height positive, keeping the area.
  void NormalizeRect();
  // Normalises, then grows by dx on the left and right and dy on the top and bottom.
  void Inflate(double dx, double dy);
  void Inflate(const gdi::Size_t& s) { Inflate(s.width, s.height); }

  // Becomes the smallest rectangle holding both (normalised).
  void Union(const Rect_t& r);
  // Becomes the common part of both (normalised), or the all-zero rectangle when they
  // have none.
  void Intersect(const Rect_t& r);
  // Whether both have a common part of some area.
  bool IntersectsWith(const Rect_t& r) const;
  bool IntersectsAny(const std::vector<Rect_t>& rects) const;
  // No area: a width or height of 0.
  bool IsEmptyArea() const { return width == 0 || height == 0; }

  // Clips the polyline against the rectangle (edges inside) into runs appended to the
  // list: consecutive kept segments that meet form one run, every exit starts a new one.
  void ClipPolyline(const PointBuffer_t& points, PointBufferList_t& runs) const;
};

}  // namespace gdi
