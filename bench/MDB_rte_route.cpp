// Routes over a routing graph built by the test map builder: a 100 x 100 weighted grid and a
// random planar network of 50,000 nodes, 1,000 random pairs of two-way end links each, the
// link-cost-only configuration (metres, no turn or node costs, no levels).
//   BM_EngineRoute: MDB_find_route per pair (the graph read from the ".NOD" sub-file); counters:
//     the optimality ratio against Dijkstra, nodes closed by the engine against nodes settled
//     by Dijkstra, the smallest buffer that still routes the first pair (found by halving), and
//     the adjacency lists taken from the node reader's cache of decoded lists per closed entry.
//   BM_BoostDijkstra / BM_BoostAStar: references in the same run, Boost.Graph over the model
//     held in plain arrays (A* with the straight-line metres as its estimate).
// Argument 0 the grid, 1 the planar network.
// Turn bans on a map with secondary adjacencies: the test map builder's express grid of
// 40 x 40 nodes (rows of two-stretch level-1 links whose west nodes' secondary entries pass
// the odd columns' nodes), 400 random pairs, link costs only with routing level 1:
//   BM_BannedRoute/0: without restrictions; /1 with bans at every third span (turns at a span's
//     ends that name the passed node, and runs through it), the graph flagged as holding path
//     restrictions, so that every meeting fills and checks its restriction window; /2 the same
//     bans without the flag, so that meetings skip the window (the expansions hold the bans as
//     in /1; a meeting may join a banned sequence): /1 against /2 is the window's own time.
//     Counters: routes per second, closed entries per route, the routes dearer than without
//     bans, a hash of the costs in pair order.
// The partition estimate in fastest mode over a 316 x 316 weighted grid (99,856 nodes) whose
// every fourth row and column is a level-1 road and every eighth a level-2 road, 200 pairs:
//   BM_PpdAStar: the reference, A* over the link times held in plain arrays (straight-line
//     estimate at the grid's time per metre), stopped at the target.
//   BM_PpdEngine/0: MDB_find_route without the partition file; /1 with it; /2 with it and the
//     level controller (lvl_opt 1, max_lvl 4). Counters: closed entries per route, the share of
//     routes costing what they cost without the file, the cost against the reference's, the
//     partition lookups and row-cache misses, the costs' sum and a hash of them in pair order.
//   BM_PpdInterleaved/2: the reference and /2 in turn in one process, a warm-up pass of each
//     and then five rounds (see the case), for a ratio that the machine's swings between
//     processes move less.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_AdjListCache.h"
#include "MDB_HostPort.h"
#include "MDB_NearestLines.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "RTE_RouteFinder.h"
#include "RTE_WorkArea.h"
#include "TLX_RouteGrid.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_PpdFile.h"
#include "TLX_RoadGraph.h"
#include "TLX_SideFileList.h"

