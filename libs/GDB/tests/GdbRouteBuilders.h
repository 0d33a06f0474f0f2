// Routes, route points and legs that the route tests build and store, shared with the fuzz
// seed maker so that its seeds are the inputs the tests use; and a waypoint position source
// in memory standing in for the database. Header-only.
#pragma once

#include <map>
#include <string>

#include "GDB_DatabaseExceptions.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePointPosition.h"
#include "GDB_RouteTrail.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Polyline.h"
#include "GdbRouteSamples.h"

namespace gdbtest {

// Waypoint positions by key, as the database would answer them.
class WaypointPositions_t : public gdb::RoutePointPositionIntf_t {
 public:
  void Add(std::wstring const& name, geo::Position_t const& position) {
    mPositions[gdb::WaypointId_t(gdb::Name_t(name))] = position;
  }
  geo::Position_t Position(gdb::WaypointId_t const& id) const override {
    auto found = mPositions.find(id);
    if (found == mPositions.end()) throw gdb::KeyNotFound_t(id.String(), __FILE__, __LINE__);
    return found->second;
  }

 private:
  std::map<gdb::WaypointId_t, geo::Position_t> mPositions;
};

inline gdb::WaypointId_t Wpt(std::wstring const& name) { return gdb::WaypointId_t(gdb::Name_t(name)); }

// A position a few hundred metres north-east of (47, 15) degrees per step.
inline geo::Position_t Pos(int step) {
  geo::Position_t p;
  p.LatDegrees(47.0 + 0.004 * step);
  p.LonDegrees(15.0 + 0.003 * step);
  return p;
}

// A road leg with every field set.
inline gdb::Path_t RoadLeg(int from) {
  gdb::ExtFeatureId_t feature(gdb::ExtFeatureId_t::Bytes_t{1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(from)});
  gdb::Path_t leg(gdb::Path_t::RoadLink, 500u + from, feature, 0x00C0FFEEu, 0x0102, gdb::Path_t::Forward,
                  geo::Polyline_t{Pos(from), Pos(from) , Pos(from + 1)});
  leg.Ascent(12.5 + from);
  leg.Descent(3.25);
  return leg;
}

// A via point at waypoint `name` with a direct leg to the next step.
inline gdb::RouteWaypoint_t Via(std::wstring const& name, int step) {
  return gdb::RouteWaypoint_t(Wpt(name), gdb::Path_t(Pos(step), Pos(step + 1)));
}

// A node at a step, with a travel time and a turn text.
inline gdb::RouteNode_t Node(int step, double travelSeconds, std::wstring const& turn = L"Turn left") {
  return gdb::RouteNode_t(Pos(step), 480.5 + step, gdb::WaypointType_t::Type_t(10), 0x1234u, 900u + step, 77u,
                          gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x1F, 0, 0, 0, 0, 0, 0, 1}), 3,
                          glo::TimeSpan_t(travelSeconds), turn, gdb::Maneuver_t(0x35));
}

// A via point with every stored field set.
inline gdb::RouteWaypoint_t FullVia() {
  gdb::RouteWaypoint_t via(Wpt(L"Gipfel \u00e9"), RoadLeg(0));
  via.Type(gdb::RouteWaypoint_t::Shaping);
  via.ArrivalTime(glo::Time_t(1600000000L));
  via.DepartureTime(glo::Time_t(1600000900L));
  via.StopDuration(glo::TimeSpan_t(600.0));
  via.AuxValue1(1.5);
  via.AuxValue2(-2.25);
  via.AuxFlag(true);
  via.ProfileId(3);
  via.DefaultLayover(glo::TimeSpan_t(300.0));
  via.SuggestedPolyline(geo::Polyline_t{Pos(0), Pos(1), Pos(2)});
  return via;
}

// Three via points (A, B, C) with two nodes between A and B and one between B and C;
// every route field set.
inline gdb::Route_t FullRoute() {
  gdb::Route_t route;
  gdb::RouteWaypoint_t a = Via(L"A", 0);
  a.DepartureTime(glo::Time_t(1600000000L));
  route.push_back(a, gdb::Path_t(), false);
  route.push_back(Node(1, 60.0, L"Left"), RoadLeg(0));
  route.push_back(Node(2, 90.0, L"Right \u00fc"), RoadLeg(1));
  gdb::RouteWaypoint_t b = Via(L"B", 3);
  b.StopDuration(glo::TimeSpan_t(300.0));
  b.ProfileId(4);
  route.push_back(b, RoadLeg(2), false);
  route.push_back(Node(4, 30.0), RoadLeg(3));
  route.push_back(Via(L"C", 5), RoadLeg(4), false);
  route.Links(gdb::Links_t({L"https://example.org/route", L"file:///r"}));
  route.Color(gdb::Color_t(5));
  route.Description(L"Rundweg \u00e4");
  route.VehicleId(42LL);
  route.ProfileId(0);
  // Preferences of a vehicle type no built-in profile stands for: with no current
  // profile the route keeps them when it is read back.
  gdb::RoutePreferences_t own = gdb_route_samples::Preferences();
  own.VehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t(12));
  route.Preferences(own);
  route.DefaultStartTime(glo::Time_t(1599990000L));
  route.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Trail", 7, 9), 0);
  route.UpdateRouteStats();
  return route;
}

}  // namespace gdbtest
