// The few geodesic measures of the track model, on a sphere of radius 6378137 m with
// positions in semicircles (2^31 per 180 degrees): great-circle distances, the initial
// heading of a leg, the projection of a position onto a leg, whole-semicircle distances
// and the ascent and descent of an altitude profile. One model for every track
// computation, so that leg statistics, searches and simplification agree with each other.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "BASE_Location.h"

namespace gdb {

namespace geodesy {
// Metres per semicircle on the equator, semicircles per radian, the sphere's radius.
inline constexpr double gcMetersPerSemicircle = 0.009330691929342794;
inline constexpr double gcSemicirclesPerRadian = 683565275.5764323;
inline constexpr double gcEarthRadius = 6378137.0;
}  // namespace geodesy

// The great-circle distance in metres between two positions (haversine form, which stays
// exact for the short legs of a track). The longitude difference wraps at the
// 180-degree meridian.
double GreatCircleDistance(base::location::Position_t const& a, base::location::Position_t const& b);

// The initial great-circle heading from a to b in degrees in [0, 360) (the heading of a
// track's legs).
double InitialHeading(base::location::Position_t const& a, base::location::Position_t const& b);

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

// The ascent and descent in metres of a profile of (cumulative distance in metres,
// altitude in metres) pairs in distance order: the sums of the rises and of the falls
// between consecutive pairs. With smooth set the profile is first resampled at even
// distances and smoothed (Savitzky-Golay, quadratic, 5 samples), which keeps sensor
// noise out of the sums. False, outputs untouched, for fewer than two pairs.
bool ProfileAscentDescent(std::vector<std::pair<double, double>> const& profile, double& ascent, double& descent,
                          bool smooth);

}  // namespace gdb
