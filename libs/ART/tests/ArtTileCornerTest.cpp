// Routes over products of town tiles whose corners are road junctions: a node where four
// tiles meet stands in all four (and in their edge-node tables). Over 4 x 4 tiles of 12 x 12
// nodes, pairs far apart route across several tiles (the tiles between the ends come from
// the find-maps callback while the search runs) at the metres of a plain Dijkstra over the
// product's lattice; over 3 x 3 tiles, routes that turn at a corner (the search reaches the
// tiles there one map jump at a time) read back as route points that walk the lattice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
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
#include "GDB_WaypointId.h"
#include "MDB_RouteConfig.h"
#include "MPL_MapCaching.h"
#include "MPL_MapReference.h"
#include "THR_Cancel.h"
#include "TLX_RouteTownMap.h"

namespace art_tile_corner_test {

namespace mb = tlx::mapbuild;
constexpr uint32_t kNone = 0xFFFFFFFF;

using art::test::Metres;

using Builder_t = art::test::NoCalculationBuilder_t;
using B = art::AutoRouteBuilderBase_t;

// A product of cols x rows town tiles routed through the builder base's callbacks, as the
// auto-route builder routes.
class TilesRoute_t {
 public:
  TilesRoute_t(uint32_t tiles, uint32_t side, uint32_t productId) : mProduct(tiles, tiles, side, productId) {
    if (!mProduct.ready) return;
    glo::AutoPtr<mpl::MapReference_t> base(new mpl::MapReference_t(mProduct.factory.BaseMap(), 0));
    mCache.Insert(base, false);
    glo::AutoPtr<gdb::Route_t> route(new gdb::Route_t);
    route->push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"a")), gdb::Path_t()), gdb::Path_t(), false);
    glo::AutoPtr<gdb::RoutePointPositionIntf_t> waypoints(new art::RouteWaypoints_t);
    mBuilder = std::make_unique<Builder_t>(mRouter, mProduct.factory, mCache, route, waypoints, nullptr, productId);
    mBuilder->CreateAvailableMapsList(mProduct.product);
    mb::routegrid::LinkCostOnly(mCfg);
    mCfg.cost_model = 0;
    mCfg.max_solutions = 255;
    mCfg.post_solution_expansions = 65535;
    mAdjacent = mProduct.LatticeAdjacency();
    for (auto& list : mAdjacent)
      for (auto& [m, len] : list) len = Metres(static_cast<uint32_t>(len));
  }
  bool Ready() const { return mBuilder != nullptr; }
  uint32_t Width() const { return mProduct.Width(); }
  uint32_t Height() const { return mProduct.Height(); }
  uint32_t Span() const { return mProduct.side - 1; }

  // Just east of lattice node (gx, gy), on the row's link.
  geo::Position_t Near(uint32_t gx, uint32_t gy) const {
    return geo::Position_t(mProduct.lat0 + static_cast<int32_t>(gy) * mProduct.step + 40,
                           mProduct.lon0 + static_cast<int32_t>(gx) * mProduct.step + 700);
  }
  art::AutoRoute_t Route(uint32_t sx, uint32_t sy, uint32_t gx, uint32_t gy) {
    return art::CalcRoute(mProduct.factory.BaseMap(), true, Near(sx, sy), Near(gx, gy), mCfg, false,
                          &B::RouteMapsCallback, &B::FindMapsCallback, nullptr, mCache, nullptr, mBuilder.get(), 500,
                          nullptr, 0);
  }

  // Checks a route from just east of lattice node (sx, sy) to just east of (gx, gy): its
  // routing nodes walk the lattice from an end of the start's link to an end of the goal's
  // over links, as long as a plain Dijkstra's path between those two nodes; the last point on
  // a map before each change of map is a map-jump exit. Gives the tiles the route's points lie on.
  // With slack, the length may exceed the shortest by that share (the search's estimate may
  // overestimate the distance left a little), and *exact says whether it did not.
  std::set<uint32_t> Check(art::AutoRoute_t const& route, uint32_t sx, uint32_t sy, uint32_t gx, uint32_t gy,
                           double slack = 0, bool* exact = nullptr) const {
    uint32_t const w = Width();
    art::NodeList_t const& nodes = route.Nodes();
    std::set<uint32_t> maps;
    std::vector<uint32_t> got;
    for (std::size_t i = 0; i < nodes.Size(); ++i) {
      if (nodes[i].MapId() != 0) maps.insert(nodes[i].MapId());
      // The routing nodes between the two goals.
      if (i > 0 && i + 1 < nodes.Size() && nodes[i].NodeId() != kNone) {
        uint32_t const n = mProduct.LatticeNode(nodes[i].MapId(), nodes[i].NodeId());
        if (n != kNone && (got.empty() || got.back() != n)) got.push_back(n);
      }
      if (i + 1 < nodes.Size() && nodes[i].MapId() != nodes[i + 1].MapId()) {
        EXPECT_EQ(nodes[i].Maneuver().Turn(), 20u) << "point " << i << " before a change of map";
      }
    }
    EXPECT_GE(got.size(), 2u);
    if (got.size() < 2) return maps;
    auto near = [&](uint32_t n, uint32_t x, uint32_t y) { return n / w == y && (n % w == x || n % w == x + 1); };
    EXPECT_TRUE(near(got.front(), sx, sy)) << "first node " << got.front();
    EXPECT_TRUE(near(got.back(), gx, gy)) << "last node " << got.back();
    std::vector<std::size_t> unlinked;
    uint64_t const metres = mb::routegrid::PathLength(mAdjacent, got, &unlinked);
    for (std::size_t i : unlinked) ADD_FAILURE() << "no link after lattice node " << got[i];
    uint64_t const shortest = mb::routegrid::ShortestPath(mAdjacent, got.front(), got.back()).second;
    if (slack == 0) {
      EXPECT_EQ(metres, shortest);
    } else {
      EXPECT_GE(metres, shortest);
      EXPECT_LE(static_cast<double>(metres), (1 + slack) * static_cast<double>(shortest));
    }
    if (exact != nullptr) *exact = metres == shortest;
    return maps;
  }

 private:
  mb::routegrid::TownTilesProduct_t mProduct;
  mpl::MapCaching_t mCache{mProduct.factory, 40};
  art::test::RouterStub_t mRouter;
  std::unique_ptr<Builder_t> mBuilder;
  MDB_rte_cfg_type mCfg{};
  mb::routegrid::Adjacency_t mAdjacent;
};

