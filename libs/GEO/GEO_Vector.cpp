#include "GEO_Vector.h"

#include <cmath>

#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_Sphere.h"

namespace geo {

namespace geo_vector {

double InitialHeading(Position_t const& a, Position_t const& b) {
  const double lat1 = sphere::LatRadians(a);
  const double lat2 = sphere::LatRadians(b);
  const double dLon = sphere::LonDelta(a, b);
  const double y = std::sin(dLon) * std::cos(lat2);
  const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
  return std::atan2(y, x) * 180.0 / gcPi;
}

}  // namespace geo_vector

double Vector_t::ReduceHeading(double heading) {
  double h = std::fmod(heading, 360.0);
  if ((h > -0.0001 && h < 0.00001) || (h > 359.9999 && h < 360.00001)) return 0.0;
  if (h < 0.0) h += 360.0;
  return h;
}

Vector_t::Vector_t(Line_t const& line)
    : mStart(line.A()),
      mDistance(geo::Distance(line.A(), line.B())),
      mHeading(line.A() == line.B() ? 0.0 : ReduceHeading(geo_vector::InitialHeading(line.A(), line.B()))) {}

Vector_t::Vector_t(Position_t const& start, double distance, double heading)
    : mStart(start), mDistance(distance), mHeading(ReduceHeading(heading)) {}

}  // namespace geo
