// The route: iteration over via points and nodes, the editing operations with the legs
// they hand on, comparison, the stream form across its gates, and the repair of routing
// profiles through the profile manager.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DOC_Exception.h"
#include "GDB_Route.h"
#include "GDB_RouteTrail.h"
#include "GdbFakeProfileManager.h"
#include "GdbRouteBuilders.h"
#include "GdbTestStreams.h"

using gdb::Path_t;
using gdb::Route_t;
using gdb::RouteNode_t;
using gdb::RouteWaypoint_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::I32;
using gdbtest::Pos;
using gdbtest::Reader_t;
using gdbtest::Text;
using gdbtest::U32;
using gdbtest::Written;

namespace gdbroutetest {

using gdbtest::literal::B;

// A leg told apart by its link id.
Path_t Leg(unsigned id) {
  // The polyline runs from step id to step id + 1, so Leg(1) ends where Leg(2) begins, and legs
  // with different ids differ in shape as well as in link id.
  return Path_t(Path_t::RoadLink, id, gdb::ExtFeatureId_t(), 0, 0, Path_t::Forward,
                geo::Polyline_t{Pos(static_cast<int>(id)), Pos(static_cast<int>(id) + 1)});
}

// A point and its leg as "label:leg": via points by waypoint name, nodes by turn text
// (lower case by convention), legs by link id ("-" for a default leg, "r" after a
// reversed one).
std::string Label(gdb::RoutePointIntf_t const& point) {
  // The casts to char below narrow wide characters, so labels must stay plain ASCII.
  std::string label;
  if (point.IsRouteNode()) {
    for (wchar_t c : point.TurnDirections()) label += static_cast<char>(c);
  } else {
    const std::wstring name = point.RouteWaypoint().WaypointId().Name().Str();
    for (wchar_t c : name) label += static_cast<char>(c);
  }
  Path_t const& leg = point.Path();
  label += ':';
  // This returns before the direction is looked at, so a reversed default leg also reads as "-",
  // never as "-r".
  if (leg.LinkId() == Path_t::gcNoLinkId) return label + '-';
  label += std::to_string(leg.LinkId());
  if (leg.Direction() == Path_t::Backward) label += 'r';
  return label;
}

// Joins the labels with single spaces and none at the ends; an empty route gives an empty string.
// Shapes handed to Build must be written the same way, since Build compares its result with them.
std::string Shape(Route_t const& route) {
  std::string shape;
  for (auto point = route.begin(); point != route.end(); ++point) {
    if (!shape.empty()) shape += ' ';
    shape += Label(*point);
  }
  return shape;
}

// Builds a route from a shape: upper-case labels are via points, lower-case ones nodes.
Route_t Build(std::string const& shape) {
  Route_t route;
  std::istringstream tokens(shape);
  std::string token;
  // Adding a point also hands a leg to the point before it. Passing that point's own leg again
  // leaves it as it was; a default leg here would wipe the leg set one step earlier. For the first
  // point the value is dropped, as there is nothing before it.
  Path_t previous;
  while (tokens >> token) {
    // A token needs its colon: "x:2" splits into "x" and "2". Without one, npos + 1 wraps to 0 and
    // the whole token would go to std::stoul.
    const std::string label = token.substr(0, token.find(':'));
    const std::string leg = token.substr(token.find(':') + 1);
    // std::stoul stops at the first character that is not a digit, so a token like "B:1r" would
    // lose its "r" here; the comparison at the end of the function then reports it.
    const Path_t own = leg == "-" ? Path_t() : Leg(static_cast<unsigned>(std::stoul(leg)));
    const std::wstring name(label.begin(), label.end());
    // The first character alone decides the kind of point. The cast to unsigned char is needed
    // because std::islower is undefined for negative values.
    if (std::islower(static_cast<unsigned char>(label[0]))) {
      // The label goes in as the turn text, where Label looks for it. The other fields are the
      // same for all nodes built here, so nodes differ just by label and leg.
      RouteNode_t node(Pos(1), 0.0, gdb::WaypointType_t::Type_t(10), 1u, 2u, 3u, gdb::ExtFeatureId_t(), 0,
                       glo::TimeSpan_t(), name, gdb::Maneuver_t());
      node.Path(own);
      route.push_back(node, previous);
    } else {
      route.push_back(RouteWaypoint_t(gdbtest::Wpt(name), own), previous, false);
    }
    previous = own;
  }
  // Checks the builder itself: if adding points handed on the wrong legs, the failure shows here
  // and not just in the edit under test. A failed EXPECT does not stop the test, so the route is
  // still returned.
  EXPECT_EQ(Shape(route), shape);
  return route;
}

// Every test reads routes through a fake profile manager.
class GdbRoute : public testing::Test {
 protected:
  // The manager must be declared before its installed handle: members are built in this order and
  // destroyed in reverse, so the handle goes while the manager still exists.
  gdbtest::FakeProfileManager_t mProfiles;
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};

