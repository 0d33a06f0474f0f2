// A start position, a distance in metres and a heading in degrees clockwise from north.
#pragma once

#include "GEO_Position.h"

namespace geo {

class Line_t;

class Vector_t {
 public:
  Vector_t() = default;
  // From the line's first to its second position: the distance (geo::Distance) and the
  // initial great-circle heading.
  explicit Vector_t(Line_t const& line);
  // The heading is reduced with fmod by 360; a result strictly between -0.0001 and
  // 0.00001, or strictly between 359.9999 and 360.00001, becomes 0, and a negative
  // result has 360 added.
  Vector_t(Position_t const& start, double distance, double heading);

  Position_t const& Start() const { return mStart; }
  double Distance() const { return mDistance; }
  double Heading() const { return mHeading; }

  static double ReduceHeading(double heading);

 private:
  Position_t mStart;
  double mDistance = 0.0;
  double mHeading = 0.0;
};

}  // namespace geo
