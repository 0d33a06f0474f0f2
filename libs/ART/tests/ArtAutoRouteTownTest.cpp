// The auto-route builder over a routable product: a town of named streets installed as the
// product's only map, which is also its base map. A route of five vias gets legs of the
// metres of a plain Dijkstra over the town's graph; vias that lie only on the base map (outside every
// detail map's box) count as covered there; a via whose leg profile does not route
// automatically keeps a straight leg while the others follow the roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "ArtBuilderStub.h"
#include "ART_AutoRouteBuilder.h"
#include "ART_RouteWaypoints.h"
#include "ArtRouterStub.h"
#include "GDB_Path.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbFakeProfileManager.h"
#include "MPL_MapCaching.h"
#include "THR_Cancel.h"
#include "TLX_RouteTownMap.h"

namespace art_auto_route_town_test {

namespace mb = tlx::mapbuild;
constexpr int32_t kLat = 0x01000000, kLon = 0x02000000;
constexpr int32_t kStep = 0x2000;
constexpr uint32_t kSide = 12;
constexpr uint32_t kProduct = 0x4D60;

using art::test::Metres;

gdb::WaypointId_t Key(wchar_t name) { return gdb::WaypointId_t(gdb::Name_t(std::wstring(1, name))); }

using Router_t = art::test::RecordingRouter_t;

class ArtAutoRouteTown : public ::testing::Test {
 protected:
  void Make(mb::ProductRegion_t const* region = nullptr) {
    product = std::make_unique<mb::routegrid::TownProduct_t>(town, kProduct, region);
    ASSERT_TRUE(product->ready);
    for (uint32_t i = 0; i < product->nodeIds.size(); ++i) model[product->nodeIds[i]] = i;
    adjacent.assign(town.nodes.size(), {});
    for (mb::road::Link_t const& l : product->road.tile.roadGraph->links) {
      adjacent[l.from].push_back({l.to, Metres(l.length)});
      adjacent[l.to].push_back({l.from, Metres(l.length)});
    }
  }
  // Just off a town node, along its row towards the inside of the town.
  geo::Position_t Near(uint32_t node) const {
    int32_t const along = node % kSide + 1 < kSide ? 700 : -700;
    return geo::Position_t(town.nodes[node].lat + 40, town.nodes[node].lon + along);
  }
  // A route automatically routed (shortest) through vias near the given town nodes, with
  // straight legs; the vias are named a, b, c, ...
  void Route(std::vector<uint32_t> const& at) {
    route.reset(new gdb::Route_t);
    waypoints.reset(new art::RouteWaypoints_t);
    for (std::size_t i = 0; i < at.size(); ++i) {
      waypoints->emplace(Key(static_cast<wchar_t>(L'a' + i)), gdb::Waypoint_t(Near(at[i])));
      route->push_back(gdb::RouteWaypoint_t(Key(static_cast<wchar_t>(L'a' + i)), gdb::Path_t()), gdb::Path_t(), false);
    }
    for (auto via = route->via_begin(); std::next(via) != route->via_end(); ++via)
      via->via.Path(gdb::Path_t(via->via.WaypointId(), std::next(via)->via.WaypointId(), *waypoints));
    preferences.UseAutoroute(true);
    preferences.CalcType(gdb::RoutePreferencesIntf_t::ShorterDistance);
    route->Preferences(preferences);
  }
  void Run() {
    mpl::MapCaching_t cache(product->factory, 40);
    art::AutoRouteBuilder_t builder(router, product->factory, cache, route, waypoints, route->via_begin(),
                                    std::prev(route->via_end()), &preferences, nullptr, kProduct);
    thr::CancelRequestedFunctor_t cancel;
    builder.Calculate(cancel);
    ASSERT_FALSE(router.events.empty());
    ASSERT_EQ(router.events.back(), L"completed");
    ASSERT_TRUE(router.route);
  }
  // The plain Dijkstra's metres between two town nodes.
  uint64_t Shortest(uint32_t from, uint32_t to) const {
    return mb::routegrid::ShortestPath(adjacent, from, to).second;
  }
  // The town nodes of a leg's route nodes that are routing nodes, in order.
  std::vector<uint32_t> LegNodes(gdb::Route_t::Segment_t const& leg) const {
    std::vector<uint32_t> out;
    for (gdb::RouteNode_t const& n : leg.nodes) {
      auto const it = model.find(n.NodeId());
      if (it != model.end() && (out.empty() || out.back() != it->second)) out.push_back(it->second);
    }
    return out;
  }
  // The metres of the town's links between consecutive nodes; false when two are not linked.
  bool Walk(std::vector<uint32_t> const& nodes, uint64_t& metres) const {
    std::vector<std::size_t> unlinked;
    metres = mb::routegrid::PathLength(adjacent, nodes, &unlinked);
    return unlinked.empty();
  }

  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed{profiles};
  // Named streets on an exact grid (no seed): the shortest paths between two nodes are the
  // staircases between them, all of the same metres.
  mb::routegrid::Grid_t town{kLat, kLon, kStep, kSide, kSide, 0};
  std::unique_ptr<mb::routegrid::TownProduct_t> product;
  std::map<uint32_t, uint32_t> model;
  std::vector<std::vector<std::pair<uint32_t, uint64_t>>> adjacent;
  glo::AutoPtr<gdb::Route_t> route;
  glo::AutoPtr<art::RouteWaypoints_t> waypoints;
  gdb::RoutePreferences_t preferences;
  Router_t router;
};

// Every leg between its first and last routing node is a path of the town's links whose
// metres are the plain Dijkstra's between those nodes, and its ends lie at its two vias.
TEST_F(ArtAutoRouteTown, FiveViasGetTheLegsOfFivePlainDijkstraSearches) {
  Make();
  std::vector<uint32_t> const at = {kSide + 1, 5 * kSide + 7, 11 * kSide + 2, 3 * kSide + 10, 9 * kSide + 9};
  Route(at);
  Run();
  gdb::Route_t const& result = *router.route;
  ASSERT_EQ(result.Segments().size(), at.size());
  EXPECT_FALSE(result.IsDirectRoute());
  auto leg = result.Segments().begin();
  for (std::size_t i = 0; i + 1 < at.size(); ++i, ++leg) {
    std::vector<uint32_t> const nodes = LegNodes(*leg);
    ASSERT_GE(nodes.size(), 2u) << "leg " << i;
    // The leg starts at its via's node (or its row neighbour) and ends at the next via's.
    EXPECT_LE(std::max(nodes.front(), at[i]) - std::min(nodes.front(), at[i]), 1u) << "leg " << i;
    EXPECT_LE(std::max(nodes.back(), at[i + 1]) - std::min(nodes.back(), at[i + 1]), 1u) << "leg " << i;
    uint64_t metres = 0;
    ASSERT_TRUE(Walk(nodes, metres)) << "leg " << i << " leaves the town's links";
    uint64_t const want = Shortest(nodes.front(), nodes.back());
    // The preferences' configuration keeps the engine's turn costs, which choose among the
    // town's many shortest paths (every staircase between two nodes is one); the metres
    // are the plain Dijkstra's.
    EXPECT_EQ(metres, want) << "leg " << i;
  }
  // The last via's leg is never built.
  EXPECT_TRUE(std::prev(result.Segments().end())->nodes.empty());
}

// With a detail box that holds none of the vias, both lie on the base map alone: region 0,
// and the leg still follows the roads.
TEST_F(ArtAutoRouteTown, ViasOnlyOnTheBaseMapAreRoutedAsRegionZero) {
  // Region 1's box: a corner far south-west of the town.
  mb::ProductRegion_t const corner{1, kLat - 0x40000, kLon - 0x40000, kLat - 0x80000, kLon - 0x80000};
  Make(&corner);
  Route({2 * kSide + 1, 9 * kSide + 8});
  Run();
  gdb::Route_t const& result = *router.route;
  EXPECT_FALSE(result.IsDirectRoute());
  std::vector<uint32_t> const nodes = LegNodes(result.Segments().front());
  ASSERT_GE(nodes.size(), 2u);
  uint64_t metres = 0;
  EXPECT_TRUE(Walk(nodes, metres));
  EXPECT_EQ(metres, Shortest(nodes.front(), nodes.back()));
}

// The second via's leg profile (walking, without automatic routing) keeps its leg straight;
// the legs before and after it follow the roads.
TEST_F(ArtAutoRouteTown, ALegProfileWithoutAutomaticRoutingKeepsItsLegStraight) {
  Make();
  profiles.Profile(3).mPreferences.UseAutoroute(false);
  std::vector<uint32_t> const at = {kSide + 1, 4 * kSide + 6, 8 * kSide + 2, 10 * kSide + 9};
  Route(at);
  std::next(route->via_begin())->via.ProfileId(glo::Optional_t<int>(3));
  Run();
  gdb::Route_t const& result = *router.route;
  auto const first = result.Segments().begin(), second = std::next(first), third = std::next(second);
  EXPECT_GE(LegNodes(*first).size(), 2u);
  EXPECT_TRUE(second->nodes.empty());
  EXPECT_DOUBLE_EQ(second->via.Path().Length(), gdb::Path_t(Near(at[1]), Near(at[2])).Length());
  EXPECT_GE(LegNodes(*third).size(), 2u);
}

}  // namespace art_auto_route_town_test