  // Requires a good stream and no bytes left over. The second check finds a version gate that
  // reads too little, which could still yield a plausible route.
  Route_t ReadBack(Bytes const& bytes, unsigned short data, unsigned short header = 102) {
    Route_t read;
    Reader_t r(bytes, data, header);
    read.Read(r.In());
    EXPECT_TRUE(r.Good());
    EXPECT_EQ(r.Stream().RemainingSize(), 0u);
    return read;
  }
};

// ---- Iteration ---------------------------------------------------------------------------

TEST_F(GdbRoute, IteratorsWalkViaPointsAndNodes) {
  Route_t route = Build("A:1 x:2 y:3 B:4 C:5 z:6 D:7");
  std::vector<std::string> backwards;
  // The decrement comes before the access because end() refers to no point; the loop stops once
  // begin() itself has been recorded.
  for (auto point = route.end(); point != route.begin();) backwards.push_back(Label(*--point));
  EXPECT_EQ(backwards, (std::vector<std::string>{"D:7", "z:6", "C:5", "B:4", "y:3", "x:2", "A:1"}));

  auto end = route.end();
  // Stepping past either end stays where it is instead of leaving the route.
  EXPECT_EQ(++end, route.end());
  auto first = route.begin();
  EXPECT_EQ(--first, route.begin());
  Route_t::const_iterator converted = route.begin();
  EXPECT_EQ(converted, std::as_const(route).begin());

  // Four via points and three nodes: nodes count in total_size, whereas Via(n) counts via points
  // alone. C is the fifth point of the route and yet Via(2).
  EXPECT_EQ(route.total_size(), 7u);
  EXPECT_FALSE(route.IsDirectRoute());
  EXPECT_TRUE(Build("A:1 B:2").IsDirectRoute());
  EXPECT_EQ(route.Via(2)->via.WaypointId().Name().Str(), L"C");
  EXPECT_EQ(route.Via(4), route.via_end());
  // Position 2 is the node y, which belongs to the stretch starting at A. Position 3 is B itself,
  // and a via point counts as its own preceding one.
  EXPECT_EQ(route.PreceedingVia(std::next(route.begin(), 2)), route.Via(0));
  EXPECT_EQ(route.PreceedingVia(std::next(route.begin(), 3)), route.Via(1));

  Route_t twice = Build("A:1 B:2 a:3 C:4");
  // Nodes are never counted as via points; names compare without case.
  const auto found = twice.ViasContainingWaypoint(gdbtest::Wpt(L"a"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front(), twice.Via(0));
}

TEST_F(GdbRoute, ViaRangeCoversTheViaPointsInsideTheRange) {
  Route_t route = Build("A:1 x:2 B:3 y:4 C:5 D:6");
  auto at = [&](int n) { return std::next(route.begin(), n); };
  struct Case {
    int first;
    int last;  // -1: the end
    std::size_t from;
    std::size_t to;
  };
  // Both bounds follow one rule: a position maps to the first via point at or after it. With A, x,
  // B, y, C, D at positions 0 to 5, the range 1..3 starts at x, which maps to B (index 1), and
  // ends at y, which maps to C (index 2), so it holds just B.
  const Case cases[] = {
      {0, 2, 0, 1},   // via to via: the first one only
      {1, 2, 1, 1},   // from a node to the next via: empty
      {1, 3, 1, 2},   // from a node to a node: the via between them
      {0, -1, 0, 4},  // everything
      {2, 4, 1, 2},   // B to C
      {3, 3, 2, 2},   // an empty range inside a segment
  };
  for (Case const& c : cases) {
    const auto range = route.ViaRange(at(c.first), c.last < 0 ? route.end() : at(c.last));
    EXPECT_EQ(range.first, route.Via(c.from)) << c.first << ".." << c.last;
    EXPECT_EQ(range.second, route.Via(c.to)) << c.first << ".." << c.last;
  }
}

// ---- Editing -----------------------------------------------------------------------------

TEST_F(GdbRoute, EditingOperationsHandOnTheirLegs) {
  using Edit_t = void (*)(Route_t&);
  // The edits are lambdas without captures, as they must convert to plain function pointers; they
  // can work on nothing but the route they are given.
  struct Case {
    char const* what;
    char const* before;
    Edit_t edit;
    char const* after;
  };
  // In the insertions Leg(8) belongs to the new point and Leg(9) is the leg handed to the point
  // before it, which may be a via point or a node. A new first point has nothing before it, so
  // there the 9 appears nowhere in the result.
  static const Case cases[] = {
      {"push_back via onto an empty route", "",
       [](Route_t& r) { r.push_back(RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8)), Leg(9), false); }, "N:8"},
      {"push_back via after a node", "A:1 x:2",
       [](Route_t& r) { r.push_back(RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8)), Leg(9), true); }, "A:1 x:9 N:8"},
      {"push_front", "A:1 B:2",
       [](Route_t& r) { r.push_front(RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8)), true); }, "N:8 A:1 B:2"},
      {"insert via before a via after nodes", "A:1 x:2 B:3",
       [](Route_t& r) { r.insert(r.Via(1), RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8)), Leg(9), false); },
       "A:1 x:9 N:8 B:3"},
      {"insert via before the first", "A:1 B:2",
       [](Route_t& r) { r.insert(r.Via(0), RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8)), Leg(9), true); },
       "N:8 A:1 B:2"},
      {"insert via at the end", "A:1 B:2",
       [](Route_t& r) { r.insert(r.via_end(), RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8)), Leg(9), true); },
       "A:1 B:9 N:8"},
      {"insert a range of via points", "A:1 B:2",
       [](Route_t& r) {
         const std::list<RouteWaypoint_t> vias{RouteWaypoint_t(gdbtest::Wpt(L"M"), Leg(7)),
                                               RouteWaypoint_t(gdbtest::Wpt(L"N"), Leg(8))};
         // The one extra leg goes to A, the point before the whole range; M and N keep the legs
         // they came with. The returned iterator refers to the first inserted via point, which now
         // has index 1.
         const auto first = r.insert(r.Via(1), vias.begin(), vias.end(), Leg(9), true);
         EXPECT_EQ(first, r.Via(1));
       },
       "A:9 M:7 N:8 B:2"},
      {"insert a node at the second via point", "A:1 x:2 B:3",
       [](Route_t& r) {
         RouteNode_t n = gdbtest::Node(1, 0.0, L"n");
         n.Path(Leg(8));
         // Position 2 is B. A node put there joins the end of the stretch before B, so x receives
         // Leg(9), and the result refers to the new node.
         EXPECT_EQ(Label(*r.insert(std::next(r.begin(), 2), n, Leg(9), false)), "n:8");
       },
       "A:1 x:9 n:8 B:3"},
      {"insert a node at the second via point of a direct route", "A:1 B:3",
       [](Route_t& r) {
         RouteNode_t n = gdbtest::Node(1, 0.0, L"n");
         n.Path(Leg(8));
         // The stretch has no nodes yet, so the via point A itself is the point before and takes
         // Leg(9).
         r.insert(std::next(r.begin()), n, Leg(9), false);
       },
       "A:9 n:8 B:3"},
      {"insert a node before a node", "A:1 x:2 B:3",
       [](Route_t& r) {
         RouteNode_t n = gdbtest::Node(1, 0.0, L"n");
         n.Path(Leg(8));
         // Position 1 is x, so n becomes the first node of A's stretch: A takes Leg(9) and x keeps
         // its leg 2.
         r.insert(std::next(r.begin()), n, Leg(9), false);
       },
       "A:9 n:8 x:2 B:3"},
      {"insert a node at the first via point", "A:1 x:2 B:3",
       [](Route_t& r) {
         RouteNode_t n = gdbtest::Node(1, 0.0, L"n");
         n.Path(Leg(8));
         // No node can stand before the first via point. The node is added to the end of that via
         // point's own stretch instead, and Leg(9) is not used: x keeps leg 2.
         r.insert(r.begin(), n, Leg(9), false);
       },
       "A:1 x:2 n:8 B:3"},
      {"push_back a node", "A:1", [](Route_t& r) {
         RouteNode_t n = gdbtest::Node(1, 0.0, L"n");
         n.Path(Leg(8));
         r.push_back(n, Leg(9));
       },
       "A:9 n:8"},
      {"erase the first via point", "A:1 B:2 C:3", [](Route_t& r) {
         // No leg leads to the first via point, so nothing else changes and the result is the new
         // first one. Erasing a later via point resets the leg before the gap, which led to the
         // point now gone: "A:- C:3" in the next case.
         const auto next = r.erase(r.Via(0));
         EXPECT_EQ(next, r.Via(0));
       },
       "B:2 C:3"},
      {"erase the second via point", "A:1 B:2 C:3", [](Route_t& r) { r.erase(r.Via(1)); }, "A:- C:3"},
      {"erase a via point after nodes", "A:1 x:2 B:3 y:4 C:5", [](Route_t& r) { r.erase(r.Via(1)); },
       "A:1 x:- C:5"},
      {"erase from a node to a via point", "A:1 x:2 B:3 y:4 C:5",
       [](Route_t& r) { EXPECT_EQ(Label(*r.erase(std::next(r.begin()), r.Via(2), Leg(9))), "C:5"); }, "A:9 C:5"},
      {"erase a node alone", "A:1 x:2 B:3 y:4 C:5",
       [](Route_t& r) { r.erase(std::next(r.begin(), 3), r.Via(2), Leg(9)); }, "A:1 x:2 B:9 C:5"},
      {"erase from the start", "A:1 x:2 B:3 C:5", [](Route_t& r) { r.erase(r.begin(), r.Via(2), Leg(9)); }, "C:5"},
      {"erase the nodes of a segment", "A:1 x:2 y:3 B:4 z:5 C:6", [](Route_t& r) { r.erase_nodes(r.Via(0)); },
       "A:- B:4 z:5 C:6"},
      {"erase nodes at the end", "A:1 B:2", [](Route_t& r) { r.erase_nodes(r.via_end()); }, "A:1 B:2"},
      {"clear the automatic route", "A:1 x:2 B:3 y:4 C:5", [](Route_t& r) { r.ClearAutoRoute(); }, "A:- B:- C:-"},
      {"clear", "A:1 x:2 B:3", [](Route_t& r) { r.clear(); }, ""},
      {"reverse a direct route", "A:1 B:2 C:3", [](Route_t& r) { r.reverse(); }, "C:2r B:1r A:3"},
      {"reverse a route with nodes", "A:1 x:2 B:3", [](Route_t& r) { r.reverse(); }, "B:- A:-"},
      {"reverse one segment", "A:1 x:2", [](Route_t& r) { r.reverse(); }, "A:1 x:2"},
  };
  // In the direct reversal a leg moves to the point that now starts its stretch: the leg 2 from B
  // to C goes to C and the leg 1 from A to B goes to B, both turned round. C's own leg 3 passes
  // unturned to the new last point A. With nodes, the nodes are dropped and the legs become
  // default ones; a single via point leaves the route as it is.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds a fresh route for this case, so no edit sees the result of another.
    Route_t route = Build(c.before);
    c.edit(route);
    EXPECT_EQ(Shape(route), c.after);
  }
}

