// Routes across map borders: a product of town tiles side by side (3 x 2 tiles of 6 x 6
// nodes, the border nodes in both tiles' edge-node tables) searched with the builder base's
// route-maps and find-maps callbacks, as the auto-route builder searches. The route's
// routing nodes walk the product's lattice at the metres of a plain Dijkstra, the tiles
// beyond the start come from the find-maps callback into the map cache, the border
// crossings are map jumps, and the route inserted into a geodata route gets a straight leg
// from each map-jump exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <queue>
#include <set>
#include <vector>

#include "ArtBuilderStub.h"
#include "ART_AutoRoute.h"
#include "ART_AutoRouteBuilderBase.h"
#include "ART_CalcRoute.h"
#include "ART_RouteWaypoints.h"
#include "ArtRouterStub.h"
#include "GDB_Path.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "MDB_Lines.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteRecord.h"
#include "MPL_MapCaching.h"
#include "MPL_MapReference.h"
#include "THR_Cancel.h"
#include "TLX_RouteTownMap.h"

namespace art_map_jump_test {

namespace mb = tlx::mapbuild;
constexpr uint32_t kProduct = 0x4D61;
constexpr uint32_t kNone = 0xFFFFFFFF;

using art::test::Metres;

using Builder_t = art::test::NoCalculationBuilder_t;
using B = art::AutoRouteBuilderBase_t;

gdb::WaypointId_t Key(wchar_t name) { return gdb::WaypointId_t(gdb::Name_t(std::wstring(1, name))); }

class ArtMapJump : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mProduct.ready);
    glo::AutoPtr<mpl::MapReference_t> base(new mpl::MapReference_t(mProduct.factory.BaseMap(), 0));
    mCache.Insert(base, false);
    glo::AutoPtr<gdb::Route_t> route(new gdb::Route_t);
    route->push_back(gdb::RouteWaypoint_t(Key(L'a'), gdb::Path_t()), gdb::Path_t(), false);
    route->push_back(gdb::RouteWaypoint_t(Key(L'b'), gdb::Path_t()), gdb::Path_t(), false);
    auto* waypoints = new art::RouteWaypoints_t;
    mWaypoints = waypoints;
    glo::AutoPtr<gdb::RoutePointPositionIntf_t> owned(waypoints);
    mBuilder = std::make_unique<Builder_t>(mRouter, mProduct.factory, mCache, route, owned, nullptr, kProduct);
    mBuilder->CreateAvailableMapsList(mProduct.product);
    mb::routegrid::LinkCostOnly(mCfg);
    mCfg.cost_model = 0;
    mCfg.max_solutions = 255;
    mCfg.post_solution_expansions = 65535;
    // The lattice's links in metres.
    mAdjacent = mProduct.LatticeAdjacency();
    for (auto& list : mAdjacent)
      for (auto& [m, len] : list) len = Metres(static_cast<uint32_t>(len));
  }
  // Just east of lattice node (gx, gy), on the row's link.
  geo::Position_t Near(uint32_t gx, uint32_t gy) const {
    return geo::Position_t(mProduct.lat0 + static_cast<int32_t>(gy) * mProduct.step + 40,
                           mProduct.lon0 + static_cast<int32_t>(gx) * mProduct.step + 700);
  }
  art::AutoRoute_t Route(geo::Position_t const& a, geo::Position_t const& b) {
    return art::CalcRoute(mProduct.factory.BaseMap(), true, a, b, mCfg, false, &B::RouteMapsCallback,
                          &B::FindMapsCallback, nullptr, mCache, nullptr, mBuilder.get(), 500, nullptr, 0);
  }
  uint64_t Shortest(uint32_t from, uint32_t to) const {
    return mb::routegrid::ShortestPath(mAdjacent, from, to).second;
  }
  // The lattice nodes of the route's routing nodes in order (a border node met on both of
  // its tiles once).
  std::vector<uint32_t> LatticeNodes(art::NodeList_t const& nodes) const {
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < nodes.Size(); ++i) {
      if (nodes[i].NodeId() == kNone) continue;
      uint32_t const n = mProduct.LatticeNode(nodes[i].MapId(), nodes[i].NodeId());
      if (n != kNone && (out.empty() || out.back() != n)) out.push_back(n);
    }
    return out;
  }

  mb::routegrid::TownTilesProduct_t mProduct{3, 2, 6, kProduct};
  mpl::MapCaching_t mCache{mProduct.factory, 40};
  art::test::RouterStub_t mRouter;
  art::RouteWaypoints_t* mWaypoints = nullptr;
  std::unique_ptr<Builder_t> mBuilder;
  MDB_rte_cfg_type mCfg{};
  std::vector<std::vector<std::pair<uint32_t, uint64_t>>> mAdjacent;
};

