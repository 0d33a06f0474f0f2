// Route queries and upkeep: hit tests, lengths and times, layovers, statistics of one and
// of several routes, routing-profile upkeep with its question, vehicle classes, shaping
// points and suggested polylines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_RouteUtilities.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Circle.h"
#include "GEO_Distance.h"
#include "GdbFakeProfileManager.h"

namespace gdb::routeutilitiestest {

// Routes refer to waypoints by this id, name and type together, so a route point must be built
// with the same type as the stored waypoint. Type 0 serves wherever the type does not matter to
// the test.
WaypointId_t Key(std::wstring const& name, int type = 0) {
  return WaypointId_t(Name_t(name), WaypointType_t(WaypointType_t::Type_t(type)));
}

// Near the equator semicircles measure nearly alike in both directions.
geo::Position_t const A(0, 0), B(0, 10000), C(10000, 10000);

// B lies due east of A and C due north of B, since the second coordinate is the longitude. B gets
// no elevation on purpose: altitude statistics over A, B and C must average 100 and 300 to 200 and
// leave B out.
Database_t Places() {
  Database_t db(Name_t(L"Waypoint"), 10);
  Waypoint_t a(A);
  a.Elevation(100.0);
  db.wpt_insert(Key(L"A"), a);
  db.wpt_insert(Key(L"B"), Waypoint_t(B));
  Waypoint_t c(C);
  c.Elevation(300.0);
  db.wpt_insert(Key(L"C"), c);
  return db;
}

// A direct route through the named places; the last via point's leg stays on itself.
Route_t Through(Database_t const& db, std::vector<std::wstring> const& names) {
  Route_t route;
  // Only the first point uses this default position. It has no predecessor, so the path handed in
  // with it belongs to no leg between two named places.
  geo::Position_t previous;
  for (auto const& name : names) {
    // The result of the search is dereferenced unchecked, so each name must exist in the database.
    // Tests that need an unknown waypoint push the point "Gone" by hand instead.
    geo::Position_t const at = (*db.wpt_find(Key(name))).second.Position();
    // The second argument is the path that leads to the new point and becomes the leg of the point
    // before it. The path inside the waypoint, from the place to itself, is what the point keeps
    // while nothing follows.
    route.push_back(RouteWaypoint_t(Key(name), Path_t(at, at)), Path_t(previous, at), false);
    previous = at;
  }
  return route;
}

// The seconds are the travel time the node adds, an empty altitude leaves it out of the altitude
// statistics, and an empty turn text keeps it out of the count of directions. The other arguments
// are filler.
RouteNode_t Node(geo::Position_t const& at, glo::Optional_t<double> altitude, double seconds, std::wstring turn) {
  return RouteNode_t(at, altitude, WaypointType_t::Type_t(10), 1u, 2u, 3u, ExtFeatureId_t(), 0,
                     glo::TimeSpan_t(seconds), turn, Maneuver_t(0));
}

// Must not be given the end iterator, because it dereferences it. Tests that expect no hit compare
// with via_end() instead.
std::wstring Name(Route_t::const_via_iterator via) { return via->via.WaypointId().Name().Str(); }

TEST(GdbRouteUtilities, ClosestLegTakesTheNearestLegTheFootLiesOn) {
  Database_t db = Places();
  Route_t route = Through(db, {L"A", L"B", L"C"});
  // A leg is identified by the via point it starts from, so the leg from A to B answers as A.
  EXPECT_EQ(Name(ClosestLeg(geo::Position_t(300, 5000), db, route)), L"A");
  // The foot lies on both legs here: 5000 semicircles away on A to B, 1000 away on B to C. The
  // smaller distance decides.
  EXPECT_EQ(Name(ClosestLeg(geo::Position_t(5000, 9000), db, route)), L"B");
  // Beyond the ends of every leg.
  EXPECT_TRUE(ClosestLeg(geo::Position_t(-5000, -5000), db, route) == route.via_end());
  // Out and back along one line: both legs are equally near, the later one wins.
  Route_t back = Through(db, {L"A", L"B", L"A"});
  // Both feet fall on (0, 5000). The second via point is B, whose leg leads back to A.
  EXPECT_TRUE(ClosestLeg(geo::Position_t(300, 5000), db, back) == std::next(back.via_begin()));
  Route_t empty;
  EXPECT_TRUE(ClosestLeg(A, db, empty) == empty.via_end());

  // A via point whose waypoint is missing cannot be placed.
  Route_t missing = Through(db, {L"A", L"B"});
  missing.push_back(RouteWaypoint_t(Key(L"Gone"), Path_t()), Path_t(), false);
  // The throw comes although the position lies right beside the intact leg from A to B. One
  // unknown waypoint is enough to make the query fail, so callers must be ready for the exception.
  EXPECT_THROW(ClosestLeg(geo::Position_t(300, 5000), db, missing), KeyNotFound_t);
}

TEST(GdbRouteUtilities, DistanceToClosestLegFallsBackToTheNearerEnd) {
  Database_t db = Places();
  Route_t const route = Through(db, {L"A", L"B"});
  // This point lies on the line through A and B but 5000 semicircles past B, so no foot falls on
  // the leg. B is nearer than A at 15000 and supplies the distance.
  geo::Position_t const beyond(0, 15000);
  EXPECT_NEAR(DistanceToClosestLeg(beyond, db, route), geo::Distance(beyond, B), 1e-6);
  // 2000 semicircles are about 18.7 m, so the one percent allowed below comes to just under 0.2 m.
  geo::Position_t const beside(2000, 5000);
  // The cross-track distance is spherical, the reference ellipsoidal: within 1 %.
  EXPECT_NEAR(DistanceToClosestLeg(beside, db, route), geo::Distance(beside, geo::Position_t(0, 5000)), 0.2);
  // An empty route gives zero, the same value as a position exactly on the route. Callers that
  // must tell the two apart have to check for emptiness first.
  EXPECT_EQ(DistanceToClosestLeg(beside, db, Route_t()), 0.0);
}

TEST(GdbRouteUtilities, ProjectedPositionFindsLegsAndTheRouteEnd) {
  Database_t db = Places();
  // The route is not const because the queries hand back mutable iterators into it; those
  // iterators refer to this object and not to a copy.
  Route_t route = Through(db, {L"A", L"B", L"C"});
  geo::Position_t foot;
  Route_t::iterator point;
  geo::Polyline_t::const_iterator along;

  // Beside the first leg: its start point, the leg's second position.
  ASSERT_TRUE(ProjectedPosition(geo::Circle_t(geo::Position_t(100, 5000), geo::Semidiff_t(1000)), db, route, foot,
                                point, along));
  EXPECT_TRUE(point == route.begin());
  // The iterator names the end of the polyline segment that holds the foot, not its start. With a
  // path of two positions that is the second one, so a new position inserted before it would land
  // between the two.
  EXPECT_TRUE(along == std::next(route.begin()->Path().Polyline().begin()));
  // Positions are whole semicircles and the projection is computed, so the foot may be off by a
  // unit or two.
  EXPECT_NEAR(foot.Lon(), 5000, 2);

  // Around the last via point, which no leg reaches before it: that point and the end of
  // its leg.
  ASSERT_TRUE(ProjectedPosition(geo::Circle_t(C, geo::Semidiff_t(1000)), db, route, foot, point, along));
  EXPECT_TRUE(point == std::prev(route.end()));
  // At the route's end this iterator is the end of the polyline, so it must not be dereferenced
  // without a check.
  EXPECT_TRUE(along == point->Path().Polyline().end());
  EXPECT_EQ(foot, C);

  // The last via point lies farther than the radius.
  geo::Circle_t const short_(geo::Position_t(16000, 10000), geo::Semidiff_t(5000));
  EXPECT_FALSE(ProjectedPosition(short_, db, route, foot, point, along));

  // Via points only: the same answers through via iterators.
  Route_t::via_iterator via;
  // The centre lies 100 semicircles east of the leg from B to C, well inside the radius, so the
  // hit is reported through B, the start of that leg.
  ASSERT_TRUE(ProjectedViaPosition(geo::Circle_t(geo::Position_t(5000, 10100), geo::Semidiff_t(1000)), db, route,
                                   foot, via, along));
  EXPECT_EQ(Name(via), L"B");
  Route_t empty;
  EXPECT_FALSE(ProjectedViaPosition(geo::Circle_t(C, geo::Semidiff_t(1000)), db, empty, foot, via, along));
}

TEST(GdbRouteUtilities, ClosestViaPointAndPointTakeTheNearerEndOfTheLeg) {
  Database_t db = Places();
  Route_t route = Through(db, {L"A", L"B", L"C"});
  geo::Semidiff_t const radius(2000);
  // The radius limits the distance to the leg, not to the via point. The leg is 100 semicircles
  // away and inside the radius of 2000, while A is about 3000 away and still the answer, being
  // nearer than B at about 7000.
  EXPECT_EQ(Name(ClosestViaPoint(geo::Circle_t(geo::Position_t(100, 3000), radius), db, route)), L"A");
  EXPECT_EQ(Name(ClosestViaPoint(geo::Circle_t(geo::Position_t(100, 7000), radius), db, route)), L"B");
  EXPECT_EQ(Name(ClosestViaPoint(geo::Circle_t(C, radius), db, route)), L"C");
  // With no leg inside the radius the result is the end iterator, which callers must test before
  // use.
  EXPECT_TRUE(ClosestViaPoint(geo::Circle_t(geo::Position_t(-9000, -9000), radius), db, route) == route.via_end());

  auto const near = ClosestPoint(geo::Circle_t(geo::Position_t(100, 7000), radius), db, route);
  EXPECT_EQ(near->RouteWaypoint().WaypointId().Name().Str(), L"B");
  EXPECT_TRUE(ClosestPoint(geo::Circle_t(geo::Position_t(-9000, -9000), radius), db, route) == route.end());

  // Only the first and the last via point count; B in between has no influence on the line.
  geo::Line_t const line = StraightLine(db, route);
  EXPECT_EQ(line.A(), A);
  EXPECT_EQ(line.B(), C);
  EXPECT_EQ(StraightLine(db, Route_t()).B(), geo::Position_t(0, 0));
}

TEST(GdbRouteUtilities, TravelTimeNeedsEveryLegCalculated) {
  Database_t db = Places();
  Route_t direct = Through(db, {L"A", L"B"});
  // A direct leg carries no calculated time, so the result is unknown rather than zero. The length
  // on the next line comes from the geometry and needs no calculation.
  EXPECT_FALSE(TravelTime(direct).IsKnown());
  EXPECT_NEAR(Length(direct), geo::Distance(A, B), 1e-6);

  Route_t routed = Through(db, {L"A"});
  routed.push_back(Node(geo::Position_t(0, 3000), {}, 40.0, L"Left"), Path_t(A, geo::Position_t(0, 3000)));
  routed.push_back(Node(geo::Position_t(0, 6000), {}, 50.0, L""),
                   Path_t(geo::Position_t(0, 3000), geo::Position_t(0, 6000)));
  RouteWaypoint_t end(Key(L"B"), Path_t(B, B));
  // The stop at the destination counts towards the total time but not the travel time: 40 + 50
  // gives 90 s, and the 30 s of the stop make it 120 s.
  end.StopDuration(glo::TimeSpan_t(30.0));
  routed.push_back(end, Path_t(geo::Position_t(0, 6000), B), false);
  ASSERT_TRUE(TravelTime(routed).IsKnown());
  EXPECT_EQ(TravelTime(routed).Value().Seconds(), 90.0);
  EXPECT_EQ(TotalTime(routed).Value().Seconds(), 120.0);
  // A single via point has no leg that could lack a time, so the result is a known zero. The same
  // holds for an empty route.
  EXPECT_EQ(TravelTime(Through(db, {L"A"})).Value().Seconds(), 0.0);
  EXPECT_EQ(TotalTime(Route_t()).Value().Seconds(), 0.0);
}

TEST(GdbRouteUtilities, LayoverTimeFromDurationOrTimes) {
  glo::Time_t const ten(1700000000L);
  glo::Time_t const quarterPast(1700000900L);
  // An empty optional means the value is not set on the via point. Each row sets just the fields
  // its rule depends on.
  struct Case_t {
    char const* what;
    glo::Optional_t<glo::TimeSpan_t> stop;
    glo::Optional_t<glo::Time_t> arrival, departure, calculatedArrival, calculatedDeparture;
    glo::Optional_t<glo::TimeSpan_t> defaultLayover;
    double expected;
  };
  // A stop duration outranks the times. Otherwise the layover is departure minus arrival,
  // 1700000900 - 1700000000 = 900 s, where a calculated time may stand in for an unset one, even
  // on one side only. A negative difference becomes 0, and a default layover alone contributes
  // nothing.
  std::vector<Case_t> const cases{
      {"fixed times", {}, ten, quarterPast, {}, {}, {}, 900.0},
      {"departure before arrival", {}, quarterPast, ten, {}, {}, {}, 0.0},
      {"stop duration wins", glo::TimeSpan_t(60.0), ten, quarterPast, {}, {}, {}, 60.0},
      {"calculated times", {}, {}, {}, ten, quarterPast, {}, 900.0},
      {"fixed arrival, calculated departure", {}, ten, {}, {}, quarterPast, {}, 900.0},
      {"no departure", {}, ten, {}, {}, {}, {}, 0.0},
      {"default layover only", {}, {}, {}, {}, {}, glo::TimeSpan_t(300.0), 0.0},
  };
  for (auto const& c : cases) {
    RouteWaypoint_t via(Key(L"A"), Path_t());
    via.StopDuration(c.stop);
    via.ArrivalTime(c.arrival);
    via.DepartureTime(c.departure);
    via.CalculatedArrival(c.calculatedArrival);
    via.CalculatedDeparture(c.calculatedDeparture);
    via.DefaultLayover(c.defaultLayover);
    // The result is a plain number of seconds, not an optional, so a layover that cannot be
    // determined looks the same as none.
    EXPECT_EQ(LayoverTime(via), c.expected) << c.what;
  }
}

TEST(GdbRouteUtilities, DistanceBetweenViaPointsAddsLegDistances) {
  Database_t db = Places();
  Route_t route = Through(db, {L"A", L"B", L"C"});
  auto via = route.via_begin();
  // The stored distances differ from the length of the geometry on purpose, which shows that the
  // sum uses them. From A to C it adds the legs of A and B, 100 + 250 = 350, and not the leg of
  // the target itself.
  via->via.LegDistance(100.0);
  (++via)->via.LegDistance(250.0);
  Route_t const& r = route;
  EXPECT_EQ(GetDistanceBetweenRouteWaypoints(r.via_begin(), r.Via(2), r), 350.0);
  EXPECT_EQ(GetDistanceBetweenRouteWaypoints(r.Via(1), r.Via(1), r), 0.0);
  try {
    // Both points are in the route, but the walk only goes forward. Starting at C it never meets
    // B, and reversed points are therefore reported like points of different routes.
    GetDistanceBetweenRouteWaypoints(r.Via(2), r.Via(1), r);
    ADD_FAILURE() << "no error";
  } catch (base::except::OutOfRange_t const& e) {
    EXPECT_NE(std::string(e.what()).find("do not belong to the same route"), std::string::npos) << e.what();
  }
  // The end iterator is no valid target, even though a forward walk arrives there.
  EXPECT_THROW(GetDistanceBetweenRouteWaypoints(r.via_begin(), r.via_end(), r), base::except::OutOfRange_t);
}

TEST(GdbRouteUtilities, StatisticsOfOneRoute) {
  Database_t db = Places();
  // A (100 m, stops 30 s) -> node (200 m, turn, 60 s) -> node (no turn, 20 s) -> missing
  // via point -> C (300 m).
  geo::Position_t const n1(0, 4000), n2(0, 8000);
  Route_t route;
  RouteWaypoint_t first(Key(L"A"), Path_t());
  first.StopDuration(glo::TimeSpan_t(30.0));
  route.push_back(first, Path_t(), false);
  Path_t climb(A, n1);
  // Ascent and descent belong to the path of a leg. The totals add up the legs that have them: 12
  // + 5 = 17 up, and 2 down from this leg alone.
  climb.Ascent(12.0);
  climb.Descent(2.0);
  route.push_back(Node(n1, 200.0, 60.0, L"Turn right"), climb);
  route.push_back(Node(n2, {}, 20.0, L""), Path_t(n1, n2));
  route.push_back(RouteWaypoint_t(Key(L"Gone"), Path_t()), Path_t(n2, B), false);
  Path_t up(B, C);
  up.Ascent(5.0);
  route.push_back(RouteWaypoint_t(Key(L"C"), Path_t(C, C)), up, false);

  // The range is half open, and the database is needed for the positions and elevations of the via
  // points, which the route itself does not hold.
  RouteStats_t const s = CalculateRouteStats(route.begin(), route.end(), db);
  // The route has three via points, but the one missing from the database is left out of the
  // count. The directions are those two plus the one node with a turn text.
  EXPECT_EQ(s.viaPoints, 2);
  EXPECT_EQ(s.directions, 3);
  ASSERT_TRUE(s.distance.IsKnown());
  // The leg stored with the last point leads nowhere and stays outside the sum.
  EXPECT_NEAR(s.distance.Value(), Length(route) - Path_t(C, C).Length(), 1e-6);
  // The leg from "Gone" to C has no calculated time, yet the sum stays known at 60 + 20 = 80 s,
  // unlike in TravelTime, which needs all legs. The 30 s stop at A makes the total 110 s.
  EXPECT_EQ(s.travelTime.Value().Seconds(), 80.0);
  EXPECT_EQ(s.totalTime.Value().Seconds(), 110.0);
  EXPECT_EQ(s.minimumAltitude.Value(), 100.0);
  EXPECT_EQ(s.maximumAltitude.Value(), 300.0);
  // Three altitudes enter: 100 from A, 200 from the first node and 300 from C. The second node and
  // the missing waypoint have none and do not pull the average down.
  EXPECT_EQ(s.averageAltitude.Value(), 200.0);
  EXPECT_EQ(s.ascent.Value(), 17.0);
  EXPECT_EQ(s.descent.Value(), 2.0);
  ASSERT_TRUE(s.straightLine.IsKnown());
  EXPECT_NEAR(s.straightLine.Value().Distance(), geo::Distance(A, C), 1e-6);

  // A range of one via point: no legs, no times, no straight line.
  RouteStats_t const single = CalculateRouteStats(route.begin(), std::next(route.begin()), db);
  EXPECT_EQ(single.viaPoints, 1);
  EXPECT_FALSE(single.distance.IsKnown());
  EXPECT_FALSE(single.totalTime.IsKnown());
  EXPECT_FALSE(single.straightLine.IsKnown());
  EXPECT_EQ(single.averageAltitude.Value(), 100.0);
}

TEST(GdbRouteUtilities, StatisticsOfSeveralRoutesCombine) {
  Database_t db = Places();
  RouteId_t ab(Name_t(L"AB")), c(Name_t(L"C only")), missing(Name_t(L"Missing"));
  db.rte_insert_noAutoname(ab, Through(db, {L"A", L"B"}));
  db.rte_insert_noAutoname(c, Through(db, {L"C"}));

  // The id without a route in the database is skipped without an exception and adds nothing to the
  // result.
  RouteStats_t const s = CalculateRouteStats(std::set<RouteId_t>{ab, c, missing}, db);
  EXPECT_EQ(s.viaPoints, 3);
  EXPECT_EQ(s.directions, 3);
  // The single via point's route has no distance; the other route's stays.
  ASSERT_TRUE(s.distance.IsKnown());
  EXPECT_NEAR(s.distance.Value(), geo::Distance(A, B), 1e-6);
  // A with 100 and C with 300 are the known altitudes, one from each route, and give 200.
  EXPECT_EQ(s.averageAltitude.Value(), 200.0);
  EXPECT_EQ(s.minimumAltitude.Value(), 100.0);
  EXPECT_EQ(s.maximumAltitude.Value(), 300.0);
  // Separate routes have no common start and end, so no straight line is given for them together.
  EXPECT_FALSE(s.straightLine.IsKnown());

  // This overload takes the routes from the map, so they need not be stored in the database; it
  // still supplies the waypoints. The figures must match those of the stored routes.
  SharedRoutes_t routes;
  routes[c] = std::make_shared<Route_t>(Through(db, {L"C"}));
  routes[ab] = std::make_shared<Route_t>(Through(db, {L"A", L"B"}));
  RouteStats_t const fromMap = CalculateRouteStats(routes.cbegin(), routes.cend(), db);
  EXPECT_EQ(fromMap.viaPoints, 3);
  EXPECT_NEAR(fromMap.distance.Value(), geo::Distance(A, B), 1e-6);
  EXPECT_EQ(fromMap.averageAltitude.Value(), 200.0);
}

TEST(GdbRouteUtilities, VehicleClassesOfRouteAndProfileVehicleTypes) {
  struct Case_t {
    int type;
    int cls, sub;
  };
  auto const route = [](int type) {
    // The start value 77 is none of the expected classes. Finding it afterwards, as for the types
    // 19 and -1, proves that an unknown type leaves both outputs untouched, so callers must
    // initialise them.
    unsigned char cls = 77, sub = 77;
    GetMdbVehicleType(RoutePreferencesIntf_t::VehicleType_t(type), cls, sub);
    return std::pair<int, int>(cls, sub);
  };
  for (auto const& c : std::vector<Case_t>{{0, 0, 255}, {3, 3, 255}, {4, 4, 0}, {10, 10, 0}, {11, 4, 1},
                                           {12, 4, 2}, {14, 5, 2}, {16, 11, 1}, {17, 6, 255}, {18, 11, 255},
                                           {19, 77, 77}, {-1, 77, 77}}) {
    EXPECT_EQ(route(c.type), (std::pair<int, int>(c.cls, c.sub))) << "route type " << c.type;
  }
  // Profile vehicle types are numbered differently from route vehicle types and must not be mixed
  // up with them: class 4 with subclass 2 is route type 12 but profile type 8.
  auto const profile = [](int type) {
    unsigned char cls = 77, sub = 77;
    GetMdbVehicleType(pro::ProfileVehicleType_t(type), cls, sub);
    return std::pair<int, int>(cls, sub);
  };
  for (auto const& c : std::vector<Case_t>{{1, 0, 255}, {2, 10, 0}, {3, 4, 0}, {6, 0, 255}, {0, 0, 255},
                                           {8, 4, 2}, {12, 11, 1}, {14, 11, 255}}) {
    EXPECT_EQ(profile(c.type), (std::pair<int, int>(c.cls, c.sub))) << "profile type " << c.type;
  }
}

TEST(GdbRouteUtilities, ShapingStatusOfTheLastViaPoint) {
  // The waypoint's type alone decides, and the types that qualify are not a closed range: 11 lies
  // between 10 and 12 and does not.
  EXPECT_TRUE(ShouldBeShapingPoint(Key(L"X", 9)));
  EXPECT_TRUE(ShouldBeShapingPoint(Key(L"X", 10)));
  EXPECT_TRUE(ShouldBeShapingPoint(Key(L"X", 12)));
  EXPECT_FALSE(ShouldBeShapingPoint(Key(L"X", 11)));

  Route_t one;
  RouteWaypoint_t shaped(Key(L"X", 9), Path_t());
  shaped.Type(RouteWaypoint_t::Shaping);
  one.push_back(shaped, Path_t(), false);
  // The only via point is also the start of the route, so it is turned back into a plain via point
  // although its type 9 would qualify for shaping.
  SetShapingStatusOfLastVia(one);
  EXPECT_EQ(one.via_begin()->via.Type(), RouteWaypoint_t::Via);

  Route_t two = one;
  two.push_back(RouteWaypoint_t(Key(L"Y", 9), Path_t()), Path_t(), false);
  SetShapingStatusOfLastVia(two);
  // With a via point before it, the last one follows its waypoint type, and 9 makes it a shaping
  // point.
  EXPECT_EQ(std::prev(two.via_end())->via.Type(), RouteWaypoint_t::Shaping);
  Route_t empty;
  // No expectation follows; the call merely has to cope with a route that has no last via point.
  SetShapingStatusOfLastVia(empty);
}

TEST(GdbRouteUtilities, SuggestedPolylinesAgreeMoveAndGo) {
  Database_t db = Places();
  geo::Polyline_t const ab{A, geo::Position_t(500, 5000), B};
  geo::Polyline_t const bc{B, geo::Position_t(5000, 10500), C};
  Route_t route = Through(db, {L"A", L"B", L"C"});
  // A suggested polyline is kept at the via point where its leg starts and must run from there to
  // the next waypoint.
  route.Via(0)->via.SuggestedPolyline(ab);
  route.Via(1)->via.SuggestedPolyline(bc);
  EXPECT_FALSE(RouteHasPolylineConflicts(route, db));

  Route_t inverted = route;
  // Each polyline moves to the other end of its leg and is reversed: the one from A to B goes to B
  // and now runs from B to A. The first via point ends up with none.
  InvertSuggestedPolylines(inverted, db);
  geo::Polyline_t ba = ab, cb = bc;
  ba.reverse();
  cb.reverse();
  EXPECT_FALSE(inverted.Via(0)->via.SuggestedPolyline().IsKnown());
  EXPECT_EQ(inverted.Via(1)->via.SuggestedPolyline().Value(), ba);
  EXPECT_EQ(inverted.Via(2)->via.SuggestedPolyline().Value(), cb);

  // A polyline that misses the next waypoint, and one on the last via point, conflict.
  Route_t conflicting = route;
  conflicting.Via(1)->via.SuggestedPolyline(ab);
  conflicting.Via(2)->via.SuggestedPolyline(bc);
  EXPECT_TRUE(RouteHasPolylineConflicts(conflicting, db));
  // Only the offending polylines are dropped. The one at the first via point, which fits its leg,
  // survives, and a new check then finds no conflict.
  CleanUpPolylineConflicts(conflicting, db);
  EXPECT_TRUE(conflicting.Via(0)->via.SuggestedPolyline().IsKnown());
  EXPECT_FALSE(conflicting.Via(1)->via.SuggestedPolyline().IsKnown());
  EXPECT_FALSE(conflicting.Via(2)->via.SuggestedPolyline().IsKnown());
  EXPECT_FALSE(RouteHasPolylineConflicts(conflicting, db));

  // A next waypoint the database lacks is no conflict, and its polyline does not move.
  Route_t unknown = Through(db, {L"A"});
  unknown.push_back(RouteWaypoint_t(Key(L"Gone"), Path_t()), Path_t(), false);
  unknown.Via(0)->via.SuggestedPolyline(ab);
  EXPECT_FALSE(RouteHasPolylineConflicts(unknown, db));
  InvertSuggestedPolylines(unknown, db);
  EXPECT_EQ(unknown.Via(0)->via.SuggestedPolyline().Value(), ab);
}

// Answers every question with a fixed code and keeps what was asked.
struct Questions_t : RouteQuestionIntf_t {
  int answer = 6;
  // Text and flags are kept in the order of the calls, so the size also tells how often the user
  // was disturbed.
  std::vector<std::pair<std::wstring, unsigned>> asked;
  int Ask(std::wstring const& text, unsigned int flags) override {
    asked.emplace_back(text, flags);
    return answer;
  }
};

TEST(GdbRouteUtilities, LegacyRoutesGetAProfile) {
  gdbtest::FakeProfileManager_t profiles;
  // Declared after the manager it refers to, and so destroyed before it. The order of these two
  // lines matters.
  gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  Database_t db = Places();
  EXPECT_FALSE(UpdateLegacyRoutes(db, 3));
  RouteId_t legacy(Name_t(L"Legacy")), modern(Name_t(L"Modern"));
  db.rte_insert_noAutoname(legacy, Through(db, {L"A", L"B"}));
  Route_t withProfile = Through(db, {L"A", L"C"});
  withProfile.ProfileId(2);
  db.rte_insert_noAutoname(modern, withProfile);
  // The return value tells whether a route was changed. Only the route without a profile gets
  // number 3; the one that already has profile 2 keeps it, and a second run finds nothing left to
  // do.
  EXPECT_TRUE(UpdateLegacyRoutes(db, 3));
  EXPECT_EQ((*db.rte_find(legacy)).second.ProfileId(), 3);
  EXPECT_TRUE((*db.rte_find(legacy)).second.ProfileAssigned());
  EXPECT_EQ((*db.rte_find(modern)).second.ProfileId(), 2);
  EXPECT_FALSE(UpdateLegacyRoutes(db, 3));
}

TEST(GdbRouteUtilities, DesiredCalculationModesGetProfilesAndTheUserIsAsked) {
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  using Mode_t = glo::Optional_t<RoutePreferencesIntf_t::CalcType_t>;
  // The profile number and the desired mode are set independently. A new profile is needed only if
  // the mode differs from what the given profile already yields.
  auto const withMode = [](Database_t const& db, int profile, Mode_t mode) {
    Route_t route = Through(db, {L"A", L"B"});
    route.ProfileId(profile);
    route.DesiredCalcType(mode);
    return route;
  };
  {
    // One new profile for two routes; the user makes it current.
    Database_t db = Places();
    RouteId_t first(Name_t(L"First")), second(Name_t(L"Second")), same(Name_t(L"Same"));
    db.rte_insert_noAutoname(first, withMode(db, 1, RoutePreferencesIntf_t::ShorterDistance));
    db.rte_insert_noAutoname(second, withMode(db, 1, RoutePreferencesIntf_t::ShorterDistance));
    db.rte_insert_noAutoname(same, withMode(db, 1, RoutePreferencesIntf_t::FasterTime));
    Questions_t questions;
    UpdateRoutesToDesiredCalculationMode(db, questions);

    // The fake hands out this number for the first profile created, which lets the test address a
    // profile that the update makes internally.
    int const created = gdbtest::FakeProfileManager_t::kFirstCustomId;
    ASSERT_TRUE(profiles.ProfileExists(created));
    EXPECT_EQ(profiles.Profile(created).TransportationMethod(), pro::Automotive);
    EXPECT_EQ(profiles.Profile(created).Preferences().CalcType(), RoutePreferencesIntf_t::ShorterDistance);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(profiles.Profile(created).ProfileName().rfind(L"Automotive - ", 0), 0u);
    for (auto const& key : {first, second}) {
      Route_t const& stored = (*db.rte_find(key)).second;
      EXPECT_EQ(stored.ProfileId(), created);
      EXPECT_TRUE(stored.ProfileAssigned());
      EXPECT_FALSE(stored.DesiredCalcType().IsKnown());
    }
    // The mode the profile already gives leaves the route alone, wish included.
    EXPECT_EQ((*db.rte_find(same)).second.ProfileId(), 1);
    EXPECT_TRUE((*db.rte_find(same)).second.DesiredCalcType().IsKnown());
    // Although routes were altered, no table is marked as changed, so this upkeep does not look
    // like an edit by the user.
    EXPECT_TRUE(db.ChangedTables().none());

    // One question covers the whole run, not one for each route.
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].second, 36u);
    EXPECT_NE(questions.asked[0].first.find(L"Automotive"), std::wstring::npos);
    EXPECT_NE(questions.asked[0].first.find(L"\n\n"), std::wstring::npos);
    EXPECT_EQ(profiles.CurrentProfile(), created);
  }
  {
    // Two new profiles: only told; and a later route reuses a matching profile.
    Database_t db = Places();
    // The manager is shared with the block above, so the profile created there still exists. These
    // routes start from other profiles, and two more are created for three routes.
    db.rte_insert_noAutoname(RouteId_t(Name_t(L"1")), withMode(db, 3, RoutePreferencesIntf_t::ShorterDistance));
    db.rte_insert_noAutoname(RouteId_t(Name_t(L"2")), withMode(db, 4, RoutePreferencesIntf_t::CurvyRoads));
    db.rte_insert_noAutoname(RouteId_t(Name_t(L"3")), withMode(db, 4, RoutePreferencesIntf_t::CurvyRoads));
    Questions_t questions;
    int const before = profiles.CurrentProfile();
    UpdateRoutesToDesiredCalculationMode(db, questions);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].second, 64u);
    EXPECT_NE(questions.asked[0].first.find(L"2"), std::wstring::npos);
    // The prepared answer is the same as before, yet the current profile stays: with several new
    // profiles there is no single one to switch to.
    EXPECT_EQ(profiles.CurrentProfile(), before);
    EXPECT_EQ((*db.rte_find(RouteId_t(Name_t(L"2")))).second.ProfileId(),
              (*db.rte_find(RouteId_t(Name_t(L"3")))).second.ProfileId());
  }
}

}  // namespace gdb::routeutilitiestest
