/*
 * Converts between integer semicircle positions and the plane's doubles, and turns points on that
 * plane; on the way back a coordinate is rounded in 64 bits and only then limited, so 2147483648
 * becomes 2147483647 instead of wrapping.
 */
#include "MAP_Point.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "GEO_Position.h"
#include "GEO_Semicircle.h"
#include "MDB_Coordinates.h"

namespace map {

namespace map_point {

// Half away from zero, truncated toward zero; kept to the 64-bit range before narrowing.
int64_t Round(double value) { return static_cast<int64_t>(value >= 0 ? value + 0.5 : value - 0.5); }

int32_t Narrow(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace map_point

Point_t::Point_t(geo::Position_t const& position)
    : x(static_cast<double>(position.Lon())), y(static_cast<double>(position.Lat())) {}

Point_t::Point_t(scposn_type const& position) : x(static_cast<double>(position.lon)), y(static_cast<double>(position.lat)) {}

// Both offsets are taken before x is overwritten, since y needs the old dx. With s = 1 and c = 0
// about the origin, (1, 0) goes to (0, -1): east turns to south.
void Point_t::Rotate(Point_t const& centre, double const& s, double const& c) {
  double const dx = x - centre.x;
  double const dy = y - centre.y;
  x = centre.x + c * dx + s * dy;
  y = centre.y + c * dy - s * dx;
}

Point_t::operator geo::Position_t() const {
  int64_t const lat = std::clamp<int64_t>(map_point::Round(y), geo::gcMinLat, geo::gcMaxLat);
  return geo::Position_t(static_cast<geo::Semicircle_t>(lat), map_point::Narrow(map_point::Round(x)));
}

// Unlike the conversion above, a latitude beyond a pole stays as it is, within 32 bits.
Point_t::operator scposn_type() const {
  scposn_type position;
  position.lat = map_point::Narrow(map_point::Round(y));
  position.lon = map_point::Narrow(map_point::Round(x));
  return position;
}

}  // namespace map
