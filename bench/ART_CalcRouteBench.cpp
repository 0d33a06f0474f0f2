// One leg's route calculation as automatic routing runs it, over a generated product of town
// tiles routed across tile borders: 4 x 4 tiles of 80 x 80 nodes of one lattice of named
// streets (317 x 317 = 100,489 lattice nodes, the 100,000; the nodes on a tile border
// lie in both tiles and in their edge-node tables), with a base map of its own.
//   BM_CalcRoute: art::CalcRoute on the base map with the builder base's route-maps and
//     find-maps callbacks (the tiles come into the map cache as the search needs them), plus
//     reading the calculated route back with its directions (route points, street names,
//     road-sign search), for 50 random pairs of lattice nodes; the link-cost-only
//     configuration (shortest, no turn or node costs, no routing levels).
//   BM_PlainDijkstra: the reference in the same run, a Dijkstra over the same lattice held in
//     plain arrays (the builder's own link lengths), from each pair's start node until its
//     goal node is settled.
// Counters: the routes found, the points read back, a hash of every route (its distance and
// time, and each point's link, node, map and position: equal hashes, the same routes), the
// nodes the Dijkstra settled.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "ART_AutoRoute.h"
#include "ART_AutoRouteBuilderBase.h"
#include "ART_AutoRouterImpl.h"
#include "ART_CalcRoute.h"
#include "ART_RouteWaypoints.h"
#include "GDB_Path.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteRecord.h"
#include "MPL_MapCaching.h"
#include "MPL_MapReference.h"
#include "THR_Cancel.h"
#include "TLX_RouteTownMap.h"

namespace art_calc_route_bench {

namespace mb = tlx::mapbuild;
constexpr uint32_t kTiles = 4, kSide = 80;
constexpr uint32_t kProduct = 0x4D70;

// The router of the builder base: reports go nowhere.
struct Router_t : art::AutoRouterImplIntf_t {
  void Cancel() override {}
  void Push(thr::Stack_t&) const override {}
  void Pop(thr::Stack_t&) override {}
  void RegisterartAutoRouteWorker(glo::SmartPtr_t<art::AutoRouteWorkerIntf_t>&) override {}
  void SegmentChanged(std::wstring const&) override {}
  void ProgressChanged(unsigned int const&) override {}
  void RouteCompleted(void* const&, void* const&) override {}
  void RouteCancelled(std::wstring const&) override {}
  void RouteError(glo::Exception_t const&) override {}
};

struct Builder_t : art::AutoRouteBuilderBase_t {
  using AutoRouteBuilderBase_t::AutoRouteBuilderBase_t;
  void Calculate(thr::CancelRequested_t&) override {}
};

struct Product_t {
  mb::routegrid::TownTilesProduct_t product{kTiles, kTiles, kSide, kProduct};
  mpl::MapCaching_t cache{product.factory, 40};
  Router_t router;
  std::unique_ptr<Builder_t> builder;
  // The lattice in plain arrays: for each node the range of its neighbours and link lengths.
  std::vector<uint32_t> first, to;
  std::vector<uint64_t> length;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  MDB_rte_cfg_type cfg{};

