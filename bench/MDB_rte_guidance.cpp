// Manoeuvres of routes over a routing graph built by the test map builder: a random planar
// network of 50,000 nodes, its ".NOD" sub-file opened through a bundle maps database, and
// 200 routes of 500 entries each, random walks that do not turn back where another way on
// exists. Link values (usage kind, name) come from a table by link id; one link in twenty
// is a ramp.
//   BM_Maneuvers: every route copied into a work buffer and its manoeuvres built
//     (intermediate nodes, junction counts, decisions, merges, totals); the counter is the
//     route entries per second.
//   BM_PlainWalk: reference in the same run, a walk over the same route entries reading each
//     entry's node record and adjacency list and its link's values.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "RTE_ManeuverBuilder.h"
#include "RTE_WorkArea.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_RoadGraph.h"

namespace mdb_rte_guidance_bench {

namespace mb = tlx::mapbuild;

constexpr uint32_t kNodes = 50000;
constexpr uint32_t kRoutes = 200;
// This counts the steps of a walk; a finished route holds one entry more, the closing one, so 501.
constexpr uint32_t kEntries = 500;

// One link as seen from the node whose list holds it: far is a model index, not a written node id,
// and fwd is 1 when the step leaves from the link's from end.
struct Step_t {
  uint32_t far, link, length;
  uint8_t fwd;
};

struct Route_t {
  std::vector<MDB_rte_node_id_type> entries;
  uint32_t start_link, start_a, start_b, dest_link;
};

struct Opened_t {
  Opened_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_rte_guidance_bench_XXXXXX").string();
    // mkdtemp fills in the X's in place, so templ holds the real folder name only after this call.
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    mb::road::Graph_t g = mb::road::RandomPlanarGraph(kNodes, 17);
    mb::road::Written_t const w = mb::road::BuildNod(g);
    ids = w.nodeIds;
    std::vector<std::vector<Step_t>> adj(g.nodes.size());
    std::vector<std::pair<uint32_t, uint32_t>> ends;
    for (mb::road::Link_t const& k : g.links) {
      adj[k.from].push_back({k.to, k.netId, k.length, 1});
      // Each link is listed at both of its ends, so a walk may run it in either direction.
      adj[k.to].push_back({k.from, k.netId, k.length, 0});
      rte_mnvr_link_vals_type v;
      // Integer division gives 16 consecutive ids the same values: ids 112 to 127 yield 7, hence
      // usage 3 and name 7; ids 432 to 447 yield 27, hence usage 3 again but name 27.
      v.usage = (k.netId / 16) % 20 == 7 ? 3 : 1;
      v.name = (k.netId / 16) % 50;
      vals[k.netId] = v;
      linkEnds[k.netId] = {w.nodeIds[k.from], w.nodeIds[k.to]};
    }
    // The fixed seed gives the same routes in every run, so timings of different runs cover the
    // same work.
    std::mt19937 rng(5);
    while (routes.size() < kRoutes) {
      uint32_t n = rng() % g.nodes.size();
      // With a second link here, the first step has a way on other than the start link.
      if (adj[n].size() < 2) continue;
      Route_t r;
      Step_t const in = adj[n][0];
      r.start_link = in.link;
      r.start_a = linkEnds[in.link].first;
      r.start_b = linkEnds[in.link].second;
      uint32_t last_link = in.link;
      for (uint32_t k = 0; k < kEntries; ++k) {
        std::vector<Step_t> const& here = adj[n];
        Step_t s = here[rng() % here.size()];
        // The redraws are bounded because a dead end offers only the link just used, and there the
        // walk has to turn back. Elsewhere the fifth draw stands whatever it is: at a node with
        // two links, about one time in 32 it is still the same link.
        for (int tries = 0; s.link == last_link && tries < 4; ++tries) s = here[rng() % here.size()];
        MDB_rte_node_id_type e;
        e.map_id = 1;
        e.link_id = static_cast<uint16_t>(s.link);
        // Ids are split into 16 low and 8 high bits: 70000 is stored as 4464 and 1. Bits above the
        // 24th would be lost.
        e.link_id_hi = static_cast<uint8_t>(s.link >> 16);
        e.node = static_cast<uint16_t>(ids[n]);
        e.node_hi = static_cast<uint8_t>(ids[n] >> 16);
        e.nl_flags = s.fwd ? kRteNlFwd : 0;
        e.dist = s.length;
        e.road_class = 2;
        e.speed_class = 7;
        e.lnk_attr = -32768;
        r.entries.push_back(e);
        last_link = s.link;
        n = s.far;
      }
      // The closing entry repeats the last step's link and flags but names the node where the walk
      // ended, which no entry holds yet.
      MDB_rte_node_id_type e = r.entries.back();
      e.node = static_cast<uint16_t>(ids[n]);
      e.node_hi = static_cast<uint8_t>(ids[n] >> 16);
      e.dist = 10;
      r.entries.push_back(e);
      r.dest_link = last_link;
      routes.push_back(std::move(r));
    }
    mb::Tile_t tile;
    tile.name = "ROADS";
    // The graph is moved away here, so whatever needs its nodes or links has to come before this
    // line.
    tile.roadGraph = std::move(g);
    mb::Build(tile).Write(path.string());
    host = mb::BundleHost(path);
    if (MDB_open_nod_file(&wa.nod, "ROADS", host.Get(), nullptr, 0) != MDB_OK) std::abort();
    wa.map_id = 1;
    MDB_init_route_config(&cfg);
    // calc points into this same object, so an Opened_t must stay where it was built; Graph()
    // keeps it in a static.
    calc.cfg = &cfg;
    for (int c = 0; c < 8; ++c) {
      calc.class_speed[c] = static_cast<uint16_t>(100 + 50 * c);
      // The division truncates: class 0 has speed 100 and time 102, class 7 has speed 450 and time
      // 22.
      calc.class_time[c] = static_cast<uint16_t>(10240 / calc.class_speed[c]);
    }
  }
  // The files are closed before their folder is removed, and host, a member, outlives this body.
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Opened_t() {
    mdb_fclose(&wa.nod.file);
    mdb_fclose(&wa.nod.file2);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  static MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t) { return &static_cast<Opened_t*>(ctx)->wa; }
  // Returns 1 for an unknown link and leaves *out untouched. ctx must be the Opened_t itself, as
  // in Graph above.
  static unsigned Vals(void* ctx, uint32_t, uint32_t link, rte_mnvr_link_vals_type* out) {
    auto* self = static_cast<Opened_t*>(ctx);
    auto const it = self->vals.find(link);
    if (it == self->vals.end()) return 1;
    *out = it->second;
    return 0;
  }