// Nodes are kept in the list of the via point before them, so an empty route has no place for one.
// The empty pattern accepts whatever the dying process prints.
TEST(GdbRouteDeathTest, NodesNeedAViaPointBefore) {
  Route_t route;
  EXPECT_DEATH(route.push_back(gdbtest::Node(1, 0.0), Path_t()), "");
}

TEST_F(GdbRoute, ReverseClearsFixedTimesAndMovesProfiles) {
  Route_t route = Build("A:1 B:2 C:3");
  route.Via(0)->via.ProfileId(3);
  route.Via(0)->via.ArrivalTime(glo::Time_t(1600000000L));
  // If this stop survived the reversal, A, which then follows B, would arrive 60 seconds after the
  // start, and the arrival check in the loop below would fail.
  route.Via(1)->via.StopDuration(glo::TimeSpan_t(60.0));
  route.Via(2)->via.ProfileId(5);
  route.Via(2)->via.DepartureTime(glo::Time_t(1600009000L));
  route.DefaultStartTime(glo::Time_t(1600000000L));
  route.reverse();
  // C takes B's (none) and B takes A's profile, the leg of the stretch it now starts; A
  // takes C's old profile.
  EXPECT_FALSE(route.Via(0)->via.ProfileId().IsKnown());
  EXPECT_EQ(route.Via(1)->via.ProfileId().Value(), 3);
  EXPECT_EQ(route.Via(2)->via.ProfileId().Value(), 5);
  // The route has no nodes, hence no travel time, and its stops are cleared, so all three via
  // points arrive at the default start time.
  for (std::size_t i = 0; i < 3; ++i) {
    RouteWaypoint_t const& via = route.Via(i)->via;
    EXPECT_FALSE(via.ArrivalTime().IsKnown() || via.DepartureTime().IsKnown() || via.StopDuration().IsKnown());
    // The times were calculated again.
    EXPECT_EQ(via.CalculatedArrival().Value(), glo::Time_t(1600000000L));
  }
}

