// The routes of the older record files (data versions 100 to 143), as their reader hands
// them over: a flat list of points in travel order, via points and the auto-routed nodes
// between them alike, each naming its waypoint by old key (the waypoints themselves sit in
// the old waypoint table) and carrying the leg to the next point. Route_t is built from an
// old route and that table by its conversion constructor.
//
// Stream forms (data versions 100 to 143; 144 and later are a broken precondition):
//   route waypoint: the old key, the leg path; from 109 the arrival and departure times
//   (optional); from 117 the stop duration and the first aux value (optional doubles);
//   from 118 the second aux value (optional double) and the aux flag (optional byte).
//   route: the box (empty byte, then the NE and SW corners), u32 count and the route
//   waypoints, the links; from 109 the colour, the preferences (optional), the comment;
//   from 113 the direct-route byte; from 115 a second polyline and a second box (written
//   empty, read and dropped); from 118 the vehicle id (optional i64).
// A reader reads into a fresh value and takes it only when the stream is still good at
// the end; a count never reserves memory ahead of the entries read.
#pragma once

#include <list>
#include <string>

#include "GDB_Color.h"
#include "GDB_Links.h"
#include "GDB_OldWaypoint.h"
#include "GDB_Path.h"
#include "GDB_RoutePreferences.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_PolylineWithAlt.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Route_t;
class RouteWaypoint_t;
struct WaypointTable100to143_t;

struct RouteWaypoint100to143_t {
  RouteWaypoint100to143_t() = default;
  // A via point: the key given, the via point's leg, fixed times and aux values.
  RouteWaypoint100to143_t(RouteWaypoint_t const& via, WaypointId100to143_t const& aKey);
  // A route node: the key and leg given, every optional unset.
  RouteWaypoint100to143_t(WaypointId100to143_t const& aKey, Path_t const& aPath) : key(aKey), path(aPath) {}

  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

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
  Route100to143_t() = default;
  // For writing an old file: the route's fields, then its points in travel order. Via
  // points take the full key of the table's entry of their waypoint's name (a missing one
  // throws KeyNotFound_t with the name); route nodes are added to the table as
  // route-node waypoints under names the table's unique-key rule gives them.
  Route100to143_t(Route_t const& route, WaypointTable100to143_t& table);

  // A route of 2^32 points or more throws base::except::OutOfRange_t on Write.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

  std::list<RouteWaypoint100to143_t> waypoints;
  geo::BoxWithAlt_t box;
  Links_t links;
  Color_t color = Color_t(14);
  std::wstring description;
  // Set: the route was drawn with straight legs (it becomes a route of the direct profile).
  bool directRoute = false;
  glo::Optional_t<RoutePreferences_t> preferences;
  glo::Optional_t<long long> vehicleId;
  // Stored from 115 on, always empty when written and ignored on import.
  geo::PolylineWithAlt_t secondPolyline;
  geo::BoxWithAlt_t secondBox;
};

}  // namespace gdb
