// A polyline that keeps a minimum spacing between its positions: a new position replaces
// the last one for as long as that last one lies within the spacing of the position
// kept before it, so the first and the latest position are always held and the
// positions between them are at least the spacing apart.
#pragma once

#include "GEO_Polyline.h"

namespace geo {

class FilteredPolyline_t : public Polyline_t {
 public:
  // The minimum spacing in metres (geo::Distance).
  explicit FilteredPolyline_t(double spacing) : mSpacing(spacing) {}

  double Spacing() const { return mSpacing; }
  void push_back(Position_t const& position);
  // Appends every position of the other polyline through the same filter.
  FilteredPolyline_t& operator+=(Polyline_t const& other);

 private:
  double mSpacing;
};

}  // namespace geo
