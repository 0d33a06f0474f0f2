// A route of eleven vias (ten legs) calculated through the auto-route manager, as a trip's
// route is when its waypoints change, over the generated product of town tiles that
// bench_ART_CalcRouteBench uses (4 x 4 tiles of 80 x 80 nodes, 100,489 lattice nodes, a base
// map of its own):
//   BM_AutoRoute: from the router's BuildRoute (art::AutoRouter_t::regenerate over a route of
//     straight legs) to the route written back on this thread: the worker's messages, map
//     matching, the ten searches, directions, climbing and the write-back; the route's own
//     preferences (automatic routing, shorter distance).
//   BM_PlainAStar: the reference in the same run, ten A* searches between the same lattice
//     nodes over the lattice held in plain arrays (the builder's link lengths, the straight
//     line as the estimate).
// Counters: the route points written back, the nodes the A* searches settled.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ART_AutoRouteManager.h"
#include "ART_RouteDisplay.h"
#include "ART_Router.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "THR_Thread.h"
#include "TLX_RouteTownMap.h"

namespace art_auto_route_bench {

namespace mb = tlx::mapbuild;
constexpr uint32_t kTiles = 4, kSide = 80, kVias = 11;
constexpr uint32_t kProduct = 0x4D71;

// Counts the final reports of the manager's requests.
class Display_t : public art::RouteDisplayIntf_t {
 public:
  void RouteStarted() override {}
  void RouteCompleted() override { ++finals; }
  void RouteCancelled(std::wstring const&) override { ++finals, ++failures; }
  void RouteError(glo::Exception_t const&) override { ++finals, ++failures; }
  void ProgressChanged(unsigned int) override {}
  void SegmentChanged(std::wstring const&) override {}
  unsigned finals = 0, failures = 0;
};

gdb::WaypointId_t Key(uint32_t i) { return gdb::WaypointId_t(gdb::Name_t(L"V" + std::to_wstring(i))); }

struct Setup_t {
  mb::routegrid::TownTilesProduct_t product{kTiles, kTiles, kSide, kProduct};
  gdb::Database_t db{gdb::Name_t(L"B"), 10};
  std::vector<uint32_t> vias;  // lattice nodes
  Display_t* display = nullptr;
  // The lattice in plain arrays, with node positions for the estimate.
  std::vector<uint32_t> first, to;
  std::vector<uint64_t> length;
  std::vector<mb::road::Node_t> at;

  Setup_t() {
    if (!product.ready) std::abort();
    // The product's files just written: the map layer vouches for a file's bytes (and so
    // lets what the engine kept of a tile serve a later opening of it through another
    // handle) only once its last change lies two seconds back, as a user's maps do. Waited
    // out here, outside the timed part, so that every request meets the files as a user's
    // requests meet theirs, not only those made after the first two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    uint32_t const w = product.Width(), n = w * product.Height();
    mb::routegrid::ToArrays(product.LatticeAdjacency(&at), first, to, length);
    std::mt19937 rnd(37);
    while (vias.size() < kVias) {
      uint32_t const v = rnd() % n;
      if (v % w + 1 >= w || (!vias.empty() && vias.back() == v)) continue;
      vias.push_back(v);
    }
    // Each via a waypoint just east of its lattice node, on its row's link.
    for (uint32_t i = 0; i < kVias; ++i) {
      geo::Position_t const p(product.lat0 + static_cast<int32_t>(vias[i] / w) * product.step + 40,
                              product.lon0 + static_cast<int32_t>(vias[i] % w) * product.step + 700);
      db.wpt_insert(Key(i), gdb::Waypoint_t(p));
    }
    display = new Display_t;
    art::AutoRouteManager().SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(display));
  }
  ~Setup_t() { art::AutoRouteManager().Shutdown(); }

  // A route through the vias with straight legs, routed automatically.
  gdb::Route_t StraightRoute() const {
    gdb::Route_t route;
    gdb::RoutePreferences_t own;
    own.UseAutoroute(true);
    own.CalcType(gdb::RoutePreferencesIntf_t::ShorterDistance);
    route.Preferences(own);
    for (uint32_t i = 0; i < kVias; ++i) route.push_back(gdb::RouteWaypoint_t(Key(i), gdb::Path_t()), gdb::Path_t(), false);
    return route;
  }

  // Settled nodes of an A* search from one node until the other is settled.
  uint64_t AStar(uint32_t from, uint32_t goal, std::vector<uint64_t>& dist) const {
    std::fill(dist.begin(), dist.end(), std::numeric_limits<uint64_t>::max());
    auto estimate = [&](uint32_t n) { return uint64_t{mb::road::ModelLength(at[n], at[goal])}; };
    using Entry = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[from] = 0;
    open.push({estimate(from), from});
    uint64_t settled = 0;
    while (!open.empty()) {
      auto const [f, n] = open.top();
      open.pop();
      if (f != dist[n] + estimate(n)) continue;
      ++settled;
      if (n == goal) break;
      for (uint32_t k = first[n]; k < first[n + 1]; ++k) {
        uint64_t const nd = dist[n] + length[k];
        if (nd < dist[to[k]]) {
          dist[to[k]] = nd;
          open.push({nd + estimate(to[k]), to[k]});
        }
      }
    }
    return settled;
  }
};

Setup_t& TheSetup() {
  static Setup_t setup;
  return setup;
}

void BM_AutoRoute(benchmark::State& state) {
  Setup_t& s = TheSetup();
  uint64_t points = 0;
  for (auto _ : state) {
    gdb::Route_t route = s.StraightRoute();
    unsigned const before = s.display->finals;
    {
      art::AutoRouter_t router(route, s.product.factory, s.db);
      router.regenerate();
      auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      while ((s.display->finals == before || art::AutoRouteManager().Waiting() != 0) &&
             std::chrono::steady_clock::now() < deadline)
        thr::ProcessMessageUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    if (s.display->finals == before || s.display->failures != 0) state.SkipWithError("no route written back");
    for (auto it = route.begin(); it != route.end(); ++it) ++points;
  }
  state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoRoute)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_PlainAStar(benchmark::State& state) {
  Setup_t& s = TheSetup();
  std::vector<uint64_t> dist(s.first.size() - 1);
  uint64_t settled = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i + 1 < kVias; ++i) settled += s.AStar(s.vias[i], s.vias[i + 1], dist);
  }
  state.counters["settled"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace art_auto_route_bench

BENCHMARK_MAIN();
