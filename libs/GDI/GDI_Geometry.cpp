/*
 * Carries out the arithmetic on sizes, point lists and rectangles. Union, Intersect and the
 * overlap tests first order the edges of both rectangles, so a negative width or height does no
 * harm there, whereas Clip and ClipPolyline take x + width and y + height as the far edges and
 * need a normalized rectangle. ClipPolyline passes each segment with some length through ClipEdge,
 * edge by edge, and gathers the surviving pieces as runs.
 */
#include "GDI_Geometry.h"

#include <algorithm>
#include <cmath>

#include "GDI_Rect.h"
#include "THR_Stack.h"

namespace gdi {

const std::wstring gcPngResourceType = L"png";

thr::Stack_t& operator<<(thr::Stack_t& stack, const Size_t& size) {
  stack.Push(&size.width, sizeof size.width);
  stack.Push(&size.height, sizeof size.height);
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, Size_t& size) {
  stack.Pop(&size.height, sizeof size.height, __FILE__, static_cast<unsigned short>(__LINE__));
  stack.Pop(&size.width, sizeof size.width, __FILE__, static_cast<unsigned short>(__LINE__));
  return stack;
}

// The same range serves both axes, and low must not exceed high, because std::clamp is undefined
// then.
void PointBuffer_t::Clip(double low, double high) {
  for (Point_t& p : *this) {
    p.x = std::clamp(p.x, low, high);
    p.y = std::clamp(p.y, low, high);
  }
}

// Compacts in place: the write index never passes the read index, so no unread point is lost. With
// tolerance 0.5, (0,0) (1,0) (2,0) (2,2) first loses (1,0), whose triangle has no area; (2,0) then
// gives area2 = 4, at least 1, and stays, leaving three points.
void PointBuffer_t::Simplify(double tolerance) {
  if (size() < 3 || tolerance == 0) return;
  std::vector<Point_t>& points = *this;
  size_t anchor = 0;
  size_t candidate = 1;
  for (size_t i = 2; i < points.size(); ++i) {
    const Point_t q = points[i];
    const Point_t& a = points[anchor];
    const Point_t& m = points[candidate];
    // Twice the area of the triangle anchor, candidate, next point.
    const double area2 = std::fabs((q.y - m.y) * (q.x - a.x) - (q.x - m.x) * (q.y - a.y));
    const double toCandidate = (m.x - a.x) * (m.x - a.x) + (m.y - a.y) * (m.y - a.y);
    const double toNext = (q.x - a.x) * (q.x - a.x) + (q.y - a.y) * (q.y - a.y);
    // The second test keeps the tip of a spike: from (0,0) to (5,0) and back to (2,0) the area is
    // 0, but 25 > 4 keeps (5,0).
    if (area2 >= 2 * tolerance || toCandidate > toNext) {
      anchor = candidate;
      ++candidate;
    }
    points[candidate] = q;
  }
  resize(candidate + 1);
}

void PointBufferList_t::Append() { push_back(glo::AutoPtr<PointBuffer_t>(new PointBuffer_t)); }

namespace gdi_geometry {

struct Bounds_t {
  double left, top, right, bottom;
};

// A rectangle at x = 10 with width -4 gets left 6 and right 10.
Bounds_t Standard(const Rect_t& r) {
  return Bounds_t{std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), std::max(r.x, r.x + r.width),
                  std::max(r.y, r.y + r.height)};
}

// The common part of both, when they overlap with some area.
bool Common(const Rect_t& a, const Rect_t& b, Bounds_t& common) {
  const Bounds_t p = Standard(a);
  const Bounds_t q = Standard(b);
  common = Bounds_t{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                    std::min(p.bottom, q.bottom)};
  // Strict comparisons: rectangles that merely share an edge or a corner have nothing in common.
  // The bounds are written even when the result is false.
  return common.left < common.right && common.top < common.bottom;
}

// One edge of the Liang-Barsky test: the segment moves by d from p along the axis, the
// edge lies at e, and `low` says whether the inside is above e (left and top edges).
// False when the segment is rejected.
bool ClipEdge(double p, double d, double e, bool low, double& t0, double& t1) {
  // Parallel to the edge there is no crossing, and dividing by d would fail; the segment passes if
  // it lies inside or on the edge.
  if (d == 0) return low ? p >= e : p <= e;
  // The crossing as a fraction of the segment: from p = -5 with d = 10, a low edge at 0 gives r =
  // 0.5, which raises t0 to 0.5.
  const double r = low ? (e - p) / d : (p - e) / (-d);
  const bool entering = low ? d > 0 : d < 0;
  if (entering) {
    if (r > t1) return false;
    if (r > t0) t0 = r;
  } else {
    if (r < t0) return false;
    if (r < t1) t1 = r;
  }
  return true;
}

}  // namespace gdi_geometry