TEST_F(GdbRoute, CopyAppendsPointsWithTheLegsBeforeThem) {
  const Route_t source = Build("A:1 x:2 B:3 C:4");
  Route_t whole;
  whole.copy(source, source.begin(), source.end(), true);
  EXPECT_EQ(Shape(whole), "A:1 x:2 B:3 C:4");
  EXPECT_TRUE(whole.Equals(source));
  // The source's box has not been calculated, because Build passes false throughout. The
  // comparison therefore updates a copy and sets its box against the one that copy() made with its
  // last argument true.
  EXPECT_EQ(whole.BoundingBox(), [&] {
    Route_t r = source;
    r.UpdateBoundingBox();
    return r.BoundingBox();
  }());

  // Z's leg is replaced by the leg before the first copied point. Copying starts at the source's
  // beginning, where there is none, so Z ends up with a default leg.
  Route_t onto = Build("Z:9");
  onto.copy(source, source.begin(), source.end(), false);
  EXPECT_EQ(Shape(onto), "Z:- A:1 x:2 B:3 C:4");

  Route_t part = Build("Z:9");
  // Position 2 is B, and the point before it in the source is x with leg 2; that leg now joins Z
  // to B.
  part.copy(source, std::next(source.begin(), 2), source.end(), false);
  EXPECT_EQ(Shape(part), "Z:2 B:3 C:4");

  // Via points after the first without a profile of their own take the source route's,
  // when it differs; the first via point is copied as it is.
  Route_t profiled = source;
  profiled.ProfileId(3);
  profiled.Via(2)->via.ProfileId(5);
  // The target has profile 0 and the source 3, so B is given 3 to keep the routing it had. C
  // already has its own 5 and keeps it.
  Route_t copied;
  copied.copy(profiled, profiled.begin(), profiled.end(), false);
  EXPECT_FALSE(copied.Via(0)->via.ProfileId().IsKnown());
  EXPECT_EQ(copied.Via(1)->via.ProfileId().Value(), 3);
  EXPECT_EQ(copied.Via(2)->via.ProfileId().Value(), 5);
  Route_t same;
  // With the same profile on both routes B already follows the right one and gets none of its own.
  same.ProfileId(3);
  same.copy(profiled, profiled.begin(), profiled.end(), false);
  EXPECT_FALSE(same.Via(1)->via.ProfileId().IsKnown());
}