  Product_t() {
    if (!product.ready) std::abort();
    glo::AutoPtr<mpl::MapReference_t> base(new mpl::MapReference_t(product.factory.BaseMap(), 0));
    cache.Insert(base, false);
    glo::AutoPtr<gdb::Route_t> route(new gdb::Route_t);
    route->push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"a")), gdb::Path_t()), gdb::Path_t(), false);
    glo::AutoPtr<gdb::RoutePointPositionIntf_t> waypoints(new art::RouteWaypoints_t);
    builder = std::make_unique<Builder_t>(router, product.factory, cache, route, waypoints, nullptr, kProduct);
    builder->CreateAvailableMapsList(product.product);
    uint32_t const w = product.Width(), n = w * product.Height();
    mb::routegrid::ToArrays(product.LatticeAdjacency(), first, to, length);
    std::mt19937 rnd(29);
    while (pairs.size() < 50) {
      uint32_t const a = rnd() % n, b = rnd() % n;
      // Ends away from the product's outer edge (an end past the last link gives no route).
      if (a == b || a % w + 1 >= w || b % w + 1 >= w) continue;
      pairs.push_back({a, b});
    }
    mb::routegrid::LinkCostOnly(cfg);
    cfg.cost_model = 0;
  }

  // A position just east of a lattice node, on its row's link.
  geo::Position_t Near(uint32_t node) const {
    uint32_t const w = product.Width();
    return geo::Position_t(product.lat0 + static_cast<int32_t>(node / w) * product.step + 40,
                           product.lon0 + static_cast<int32_t>(node % w) * product.step + 700);
  }

  art::AutoRoute_t Route(uint32_t a, uint32_t b) {
    using B = art::AutoRouteBuilderBase_t;
    return art::CalcRoute(product.factory.BaseMap(), true, Near(a), Near(b), cfg, false, &B::RouteMapsCallback,
                          &B::FindMapsCallback, nullptr, cache, nullptr, builder.get(), 500, nullptr, 0);
  }

  // Settled nodes of a Dijkstra from one node until the other is settled.
  uint64_t Dijkstra(uint32_t from, uint32_t goal, std::vector<uint64_t>& dist) const {
    std::fill(dist.begin(), dist.end(), std::numeric_limits<uint64_t>::max());
    using Entry = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[from] = 0;
    open.push({0, from});
    uint64_t settled = 0;
    while (!open.empty()) {
      auto const [d, n] = open.top();
      open.pop();
      if (d != dist[n]) continue;
      ++settled;
      if (n == goal) break;
      for (uint32_t k = first[n]; k < first[n + 1]; ++k) {
        uint64_t const nd = d + length[k];
        if (nd < dist[to[k]]) {
          dist[to[k]] = nd;
          open.push({nd, to[k]});
        }
      }
    }
    return settled;
  }
};

Product_t& TheProduct() {
  static Product_t product;
  return product;
}

// The routes' hash: FNV-1a over the totals and each point's link, node, map and position,
// kept to 48 bits so that the counter's double holds it exactly.
void HashWord(uint64_t& h, uint64_t word) {
  for (int i = 0; i < 8; ++i, word >>= 8) h = (h ^ (word & 0xFF)) * 0x100000001B3u;
}
void HashRoute(uint64_t& h, art::AutoRoute_t const& route) {
  HashWord(h, uint64_t{route.Distance()} << 32 | route.Time());
  for (art::AbstNode_t const* node : route.Nodes()) {
    geo::Position_t const at = node->Position();
    HashWord(h, uint64_t{node->LinkId()} << 32 | node->NodeId());
    HashWord(h, uint64_t{node->MapId()});
    HashWord(h, uint64_t{static_cast<uint32_t>(at.Lat())} << 32 | static_cast<uint32_t>(at.Lon()));
  }
}

void BM_CalcRoute(benchmark::State& state) {
  Product_t& p = TheProduct();
  uint64_t routes = 0, points = 0, hash = 0xCBF29CE484222325u;
  for (auto _ : state) {
    hash = 0xCBF29CE484222325u;
    for (auto const& [a, b] : p.pairs) {
      art::AutoRoute_t const route = p.Route(a, b);
      routes += route.Nodes().Empty() ? 0 : 1;
      points += route.Nodes().Size();
      HashRoute(hash, route);
    }
  }
  state.counters["routes"] = benchmark::Counter(static_cast<double>(routes), benchmark::Counter::kAvgIterations);
  state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
  state.counters["route_hash"] = static_cast<double>(hash & 0xFFFFFFFFFFFFu);
}
BENCHMARK(BM_CalcRoute)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_PlainDijkstra(benchmark::State& state) {
  Product_t& p = TheProduct();
  std::vector<uint64_t> dist(p.first.size() - 1);
  uint64_t settled = 0;
  for (auto _ : state) {
    for (auto const& [a, b] : p.pairs) settled += p.Dijkstra(a, b, dist);
  }
  state.counters["settled"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainDijkstra)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace art_calc_route_bench

BENCHMARK_MAIN();
