// The positions of the waypoints a route's via points name, looked up in a database.
#pragma once

#include "GDB_RoutePointPosition.h"

namespace gdb {

class Database_t;

class DatabaseWaypointPosition_t : public RoutePointPositionIntf_t {
 public:
  explicit DatabaseWaypointPosition_t(Database_t const& database) : mDatabase(database) {}
  // The position of the stored waypoint; KeyNotFound_t with the key's String() when the
  // database does not hold it.
  geo::Position_t Position(WaypointId_t const& id) const override;

 private:
  Database_t const& mDatabase;
};

}  // namespace gdb