TEST_F(GdbRoute, EditsClearTheDisplayLines) {
  Route_t route = Build("A:1 x:2 B:3");
  // Reading the line between edits is part of the test: it makes the line, which holds one segment
  // per point, so an edit that failed to discard it would still show the old count.
  EXPECT_EQ(route.RouteLine().size(), 3u);
  route.push_back(RouteWaypoint_t(gdbtest::Wpt(L"C"), Leg(4)), Leg(3), false);
  EXPECT_EQ(route.RouteLine().size(), 4u);
  route.erase(route.Via(2));
  EXPECT_EQ(route.RouteLine().size(), 3u);
  route.clear();
  EXPECT_TRUE(route.RouteLine().empty());
  EXPECT_TRUE(route.BoundingBox().IsEmpty());
}

TEST_F(GdbRoute, EqualsAndFuzzyEquals) {
  const Route_t base = gdbtest::FullRoute();
  EXPECT_TRUE(base.Equals(base));
  EXPECT_TRUE(base.FuzzyEquals(base));

  Route_t movedNode = base;
  RouteNode_t& node = movedNode.Via(0)->nodes.front();
  // The node is rebuilt with another position and its other constructor values. They are read from
  // the old node before the assignment overwrites it; the leg is no constructor argument and is
  // not carried over.
  node = RouteNode_t(Pos(9), node.Altitude(), node.WaypointType().Type(), node.MapId(), node.LinkId(), node.NodeId(),
                     node.FeatureId(), node.LinkType(), node.TravelTime(), node.TurnDirections(), node.Maneuver());
  EXPECT_FALSE(base.Equals(movedNode));
  EXPECT_TRUE(base.FuzzyEquals(movedNode));

  Route_t otherStart = base;
  // Takes the start time away altogether. Equals compares it and FuzzyEquals does not, which the
  // stream test below relies on.
  otherStart.DefaultStartTime(glo::Optional_t<glo::Time_t>());
  EXPECT_FALSE(base.Equals(otherStart));
  EXPECT_TRUE(base.FuzzyEquals(otherStart));

  using Change_t = void (*)(Route_t&);
  const Change_t changes[] = {
      [](Route_t& r) { r.Color(gdb::Color_t(6)); },
      [](Route_t& r) { r.VehicleId(43LL); },
      [](Route_t& r) { r.Links(gdb::Links_t()); },
      [](Route_t& r) { r.Via(1)->via.StopDuration(glo::TimeSpan_t(1.0)); },
      [](Route_t& r) { r.erase(r.Via(2)); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // Starts from the unchanged base again, so that a difference comes from this one change.
    Route_t changed = base;
    changes[i](changed);
    EXPECT_FALSE(base.Equals(changed)) << i;
    EXPECT_FALSE(base.FuzzyEquals(changed)) << i;
  }
  // Description, profile and preferences take no part.
  Route_t described = base;
  described.Description(L"other");
  described.ProfileId(2);
  EXPECT_TRUE(base.Equals(described));

  // The text put in beforehand shows that SearchStr appends to its argument instead of replacing
  // it. The parts follow one another without a separator.
  std::wstring text = L">";
  base.SearchStr(text);
  EXPECT_EQ(text, L">Rundweg \u00e4https://example.org/routefile:///r");
}

// ---- Stream form -------------------------------------------------------------------------

TEST_F(GdbRoute, GoldenBytesOfAOneViaRoute) {
  Route_t route;
  route.push_back(RouteWaypoint_t(gdbtest::Wpt(L"A"), Path_t()), Path_t(), false);
  route.ProfileId(2);
  route.ProfileAssigned(true);
  // One segment without nodes; an empty box, no links, magenta, no preferences, no
  // description; the legacy flag and line; no vehicle.
  auto head = [&](unsigned short data) { return Cat({U32(1), Written(route.Via(0)->via, data), U32(0)}); };
  // An empty box is the single byte 1, while the other single-byte marks here are 0 for absent or
  // not set. This part does not depend on the version; the via point in front of it and the tail
  // behind it do.
  const Bytes middle = Cat({B({1}), U32(0), I32(14), B({0}), B({0}), B({0}), U32(0), B({1}), B({0})});
  struct Case {
    unsigned short data;
    Bytes tail;
  };
  // The rows show fields coming and going: the trail mark is there at 160 and 180 but not at 188,
  // where the record ends with the extensions instead.
  const Case cases[] = {
      {188, Cat({I32(2), B({1}), B({0}), U32(0)})},  // profile, assigned, start time, extensions
      {180, Cat({I32(2), B({1}), B({0}), B({0})})},  // profile, assigned, absent trail, start time
      {160, Cat({I32(2), B({1}), B({0})})},          // profile, assigned, absent trail
      {149, Cat({I32(2), B({1})})},                  // profile, assigned
      {145, I32(2)},                                 // profile
      {144, Bytes{}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.data);
    const Bytes expected = Cat({head(c.data), middle, c.tail});
    ASSERT_EQ(Written(route, c.data), expected);
    const Route_t read = ReadBack(expected, c.data);
    // Holds even at 144, where no profile is stored, because Equals ignores the profile; hence the
    // separate checks below.
    EXPECT_TRUE(read.Equals(route));
    EXPECT_EQ(read.ProfileId(), c.data >= 145 ? 2 : 0);
    // From 149 the flag itself is stored. At 145 profile 2 arrives without it, is known and needs
    // no repair, so the flag stays off. At 144 there is no profile, and the repair after reading
    // sets the flag.
    EXPECT_EQ(read.ProfileAssigned(), c.data >= 149 || c.data < 145);
  }
}

TEST_F(GdbRoute, StreamFormAcrossGatesAndHeaders) {
  const Route_t route = gdbtest::FullRoute();
  struct Case {
    unsigned short data;
    unsigned short header;
  };
  // Mostly pairs just below and at a version gate, such as 172 and 173, so that a gate moved by
  // one shows. The last two rows add older headers.
  const Case cases[] = {{144, 102}, {145, 102}, {148, 102}, {149, 102}, {151, 102}, {152, 102},
                        {172, 102}, {173, 102}, {187, 102}, {188, 102}, {144, 101}, {188, 100}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "data " << c.data << " header " << c.header);
    const Route_t read = ReadBack(Written(route, c.data, c.header), c.data, c.header);
    EXPECT_EQ(Shape(read), Shape(route));
    // Via profiles are stored from 167, the start time from 173.
    EXPECT_EQ(read.FuzzyEquals(route), c.data >= 167);
    // The limit is higher than for FuzzyEquals because Equals also compares the start time: at 172
    // the route read back is fuzzily equal but not equal.
    EXPECT_EQ(read.Equals(route), c.data >= 173);
    EXPECT_EQ(read.Description(), route.Description());
    EXPECT_EQ(read.BoundingBox(), route.BoundingBox());
    EXPECT_TRUE(read.VehicleId().Equal(route.VehicleId()));
    ASSERT_TRUE(read.Preferences().IsKnown());
    // Older versions do not keep all preference values, so the original is no fair measure. The
    // same preferences are written and read alone in the same version, and the route must give
    // exactly that result.
    gdb::RoutePreferences_t preferences;
    Reader_t alone(Written(route.Preferences().Value(), c.data, c.header), c.data, c.header);
    preferences.Read(alone.In());
    EXPECT_TRUE(read.Preferences().Value().Equals(preferences));
    // Profile 0 with preferences of a vehicle no built-in profile stands for, and no
    // current profile: the repair assigns the mode and keeps the preferences.
    EXPECT_EQ(read.ProfileId(), 0);
    EXPECT_TRUE(read.ProfileAssigned());
    // Below 188 the extension is not carried over, although a legacy trail record that is found
    // while reading does become one.
    EXPECT_EQ(read.Extensions().ContainsExtension<gdb::RouteTrail_t>(0), c.data >= 188);
    // Nodes: the stored fields, travel times in whole seconds.
    auto theirs = route.begin();
    // The loop tests just the end of the route read back; theirs depends on both having the same
    // number of points, which the Shape comparison above checks.
    for (auto point = read.begin(); point != read.end(); ++point, ++theirs) {
      EXPECT_EQ(point->TravelTime(), theirs->TravelTime());
      EXPECT_EQ(point->TurnDirections(), theirs->TurnDirections());
      EXPECT_EQ(point->Path().Polyline(), theirs->Path().Polyline());
    }
    // The calculated times are brought up to date by reading.
    EXPECT_EQ(read.Via(1)->via.TravelTime().Seconds(), 150.0);
    EXPECT_EQ(read.Via(0)->via.CalculatedArrival().IsKnown(), true);
  }
}

