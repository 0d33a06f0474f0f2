/*
 * Maintains the members of a stack and the box around them. The box is rebuilt in full after each
 * change, because a union can grow it but not shrink it.
 */
#include "GDB_WaypointStack.h"

#include "GDB_Waypoint.h"

namespace gdb {

void WaypointStack_t::AddWaypoint(WaypointId_t const& id, Waypoint_t const& waypoint) {
  mMembers.emplace(id, waypoint.Position());
  RebuildBoundingBox();
}

void WaypointStack_t::RemoveWaypoint(WaypointId_t const& id) {
  mMembers.erase(id);
  RebuildBoundingBox();
}

void WaypointStack_t::RebuildBoundingBox() {
  mBoundingBox = geo::Box_t();
  for (auto const& [id, position] : mMembers) mBoundingBox = mBoundingBox.Union(geo::Box_t(position, position));
}

}  // namespace gdb
