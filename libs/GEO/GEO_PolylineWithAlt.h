// A polyline whose positions carry optional altitudes (the polyline form of older
// geodata payloads).
#pragma once

#include <vector>

#include "GEO_PositionWithAlt.h"

namespace geo {

class Polyline_t;

class PolylineWithAlt_t : public std::vector<PositionWithAlt_t> {
 public:
  using std::vector<PositionWithAlt_t>::vector;
  // The positions with no altitudes.
  explicit PolylineWithAlt_t(Polyline_t const& polyline);
  // The positions without their altitudes.
  Polyline_t ToPolyline() const;
};

// Stream form: u32 count, then each position as a geo::PositionWithAlt_t. Writing 2^32 or
// more positions throws base::except::OutOfRange_t before anything is written. A damaged
// position or a short stream fails the stream and leaves the target unchanged.
doc::Output_t& operator<<(doc::Output_t& out, PolylineWithAlt_t const& polyline);
doc::Input_t& operator>>(doc::Input_t& in, PolylineWithAlt_t& polyline);

}  // namespace geo