TEST_F(ArtMapJump, RoutesAcrossTileBordersAsThePlainDijkstra) {
  uint32_t const w = mProduct.Width();
  struct Case_t {
    uint32_t sx, sy, gx, gy;
  } const cases[] = {{1, 1, 13, 2}, {2, 3, 12, 8}, {7, 9, 2, 1}, {13, 7, 3, 6}};
  for (Case_t const& c : cases) {
    art::AutoRoute_t const route = Route(Near(c.sx, c.sy), Near(c.gx, c.gy));
    art::NodeList_t const& nodes = route.Nodes();
    ASSERT_FALSE(nodes.Empty()) << c.sx << "," << c.sy << " to " << c.gx << "," << c.gy;
    std::vector<uint32_t> const got = LatticeNodes(nodes);
    ASSERT_GE(got.size(), 2u);
    EXPECT_LE(std::max(got.front(), c.sy * w + c.sx) - std::min(got.front(), c.sy * w + c.sx), 1u);
    EXPECT_LE(std::max(got.back(), c.gy * w + c.gx) - std::min(got.back(), c.gy * w + c.gx), 1u);
    std::vector<std::size_t> unlinked;
    uint64_t const metres = mb::routegrid::PathLength(mAdjacent, got, &unlinked);
    for (std::size_t i : unlinked) ADD_FAILURE() << "no link after lattice node " << got[i];
    EXPECT_EQ(metres, Shortest(got.front(), got.back())) << c.sx << "," << c.sy;
    // The maps the route passes; the last point on a map before each change of map is a
    // map-jump exit.
    std::set<uint32_t> maps;
    uint32_t exits = 0, changes = 0;
    for (std::size_t i = 0; i < nodes.Size(); ++i) {
      if (nodes[i].MapId() != 0) maps.insert(nodes[i].MapId());
      bool const exit = nodes[i].Maneuver().Turn() == 20;
      exits += exit;
      if (i + 1 < nodes.Size() && nodes[i].MapId() != nodes[i + 1].MapId()) {
        ++changes;
        EXPECT_TRUE(exit) << "point " << i;
      }
    }
    EXPECT_GE(maps.size(), 2u);
    EXPECT_EQ(exits, changes);
    // The tiles beyond the base map came into the cache.
    for (uint32_t id : maps) {
      if (id != 1) { EXPECT_NE(mCache.find_map(id), mCache.end()) << id; }
    }
  }
}

// Inserted into a geodata route, the leg from a map-jump exit to the next point is a straight
// line between the two points; the legs between points on one map follow its links.
TEST_F(ArtMapJump, TheLegFromAMapJumpExitIsStraight) {
  geo::Position_t const a = Near(2, 2), b = Near(13, 2);
  art::AutoRoute_t const route = Route(a, b);
  art::NodeList_t const& nodes = route.Nodes();
  ASSERT_FALSE(nodes.Empty());
  mWaypoints->emplace(Key(L'a'), gdb::Waypoint_t(a));
  mWaypoints->emplace(Key(L'b'), gdb::Waypoint_t(b));
  gdb::Route_t& copy = mBuilder->Route();
  thr::CancelRequestedFunctor_t cancel;
  mBuilder->ProcessRoute(cancel, nodes, mWaypoints->find(Key(L'a')), std::next(copy.begin()));
  auto const& inserted = copy.via_begin()->nodes;
  ASSERT_EQ(inserted.size(), nodes.Size());
  std::size_t jumps = 0;
  auto node = inserted.begin();
  gdb::Path_t::Type_t const straight = gdb::Path_t(a, b).Type();
  for (std::size_t i = 0; i + 1 < nodes.Size(); ++i, ++node) {
    // A route point's path is its leg to the next point.
    gdb::Path_t const& leg = node->Path();
    if (nodes[i].Maneuver().Turn() != 20) {
      if (i > 0) { EXPECT_NE(leg.Type(), straight) << "point " << i << " on a link"; }
      continue;
    }
    ++jumps;
    geo::Position_t const from = node->Position(), to = std::next(node)->Position();
    EXPECT_EQ(leg.Type(), straight) << "point " << i;
    EXPECT_DOUBLE_EQ(leg.Length(), gdb::Path_t(from, to).Length()) << "point " << i;
  }
  EXPECT_EQ(jumps, 2u) << "three tiles in a row: two borders";
}

