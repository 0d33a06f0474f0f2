// Nearest-neighbour reordering of a stored route: the visiting order, ties, routes that
// return to their start, single via points, and the rebuilt legs of an auto-routed route.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GDB_Database.h"
#include "GDB_OptimizeRoute.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"

namespace gdb::optimizeroutetest {

using Places_t = std::vector<std::pair<std::wstring, geo::Position_t>>;

WaypointId_t Key(std::wstring const& name) { return WaypointId_t(Name_t(name)); }

// A database holding the places (positions near the equator, where semicircles measure
// nearly alike in both directions) and a route "R" through the named via points.
Database_t WithRoute(Places_t const& places, std::vector<std::wstring> const& vias) {
  Database_t db(Name_t(L"Waypoint"), 10);
  for (auto const& [name, at] : places) db.wpt_insert(Key(name), Waypoint_t(at));
  Route_t route;
  for (auto const& name : vias) route.push_back(RouteWaypoint_t(Key(name), Path_t()), Path_t(), false);
  db.rte_insert_noAutoname(RouteId_t(Name_t(L"R")), route);
  db.transaction_complete();
  return db;
}

Route_t Stored(Database_t const& db) { return (*db.rte_find(RouteId_t(Name_t(L"R")))).second; }

std::wstring Order(Database_t const& db) {
  std::wstring order;
  Route_t const route = Stored(db);
  for (auto const& segment : route.Segments()) order += segment.via.WaypointId().Name().Str();
  return order;
}

TEST(GdbOptimizeRoute, VisitsTheNearestRemainingViaPointNext) {
  // Q is nearest to P; from Q, S is nearer than R.
  Places_t const places{{L"P", {0, 0}}, {L"Q", {0, 1000}}, {L"R", {0, 4000}}, {L"S", {2000, 1000}}};
  // Equal distances: R and Q both lie 1000 from P; the earlier in the route goes first.
  Places_t const tie{{L"P", {0, 0}}, {L"Q", {0, 1000}}, {L"R", {0, -1000}}};
  struct Case_t {
    Places_t places;
    std::vector<std::wstring> vias;
    bool keepLast;
    std::wstring expected;
  };
  std::vector<Case_t> const cases{
      {places, {L"P", L"Q", L"R", L"S"}, false, L"PQSR"},
      {places, {L"P", L"Q", L"R", L"S"}, true, L"PQRS"},
      {tie, {L"P", L"R", L"Q"}, false, L"PRQ"},
      {tie, {L"P", L"Q", L"R"}, false, L"PQR"},
  };
  for (auto const& c : cases) {
    Database_t db = WithRoute(c.places, c.vias);
    OptimizeRoute(RouteId_t(Name_t(L"R")), db, c.keepLast);
    EXPECT_EQ(Order(db), c.expected) << "keepLast " << c.keepLast;
  }
}

TEST(GdbOptimizeRoute, ViaPointsNamingTheStartAreDroppedUnlessKeptLast) {
  Places_t const places{{L"P", {0, 0}}, {L"Q", {0, 5000}}, {L"R", {0, 1000}}};
  {
    // The return to the start and a visit to it in between (named in another case) go.
    Database_t db = WithRoute(places, {L"P", L"Q", L"p", L"R", L"P"});
    OptimizeRoute(RouteId_t(Name_t(L"R")), db, false);
    EXPECT_EQ(Order(db), L"PRQ");
  }
  {
    Database_t db = WithRoute(places, {L"P", L"Q", L"R", L"P"});
    OptimizeRoute(RouteId_t(Name_t(L"R")), db, true);
    EXPECT_EQ(Order(db), L"PRQP");
  }
}

TEST(GdbOptimizeRoute, ASingleViaPointStaysAloneOrIsDoubledWhenKeptLast) {
  Places_t const places{{L"P", {0, 0}}};
  Database_t alone = WithRoute(places, {L"P"});
  OptimizeRoute(RouteId_t(Name_t(L"R")), alone, false);
  EXPECT_EQ(Order(alone), L"P");

  Database_t doubled = WithRoute(places, {L"P"});
  OptimizeRoute(RouteId_t(Name_t(L"R")), doubled, true);
  EXPECT_EQ(Order(doubled), L"PP");
}

TEST(GdbOptimizeRoute, RebuildsDirectLegsAndKeepsTheRouteProperties) {
  Database_t db(Name_t(L"Waypoint"), 10);
  geo::Position_t const p(0, 0), q(0, 3000), r(0, 1000);
  db.wpt_insert(Key(L"P"), Waypoint_t(p));
  db.wpt_insert(Key(L"Q"), Waypoint_t(q));
  db.wpt_insert(Key(L"R"), Waypoint_t(r));

  // An auto-routed route P -> Q -> R with nodes and road legs; Q, which the optimised
  // route visits last, is a shaping point.
  Path_t const road(Path_t::RoadLink, 7u, ExtFeatureId_t(), 1u, 2, Path_t::Forward,
                    geo::Polyline_t{p, geo::Position_t(500, 500), q});
  Path_t const rLeg(Path_t::RoadLink, 9u, ExtFeatureId_t(), 1u, 2, Path_t::Forward, geo::Polyline_t{r, p});
  RouteNode_t const node(geo::Position_t(500, 500), 12.0, WaypointType_t::Type_t(10), 1u, 2u, 3u,
                         ExtFeatureId_t(), 0, glo::TimeSpan_t(60.0), L"Turn left", Maneuver_t(0));
  Route_t route;
  route.push_back(RouteWaypoint_t(Key(L"P"), road), road, false);
  route.push_back(node, road);
  RouteWaypoint_t shaping(Key(L"Q"), road);
  shaping.Type(RouteWaypoint_t::Shaping);
  route.push_back(shaping, road, false);
  route.push_back(node, road);
  route.push_back(RouteWaypoint_t(Key(L"R"), rLeg), road, false);
  route.Color(Color_t(3));
  route.Description(L"kept");
  RouteId_t key(Name_t(L"R"));
  db.rte_insert_noAutoname(key, route);
  db.transaction_complete();

  OptimizeRoute(key, db, false);
  Route_t const result = Stored(db);
  EXPECT_EQ(Order(db), L"PRQ");
  EXPECT_TRUE(result.IsDirectRoute());
  EXPECT_EQ(result.Color(), Color_t(3));
  EXPECT_EQ(result.Description(), L"kept");

  auto via = result.via_begin();
  EXPECT_EQ(via->via.Path().Type(), Path_t::Direct);
  EXPECT_EQ(via->via.Path().Polyline().front(), p);
  EXPECT_EQ(via->via.Path().Polyline().back(), r);
  ++via;
  EXPECT_EQ(via->via.Path().Type(), Path_t::Direct);
  EXPECT_EQ(via->via.Path().Polyline().back(), q);
  ++via;
  // Q, now last, keeps the road leg it had and has become a Via.
  EXPECT_EQ(via->via.Path().LinkId(), 7u);
  EXPECT_EQ(via->via.Type(), RouteWaypoint_t::Via);
  EXPECT_FALSE(result.BoundingBox().IsEmpty());
}

TEST(GdbOptimizeRoute, AnUnknownKeyChangesNothing) {
  Database_t db = WithRoute({{L"P", {0, 0}}}, {L"P"});
  OptimizeRoute(RouteId_t(Name_t(L"Missing")), db, true);
  EXPECT_EQ(Order(db), L"P");
}

}  // namespace gdb::optimizeroutetest
