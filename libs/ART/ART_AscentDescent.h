// Ascent and descent of the legs that automatic routing writes: the altitude profile of a
// path's polyline, and of a straight leg sampled along its great circle (every 5 metres up
// to 500 metres, else 100 even samples), summed into rises and falls.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "ART_AutoRouteBuilderBase.h"
#include "GLO_Optional.h"

namespace geo {
class Polyline_t;
class Position_t;
}  // namespace geo

namespace gdb {
class Path_t;
class Route_t;
}

namespace mpl {
class MapFactory_t;
class MapCaching_t;
}

namespace art {

// The elevation at a position, unset where no elevation data cover it.
using Elevation_t = std::function<glo::Optional_t<double>(geo::Position_t const&)>;
// (distance from the start in metres, elevation) pairs in distance order.
using Profile_t = std::vector<std::pair<double, double>>;

// The pairs of the polyline's positions that have an elevation.
Profile_t PathProfile(geo::Polyline_t const& polyline, Elevation_t const& elevation);
// The pairs of a straight leg from a to b: a, the samples between (each reported as its
// percentage of the samples) and b, where they have an elevation.
Profile_t StraightLegProfile(geo::Position_t const& a, geo::Position_t const& b, Elevation_t const& elevation,
                             std::function<void(int percent)> const& progress);
// Sets the path's ascent and descent from the profile when it has at least two pairs;
// otherwise the path keeps the values it has. True when they were set.
bool SetAscentDescent(gdb::Path_t& path, Profile_t const& profile);

// The elevation at the position from the product's maps: the detailed maps whose boxes hold
// it, in map number order (taken from the cache, or referenced and put into it), then the
// factory's base map when it is open; unset when no map has elevation there.
glo::Optional_t<double> Altitude(geo::Position_t const& position, mpl::MapFactory_t const& factory,
                                 mpl::MapCaching_t& cache);
// Sets the path's ascent and descent from the elevations of its polyline's positions.
void AddAscentDescent(gdb::Path_t& path, mpl::MapFactory_t const& factory, mpl::MapCaching_t& cache);

// Sets ascent and descent on every straight leg (two positions) of the route, sampled along
// its great circle; every point reports its status text and one completed segment.
void AddAscentDescent(gdb::Route_t& route, mpl::MapFactory_t const& factory, mpl::MapCaching_t& cache,
                      AutoRouteBuilderBase_t::Progress_t& progress);

}  // namespace art