TEST(ArtTileCorner, FarPairsOverFourByFourTilesRouteAsThePlainDijkstra) {
  // The route search is told how many maps the product has, not just the ones near the
  // ends, so that it can load the tiles in between.
  TilesRoute_t product(4, 12, 0x4D71);
  ASSERT_TRUE(product.Ready());
  uint32_t const w = product.Width(), h = product.Height(), span = product.Span();
  std::mt19937 rnd(41);
  uint32_t exact = 0, far = 0;
  for (int k = 0; k < 24; ++k) {
    // Ends with their east neighbour inside the product, at least two tiles apart one way;
    // the first pair corner to corner.
    uint32_t sx = 1, sy = 1, gx = w - 3, gy = h - 2;
    if (k > 0) {
      do {
        sx = rnd() % (w - 1), sy = rnd() % h, gx = rnd() % (w - 1), gy = rnd() % h;
      } while (std::max(sx, gx) - std::min(sx, gx) < 2 * span && std::max(sy, gy) - std::min(sy, gy) < 2 * span);
    }
    SCOPED_TRACE(testing::Message() << "pair " << k << ": (" << sx << ", " << sy << ") to (" << gx << ", " << gy << ")");
    art::AutoRoute_t const route = product.Route(sx, sy, gx, gy);
    ASSERT_FALSE(route.Nodes().Empty());
    // The search's octagonal estimate may overestimate the distance left by up to about
    // 0.8 %, so a route may come out a few metres longer than the shortest.
    bool same = false;
    std::set<uint32_t> const maps = product.Check(route, sx, sy, gx, gy, 0.008, &same);
    exact += same;
    if (maps.size() >= 3) ++far;
  }
  EXPECT_GE(exact, 20u) << "most routes are the shortest";
  EXPECT_GE(far, 20u) << "most routes cross three tiles or more";
}

TEST(ArtTileCorner, RoutesThatTurnAtATileCornerReadBack) {
  // At each of the four inner corners of 3 x 3 tiles of 6 x 6 nodes, routes between the
  // nodes around the corner in the four tiles there: the shortest ways turn at the corner
  // node or pass it, some going from one tile into the diagonal one through a third.
  TilesRoute_t product(3, 6, 0x4D72);
  ASSERT_TRUE(product.Ready());
  uint32_t const span = product.Span();
  for (uint32_t cy : {span, 2 * span})
    for (uint32_t cx : {span, 2 * span}) {
      // One node inside each tile at the corner, diagonally off it.
      uint32_t const xs[4] = {cx - 1, cx + 1, cx - 1, cx + 1}, ys[4] = {cy - 1, cy - 1, cy + 1, cy + 1};
      for (uint32_t a = 0; a < 4; ++a)
        for (uint32_t b = 0; b < 4; ++b) {
          if (a == b) continue;
          SCOPED_TRACE(testing::Message() << "corner (" << cx << ", " << cy << "): (" << xs[a] << ", " << ys[a]
                                          << ") to (" << xs[b] << ", " << ys[b] << ")");
          art::AutoRoute_t const route = product.Route(xs[a], ys[a], xs[b], ys[b]);
          ASSERT_FALSE(route.Nodes().Empty());
          product.Check(route, xs[a], ys[a], xs[b], ys[b]);
        }
    }
}

}  // namespace art_tile_corner_test
