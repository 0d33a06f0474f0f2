/*
 * Converts positions to radians or unit vectors and back, and solves two great-circle problems:
 * the angle between two points and the point reached by a heading and an angle. The work is done
 * in double-precision radians. Results become semicircles again only through RadiansToLat, which
 * clamps, and RadiansToLon, which wraps.
 */
#include "GEO_Sphere.h"

#include <algorithm>
#include <cmath>

namespace geo::sphere {

double Norm(Vec3_t const& a) { return std::sqrt(Dot(a, a)); }

Vec3_t Normalized(Vec3_t const& a) {
  const double n = Norm(a);
  if (n == 0.0) return a;
  return {a.x / n, a.y / n, a.z / n};
}

double LonDelta(Position_t const& a, Position_t const& b) {
  // Read as signed, the 32-bit difference takes the shorter way round: 179 degrees east to 179
  // west gives +2 degrees, not -358.
  return static_cast<Semicircle_t>(LonDiff(b.Lon(), a.Lon())) / gcSemicirclesPerRadian;
}

Vec3_t UnitVector(Position_t const& p) {
  const double lat = LatRadians(p);
  const double lon = LonRadians(p);
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

Semicircle_t RadiansToLon(double radians) {
  const long long semis = std::llround(radians * gcSemicirclesPerRadian);
  // The unsigned conversion keeps the count modulo 2^32, so 190 degrees becomes -170.
  return static_cast<Semicircle_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(semis)));
}

Semicircle_t RadiansToLat(double radians) {
  const long long semis = std::llround(radians * gcSemicirclesPerRadian);
  return static_cast<Semicircle_t>(std::clamp<long long>(semis, gcMinLat, gcMaxLat));
}

Position_t ToPosition(Vec3_t const& v) {
  const double lat = std::atan2(v.z, std::hypot(v.x, v.y));
  const double lon = std::atan2(v.y, v.x);
  return Position_t(RadiansToLat(lat), RadiansToLon(lon));
}

double CentralAngle(Position_t const& a, Position_t const& b) {
  const double lat1 = LatRadians(a);
  const double lat2 = LatRadians(b);
  const double dLon = LonDelta(a, b);
  // y and x are the sine and cosine of the angle; acos of x alone would lose precision near 0 and
  // pi.
  const double y = std::hypot(std::cos(lat2) * std::sin(dLon),
                              std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon));
  const double x = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dLon);
  return std::atan2(y, x);
}

Position_t Destination(Position_t const& start, double heading, double angle) {
  const double lat1 = LatRadians(start);
  const double lon1 = LonRadians(start);
  // Rounding can carry the sum slightly past 1, where asin would return NaN.
  const double sinLat2 =
      std::clamp(std::sin(lat1) * std::cos(angle) + std::cos(lat1) * std::sin(angle) * std::cos(heading), -1.0, 1.0);
  const double lat2 = std::asin(sinLat2);
  const double lon2 = lon1 + std::atan2(std::sin(heading) * std::sin(angle) * std::cos(lat1),
                                        std::cos(angle) - std::sin(lat1) * sinLat2);
  return Position_t(RadiansToLat(lat2), RadiansToLon(lon2));
}

}  // namespace geo::sphere
