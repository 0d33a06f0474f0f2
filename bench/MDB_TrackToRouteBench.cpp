// Track to route over a built street grid (32 x 32 junctions about 150 m apart, one road
// tile): a 10,000-point track with up to 5 m of noise along a snake path of about 100 km
// through the grid.
//   BM_TrackToRoute: MDB_trk_2_arte_opt over the whole track (a 32 MiB buffer); counters: the
//     route's nodes and its length in km.
//   BM_PlainAStar: the reference in the same run, the searches the matcher's corridors stand
//     for: a plain A* over the same streets held in plain arrays (straight-line metres as the
//     estimate) between the junctions nearest to track points 1 km apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <queue>
#include <vector>

#include "MDB_RouteConfig.h"
#include "MDB_TrackToRoute.h"
#include "RTE_CalcRoute.h"
#include "UNT_TrackGrid.h"

namespace mdb_track_to_route_bench {

constexpr uint32_t kSide = 32;
constexpr int32_t kStep = 0x4000;
constexpr uint32_t kPoints = 10000;

struct Fixture_t {
  Fixture_t() : grid(kSide, kSide, kStep) {
    if (grid.Build() != 0) std::abort();
    // A snake over the rows until 100 km are covered.
    double const cos_lat = std::cos(unt_track_grid::TrackGrid_t::kLat / 2147483648.0 * 3.14159265358979);
    double const east_m = kStep / 107.0 * cos_lat, north_m = kStep / 107.0;
    uint32_t x = 0, y = 0;
    int dx = 1;
    double length = 0;
    path.push_back(grid.Node(0, 0));
    while (length < 100000.0) {
      if ((dx > 0 && x == kSide - 1) || (dx < 0 && x == 0)) {
        ++y;
        dx = -dx;
        length += north_m;
      } else {
        x = static_cast<uint32_t>(static_cast<int>(x) + dx);
        length += east_m;
      }
      path.push_back(grid.Node(x, y));
    }
    track = grid.Walk(path, kPoints, 5.0, 7);
    // The streets in plain arrays: per node its neighbours and the metres to them.
    uint32_t const n = grid.NodeCount();
    first.assign(n + 1, 0);
    std::vector<std::vector<std::pair<uint32_t, double>>> adj(n);
    for (uint32_t k = 0; k < grid.LinkCount(); ++k) {
      auto const [a, b] = grid.Ends(k);
      double const m = Metres(grid.Posn(a), grid.Posn(b));
      adj[a].push_back({b, m});
      adj[b].push_back({a, m});
    }
    for (uint32_t i = 0; i < n; ++i) {
      first[i + 1] = first[i] + static_cast<uint32_t>(adj[i].size());
      for (auto const& [to, m] : adj[i]) {
        target.push_back(to);
        weight.push_back(m);
      }
    }
  }
  static double Metres(scposn_type const& a, scposn_type const& b) {
    double const cos_lat = std::cos(a.lat / 2147483648.0 * 3.14159265358979);
    double const dy = (b.lat - a.lat) / 107.0, dx = (b.lon - a.lon) / 107.0 * cos_lat;
    return std::sqrt(dx * dx + dy * dy);
  }
  uint32_t Nearest(scposn_type const& p) const {
    uint32_t best = 0;
    double d = std::numeric_limits<double>::max();
    for (uint32_t i = 0; i < grid.NodeCount(); ++i) {
      double const m = Metres(p, grid.Posn(i));
      if (m < d) d = m, best = i;
    }
    return best;
  }
  // A* from a to b: the metres of the shortest way.
  double AStar(uint32_t a, uint32_t b, std::vector<double>& dist, std::vector<uint32_t>& seen, uint32_t stamp) const {
    using Item = std::pair<double, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    scposn_type const goal = grid.Posn(b);
    dist[a] = 0;
    seen[a] = stamp;
    open.push({Metres(grid.Posn(a), goal), a});
    while (!open.empty()) {
      auto const [f, u] = open.top();
      open.pop();
      if (u == b) return dist[u];
      if (f - Metres(grid.Posn(u), goal) > dist[u] + 1e-9) continue;
      for (uint32_t e = first[u]; e < first[u + 1]; ++e) {
        uint32_t const v = target[e];
        double const nd = dist[u] + weight[e];
        if (seen[v] == stamp && nd >= dist[v]) continue;
        seen[v] = stamp;
        dist[v] = nd;
        open.push({nd + Metres(grid.Posn(v), goal), v});
      }
    }
    return -1;
  }

  unt_track_grid::TrackGrid_t grid;
  std::vector<uint32_t> path;
  std::vector<scposn_type> track;
  std::vector<uint32_t> first, target;
  std::vector<double> weight;
};

Fixture_t& Shared() {
  static Fixture_t fixture;
  return fixture;
}

void BM_TrackToRoute(benchmark::State& state) {
  Fixture_t& f = Shared();
  std::vector<uint64_t> buf(size_t{32} << 20 >> 3);
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  MDB_rte_srch_wa_type req;
  uint32_t nodes = 0, metres = 0;
  for (auto _ : state) {
    std::vector<scposn_type> track = f.track;
    f.grid.Request(&req, buf.data(), buf.size() * 8, &cfg);
    if (MDB_trk_2_arte_opt(&req, track.data(), static_cast<uint32_t>(track.size()), nullptr) != 0) {
      state.SkipWithError("conversion failed");
      return;
    }
    nodes = req.rte->link_cnt;
    metres = req.rte->dist;
  }
  state.counters["route_nodes"] = nodes;
  state.counters["route_km"] = metres / 1000.0;
  state.counters["path_links"] = static_cast<double>(f.path.size() - 1);
}
BENCHMARK(BM_TrackToRoute)->Unit(benchmark::kMillisecond);

void BM_PlainAStar(benchmark::State& state) {
  Fixture_t& f = Shared();
  // The junctions nearest to track points 1 km apart (every 100th point).
  std::vector<uint32_t> ends;
  for (uint32_t i = 0; i < f.track.size(); i += 100) ends.push_back(f.Nearest(f.track[i]));
  ends.push_back(f.Nearest(f.track.back()));
  std::vector<double> dist(f.grid.NodeCount());
  std::vector<uint32_t> seen(f.grid.NodeCount(), 0);
  uint32_t stamp = 0;
  double total = 0;
  for (auto _ : state) {
    total = 0;
    for (size_t k = 0; k + 1 < ends.size(); ++k) total += f.AStar(ends[k], ends[k + 1], dist, seen, ++stamp);
    benchmark::DoNotOptimize(total);
  }
  state.counters["searches"] = static_cast<double>(ends.size() - 1);
  state.counters["route_km"] = total / 1000.0;
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);

}  // namespace mdb_track_to_route_bench

BENCHMARK_MAIN();
