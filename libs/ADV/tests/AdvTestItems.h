// Items of the adventure tests: a track key of track type 0, a waypoint key of a given
// waypoint type, and a route through waypoints of a database. Header-only.
#pragma once

#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_TrackId.h"
#include "GDB_TrackType.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"

namespace adv_test_items {

inline gdb::TrackId_t TrackKey(std::wstring const& name) {
  return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
}

inline gdb::WaypointId_t Key(std::wstring const& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

// A route through the named waypoints of the database (keys of type 0), each leg a straight
// line still to be calculated, with preferences of its own that ask for the roads.
inline gdb::Route_t RouteThrough(gdb::Database_t const& db, std::vector<std::wstring> const& names) {
  gdb::Route_t route;
  for (std::wstring const& name : names) {
    auto const found = db.wpt_find(Key(name));
    geo::Position_t const at = found->second.Position();
    route.push_back(gdb::RouteWaypoint_t(found->first, gdb::Path_t(at, at)), gdb::Path_t(at, at), false);
  }
  gdb::RoutePreferences_t own;
  own.UseAutoroute(true);
  route.Preferences(own);
  return route;
}

}  // namespace adv_test_items
