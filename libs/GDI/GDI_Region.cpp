/*
 * Keeps an area as polygon contours inside a clipper object and passes the set operations on to
 * it. Each constructor from a shape turns its corners into one clipper contour, and the operators
 * either build a new region from two or change this one in place. Bounds are computed lazily: a
 * change only marks them stale, and BoundingRect() does not renew them, so callers check
 * BoundsStale() and run CalculateBoundingRect() first.
 */
#include "GDI_Region.h"

#include <cmath>
#include <limits>
#include <vector>

#include "BASE_Exception.h"

namespace gdi {

namespace gdi_region {

// The corner rounded to single precision, as the bounds are kept. Not inlined: GCC 12's
// vectoriser drops the double-float-double round trip when it packs the four corners.
[[gnu::noinline]] double Single(double v) {
  // The round trip loses digits on purpose: 0.1 comes back as about 0.1000000015, while 0.5 is
  // unchanged.
  const float rounded = static_cast<float>(v);
  return static_cast<double>(rounded);
}

void AddContour(glo::RegionBase_t& region, std::vector<gpc_vertex>& vertices) {
  // The clipper counts vertices in an int, so a larger size would be cut off by the cast below.
  if (vertices.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw base::except::OutOfRange_t("libs/GDI/impl/GDI_Region", static_cast<uint16_t>(__LINE__),
                                     L"Too many points for one contour.");
  }
  // The list only points into the caller's vector and does not own the vertices; an empty vector
  // gives a count of 0 and a null pointer.
  gpc_vertex_list contour{static_cast<int>(vertices.size()), vertices.empty() ? nullptr : vertices.data()};
  region.AddContour(contour);
}

}  // namespace gdi_region

// The bounds are the given rectangle itself, neither rounded to single precision nor normalised,
// and they count as current from the start.
Region_t::Region_t(const Rect_t& rect) : mBounds(rect) {
  std::vector<gpc_vertex> corners = {{rect.GetLeft(), rect.GetTop()},
                                     {rect.GetRight(), rect.GetTop()},
                                     {rect.GetRight(), rect.GetBottom()},
                                     {rect.GetLeft(), rect.GetBottom()}};
  gdi_region::AddContour(mRegion, corners);
}

// With rounding on, (2.5, -2.5) enters the contour as (3, -3). The bounds are left for a later
// calculation.
Region_t::Region_t(const PointBuffer_t& points, bool round) : mBoundsStale(1) {
  std::vector<gpc_vertex> vertices;
  vertices.reserve(points.size());
  for (const Point_t& p : points) {
    // std::round takes halves away from zero.
    vertices.push_back(round ? gpc_vertex{std::round(p.x), std::round(p.y)} : gpc_vertex{p.x, p.y});
  }
  gdi_region::AddContour(mRegion, vertices);
}

Region_t::Region_t(const Region_t& other) : mRegion(other.mRegion), mBoundsStale(other.mBoundsStale) {
  // Stale bounds are not worth copying: the flag copied above already tells the reader to
  // recalculate.
  if (!other.BoundsStale()) mBounds = other.mBounds;
}

Region_t& Region_t::operator=(const Region_t& other) {
  if (this == &other) return *this;
  mRegion = other.mRegion;
  mBoundsStale = other.mBoundsStale;
  if (!other.BoundsStale()) mBounds = other.mBounds;
  return *this;
}

Region_t::Region_t(const Region_t& a, const Region_t& b, glo::RegionBase_t::RegionOperation_t op)
    : mRegion(a.mRegion, b.mRegion, op), mBoundsStale(1) {}

Region_t Region_t::operator+(const Region_t& other) const {
  return Region_t(*this, other, glo::RegionBase_t::eUnion);
}
Region_t Region_t::operator-(const Region_t& other) const {
  return Region_t(*this, other, glo::RegionBase_t::eDifference);
}
Region_t Region_t::operator&(const Region_t& other) const {
  return Region_t(*this, other, glo::RegionBase_t::eIntersection);
}

Region_t& Region_t::operator+=(const Region_t& other) {
  mRegion.Union(other.mRegion);
  mBoundsStale = 1;
  return *this;
}
Region_t& Region_t::operator-=(const Region_t& other) {
  mRegion.Subtract(other.mRegion);
  mBoundsStale = 1;
  return *this;
}
Region_t& Region_t::operator&=(const Region_t& other) {
  mRegion.Intersect(other.mRegion);
  mBoundsStale = 1;
  return *this;
}

void Region_t::CalculateBoundingRect() const {
  mBounds = Rect_t();
  // Cleared before the early return, so that an empty region also ends with current bounds, the
  // all-zero rectangle.
  mBoundsStale = 0;
  if (mRegion.IsNull()) return;
  gpc_vertex upper{0, 0};
  gpc_vertex lower{0, 0};
  mRegion.Extents(upper, lower);
  // The lower corner becomes the origin and the upper one fixes the size: lower (1, 2) and upper
  // (4, 6) give x 1, y 2, width 3, height 4.
  mBounds = Rect_t(Point_t(gdi_region::Single(lower.x), gdi_region::Single(lower.y)),
                   Point_t(gdi_region::Single(upper.x), gdi_region::Single(upper.y)));
}

bool Region_t::Contains(const Point_t& point) const {
  if (mRegion.IsNull()) return false;
  return mRegion.Contains(gpc_vertex{point.x, point.y});
}

// Intersects the actual contours rather than the bounding rectangles, so a rectangle lying wholly
// inside a hole does not count. It builds two temporary regions per call.
bool Region_t::RectIntersectsRegion(const Rect_t& rect) const {
  return !(Region_t(rect) & *this).IsEmpty();
}

glo::AutoPtr<PointBufferList_t> Region_t::CreatePointBufferList() const {
  glo::AutoPtr<PointBufferList_t> list(new PointBufferList_t);
  for (auto contour = mRegion.begin(); contour != mRegion.end(); ++contour) {
    list->Append();
    PointBuffer_t& buffer = list->Last();
    for (auto v = contour.VertexListBegin(); v != contour.VertexListEnd(); ++v) buffer.emplace_back(v->x, v->y);
  }
  return list;
}

}  // namespace gdi
