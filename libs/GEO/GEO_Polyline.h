// An ordered list of positions.
#pragma once

#include <vector>

#include "GEO_Position.h"

namespace geo {

class Polyline_t : public std::vector<Position_t> {
 public:
  using std::vector<Position_t>::vector;

  // Appends every position of the other polyline.
  Polyline_t& operator+=(Polyline_t const& other);
  void reverse();
  // The sum of the distances (geo::Distance) in metres between consecutive positions.
  double length() const;

  // The place of the polyline nearest to the position, over the feet of its projection
  // onto each segment (where they lie on the segment) and the vertices. `segmentEnd` is
  // the position that ends the segment of that place (the last position when the
  // nearest place is the last position), `distance` the distance in metres. False,
  // outputs untouched, for an empty polyline.
  bool ProjectedPosition(Position_t const& position, Position_t& foot, Position_t& segmentEnd,
                         double& distance) const;
};

// Stream form: u32 count, then the positions. Writing 2^32 or more positions throws
// base::except::OutOfRange_t before anything is written. A damaged position or a short
// stream fails the stream and leaves the target unchanged.
doc::Output_t& operator<<(doc::Output_t& out, Polyline_t const& polyline);
doc::Input_t& operator>>(doc::Input_t& in, Polyline_t& polyline);

}  // namespace geo