  std::filesystem::path path;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_rte_nod_wa_type wa{};
  std::vector<uint32_t> ids;
  std::unordered_map<uint32_t, rte_mnvr_link_vals_type> vals;
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> linkEnds;
  std::vector<Route_t> routes;
  MDB_rte_cfg_type cfg{};
  RTE_wa_type calc;
};

// Built on the first call and shared by both cases, which call it ahead of their timed loops, so
// the setup is not measured.
Opened_t& Graph() {
  static Opened_t opened;
  return opened;
}

void BM_Maneuvers(benchmark::State& state) {
  Opened_t& g = Graph();
  // Room for 1500 entries against the 501 copied in, which leaves 999 for entries the build may
  // insert.
  std::vector<MDB_rte_node_id_type> buf(kEntries * 3);
  uint64_t entries = 0, sum = 0;
  for (auto _ : state) {
    for (Route_t const& r : g.routes) {
      // The build works on the buffer through a mutable pointer, so a fresh copy keeps the stored
      // routes the same for each iteration. The copying is part of the measured time.
      std::copy(r.entries.begin(), r.entries.end(), buf.begin());
      RTE_mnvr_route_type rte;
      rte.entries = buf.data();
      rte.cnt = static_cast<uint32_t>(r.entries.size());
      rte.cap = static_cast<uint32_t>(buf.size());
      rte_mnvr_build_type b;
      b.cfg = &g.cfg;
      b.wa = &g.calc;
      b.src = rte_mnvr_src_type{&g, Opened_t::Graph, Opened_t::Vals, nullptr};
      b.start_link = r.start_link;
      b.start_node_a = r.start_a;
      b.start_node_b = r.start_b;
      b.dest_link = r.dest_link;
      if (rte_build_maneuvers(&b, &rte) != 0) {
        state.SkipWithError("build failed");
        return;
      }
      // Counts the entries handed in, not rte.cnt after the build, so the rate compares directly
      // with BM_PlainWalk's.
      entries += r.entries.size();
      sum += rte.cnt + rte.dist;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
}

void BM_PlainWalk(benchmark::State& state) {
  Opened_t& g = Graph();
  uint64_t entries = 0, sum = 0;
  // The size must match the limit of 30 passed to MDB_get_node_adj_list below.
  MDB_adj_node_info_type adj[30];
  for (auto _ : state) {
    for (Route_t const& r : g.routes) {
      for (MDB_rte_node_id_type const& e : r.entries) {
        MDB_rte_node_info_type info;
        info.node_id = mdb_rte_node_node(e);
        MDB_rte_node_block_type blk;
        if (MDB_get_node_info(&g.wa, &blk, &info) != 0) std::abort();
        uint8_t cnt = 0;
        uint32_t end = 0;
        MDB_get_node_adj_list(&g.wa, info.node_id, adj, 30, &cnt, &end, nullptr, 0);
        rte_mnvr_link_vals_type v;
        // The result can be ignored: the routes use only links of the graph, and the constructor
        // put each of those into vals.
        Opened_t::Vals(&g, 1, mdb_rte_node_link(e), &v);
        for (uint8_t j = 0; j < cnt; ++j) sum += adj[j].adj_node + adj[j].heading;
        sum += v.name + end;
      }
      entries += r.entries.size();
    }
  }
  // Folding what was read into sum and keeping it here stops the optimizer from dropping the
  // reads.
  benchmark::DoNotOptimize(sum);
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Maneuvers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

}  // namespace mdb_rte_guidance_bench
