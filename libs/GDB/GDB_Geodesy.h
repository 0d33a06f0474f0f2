// The few geodesic measures of the track model, on a sphere of radius 6378137 m with
// positions in semicircles (2^31 per 180 degrees): conversions between semicircles and
// radians, great-circle distances, the initial heading of a leg, the point reached along
// a heading, the projection of a position onto a leg, whole-semicircle distances, the
// speeds over a leg and the ascent and descent of an altitude profile. One model for
// every track computation, so that leg statistics, searches, simplification and
// interpolation agree with each other.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "BASE_Location.h"
#include "GLO_Optional.h"

namespace gdb {

namespace geodesy {
// Metres per semicircle on the equator, semicircles per radian, the sphere's radius.
inline constexpr double gcMetersPerSemicircle = 0.009330691929342794;
inline constexpr double gcSemicirclesPerRadian = 683565275.5764323;
inline constexpr double gcEarthRadius = 6378137.0;
inline constexpr double gcPi = 3.14159265358979323846;
}  // namespace geodesy

// Semicircles as radians.
inline double ToRadians(int32_t semicircles) { return semicircles / geodesy::gcSemicirclesPerRadian; }
// Radians as whole semicircles (rounded to the nearest); a longitude past the
// 180-degree meridian wraps around to the other side.
int32_t ToSemicircles(double radians);
// The longitude of b minus that of a in semicircles, the shorter way round (wrapping at
// the 180-degree meridian).
inline int32_t LongitudeDifference(base::location::Position_t const& a, base::location::Position_t const& b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b.Lon()) - static_cast<uint32_t>(a.Lon()));
}

// The great-circle distance in metres between two positions (haversine form, which stays
// exact for the short legs of a track). The longitude difference wraps at the
// 180-degree meridian.
double GreatCircleDistance(base::location::Position_t const& a, base::location::Position_t const& b);

// The initial great-circle heading from a to b in degrees in [0, 360) (the heading of a
// track's legs).
double InitialHeading(base::location::Position_t const& a, base::location::Position_t const& b);

// The end of the great-circle line that starts at `start` and runs `distance` metres
// along the initial heading `heading` (degrees).
base::location::Position_t Destination(base::location::Position_t const& start, double heading, double distance);

// A distance in whole semicircles: metres divided by metres per semicircle, truncated.
int32_t Semidiff(base::location::Position_t const& a, base::location::Position_t const& b);

// Where a position falls relative to the great-circle leg from Start to End.
struct LegProjection_t {
  enum Relation_t { Before = 0, Within = 1, Beyond = 2 };
  // Signed cross-track distance in metres (positive to the left of the leg's direction).
  double Cross = 0.0;
  // The nearest position on the leg's great circle.
  base::location::Position_t Foot;
  Relation_t Relation = Before;
};
// A leg whose ends coincide has no direction: the foot is its start, the relation
// Before and the cross-track distance the distance to the start.
LegProjection_t ProjectOnLeg(base::location::Position_t const& start, base::location::Position_t const& end,
                             base::location::Position_t const& position);

// The speeds in metres per second over a leg of `distance` metres that took `seconds`
// (not 0): along the ground, and along the slope given the climb in metres (the same as
// along the ground when the climb is unknown).
struct LegSpeeds_t {
  double Ground = 0.0;
  double Slope = 0.0;
};
LegSpeeds_t LegSpeeds(double distance, double seconds, glo::Optional_t<double> const& climb);
// The altitude change from one altitude to another; unset unless both are known.
glo::Optional_t<double> Climb(glo::Optional_t<double> const& from, glo::Optional_t<double> const& to);

// The ascent and descent in metres of a profile of (cumulative distance in metres,
// altitude in metres) pairs in distance order: the sums of the rises and of the falls
// between consecutive pairs. With smooth set the profile is first resampled at even
// distances and smoothed (Savitzky-Golay, quadratic, 5 samples), which keeps sensor
// noise out of the sums. False, outputs untouched, for fewer than two pairs.
bool ProfileAscentDescent(std::vector<std::pair<double, double>> const& profile, double& ascent, double& descent,
                          bool smooth);

}  // namespace gdb
