// The great-circle segment between two positions.
#pragma once

#include "GEO_Position.h"

namespace geo {

class Polyline_t;
class Vector_t;

class Line_t {
 public:
  // Where the foot of a projection lies: before the start, on the segment, beyond the end.
  enum Relation_t { Before = 0, On = 1, Beyond = 2 };

  Line_t() = default;
  Line_t(Position_t const& a, Position_t const& b) : mA(a), mB(b) {}
  // From the vector's start to the position reached by travelling its distance (as
  // geo::Distance measures it) along the great circle of its heading.
  explicit Line_t(Vector_t const& vector);

  Position_t const& A() const { return mA; }
  Position_t const& B() const { return mB; }

  // Projects the position onto the segment's great circle: `cross` is the signed
  // cross-track distance in metres (the angle times 6378137, positive to the left of the
  // direction from A to B), `foot` the nearest point of the great circle, `relation`
  // where the foot lies. A segment without direction (ends equal or antipodal), or a
  // position at a pole of the great circle, gives the start as foot, Before, and the
  // angle to the start times 6378137 as `cross`.
  void Project(Position_t const& position, double& cross, Position_t& foot, Relation_t& relation) const;

  // Positions along the great circle from A to B, A and B included, at most one degree
  // of arc apart. A segment without direction gives A and B.
  Polyline_t GreatCircle() const;

 private:
  Position_t mA;
  Position_t mB;
};

}  // namespace geo