TEST_F(GdbRoute, ARouteWithAProfileStoresNoPreferences) {
  Route_t route = gdbtest::FullRoute();
  route.ProfileId(3);
  // The preferences are still there in memory beside the profile, so it is the writing that leaves
  // them out.
  ASSERT_TRUE(route.Preferences().IsKnown());
  const Route_t read = ReadBack(Written(route, 188), 188);
  EXPECT_EQ(read.ProfileId(), 3);
  EXPECT_FALSE(read.Preferences().IsKnown());
  // The same in an old header: an absent record is followed by default preferences.
  const Route_t old = ReadBack(Written(route, 188, 101), 188, 101);
  EXPECT_FALSE(old.Preferences().IsKnown());
  // The description comes after the preferences in the record, so it is read correctly only if the
  // default preferences in between were consumed.
  EXPECT_EQ(old.Description(), route.Description());
}

TEST_F(GdbRoute, OldNoProfileIdAndTheLegacyDirectFlag) {
  Route_t route = Build("A:1 B:2");
  route.ProfileId(7);
  // Before 149, profile 7 meant "none, mode assigned"; no current profile keeps it 0.
  Route_t read = ReadBack(Written(route, 146), 146);
  EXPECT_EQ(read.ProfileId(), 0);
  EXPECT_TRUE(read.ProfileAssigned());
  // With a current profile the repair has something to fall back on, so the same bytes now give 2
  // instead of 0.
  mProfiles.CurrentProfile(2);
  read = ReadBack(Written(route, 146), 146);
  EXPECT_EQ(read.ProfileId(), 2);
  // From 149 a stored 7 is an ordinary profile id, and the assigned flag comes from the record.
  read = ReadBack(Written(route, 149), 149);
  EXPECT_EQ(read.ProfileId(), 7);
  EXPECT_FALSE(read.ProfileAssigned());

  // The legacy direct-route flag: the direct profile and no preferences of its own.
  Route_t own = Build("A:1");
  own.Preferences(gdb_route_samples::Preferences());
  // Profile 0 is needed here: with a profile set, the preferences would not be written and there
  // would be nothing for the flag to discard.
  own.ProfileId(0);
  Bytes bytes = Written(own, 188);
  // The flag, the legacy line (count and empty box), vehicle, profile, assigned, start
  // time and extensions end the record.
  const std::size_t flagAt = bytes.size() - (1 + 4 + 1 + 1 + 4 + 1 + 1 + 4);
  // Checks that the offset lands on a byte written as 0 before it is changed.
  ASSERT_EQ(bytes[flagAt], 0);
  bytes[flagAt] = 1;
  read = ReadBack(bytes, 188);
  // The current profile is still 2 from above, so getting 6 shows that the flag takes precedence
  // over the repair's fallback.
  EXPECT_EQ(read.ProfileId(), 6);
  EXPECT_FALSE(read.Preferences().IsKnown());
}

