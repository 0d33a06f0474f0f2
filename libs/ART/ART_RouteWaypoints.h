// The copies of the database waypoints that the vias of one route calculation name. They
// travel with the calculation to the worker and back; the vias ask them for positions
// while the calculation runs, so a waypoint moved by map matching is seen by later legs.
#pragma once

#include <map>

#include "GDB_RoutePointPosition.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace art {

class RouteWaypoints_t : public gdb::RoutePointPositionIntf_t, public std::map<gdb::WaypointId_t, gdb::Waypoint_t> {
 public:
  // The stored waypoint's position; a key that is not held throws gdb::KeyNotFound_t.
  geo::Position_t Position(gdb::WaypointId_t const& id) const override;
};

}  // namespace art
