// Moving a waypoint made from a map feature onto the same kind of feature of the map a
// route is calculated on: a point of interest, an area, an intersection, an address or a
// road near the waypoint; and, for a point of interest with entry points, the position to
// route to.
#pragma once

#include "GEO_Position.h"
#include "MPL_Filter.h"

namespace gdb {
class MapIds_t;
class Waypoint_t;
class WaypointId_t;
}  // namespace gdb

namespace mpl {
class Map_t;
}

namespace art {

// Matches the waypoint (its key's type chooses the kind of feature) on the map, whose cache
// region is `region`, when its destination or shaping ids are valid and it was made on
// another map: it may move, and its feature references are replaced (cleared when nothing
// near qualifies). For a point of interest with entry points, `routePosition` (set by the
// caller beforehand) becomes the first entry point. Errors of the map library pass on.
void UpdateWaypointMapMatching(mpl::Map_t const& map, unsigned region, gdb::WaypointId_t const& key,
                               gdb::Waypoint_t& waypoint, geo::Position_t& routePosition);

// The inclusive filter of the ids' feature class with their subclass, or with every
// subclass when that is 0.
mpl::Filter_t MapIdsFilter(gdb::MapIds_t const& ids);

}  // namespace art
