/*
 * Looks the key up afresh on each call and keeps no positions, so the database must outlive this
 * object.
 */
#include "GDB_DatabaseWaypointPosition.h"

#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace gdb {

geo::Position_t DatabaseWaypointPosition_t::Position(WaypointId_t const& id) const {
  auto found = mDatabase.wpt_find(id);
  if (found == mDatabase.wpt_end()) throw KeyNotFound_t(id.String(), __FILE__, static_cast<uint16_t>(__LINE__));
  return (*found).second.Position();
}

}  // namespace gdb
