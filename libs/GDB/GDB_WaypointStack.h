// A group of waypoints that lie within the stack distance of each other, with the box
// around their positions. The database builds and merges the stacks; the flag is kept
// for it.
#pragma once

#include <map>

#include "GDB_WaypointId.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GEO_Semicircle.h"

namespace gdb {

class Waypoint_t;

class WaypointStack_t {
 public:
  using Members_t = std::map<WaypointId_t, geo::Position_t>;

  explicit WaypointStack_t(geo::Semicircle_t stackDistance) : mStackDistance(stackDistance) {}

  geo::Semicircle_t StackDistance() const { return mStackDistance; }
  geo::Box_t const& BoundingBox() const { return mBoundingBox; }
  Members_t const& Members() const { return mMembers; }
  bool Flag() const { return mFlag; }
  void Flag(bool flag) { mFlag = flag; }

  // Adds the key with the waypoint's position (a key already in the stack keeps its
  // position) and rebuilds the box.
  void AddWaypoint(WaypointId_t const& id, Waypoint_t const& waypoint);
  // Removes the key when present and rebuilds the box.
  void RemoveWaypoint(WaypointId_t const& id);
  // The box around the members' positions, united in key order; empty without members.
  void RebuildBoundingBox();

 private:
  geo::Semicircle_t mStackDistance;
  geo::Box_t mBoundingBox;
  Members_t mMembers;
  bool mFlag = false;
};

}  // namespace gdb