namespace mdb_rte_route_bench {

using namespace tlx::mapbuild;
using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                boost::property<boost::edge_weight_t, double>>;

uint32_t Metres(uint32_t units) { return static_cast<uint32_t>(((uint64_t{units} * 40076594u >> 31) + 1) >> 1); }

// A route end at the start node of graph link k, on that link (either node may be used).
MDB_rte_goal_type LinkEnd(road::Graph_t const& graph, road::Written_t const& written, uint32_t map_id, uint32_t k) {
  road::Link_t const& l = graph.links[k];
  MDB_rte_goal_type e;
  mdb_initialize_goal_type(&e, map_id);
  e.node_a = written.nodeIds[l.from];
  e.node_b = written.nodeIds[l.to];
  e.node_b_num = 1;
  e.lnk = l.netId;
  e.dist_a = 0;
  e.dist_b = l.length;
  e.flags = kMdbGoalUseA | kMdbGoalUseB | (4u << 12) | (4u << 19);
  e.posn = {graph.nodes[l.from].lat, graph.nodes[l.from].lon};
  e.seg_start = e.posn;
  return e;
}

// A routing graph written as a tile into a folder of its own and opened, with its pairs of
// end links and a buffer: what every case below routes over.
struct RoutedTile_t {
  explicit RoutedTile_t(char const* stem) {
    std::string templ = (std::filesystem::temp_directory_path() / stem).string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
  }
  RoutedTile_t(RoutedTile_t const&) = delete;
  RoutedTile_t& operator=(RoutedTile_t const&) = delete;
  ~RoutedTile_t() {
    mdb_fclose(&wa.nod.file);
    mdb_fclose(&wa.nod.file2);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // Writes the graph as the tile "ROADS" of the folder and opens its routing graph.
  void Open() {
    written = road::BuildNod(graph);
    Tile_t tile;
    tile.name = "ROADS";
    tile.roadGraph = graph;
    Build(tile).Write(path.string());
    host = BundleHost(path);
    if (MDB_open_nod_file(&wa.nod, "ROADS", host.Get(), nullptr, 0) != MDB_OK) std::abort();
    wa.map_id = 1;
  }
  MDB_rte_goal_type End(uint32_t k) const { return LinkEnd(graph, written, wa.map_id, k); }
  // Routes pair i in the first `size` bytes of the buffer (0: all of it).
  uint32_t Route(size_t i, MDB_rte_stats_type* stats, uint32_t size = 0) {
    MDB_rte_goal_type s = End(pairs[i].first), g = End(pairs[i].second);
    uint32_t const bytes = size ? size : static_cast<uint32_t>(buf.size() * 8);
    return MDB_find_route(&wa, &s, &wa, &g, nullptr, buf.data(), bytes, &cfg, stats, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  std::filesystem::path path;
  road::Graph_t graph;
  road::Written_t written;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_rte_nod_wa_type wa{};
  MDB_rte_cfg_type cfg{};
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  std::vector<uint64_t> buf;
};

struct Opened_t : RoutedTile_t {
  explicit Opened_t(int kind) : RoutedTile_t("mdb_rte_route_bench_XXXXXX") {
    graph = kind == 0 ? road::WeightedGridGraph(100, 100, 5, 0, 25) : road::RandomPlanarGraph(50000, 17);
    Open();
    bgp = std::make_unique<G>(graph.nodes.size());
    G& bg = *bgp;
    for (road::Link_t const& l : graph.links) {
      boost::add_edge(l.from, l.to, double(Metres(l.length)), bg);
      if (!l.oneWay) boost::add_edge(l.to, l.from, double(Metres(l.length)), bg);
    }
    std::vector<uint32_t> two_way;
    for (uint32_t k = 0; k < graph.links.size(); ++k)
      if (!graph.links[k].oneWay) two_way.push_back(k);
    std::mt19937 rnd(23);
    while (pairs.size() < 1000) {
      uint32_t const a = two_way[rnd() % two_way.size()], b = two_way[rnd() % two_way.size()];
      if (a != b) pairs.push_back({a, b});
    }
    // Link costs only and no routing levels: a node of a high road level would expand only its
    // links of that level, which the plain searches do not know.
    tlx::mapbuild::routegrid::LinkCostOnly(cfg);
    cfg.map_slot_cnt = 4;
    buf.resize((size_t{64} << 20) / 8);
  }
  std::unique_ptr<G> bgp;
};

Opened_t& Graph(int kind) {
  static Opened_t* graphs[2] = {};
  if (graphs[kind] == nullptr) graphs[kind] = new Opened_t(kind);
  return *graphs[kind];
}

// The straight-line metres from a model node to a target, the A* estimate.
struct Straight_t : boost::astar_heuristic<G, double> {
  Straight_t(road::Graph_t const* g, uint32_t target) : g(g), t(target) {}
  double operator()(std::size_t v) const {
    double const k = std::cos(std::ldexp(double(g->nodes[t].lat), -31) * M_PI);
    double const dy = double(g->nodes[v].lat) - g->nodes[t].lat;
    double const dx = (double(g->nodes[v].lon) - g->nodes[t].lon) * k;
    return std::sqrt(dx * dx + dy * dy) * 40076594.0 / 4294967296.0 * 0.99;
  }
  road::Graph_t const* g;
  uint32_t t;
};

void BM_EngineRoute(benchmark::State& state) {
  Opened_t& o = Graph(static_cast<int>(state.range(0)));
  std::vector<double> d(o.graph.nodes.size());
  double ratio = 0, closed = 0, settled = 0;
  size_t routed = 0;
  // Every route's cost and closed entries in pair order in one figure, so that a change that
  // moves any route shows (exact in the JSON output).
  uint64_t hash = 1469598103934665603ull;
  uint64_t const hits_before = mdb_adj_list_cache_hits();
  for (auto _ : state) {
    for (size_t i = 0; i < o.pairs.size(); ++i) {
      MDB_rte_stats_type stats{};
      if (o.Route(i, &stats) != 0) continue;
      ++routed;
      hash = (hash ^ stats.final_cost) * 1099511628211ull;
      hash = (hash ^ stats.closed_cnt) * 1099511628211ull;
      if (routed <= o.pairs.size()) {
        state.PauseTiming();
        uint32_t const from = o.graph.links[o.pairs[i].first].from, to = o.graph.links[o.pairs[i].second].from;
        boost::dijkstra_shortest_paths((*o.bgp), from, boost::distance_map(d.data()));
        ratio += d[to] > 0 ? stats.final_cost / d[to] : 1.0;
        closed += stats.closed_cnt;
        for (double v : d) settled += v <= d[to] ? 1 : 0;
        state.ResumeTiming();
      }
    }
  }
  double const list_hits = static_cast<double>(mdb_adj_list_cache_hits() - hits_before);
  uint32_t lo = kRteWaNominalSize, hi = 64u << 20;
  while (hi - lo > 4096) {
    uint32_t const mid = lo + (hi - lo) / 2;
    MDB_rte_stats_type stats{};
    (o.Route(0, &stats, mid) == 0 ? hi : lo) = mid;
  }
  size_t const n = std::min(routed, o.pairs.size());
  state.counters["routes_per_s"] = benchmark::Counter(double(routed), benchmark::Counter::kIsRate);
  state.counters["optimality"] = n ? ratio / n : 0;
  state.counters["closed_per_settled"] = settled ? closed / settled : 0;
  state.counters["min_buffer_KiB"] = hi / 1024.0;
  state.counters["cached_lists_per_closed"] = closed > 0 ? list_hits / closed : 0;
  state.counters["cost_hash"] = double(hash >> 12);
}

void BM_BoostDijkstra(benchmark::State& state) {
  Opened_t& o = Graph(static_cast<int>(state.range(0)));
  std::vector<double> d(o.graph.nodes.size());
  for (auto _ : state)
    for (auto const& p : o.pairs) {
      boost::dijkstra_shortest_paths((*o.bgp), o.graph.links[p.first].from, boost::distance_map(d.data()));
      benchmark::DoNotOptimize(d[o.graph.links[p.second].from]);
    }
  state.counters["routes_per_s"] = benchmark::Counter(double(o.pairs.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// A* that stops when the target is settled.
struct Found_t {};
struct Stop_t : boost::default_astar_visitor {
  explicit Stop_t(std::size_t t) : t(t) {}
  void examine_vertex(std::size_t v, G const&) const {
    if (v == t) throw Found_t{};
  }
  std::size_t t;
};

void BM_BoostAStar(benchmark::State& state) {
  Opened_t& o = Graph(static_cast<int>(state.range(0)));
  std::vector<double> d(o.graph.nodes.size());
  for (auto _ : state)
    for (auto const& p : o.pairs) {
      uint32_t const to = o.graph.links[p.second].from;
      try {
        boost::astar_search((*o.bgp), o.graph.links[p.first].from, Straight_t(&o.graph, to),
                            boost::distance_map(d.data()).visitor(Stop_t(to)));
      } catch (Found_t const&) {
      }
      benchmark::DoNotOptimize(d[to]);
    }
  state.counters["routes_per_s"] = benchmark::Counter(double(o.pairs.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EngineRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoostDijkstra)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoostAStar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The express grid of the banned-route case, with or without its bans.
struct BannedOpened_t : RoutedTile_t {
  static constexpr uint32_t kSide = 40;
  // mode 0 no bans, 1 bans in a graph flagged as holding path restrictions, 2 bans unflagged.
  explicit BannedOpened_t(int mode) : RoutedTile_t("mdb_rte_banned_bench_XXXXXX") {
    uint32_t const w = kSide;
    // Blocks of two rows (an even one and the odd one above it): every ban's nodes in one.
    graph = road::ExpressGridGraph(w, w, 41, 2 * w);
    auto at = [w](uint32_t x, uint32_t y) { return y * w + x; };
    auto link_of = [&](uint32_t a, uint32_t b) {
      for (uint32_t k = 0; k < graph.links.size(); ++k)
        if ((graph.links[k].from == a && graph.links[k].to == b) || (graph.links[k].from == b && graph.links[k].to == a))
          return k;
      std::abort();
    };
    if (mode != 0) {
      if (mode == 1) graph.nodFlags |= 2;
      for (uint32_t y = 0; y < w; ++y)
        for (uint32_t x = 0; x + 2 < w; x += 2) {
          uint32_t const span = (y * w + x) / 2;
          if (span % 3 != 0) continue;
          uint32_t const a = at(x, y), m = at(x + 1, y), b = at(x + 2, y);
          bool const even = y % 2 == 0;
          std::vector<uint32_t> nodes;
          switch (span / 3 % 4) {
            case 0: if (even) nodes = {m, b, at(x + 2, y + 1)}; break;
            case 1: if (even) nodes = {at(x + 2, y + 1), b, m}; break;
            case 2: if (!even) nodes = {at(x, y - 1), a, m}; break;
            default: if (even) nodes = {a, m, b, at(x + 2, y + 1)}; break;
          }
          if (nodes.empty()) continue;
          road::Restriction_t r;
          r.type = 5;
          r.nodes = nodes;
          for (size_t i = 0; i + 1 < nodes.size(); ++i) r.links.push_back(link_of(nodes[i], nodes[i + 1]));
          for (size_t i = 1; i + 1 < nodes.size(); ++i) r.alsoListedAt.push_back(nodes[i]);
          graph.restrictions.push_back(r);
        }
    }
    Open();
    std::mt19937 rnd(43);
    while (pairs.size() < 400) {
      uint32_t const a = rnd() % graph.links.size(), b = rnd() % graph.links.size();
      if (a != b) pairs.push_back({a, b});
    }
    tlx::mapbuild::routegrid::LinkCostOnly(cfg);
    cfg.map_slot_cnt = 4;
    // Level 1, where the searches step over the passed nodes.
    cfg.max_lvl = 1;
    buf.resize((size_t{64} << 20) / 8);
  }
};

void BM_BannedRoute(benchmark::State& state) {
  int const mode = static_cast<int>(state.range(0));
  // The costs without bans (from the run of /0 in the same process), for the count of routes
  // the bans made dearer.
  static std::vector<uint32_t> free_costs;
  BannedOpened_t o(mode);
  std::vector<uint32_t> costs(o.pairs.size(), 0);
  uint64_t closed = 0;
  size_t routed = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < o.pairs.size(); ++i) {
      MDB_rte_stats_type stats{};
      if (o.Route(i, &stats) != 0) continue;
      ++routed;
      costs[i] = stats.final_cost;
      closed += stats.closed_cnt;
    }
  }
  if (mode == 0) free_costs = costs;
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t c : costs) hash = (hash ^ c) * 1099511628211ull;
  size_t dearer = 0;
  for (size_t i = 0; i < costs.size() && i < free_costs.size(); ++i) dearer += costs[i] > free_costs[i];
  state.counters["routes_per_s"] = benchmark::Counter(double(routed), benchmark::Counter::kIsRate);
  state.counters["closed_per_route"] = routed ? double(closed) / double(routed) : 0;
  state.counters["routed"] = double(routed);
  state.counters["dearer"] = double(dearer);
  state.counters["cost_hash"] = double(hash >> 12);
}

BENCHMARK(BM_BannedRoute)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The partition estimate's graph: one speed category (4), two-way links, routing levels on a
// sub-grid, and a partition heuristic file over it listed as the family's side file.
struct PpdOpened_t : RoutedTile_t {
  static constexpr uint32_t kSide = 316;
  PpdOpened_t() : RoutedTile_t("mdb_rte_ppd_bench_XXXXXX") {
    graph = road::WeightedGridGraph(kSide, kSide, 29, 0, 25);
    auto level = [](uint32_t line) { return static_cast<uint8_t>(line % 8 == 0 ? 2 : line % 4 == 0 ? 1 : 0); };
    for (road::Link_t& l : graph.links) l.level = l.to == l.from + 1 ? level(l.from / kSide) : level(l.from % kSide);
    Open();
    tlx::mapbuild::routegrid::LinkCostOnly(cfg);
    cfg.map_slot_cnt = 4;
    cfg.cost_model = 1;
    cfg.class_penalty = 0;
    cfg.lvl_penalty = 0;
    cfg.ppd_cnt = 8;
    // A link's time as the fastest configuration counts it (no speed step: the category's
    // class speed), the reference's weights.
    per_metre = double(10240u / cfg.class_speeds[4]) / 1024.0;
    auto time = [&](road::Link_t const& l) {
      return double(((uint64_t{Metres(l.length)} * (10240u / cfg.class_speeds[4]) >> 9) + 1) >> 1);
    };
    bgp = std::make_unique<G>(graph.nodes.size());
    for (road::Link_t const& l : graph.links) {
      boost::add_edge(l.from, l.to, time(l), *bgp);
      boost::add_edge(l.to, l.from, time(l), *bgp);
    }
    // The partition values: lower bounds of the link times (less a margin for the rounding of
    // each link's metres and time), in the writer's units of 256.
    road::Graph_t lower = graph;
    for (road::Link_t& l : lower.links) {
      double const t = 0.95 * time(l) - 1.0;
      l.length = static_cast<uint32_t>(t > 0 ? t : 0) * 256;
    }
    ppd::Partitioned_t part = ppd::PartitionGraph(lower, 8, 16);
    part.ppd.north += 0x100, part.ppd.east += 0x100, part.ppd.south -= 0x100, part.ppd.west -= 0x100;
    partitions = part.ppd.partitions;
    ppd::Bytes const bytes = ppd::Build(part.ppd);
    std::string const file = (path / "P0.SID").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    listed.List({std::wstring(file.begin(), file.end())});
    std::mt19937 rnd(31);
    while (pairs.size() < 200) {
      uint32_t const a = rnd() % graph.links.size(), b = rnd() % graph.links.size();
      if (a != b) pairs.push_back({a, b});
    }
    buf.resize((size_t{64} << 20) / 8);
  }
  ~PpdOpened_t() { listed.List({}); }
  tlx::mapbuild::SideFileList_t listed;
  std::unique_ptr<G> bgp;
  double per_metre = 0;
  uint32_t partitions = 0;
  // Per pair: the reference's cost, and each engine run's (0: no route).
  std::vector<double> reference;
  std::vector<uint32_t> costs[3];
};

PpdOpened_t& PpdGraph() {
  static PpdOpened_t* graph = new PpdOpened_t;
  return *graph;
}

// The straight-line estimate in the grid's time per metre.
struct PpdStraight_t : boost::astar_heuristic<G, double> {
  PpdStraight_t(PpdOpened_t const* o, uint32_t target) : s(&o->graph, target), per_metre(o->per_metre) {}
  double operator()(std::size_t v) const { return s(v) * per_metre; }
  Straight_t s;
  double per_metre;
};

// A* that counts the nodes it settles and stops at the target.
struct PpdStop_t : boost::default_astar_visitor {
  PpdStop_t(std::size_t t, uint64_t* settled) : t(t), settled(settled) {}
  void examine_vertex(std::size_t v, G const&) const {
    ++*settled;
    if (v == t) throw Found_t{};
  }
  std::size_t t;
  uint64_t* settled;
};

// One pass of the reference over the 200 pairs: each route's cost into o.reference; the nodes
// it settles added to *settled.
void PpdAStarPass(PpdOpened_t& o, std::vector<double>& d, uint64_t* settled) {
  o.reference.assign(o.pairs.size(), 0);
  for (size_t i = 0; i < o.pairs.size(); ++i) {
    uint32_t const to = o.graph.links[o.pairs[i].second].from;
    try {
      boost::astar_search(*o.bgp, o.graph.links[o.pairs[i].first].from, PpdStraight_t(&o, to),
                          boost::distance_map(d.data()).visitor(PpdStop_t(to, settled)));
    } catch (Found_t const&) {
    }
    o.reference[i] = d[to];
  }
}

void BM_PpdAStar(benchmark::State& state) {
  PpdOpened_t& o = PpdGraph();
  std::vector<double> d(o.graph.nodes.size());
  uint64_t settled = 0;
  for (auto _ : state) PpdAStarPass(o, d, &settled);
  state.counters["routes_per_s"] = benchmark::Counter(double(o.pairs.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["settled_per_route"] = double(settled) / double(o.pairs.size()) / double(state.iterations());
  state.counters["partitions"] = o.partitions;
}

// What one engine pass over the 200 pairs counts.
struct PpdEngineCounts_t {
  uint64_t closed = 0, looked_up = 0, missed = 0;
  uint32_t top = 0;
  size_t routed = 0;
};

// Sets the configuration of mode 0 (no file), 1 (the file) or 2 (the file and the level
// controller).
void PpdConfigure(PpdOpened_t& o, int mode) {
  o.cfg.ppd_on = mode >= 1 ? 1 : 0;
  o.cfg.lvl_opt = mode == 2 ? 1 : 0;
  o.cfg.max_lvl = mode == 2 ? 4 : 0;
}

// One engine pass over the 200 pairs in the configured mode: each route's cost into costs (0:
// no route), the counts added to *n.
void PpdEnginePass(PpdOpened_t& o, std::vector<uint32_t>& costs, PpdEngineCounts_t* n) {
  for (size_t i = 0; i < o.pairs.size(); ++i) {
    MDB_rte_stats_type stats{};
    if (o.Route(i, &stats) != 0) continue;
    ++n->routed;
    n->closed += stats.closed_cnt;
    n->looked_up += stats.ppd_cache_hits + stats.ppd_cache_misses;
    n->missed += stats.ppd_cache_misses;
    n->top = std::max<uint32_t>(n->top, stats.top_lvl);
    costs[i] = stats.final_cost;
  }
}

// The costs' sum and a hash of them in pair order (FNV-1a over the 32-bit costs).
std::pair<uint64_t, uint64_t> PpdCostDigest(std::vector<uint32_t> const& costs) {
  uint64_t sum = 0, hash = 1469598103934665603ull;
  for (uint32_t c : costs) {
    sum += c;
    hash = (hash ^ c) * 1099511628211ull;
  }
  return {sum, hash};
}

void BM_PpdEngine(benchmark::State& state) {
  PpdOpened_t& o = PpdGraph();
  int const mode = static_cast<int>(state.range(0));
  PpdConfigure(o, mode);
  std::vector<uint32_t>& costs = o.costs[mode];
  costs.assign(o.pairs.size(), 0);
  PpdEngineCounts_t n;
  for (auto _ : state) PpdEnginePass(o, costs, &n);
  uint64_t const closed = n.closed, looked_up = n.looked_up, missed = n.missed;
  uint32_t const top = n.top;
  size_t const routed = n.routed;
  // Costs against the run without the file and against the reference.
  double equal = 0, worst = 0, ratio = 0;
  size_t compared = 0;
  for (size_t i = 0; i < o.pairs.size(); ++i) {
    if (costs[i] == 0) continue;
    if (o.costs[0].size() == costs.size() && o.costs[0][i] != 0) {
      equal += costs[i] == o.costs[0][i] ? 1 : 0;
      worst = std::max(worst, double(costs[i]) / double(o.costs[0][i]));
      ++compared;
    }
    if (i < o.reference.size() && o.reference[i] > 0) ratio += double(costs[i]) / o.reference[i];
  }
  double const runs = double(state.iterations());
  state.counters["routes_per_s"] = benchmark::Counter(double(routed), benchmark::Counter::kIsRate);
  state.counters["routed"] = double(routed) / runs;
  state.counters["closed_per_route"] = routed ? double(closed) / double(routed) : 0;
  state.counters["ppd_lookups"] = double(looked_up) / runs;
  state.counters["ppd_misses"] = double(missed) / runs;
  // The routes' costs in one figure each (exact in the JSON output): their sum, and a hash of
  // the costs in pair order, so that a change that moves any route's cost shows.
  auto const [sum, hash] = PpdCostDigest(costs);
  state.counters["cost_sum"] = double(sum);
  state.counters["cost_hash"] = double(hash >> 12);
  state.counters["top_lvl"] = top;
  state.counters["equal_cost_share"] = compared ? equal / double(compared) : 0;
  state.counters["worst_vs_no_file"] = worst;
  state.counters["cost_vs_reference"] = routed ? ratio / (double(routed) / runs) : 0;
}

// The reference and the engine in mode range(0) measured in turn in one process: one pass of
// each unmeasured first (the arrays' and the graph's first touch, the caches' filling), then
// kPpdRounds rounds of one pass each, the side that goes first alternating from round to round,
// each pass timed on its own in CPU time. Both sides compute exactly what BM_PpdAStar and
// BM_PpdEngine compute; the comparison is taken between passes run side by side, so a slow
// or fast stretch of the machine falls on both. Counters: the medians of the passes, the ratio
// of the medians, the median, smallest and largest of the rounds' ratios, and the engine's
// routes (closed entries per route, the costs' sum and hash, same_routes 1 when every pass
// gave the first pass's costs).
constexpr int kPpdRounds = 5;

double PpdCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double PpdMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t const m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void BM_PpdInterleaved(benchmark::State& state) {
  PpdOpened_t& o = PpdGraph();
  int const mode = static_cast<int>(state.range(0));
  std::vector<double> d(o.graph.nodes.size());
  std::vector<double> astar_s, engine_s, ratios;
  std::vector<uint32_t> first, costs(o.pairs.size(), 0);
  PpdEngineCounts_t n;
  bool same = true;
  uint64_t settled = 0;
  for (auto _ : state) {
    PpdConfigure(o, mode);
    auto astar = [&] {
      double const t0 = PpdCpuSeconds();
      PpdAStarPass(o, d, &settled);
      return PpdCpuSeconds() - t0;
    };
    auto engine = [&](PpdEngineCounts_t* counts) {
      std::fill(costs.begin(), costs.end(), 0u);
      double const t0 = PpdCpuSeconds();
      PpdEnginePass(o, costs, counts);
      double const t = PpdCpuSeconds() - t0;
      if (first.empty()) first = costs;
      same = same && costs == first;
      return t;
    };
    PpdEngineCounts_t warm;
    astar();
    engine(&warm);
    for (int r = 0; r < kPpdRounds; ++r) {
      double a = 0, e = 0;
      if (r % 2 == 0) {
        a = astar();
        e = engine(&n);
      } else {
        e = engine(&n);
        a = astar();
      }
      astar_s.push_back(a);
      engine_s.push_back(e);
      ratios.push_back(e / a);
    }
  }
  o.costs[mode] = first;
  double const a = PpdMedian(astar_s), e = PpdMedian(engine_s);
  state.counters["astar_ms"] = a * 1e3;
  state.counters["engine_ms"] = e * 1e3;
  state.counters["ratio_of_medians"] = e / a;
  state.counters["ratio_median"] = PpdMedian(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["closed_per_route"] = n.routed ? double(n.closed) / double(n.routed) : 0;
  state.counters["routed"] = double(n.routed) / double(ratios.size());
  auto const [sum, hash] = PpdCostDigest(first);
  state.counters["cost_sum"] = double(sum);
  state.counters["cost_hash"] = double(hash >> 12);
  state.counters["same_routes"] = same ? 1 : 0;
}

BENCHMARK(BM_PpdAStar)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PpdEngine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PpdInterleaved)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace mdb_rte_route_bench