void Rect_t::Clip(Point_t& p) const {
  p.x = std::min(std::max(p.x, x), x + width);
  p.y = std::min(std::max(p.y, y), y + height);
}

void Rect_t::DeflateRect(double left, double top, double right, double bottom) {
  x += left;
  y += top;
  width -= left + right;
  height -= top + bottom;
}

void Rect_t::NormalizeRect() {
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
}

void Rect_t::Inflate(double dx, double dy) {
  // Without this a width of -4 grown by 1 on both sides would become -2, a smaller rectangle.
  NormalizeRect();
  x -= dx;
  y -= dy;
  width += 2 * dx;
  height += 2 * dy;
}

void Rect_t::Union(const Rect_t& r) {
  const gdi_geometry::Bounds_t p = gdi_geometry::Standard(*this);
  const gdi_geometry::Bounds_t q = gdi_geometry::Standard(r);
  // A rectangle without area still counts: joining one at (0,0) stretches the result to the
  // origin.
  const double left = std::min(p.left, q.left);
  const double top = std::min(p.top, q.top);
  *this = Rect_t(left, top, std::max(p.right, q.right) - left, std::max(p.bottom, q.bottom) - top);
}

void Rect_t::Intersect(const Rect_t& r) {
  gdi_geometry::Bounds_t c{};
  if (!gdi_geometry::Common(*this, r, c)) {
    *this = Rect_t();
    return;
  }
  *this = Rect_t(c.left, c.top, c.right - c.left, c.bottom - c.top);
}

bool Rect_t::IntersectsWith(const Rect_t& r) const {
  gdi_geometry::Bounds_t c{};
  return gdi_geometry::Common(*this, r, c);
}

bool Rect_t::IntersectsAny(const std::vector<Rect_t>& rects) const {
  return std::any_of(rects.begin(), rects.end(), [this](const Rect_t& r) { return IntersectsWith(r); });
}

void Rect_t::ClipPolyline(const PointBuffer_t& points, PointBufferList_t& runs) const {
  using gdi_geometry::ClipEdge;
  if (points.empty()) return;
  // Runs already in the list are kept; the new ones follow them.
  runs.Append();
  if (points.size() == 1) {
    if (Contains(points[0])) runs.Last().push_back(points[0]);
  }
  for (size_t i = 1; i < points.size(); ++i) {
    const Point_t p = points[i - 1];
    const Point_t q = points[i];
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    Point_t start = p;
    Point_t end = p;
    bool kept = false;
    if (dx == 0 && dy == 0) {
      kept = Contains(p);
    } else {
      double t0 = 0;
      double t1 = 1;
      kept = ClipEdge(p.x, dx, x, true, t0, t1) && ClipEdge(p.x, dx, x + width, false, t0, t1) &&
             ClipEdge(p.y, dy, y, true, t0, t1) && ClipEdge(p.y, dy, y + height, false, t0, t1);
      if (kept) {
        // Uncut ends are copied, not computed, because p.x + dx can differ from q.x by rounding
        // and the equality test below would then split a continuous line.
        start = t0 == 0 ? p : Point_t(p.x + t0 * dx, p.y + t0 * dy);
        end = t1 == 1 ? q : Point_t(p.x + t1 * dx, p.y + t1 * dy);
      }
    }
    PointBuffer_t* run = &runs.Last();
    if (!kept) {
      if (!run->empty()) runs.Append();
      continue;
    }
    if (run->empty()) {
      run->push_back(start);
    } else if (!(run->back() == start)) {
      runs.Append();
      run = &runs.Last();
      run->push_back(start);
    }
    run->push_back(end);
  }
  // The run opened ahead stays empty when nothing more was inside, so it is removed.
  if (runs.Last().empty()) runs.pop_back();
}

}  // namespace gdi
