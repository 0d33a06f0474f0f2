/*
 * Does spherical trigonometry on positions held in semicircles, converting them to radians on the
 * way in and, where a position is returned, back again through ToSemicircles. Distances, headings
 * and end points come from closed formulas on latitude and longitude, while ProjectOnLeg works
 * with unit vectors from the sphere's centre and falls back on GreatCircleDistance for a leg
 * without direction. The speed, climb and profile functions are plain arithmetic on metres and
 * seconds. Nothing here keeps state between calls.
 */
#include "GDB_Geodesy.h"

#include <algorithm>
#include <cmath>

namespace gdb {

using base::location::Position_t;
using geodesy::gcEarthRadius;
using geodesy::gcMetersPerSemicircle;
using geodesy::gcPi;
using geodesy::gcSemicirclesPerRadian;

namespace gdb_geodesy {

struct Vec3_t {
  double x;
  double y;
  double z;
};

Vec3_t Cross(Vec3_t const& a, Vec3_t const& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec3_t const& a, Vec3_t const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(Vec3_t const& a) { return std::sqrt(Dot(a, a)); }

Vec3_t UnitVector(Position_t const& p) {
  const double lat = ToRadians(p.Lat());
  const double lon = ToRadians(p.Lon());
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Expects a vector of unit length. The clamp absorbs rounding that leaves z slightly above 1, for
// which asin would return NaN.
Position_t ToPosition(Vec3_t const& v) {
  const double lat = std::asin(std::clamp(v.z, -1.0, 1.0));
  const double lon = std::atan2(v.y, v.x);
  return Position_t(ToSemicircles(lat), ToSemicircles(lon));
}

}  // namespace gdb_geodesy

int32_t ToSemicircles(double radians) {
  // Rounded in 64 bits because a longitude past the meridian overflows 32 bits: 1.5 pi gives
  // 3221225472, whose low 32 bits read as signed are -1073741824, or 90 degrees west.
  const auto semis = static_cast<long long>(std::llround(radians * gcSemicirclesPerRadian));
  // 180 degrees east is the same longitude as 180 degrees west.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(semis)));
}

double GreatCircleDistance(Position_t const& a, Position_t const& b) {
  const double lat1 = ToRadians(a.Lat());
  const double lat2 = ToRadians(b.Lat());
  const double dLat = lat2 - lat1;
  // The longitude difference wraps at the 180-degree meridian.
  const double dLon = ToRadians(LongitudeDifference(a, b));
  const double s1 = std::sin(dLat / 2);
  const double s2 = std::sin(dLon / 2);
  const double h = s1 * s1 + std::cos(lat1) * std::cos(lat2) * s2 * s2;
  // For nearly opposite points rounding can lift h above 1, and asin would then yield NaN.
  return 2 * gcEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

double InitialHeading(Position_t const& a, Position_t const& b) {
  const double lat1 = ToRadians(a.Lat());
  const double lat2 = ToRadians(b.Lat());
  const double dLon = ToRadians(LongitudeDifference(a, b));
  const double y = std::sin(dLon) * std::cos(lat2);
  const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
  double heading = std::fmod(std::atan2(y, x) * 180.0 / gcPi, 360.0);
  if (heading < 0) heading += 360.0;
  // A tiny negative heading such as -1e-15 becomes exactly 360.0 when 360 is added, which would
  // break the half-open range.
  if (heading >= 360.0) heading = 0.0;
  return heading;
}

Position_t Destination(Position_t const& start, double heading, double distance) {
  const double lat1 = ToRadians(start.Lat());
  const double lon1 = ToRadians(start.Lon());
  const double theta = heading * gcPi / 180.0;
  const double delta = distance / gcEarthRadius;
  const double sinLat2 = std::sin(lat1) * std::cos(delta) + std::cos(lat1) * std::sin(delta) * std::cos(theta);
  const double lat2 = std::asin(std::fmax(-1.0, std::fmin(1.0, sinLat2)));
  const double lon2 =
      lon1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(lat1), std::cos(delta) - std::sin(lat1) * sinLat2);
  // lon2 may lie beyond pi either way; ToSemicircles wraps it.
  return Position_t(ToSemicircles(lat2), ToSemicircles(lon2));
}

int32_t Semidiff(Position_t const& a, Position_t const& b) {
  return static_cast<int32_t>(GreatCircleDistance(a, b) / gcMetersPerSemicircle);
}

LegProjection_t ProjectOnLeg(Position_t const& start, Position_t const& end, Position_t const& position) {
  using namespace gdb_geodesy;
  LegProjection_t result;
  const Vec3_t A = UnitVector(start);
  const Vec3_t B = UnitVector(end);
  const Vec3_t P = UnitVector(position);
  // The cross product is normal to the plane of the leg's great circle, and its length is the sine
  // of the angle between the ends.
  const Vec3_t c = Cross(A, B);
  const double sinLength = Norm(c);
  // The sine also vanishes for ends on opposite sides of the sphere, through which no single great
  // circle runs. Cross is then an unsigned distance.
  if (start.Equals(end) || sinLength < 1e-15) {
    result.Foot = start;
    result.Relation = LegProjection_t::Before;
    result.Cross = GreatCircleDistance(start, position);
    return result;
  }
  const Vec3_t n{c.x / sinLength, c.y / sinLength, c.z / sinLength};
  // Sine of the position's angle above the plane. For a leg running east along the equator n
  // points north, so positions to the north are positive.
  const double side = Dot(P, n);
  result.Cross = std::asin(std::clamp(side, -1.0, 1.0)) * gcEarthRadius;
  // Taking away the part along n drops the position into the plane; scaling to unit length then
  // puts it back on the sphere.
  Vec3_t F{P.x - side * n.x, P.y - side * n.y, P.z - side * n.z};
  const double footNorm = Norm(F);
  if (footNorm < 1e-15) {
    // The position is a pole of the leg's great circle: every point of it is as near.
    result.Foot = start;
    result.Relation = LegProjection_t::Before;
    // Cross is already set here, to about 10018754 m (a quarter circle) with the sign of the side.
    return result;
  }
  F = {F.x / footNorm, F.y / footNorm, F.z / footNorm};
  // Signed angle from the start to the foot, between -pi and pi. With a leg of 1 degree, a foot at
  // 2 degrees is Beyond and one at -1 degree is Before.
  const double along = std::atan2(Dot(Cross(A, F), n), Dot(A, F));
  const double length = std::atan2(sinLength, Dot(A, B));
  result.Foot = ToPosition(F);
  result.Relation = along < 0 ? LegProjection_t::Before
                    : along > length ? LegProjection_t::Beyond
                                     : LegProjection_t::Within;
  return result;
}

LegSpeeds_t LegSpeeds(double distance, double seconds, glo::Optional_t<double> const& climb) {
  LegSpeeds_t speeds;
  speeds.Ground = distance / seconds;
  speeds.Slope = speeds.Ground;
  // Distance and climb form a right triangle: 30 m along the ground with 40 m of climb in 10 s
  // gives 3 m/s ground and 5 m/s slope.
  if (climb.IsKnown()) speeds.Slope = std::sqrt(distance * distance + climb.Value() * climb.Value()) / seconds;
  return speeds;
}

glo::Optional_t<double> Climb(glo::Optional_t<double> const& from, glo::Optional_t<double> const& to) {
  glo::Optional_t<double> climb;
  if (from.IsKnown() && to.IsKnown()) climb.Value(to.Value() - from.Value());
  return climb;
}

bool ProfileAscentDescent(std::vector<std::pair<double, double>> const& profile, double& ascent, double& descent,
                          bool smooth) {
  if (profile.size() < 2) return false;
  std::vector<double> altitudes;
  altitudes.reserve(profile.size());
  const std::size_t n = profile.size();
  const double start = profile.front().first;
  const double span = profile.back().first - start;
  // The filter needs five samples and the resampling a positive length; otherwise the altitudes
  // are used as they are.
  if (smooth && n >= 5 && span > 0) {
    // Resample at n even distances by linear interpolation over the distance.
    std::size_t j = 0;
    // The sample distance d grows with i, so j only moves forward; it stops at n - 2 to keep j + 1
    // a valid index.
    for (std::size_t i = 0; i < n; ++i) {
      const double d = i + 1 == n ? profile.back().first : start + span * static_cast<double>(i) / (n - 1);
      while (j + 2 < n && profile[j + 1].first < d) ++j;
      const auto& [d0, a0] = profile[j];
      const auto& [d1, a1] = profile[j + 1];
      // Two pairs at the same distance would divide by zero, so the later altitude is taken.
      const double e = d1 > d0 ? std::clamp((d - d0) / (d1 - d0), 0.0, 1.0) : 1.0;
      altitudes.push_back(a0 + (a1 - a0) * e);
    }
    // Quadratic Savitzky-Golay over 5 samples; the two samples at either end stay.
    std::vector<double> smoothed = altitudes;
    for (std::size_t i = 2; i + 2 < n; ++i) {
      // The weights add up to 35, so level ground stays level, while a lone 35 m spike shrinks to
      // 17 m. Reading from the unsmoothed copy keeps results out of later windows.
      smoothed[i] = (-3 * altitudes[i - 2] + 12 * altitudes[i - 1] + 17 * altitudes[i] + 12 * altitudes[i + 1] -
                     3 * altitudes[i + 2]) /
                    35.0;
    }
    altitudes.swap(smoothed);
  } else {
    for (auto const& pair : profile) altitudes.push_back(pair.second);
  }
  double up = 0.0;
  double down = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double step = altitudes[i] - altitudes[i - 1];
    if (step > 0) {
      up += step;
    } else {
      // The step is zero or negative here, so down grows: altitudes 100, 110, 105 give up 10 and
      // down 5.
      down -= step;
    }
  }
  ascent = up;
  descent = down;
  return true;
}

}  // namespace gdb
