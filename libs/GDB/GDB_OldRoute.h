// The routes of the older record files (data versions 100 to 143), as their reader hands
// them over: a flat list of points in travel order, via points and the auto-routed nodes
// between them alike, each naming its waypoint by old key (the waypoints themselves sit in
// the old waypoint table) and carrying the leg to the next point. Route_t is built from an
// old route and that table by its conversion constructor.
#pragma once

#include <list>
#include <string>

#include "GDB_Color.h"
#include "GDB_Links.h"
#include "GDB_OldWaypoint.h"
#include "GDB_Path.h"
#include "GDB_RoutePreferences.h"
#include "GEO_BoxWithAlt.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {

struct RouteWaypoint100to143_t {
  WaypointId100to143_t key;
  Path_t path;  // the leg to the next point
  // The times the user fixed at a via point.
  glo::Optional_t<glo::Time_t> arrivalTime;
  glo::Optional_t<glo::TimeSpan_t> stopDuration;
  glo::Optional_t<glo::Time_t> departureTime;
  // Carried one to one into the via point's aux values and flag.
  glo::Optional_t<double> auxValue1;
  glo::Optional_t<double> auxValue2;
  glo::Optional_t<bool> auxFlag;
};

struct Route100to143_t {
  std::list<RouteWaypoint100to143_t> waypoints;
  geo::BoxWithAlt_t box;
  Links_t links;
  Color_t color = Color_t(14);
  std::wstring description;
  // Set: the route was drawn with straight legs (it becomes a route of the direct profile).
  bool directRoute = false;
  glo::Optional_t<RoutePreferences_t> preferences;
  glo::Optional_t<long long> vehicleId;
};

}  // namespace gdb