TEST_F(GdbRoute, LegacyTrailBecomesTheTrailExtension) {
  Route_t route = Build("A:1");
  route.ProfileId(2);
  const Bytes plain = Written(route, 160);
  // At 160 neither a start time nor extensions follow the trail, so its mark is the last byte and
  // can be replaced by a present mark and a trail record.
  ASSERT_EQ(plain.back(), 0);  // the absent trail
  const gdb::RouteTrail_t trail(L"Weg \u00e9", 11, 12);
  const Bytes withTrail = Cat({Bytes(plain.begin(), plain.end() - 1), B({1}), Written(trail, 160)});
  const Route_t read = ReadBack(withTrail, 160);
  const auto found = read.Extensions().GetExtension<gdb::RouteTrail_t>(0);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->equals(trail));
}

TEST_F(GdbRoute, DamagedRecordsLeaveTheRouteUnchanged) {
  const Bytes good = Written(gdbtest::FullRoute(), 188);
  std::vector<std::pair<std::string, Bytes>> cases;
  // The cut at 2 falls inside the four-byte segment count; the last one misses a single byte, so
  // even an almost complete record must fail.
  for (std::size_t cut : {std::size_t(2), std::size_t(40), good.size() / 3, good.size() / 2, good.size() - 1}) {
    cases.emplace_back("cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
  }
  // Counts beyond what the record can hold fail before anything is made of them.
  cases.emplace_back("huge segment count", Cat({U32(0xFFFFFFFF), Bytes(good.begin() + 4, good.end())}));
  Route_t one = Build("A:1");
  const Bytes oneBytes = Written(one, 188);
  // Behind the four-byte segment count and the via point lies the node count of the only segment.
  const std::size_t nodeCountAt = 4 + Written(one.Via(0)->via, 188).size();
  Bytes hugeNodes = oneBytes;
  for (int i = 0; i < 4; ++i) hugeNodes[nodeCountAt + i] = 0xFF;
  cases.emplace_back("huge node count", hugeNodes);
  Bytes badColour = oneBytes;
  // Skips the node count (4), the box (1, as Build leaves it empty) and the link count (4) to
  // reach the first byte of the colour.
  badColour[nodeCountAt + 4 + 1 + 4] = 99;
  cases.emplace_back("colour 99", badColour);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.first);
    // The target has content of its own, so a partly applied record would show. Damage is reported
    // through the stream state, not by an exception.
    Route_t target = Build("K:5 k:6 L:7");
    Reader_t r(c.second, 188);
    target.Read(r.In());
    EXPECT_FALSE(r.Good());
    EXPECT_EQ(Shape(target), "K:5 k:6 L:7");
  }
}

