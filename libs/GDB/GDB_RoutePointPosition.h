// Where a route point's waypoint lies: the source that via points ask for the position of
// the waypoint they name (the database's waypoints, or the copies a route calculation
// works on).
#pragma once

#include "GEO_Position.h"

namespace gdb {

class WaypointId_t;

class RoutePointPositionIntf_t {
 public:
  virtual ~RoutePointPositionIntf_t() = default;
  // The position of the waypoint stored under the key; a source that does not hold the key
  // throws gdb::KeyNotFound_t with the key's String().
  virtual geo::Position_t Position(WaypointId_t const& id) const = 0;
};

}  // namespace gdb
