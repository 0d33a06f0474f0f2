/*
 * Answers position queries from the calculation's own waypoint copies, throwing for a missing key
 * instead of asking the database.
 */
#include "ART_RouteWaypoints.h"

#include "GDB_DatabaseExceptions.h"

namespace art {

geo::Position_t RouteWaypoints_t::Position(gdb::WaypointId_t const& id) const {
  auto const found = find(id);
  if (found == end()) throw gdb::KeyNotFound_t(id.String(), "libs/ART/impl/ART_RouteWaypoints", 23);
  return found->second.Position();
}

}  // namespace art
