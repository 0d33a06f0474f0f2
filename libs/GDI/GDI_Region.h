// An area of the drawing plane made of polygon contours (outer boundaries and holes),
// combined by union, difference and intersection through the polygon clipper, with a
// cached bounding rectangle. The drawing context strokes, fills and clips to a region
// through its contours as point lists.
#pragma once

#include <cstdint>

#include "GDI_Rect.h"
#include "GLO_AutoPtr.h"
#include "GLO_Region.h"

namespace gdi {

class Region_t {
 public:
  // One contour: top-left, top-right, bottom-right, bottom-left; its bounds are current.
  explicit Region_t(const Rect_t& rect);
  // One contour through the points in order; with `round`, each coordinate is first
  // rounded to a whole number, halves away from zero. base::except::OutOfRange_t for
  // more points than a contour can count.
  Region_t(const PointBuffer_t& points, bool round);
  Region_t(const Region_t& other);
  Region_t& operator=(const Region_t& other);

  Region_t operator+(const Region_t& other) const;  // union
  Region_t operator-(const Region_t& other) const;  // this minus the other
  Region_t operator&(const Region_t& other) const;  // intersection
  Region_t& operator+=(const Region_t& other);
  Region_t& operator-=(const Region_t& other);
  Region_t& operator&=(const Region_t& other);

  // Renews the cached bounds: the clipper's extents, corners rounded to single
  // precision; the all-zero rectangle for an empty region.
  void CalculateBoundingRect() const;
  // The cached bounds, as last calculated (or given).
  const Rect_t& BoundingRect() const { return mBounds; }
  // Whether the region changed since the bounds were last calculated.
  bool BoundsStale() const { return mBoundsStale != 0; }

  bool IsEmpty() const { return mRegion.IsNull(); }
  bool Contains(const Point_t& point) const;
  bool RectIntersectsRegion(const Rect_t& rect) const;
  // One point buffer per contour in the clipper's order, holes and outer contours alike.
  glo::AutoPtr<PointBufferList_t> CreatePointBufferList() const;

  const glo::RegionBase_t& Clipper() const { return mRegion; }

 private:
  Region_t(const Region_t& a, const Region_t& b, glo::RegionBase_t::RegionOperation_t op);

  glo::RegionBase_t mRegion;
  mutable uint8_t mBoundsStale = 0;
  mutable Rect_t mBounds;
};

}  // namespace gdi
