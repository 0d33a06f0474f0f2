// Routes, via points and nodes made from the older record form: the rule of each field,
// absent optional values, route-node keys versus ordinary ones, the legs between points,
// the lookups in the old waypoint table (and points the table does not hold), the routing
// mode and times, and a converted route stored and read back at the current version.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GDB_OldRoute.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_Route.h"
#include "GdbFakeProfileManager.h"
#include "GdbRouteBuilders.h"
#include "GdbTestStreams.h"

using gdb::ExtFeatureId_t;
using gdb::Path_t;
using gdb::Route100to143_t;
using gdb::Route_t;
using gdb::RouteNode_t;
using gdb::RouteWaypoint100to143_t;
using gdb::RouteWaypoint_t;
using gdb::Waypoint100to143_t;
using gdb::WaypointId100to143_t;
using gdb::WaypointTable100to143_t;
using gdbtest::Pos;

namespace gdbrouteconversiontest {

ExtFeatureId_t Feature(uint8_t first) { return ExtFeatureId_t(ExtFeatureId_t::Bytes_t{first, 1, 2, 3, 4, 5, 6, 7}); }

// A leg told apart by its link id.
Path_t Leg(unsigned id) {
  return Path_t(Path_t::RoadLink, id, ExtFeatureId_t(), 0, 0, Path_t::Forward,
                geo::Polyline_t{Pos(static_cast<int>(id)), Pos(static_cast<int>(id) + 1)});
}

WaypointId100to143_t Key(std::wstring const& name, ExtFeatureId_t const& feature = ExtFeatureId_t()) {
  WaypointId100to143_t key{gdb::Name_t(name)};
  key.type = gdb::WaypointType_t(gdb::WaypointType_t::Type_t(10));
  key.mapId = 0x1234;
  key.linkId = 77;
  key.featureId = 99;
  key.extFeatureId = feature;
  key.featureClass = 3;
  return key;
}

// The old waypoint of a route node: its turn text is its name, so that the node shows
// which waypoint it came from.
Waypoint100to143_t NodeWaypoint(std::wstring const& name, int step, double seconds) {
  Waypoint100to143_t w;
  w.position = geo::PositionWithAlt_t(Pos(step), 400.0 + step);
  w.travelTime = seconds;
  w.turnDirections = name;
  w.maneuver = gdb::Maneuver_t(0x35);
  return w;
}

// Builds an old route and its table from tokens: "A" an ordinary waypoint, "p" a route
// node (feature id 0x1F...), "S" and "T" shaping points (0x0D... and 0x0F...), "Z" a
// route node of the other kind (0x21...), and a leading "?" a key the table lacks. The
// table holds one entry per name whatever its case, so the tokens of a route differ in
// more than case.
// The n-th point (from 1) has leg n; node n waits n * 10 seconds.
struct OldRoute_t {
  Route100to143_t route;
  WaypointTable100to143_t table;
};

OldRoute_t MakeOld(std::string const& tokens) {
  OldRoute_t old;
  std::istringstream in(tokens);
  std::string token;
  unsigned n = 0;
  while (in >> token) {
    ++n;
    const bool missing = token[0] == '?';
    if (missing) token.erase(0, 1);
    const std::wstring name(token.begin(), token.end());
    ExtFeatureId_t feature;
    const char c = token[0];
    if (std::islower(static_cast<unsigned char>(c))) feature = Feature(0x1F);
    if (c == 'S') feature = Feature(0x0D);
    if (c == 'T') feature = Feature(0x0F);
    if (c == 'Z') feature = Feature(0x21);
    RouteWaypoint100to143_t point;
    point.key = Key(name, feature);
    point.path = Leg(n);
    old.route.waypoints.push_back(point);
    if (!missing) old.table.emplace(point.key, NodeWaypoint(name, static_cast<int>(n), 10.0 * n));
  }
  return old;
}

// The route as "name:leg", via points by waypoint name ("~" after a shaping point), nodes
// in parentheses by turn text.
std::string Shape(Route_t const& route) {
  std::string shape;
  for (auto point = route.begin(); point != route.end(); ++point) {
    if (!shape.empty()) shape += ' ';
    std::wstring name;
    if (point->IsRouteNode()) {
      name = L"(" + point->TurnDirections() + L")";
    } else {
      name = point->RouteWaypoint().WaypointId().Name().Str();
      if (point->RouteWaypoint().Type() == RouteWaypoint_t::Shaping) name += L"~";
    }
    shape += std::string(name.begin(), name.end()) + ":" + std::to_string(point->Path().LinkId());
  }
  return shape;
}

class GdbRouteConversion : public testing::Test {
 protected:
  gdbtest::FakeProfileManager_t mProfiles;
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

// ---- Via points ----------------------------------------------------------------------

TEST_F(GdbRouteConversion, ViaPointTakesItsKeyLegTimesAndAuxValues) {
  RouteWaypoint100to143_t full;
  full.key = Key(L"ignored: the table's key counts");
  full.path = Leg(5);
  full.arrivalTime = glo::Time_t(1200000000L);
  full.stopDuration = glo::TimeSpan_t(600.0);
  full.departureTime = glo::Time_t(1200000600L);
  full.auxValue1 = 1.5;
  full.auxValue2 = -2.25;
  full.auxFlag = false;
  RouteWaypoint100to143_t empty;
  empty.path = Leg(6);

  Waypoint100to143_t geocache;
  geocache.geocacheData = gdb::GeocacheData100to143_t();

  struct Case {
    char const* what;
    RouteWaypoint100to143_t const* old;
    Waypoint100to143_t waypoint;
    bool geocache;
  };
  const Case cases[] = {
      {"every value set", &full, Waypoint100to143_t(), false},
      {"every value absent", &empty, Waypoint100to143_t(), false},
      {"a geocache's key", &full, geocache, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    const WaypointId100to143_t key = Key(L"  H\u00fctte ", Feature(0x0D));
    const RouteWaypoint_t via(*c.old, key, c.waypoint);
    EXPECT_EQ(via.WaypointId().Name().Str(), L"H\u00fctte");
    // The old key's type, or the geocache type for a geocache.
    EXPECT_EQ(int(via.WaypointId().Type().Type()) == 10, !c.geocache);
    EXPECT_EQ(via.Path().LinkId(), c.old->path.LinkId());
    EXPECT_EQ(via.Path().Polyline().size(), 2u);
    EXPECT_EQ(via.Type(), RouteWaypoint_t::Via);  // shaping is the route's decision
    EXPECT_TRUE(via.ArrivalTime().Equal(c.old->arrivalTime));
    EXPECT_TRUE(via.StopDuration().Equal(c.old->stopDuration));
    EXPECT_TRUE(via.DepartureTime().Equal(c.old->departureTime));
    EXPECT_TRUE(via.AuxValue1().Equal(c.old->auxValue1));
    EXPECT_TRUE(via.AuxValue2().Equal(c.old->auxValue2));
    EXPECT_TRUE(via.AuxFlag().Equal(c.old->auxFlag));
    EXPECT_FALSE(via.ProfileId().IsKnown());
    EXPECT_FALSE(via.DefaultLayover().IsKnown());
    EXPECT_FALSE(via.SuggestedPolyline().IsKnown());
    EXPECT_FALSE(via.CalculatedTravelTime().IsKnown());
    EXPECT_FALSE(via.CalculatedArrival().IsKnown());
    EXPECT_FALSE(via.LegDistance().IsKnown());
  }
}

// ---- Nodes ---------------------------------------------------------------------------

TEST_F(GdbRouteConversion, NodeTakesPositionMapDataTurnAndLeg) {
  Waypoint100to143_t bare;
  bare.position = geo::PositionWithAlt_t(Pos(3), glo::Optional_t<double>());
  bare.travelTime = 12.25;
  struct Case {
    char const* what;
    Waypoint100to143_t waypoint;
    glo::Optional_t<double> altitude;
    uint8_t maneuver;
  };
  const Case cases[] = {
      {"altitude and manoeuvre", NodeWaypoint(L"Turn left", 2, 42.5), 402.0, 0x35},
      {"neither", bare, glo::Optional_t<double>(), 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    WaypointId100to143_t key = Key(L"0007", Feature(0x1F));
    key.type = gdb::WaypointType_t(gdb::WaypointType_t::Type_t(12));
    key.featureClass = 0x0203;
    const RouteNode_t node(key, c.waypoint, Leg(9));
    EXPECT_EQ(node.Position(), c.waypoint.position.Position());
    EXPECT_TRUE(node.Altitude().Equal(c.altitude));
    EXPECT_EQ(int(node.WaypointType().Type()), 12);
    EXPECT_EQ(node.MapId(), 0x1234u);
    EXPECT_EQ(node.LinkId(), 77u);
    EXPECT_EQ(node.FeatureId(), Feature(0x1F));
    EXPECT_EQ(node.LinkType(), 0x0203);
    EXPECT_EQ(node.TravelTime().Seconds(), c.waypoint.travelTime);
    EXPECT_EQ(node.TurnDirections(), c.waypoint.turnDirections);
    EXPECT_EQ(node.Maneuver().Value(), c.maneuver);
    EXPECT_EQ(node.Path().LinkId(), 9u);
    EXPECT_EQ(node.NodeId(), RouteNode_t::gcNoId);
  }
}

// ---- Routes: points, legs and the table ----------------------------------------------

TEST_F(GdbRouteConversion, PointsBecomeViaPointsAndNodesWithTheirLegs) {
  struct Case {
    char const* old;
    char const* shape;
    // Names whose table entry must have become an ordinary waypoint.
    std::vector<std::wstring> madeOrdinary;
  };
  const Case cases[] = {
      {"", "", {}},
      {"A", "A:1", {}},
      {"A p q B r C", "A:1 (p):2 (q):3 B:4 (r):5 C:6", {}},
      // Shaping points in the middle; at the ends they stay stops.
      {"S p T r S2", "S:1 (p):2 T~:3 (r):4 S2:5", {}},
      {"T A S B", "T:1 A:2 S~:3 B:4", {}},
      // A route that begins or ends at a node begins or ends at its waypoint instead.
      {"p q A r u", "p:1 (q):2 A:3 (r):4 u:5", {L"p", L"u"}},
      {"Z q Z2", "Z:1 (q):2 Z2:3", {L"Z", L"Z2"}},
      // Points the table lacks are skipped; the nodes after a skipped via point stay with
      // the via point before it.
      {"A p ?B q C", "A:1 (p):2 (q):4 C:5", {}},
      {"A ?p B", "A:1 B:3", {}},
      // A skipped end: the first and the last point found are the ends.
      {"?A p q B", "p:2 (q):3 B:4", {L"p"}},
      {"A p S q ?B", "A:1 (p):2 S~:3 q:4", {L"q"}},
      {"?A S ?B", "S:2", {}},
      {"?A ?p ?B", "", {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.old);
    OldRoute_t old = MakeOld(c.old);
    const std::size_t entries = old.table.size();
    const Route_t route(old.route, old.table);
    EXPECT_EQ(Shape(route), c.shape);
    // The table keeps every entry; only the ends' route nodes became ordinary waypoints.
    EXPECT_EQ(old.table.size(), entries);
    for (auto const& [key, waypoint] : old.table) {
      const bool ordinary = std::find(c.madeOrdinary.begin(), c.madeOrdinary.end(), key.name.Str()) !=
                            c.madeOrdinary.end();
      if (ordinary) {
        EXPECT_EQ(key.extFeatureId, ExtFeatureId_t()) << std::string(key.name.Str().begin(), key.name.Str().end());
        EXPECT_EQ(waypoint.turnDirections, key.name.Str());  // the waypoint moved with it
      } else {
        EXPECT_EQ(key.extFeatureId, MakeOld(c.old).table.find(key)->first.extFeatureId);
      }
    }
  }
}

TEST_F(GdbRouteConversion, TableIsSearchedByNameAlone) {
  OldRoute_t old = MakeOld("Camp a Lake");
  // The route names its waypoints in another case, with blanks and other map data; the
  // table's entries are found all the same and their keys are the ones used.
  old.route.waypoints.front().key = WaypointId100to143_t(gdb::Name_t(L" CAMP  "));
  old.route.waypoints.back().key = WaypointId100to143_t(gdb::Name_t(L"lake"));
  (++old.route.waypoints.begin())->key = WaypointId100to143_t(gdb::Name_t(L"A"));
  const Route_t route(old.route, old.table);
  EXPECT_EQ(Shape(route), "Camp:1 (a):2 Lake:3");
  EXPECT_EQ(int(route.Via(0)->via.WaypointId().Type().Type()), 10);
}

// ---- Routes: attributes, routing mode and times ----------------------------------------

TEST_F(GdbRouteConversion, AttributesAreTakenOverAndTheRoutingModeRepaired) {
  using VT = gdb::RoutePreferencesIntf_t::VehicleType_t;
  struct Case {
    char const* what;
    bool direct;
    bool hasPreferences;
    int vehicleType;
    int currentProfile;
    int expectedProfile;
    bool keepsPreferences;
    bool assigned;
  };
  const Case cases[] = {
      {"the direct-route flag", true, true, 12, 3, 6, false, false},
      {"no preferences: the current profile", false, false, 0, 3, 3, false, true},
      {"preferences of a vehicle with a profile", false, true, 4, 0, 3, false, true},
      {"preferences no profile stands for", false, true, 12, 0, 0, true, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    mProfiles.CurrentProfile(c.currentProfile);
    OldRoute_t old = MakeOld("A p B");
    old.route.box = geo::BoxWithAlt_t(geo::PositionWithAlt_t(Pos(4), 900.0),
                                      geo::PositionWithAlt_t(Pos(0), glo::Optional_t<double>()));
    old.route.links = gdb::Links_t({L"https://example.org/a", L"https://example.org/b"});
    old.route.color = gdb::Color_t(5);
    old.route.description = L"Rundweg \u00e4";
    old.route.directRoute = c.direct;
    old.route.vehicleId = 42LL;
    if (c.hasPreferences) {
      gdb::RoutePreferences_t preferences;
      preferences.UseAutoroute(true);
      preferences.VehicleType(VT(c.vehicleType));
      old.route.preferences = preferences;
    }
    const Route_t route(old.route, old.table);
    EXPECT_EQ(route.BoundingBox(), geo::Box_t(Pos(4), Pos(0)));
    EXPECT_EQ(route.Links(), old.route.links);
    EXPECT_EQ(route.Color(), gdb::Color_t(5));
    EXPECT_EQ(route.Description(), L"Rundweg \u00e4");
    EXPECT_TRUE(route.VehicleId().Equal(42LL));
    EXPECT_EQ(route.ProfileId(), c.expectedProfile);
    EXPECT_EQ(route.Preferences().IsKnown(), c.keepsPreferences);
    if (c.keepsPreferences) {
      EXPECT_TRUE(route.Preferences().Value().Equals(old.route.preferences.Value()));
    }
    EXPECT_EQ(route.ProfileAssigned(), c.assigned);
    EXPECT_FALSE(route.DefaultStartTime().IsKnown());
  }
}

TEST_F(GdbRouteConversion, ViaTimesAreCalculated) {
  OldRoute_t old = MakeOld("A p q B r C");
  old.route.waypoints.front().departureTime = glo::Time_t(1200000000L);
  const Route_t route(old.route, old.table);
  // The nodes of the segment before a via point make its travel time: 20 s + 30 s to B,
  // 50 s to C.
  ASSERT_EQ(route.Segments().size(), 3u);
  EXPECT_TRUE(route.Via(1)->via.CalculatedTravelTime().Equal(glo::TimeSpan_t(50.0)));
  EXPECT_TRUE(route.Via(1)->via.CalculatedArrival().Equal(glo::Time_t(1200000050L)));
  EXPECT_TRUE(route.Via(2)->via.CalculatedArrival().Equal(glo::Time_t(1200000100L)));
  EXPECT_TRUE(route.Via(0)->via.LegDistance().IsKnown());
}

// ---- Stored at the current version -----------------------------------------------------

TEST_F(GdbRouteConversion, ConvertedRouteWritesAndReadsBack) {
  OldRoute_t old = MakeOld("A p q S r C");
  old.route.waypoints.front().arrivalTime = glo::Time_t(1200000000L);
  old.route.waypoints.front().auxFlag = true;
  old.route.description = L"Alt \u00fc";
  old.route.color = gdb::Color_t(3);
  const Route_t converted(old.route, old.table);

  Route_t read;
  gdbtest::Reader_t r(gdbtest::Written(converted, 188), 188);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(r.Stream().RemainingSize(), 0u);
  EXPECT_TRUE(read.Equals(converted));
  EXPECT_EQ(Shape(read), Shape(converted));
  EXPECT_EQ(read.Description(), converted.Description());
  EXPECT_EQ(read.ProfileId(), converted.ProfileId());
  EXPECT_TRUE(read.Via(0)->via.AuxFlag().Equal(true));
  EXPECT_EQ(read.Via(1)->via.Type(), RouteWaypoint_t::Shaping);
  // The node fields that equality leaves aside survive too.
  auto readNode = read.Via(0)->nodes.begin();
  for (RouteNode_t const& node : converted.Via(0)->nodes) {
    EXPECT_TRUE(readNode->Altitude().Equal(node.Altitude()));
    EXPECT_EQ(readNode->TravelTime().Seconds(), node.TravelTime().Seconds());
    EXPECT_EQ(readNode->Maneuver(), node.Maneuver());
    EXPECT_EQ(readNode->Path().LinkId(), node.Path().LinkId());
    ++readNode;
  }
}

}  // namespace gdbrouteconversiontest
