// One leg's route calculation over a generated town of 1,024 nodes (32 x 32
// streets, the nodes moved off the grid a little), as automatic routing runs it:
//   BM_CalcRoute: art::CalcRoute plus reading the calculated route back with its directions
//     (route points, street names, road-sign search), for 50 random pairs of nodes; the
//     link-cost-only configuration (shortest, no turn or node costs, no routing levels).
//   BM_PlainDijkstra: the reference in the same run, a Dijkstra over the same graph held in
//     plain arrays (the builder's own model), from each pair's start to its goal.
// Counters: the routes found, the points read back, the nodes the Dijkstra settled.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "ART_AutoRoute.h"
#include "ART_CalcRoute.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteRecord.h"
#include "TLX_RouteTownMap.h"

namespace art_calc_route_bench {

namespace mb = tlx::mapbuild;
constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kStep = 0x2000;
constexpr uint32_t kSide = 32;

struct Town_t {
  mb::routegrid::Grid_t grid{kLat, kLon, kStep, kSide, kSide, 7};
  mb::routegrid::OpenedTown_t opened{grid};
  // The model in plain arrays: for each node the range of its neighbours and link lengths.
  std::vector<uint32_t> first, to;
  std::vector<uint64_t> length;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  MDB_rte_cfg_type cfg{};

  Town_t() {
    if (!opened.Ready()) std::abort();
    mb::road::Graph_t const& graph = *opened.road.tile.roadGraph;
    std::vector<std::vector<std::pair<uint32_t, uint64_t>>> adjacent(graph.nodes.size());
    for (mb::road::Link_t const& l : graph.links) {
      adjacent[l.from].push_back({l.to, l.length});
      adjacent[l.to].push_back({l.from, l.length});
    }
    for (auto const& list : adjacent) {
      first.push_back(static_cast<uint32_t>(to.size()));
      for (auto const& [m, len] : list) to.push_back(m), length.push_back(len);
    }
    first.push_back(static_cast<uint32_t>(to.size()));
    std::mt19937 rnd(29);
    uint32_t const count = kSide * kSide;
    while (pairs.size() < 50) {
      uint32_t const a = rnd() % count, b = rnd() % count;
      if (a != b) pairs.push_back({a, b});
    }
    mb::routegrid::LinkCostOnly(cfg);
    cfg.cost_model = 0;
  }

  // A position just off a node, along its row towards the inside of the town.
  geo::Position_t Near(uint32_t node) const {
    int32_t const along = node % kSide + 1 < kSide ? 700 : -700;
    scposn_type const p{grid.nodes[node].lat + 40, grid.nodes[node].lon + along};
    return static_cast<geo::Position_t>(p);
  }

  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<Town_t*>(ud);
    if (!first) return 1;
    int32_t const far = static_cast<int32_t>(kSide) * kStep + 0x100000;
    *info = mb::routegrid::TownMapInfo(self->opened.map.Id(), self->opened.Host(), self->opened.Name(), kLat, kLon, far);
    return 0;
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

Town_t& TheTown() {
  static Town_t town;
  return town;
}

void BM_CalcRoute(benchmark::State& state) {
  Town_t& town = TheTown();
  uint64_t routes = 0, points = 0;
  for (auto _ : state) {
    for (auto const& [a, b] : town.pairs) {
      art::AutoRoute_t const route =
          art::CalcRoute(town.opened.map, true, town.Near(a), town.Near(b), town.cfg, false, &Town_t::Enumerate,
                         nullptr, nullptr, *town.opened.cache, nullptr, &town, 500, nullptr, 0);
      routes += route.Nodes().Empty() ? 0 : 1;
      points += route.Nodes().Size();
      benchmark::DoNotOptimize(route.Distance());
    }
  }
  state.counters["routes"] = benchmark::Counter(static_cast<double>(routes), benchmark::Counter::kAvgIterations);
  state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CalcRoute)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_PlainDijkstra(benchmark::State& state) {
  Town_t& town = TheTown();
  std::vector<uint64_t> dist(town.first.size() - 1);
  uint64_t settled = 0;
  for (auto _ : state) {
    for (auto const& [a, b] : town.pairs) settled += town.Dijkstra(a, b, dist);
  }
  state.counters["settled"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainDijkstra)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace art_calc_route_bench

BENCHMARK_MAIN();