TEST_F(GdbRoute, TimesBeyondTheTimeRangeFailTheRecord) {
  // A start near the end of the 32-bit time range and a node taking longer than that.
  Route_t route = Build("A:1");
  route.push_back(gdbtest::Node(1, 4294967295.0), Leg(2));
  route.push_back(RouteWaypoint_t(gdbtest::Wpt(L"B"), Leg(3)), Leg(2), false);
  // The largest signed 32-bit time is 2147483647, just 647 seconds later. Adding the node's
  // 4294967295 seconds gives 6442450295, which is too large even for an unsigned 32-bit value. The
  // overflow arises when the times are calculated during reading, as building the route does not
  // calculate them.
  route.DefaultStartTime(glo::Time_t(2147483000L));
  // A known profile keeps the profile repair out of this test.
  route.ProfileId(2);
  const Bytes bytes = Written(route, 188);
  Route_t target = Build("K:5");
  Reader_t r(bytes, 188);
  EXPECT_NO_THROW(target.Read(r.In()));
  EXPECT_FALSE(r.Good());
  EXPECT_EQ(Shape(target), "K:5");
}

TEST_F(GdbRoute, OldVersionsAreRefused) {
  Route_t route;
  // The bytes are well formed for 188 and merely announced as 143. An unsupported version throws,
  // unlike damage, which just fails the stream.
  Reader_t r(Written(Build("A:1"), 188), 143);
  EXPECT_THROW(route.Read(r.In()), doc::InvalidVersionException_t);
}

TEST(GdbRouteDeathTest, WritingBelowVersion144) {
  EXPECT_DEATH((void)Written(Route_t(), 143), "");
}

// ---- Profile repair ----------------------------------------------------------------------

TEST_F(GdbRoute, EnsureValidProfile) {
  using VT = gdb::RoutePreferencesIntf_t::VehicleType_t;
  struct Case {
    int profile;
    bool hasPreferences;
    bool autoroute;
    int vehicleType;
    int defaultProfile;
    int expectedProfile;
    bool keepsPreferences;
    bool assigned;
  };
  // The rows follow the order of the decisions: a known profile stays; without preferences the
  // default is taken; without automatic routing it is 6 whatever the vehicle, so vehicle 4 gives 6
  // in that row and 3 further down; then the vehicle type decides, and last the default. A profile
  // chosen by the repair replaces the preferences. They stay when the result is 0, as nothing else
  // would then describe the routing.
  const Case cases[] = {
      {4, true, true, 0, 9, 4, true, false},    // a known profile: nothing changes
      {0, false, false, 0, 9, 9, false, true},  // no preferences: the default profile
      {99, false, false, 0, 0, 0, false, true},
      {0, true, false, 4, 9, 6, false, true},   // no automatic routing: direct
      {0, true, true, 0, 9, 1, false, true},    // by vehicle type
      {0, true, true, 3, 9, 1, false, true},
      {0, true, true, 7, 9, 1, false, true},
      {0, true, true, 9, 9, 1, false, true},
      {0, true, true, 4, 9, 3, false, true},
      {0, true, true, 5, 9, 4, false, true},
      {0, true, true, 6, 0, 5, false, true},
      {0, true, true, 10, 9, 9, false, true},   // no built-in profile: the default one
      {0, true, true, -1, 9, 9, false, true},
      {0, true, true, 12, 0, 0, true, true},    // ... and with default 0 the route keeps them
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "profile " << c.profile << " vehicle " << c.vehicleType << " default "
                                    << c.defaultProfile);
    Route_t route;
    route.ProfileId(c.profile);
    if (c.hasPreferences) {
      gdb::RoutePreferences_t preferences;
      preferences.UseAutoroute(c.autoroute);
      // The cast lets the table use numbers without a built-in profile, such as -1 and 12.
      preferences.VehicleType(VT(c.vehicleType));
      route.Preferences(preferences);
      // The preferences setter has just switched the flag on; it is cleared so that a true
      // afterwards can come from the repair alone.
      route.ProfileAssigned(false);
    }
    gdb::EnsureValidProfile(route, c.defaultProfile);
    EXPECT_EQ(route.ProfileId(), c.expectedProfile);
    EXPECT_EQ(route.Preferences().IsKnown(), c.keepsPreferences);
    EXPECT_EQ(route.ProfileAssigned(), c.assigned);
  }
}

TEST_F(GdbRoute, PreferencesSetterAssignsTheMode) {
  Route_t route;
  // Set first to show that the setter for preferences leaves the profile id alone, even though it
  // switches the assigned flag on.
  route.ProfileId(4);
  route.Preferences(gdb_route_samples::Preferences());
  EXPECT_TRUE(route.ProfileAssigned());
  EXPECT_EQ(route.ProfileId(), 4);
  EXPECT_TRUE(route.Preferences().Value().Equals(gdb_route_samples::Preferences()));
}

}  // namespace gdbroutetest
