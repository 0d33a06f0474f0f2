// A display line of a route: a sequence of polylines, each with its box so that drawing
// can skip the ones outside the view.
#pragma once

#include <vector>

#include "GEO_Box.h"
#include "GEO_Polyline.h"

namespace gdb {

class RouteFilteredSegment_t {
 public:
  RouteFilteredSegment_t(geo::Polyline_t const& polyline, geo::Box_t const& box) : mBox(box), mPolyline(polyline) {}
  geo::Box_t const& Box() const { return mBox; }
  geo::Polyline_t const& Polyline() const { return mPolyline; }

 private:
  geo::Box_t mBox;
  geo::Polyline_t mPolyline;
};

class RouteFilteredLine_t {
 public:
  using Segments_t = std::vector<RouteFilteredSegment_t>;

  void Clear() { mSegments.clear(); }
  // Appends a segment holding copies of both.
  void CreateSegment(geo::Polyline_t const& polyline, geo::Box_t const& box) { mSegments.emplace_back(polyline, box); }

  bool empty() const { return mSegments.empty(); }
  Segments_t::size_type size() const { return mSegments.size(); }
  Segments_t::const_iterator begin() const { return mSegments.begin(); }
  Segments_t::const_iterator end() const { return mSegments.end(); }
  RouteFilteredSegment_t const& operator[](Segments_t::size_type i) const { return mSegments[i]; }

 private:
  Segments_t mSegments;
};

}  // namespace gdb