// Chained legs, as a route's vias give them (the goal of one leg the start of the next), whose
// end searches take up the lines kept from the tiles the leg before closed, give the routes of
// searches that decode every tile afresh: ends just beside a road, exactly on lattice nodes
// (several links at the same distance), at cell centres (four streets at the same distance), on
// tile borders and corners, and past the product's edge, routed once with the kept lines and
// once without; every routing node's map, node, link, type, turn and position the same.
TEST_F(ArtMapJump, ChainedLegsWithKeptLinesRouteAsWithLinesDecodedAfresh) {
  int32_t const step = mProduct.step;
  auto at = [&](uint32_t gx, uint32_t gy, int32_t dlat, int32_t dlon) {
    return geo::Position_t(mProduct.lat0 + static_cast<int32_t>(gy) * step + dlat,
                           mProduct.lon0 + static_cast<int32_t>(gx) * step + dlon);
  };
  std::vector<geo::Position_t> const vias = {
      at(1, 1, 40, 700),            at(5, 5, 0, 0),           at(7, 3, step / 2, step / 2),
      at(10, 2, step / 2, 0),       at(12, 8, step / 4, 300), at(10, 5, 0, 0),
      at(3, 7, step / 2, step / 2), at(5, 9, 0, -300),        at(0, 10, -step / 3, -step / 3),
      at(14, 9, 40, 700),           at(15, 0, 0, step / 3),   at(8, 6, 0, 0),
      at(7, 6, step / 2, step / 2),
  };
  struct Point_t {
    uint32_t map, node, link;
    uint16_t type;
    unsigned turn;
    int32_t lat, lon;
    bool operator==(Point_t const&) const = default;
  };
  auto legs = [&]() {
    std::vector<std::vector<Point_t>> out;
    for (std::size_t i = 0; i + 1 < vias.size(); ++i) {
      art::AutoRoute_t const route = Route(vias[i], vias[i + 1]);
      art::NodeList_t const& nodes = route.Nodes();
      std::vector<Point_t> points;
      for (std::size_t k = 0; k < nodes.Size(); ++k)
        points.push_back({nodes[k].MapId(), nodes[k].NodeId(), nodes[k].TmapLinkId(), nodes[k].LinkType(),
                          nodes[k].Maneuver().Turn(), nodes[k].Position().Lat(), nodes[k].Position().Lon()});
      out.push_back(points);
    }
    return out;
  };
  bool const was = mdb_set_kept_line_boxes(false);
  std::vector<std::vector<Point_t>> const plain = legs();
  mdb_set_kept_line_boxes(true);
  uint64_t const adopted = mdb_kept_line_boxes_adopted();
  std::vector<std::vector<Point_t>> const kept = legs();
  uint64_t const taken = mdb_kept_line_boxes_adopted() - adopted;
  mdb_set_kept_line_boxes(was);
  ASSERT_EQ(plain.size(), kept.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_GE(plain[i].size(), 2u) << "leg " << i;
    ASSERT_EQ(plain[i].size(), kept[i].size()) << "leg " << i;
    for (std::size_t k = 0; k < plain[i].size(); ++k)
      EXPECT_TRUE(plain[i][k] == kept[i][k]) << "leg " << i << " point " << k;
  }
  // Most end searches after the first took up lines kept from an earlier one.
  EXPECT_GE(taken, vias.size());
}

}  // namespace art_map_jump_test
