// Adjacency lists of a routing graph built by the test map builder: a random planar network
// of 50,000 nodes (about 1.5 links a node, elevations on half the nodes, blocks of 24 nodes),
// its ".NOD" sub-file opened through a bundle maps database.
//   BM_GraphAdjacency: every node's block found through the location table, its header read
//     through the header cache, its record decoded and its whole adjacency list read and
//     joined with the link records (the checksum sums far nodes, link ids and lengths);
//     argument 0 the combined read of node record, block header and list from the node's
//     record in its graph's layout by node (what the route search's expansion calls), 3 the
//     same as four separate reads through the node-access reader (lists kept by block per
//     thread), 1 the decoder
//     with the calculation's link cache (32 headers, 32 link records), 2 the decoder alone.
//   BM_GraphPlain: reference in the same run, a plain read of the sub-file's bytes plus a walk
//     of the model's adjacency arrays (far node, link id and length of every adjacency).
//   BM_RatioInTurns: the goal's ratio with both sides in every iteration: passes of the
//     combined read (argument 0 above), then of the plain read, each on the thread's CPU clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BENCH_ThreadClock.h"
#include "GLO_SmartPtr.h"
#include "MDB_AdjBlockCache.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_RoadGraph.h"

namespace mdb_road_graph_bench {

using namespace tlx::mapbuild;

constexpr uint32_t kNodes = 50000;

struct Adj_t {
  uint32_t far, link, length;
};

struct Opened_t {
  Opened_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_road_graph_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    road::Graph_t g = road::RandomPlanarGraph(kNodes, 17);
    road::Written_t const w = road::BuildNod(g);
    ids = w.nodeIds;
    adjacency.resize(g.nodes.size());
    for (road::Link_t const& k : g.links) {
      adjacency[k.from].push_back({w.nodeIds[k.to], k.netId, k.length});
      adjacency[k.to].push_back({w.nodeIds[k.from], k.netId, k.length});
    }
    links = g.links.size();
    Tile_t tile;
    tile.name = "ROADS";
    tile.roadGraph = std::move(g);
    Build(tile).Write(path.string());
    nodFile = path / "ROADS.NOD";
    host = BundleHost(path);
    if (MDB_open_nod_file(&wa.nod, "ROADS", host.Get(), nullptr, 0) != MDB_OK) std::abort();
    wa.map_id = 1;
  }
  ~Opened_t() {
    mdb_fclose(&wa.nod.file);
    mdb_fclose(&wa.nod.file2);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path, nodFile;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_rte_nod_wa_type wa{};
  std::vector<uint32_t> ids;
  std::vector<std::vector<Adj_t>> adjacency;
  std::size_t links = 0;
};

Opened_t& Graph() {
  static Opened_t opened;
  return opened;
}

// One pass of the combined read of the node, its block header and its list over every node
// (the route search's expansion): the records read, their sums kept from the optimiser.
uint64_t CombinedPass(Opened_t& o, MDB_adj_node_info_type* out) {
  uint64_t sum = 0, records = 0;
  for (uint32_t id : o.ids) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = id;
    uint8_t count = 0;
    uint32_t end = 0;
    if (!mdb_adj_block_node(&o.wa, nullptr, 0, 0, &blk, &node, out, 16, &count, &end)) std::abort();
    for (uint8_t i = 0; i < count; ++i) sum += out[i].adj_node + out[i].adj_link + out[i].dist;
    records += count;
  }
  benchmark::DoNotOptimize(sum);
  return records;
}

// One pass of the reference: the sub-file's bytes read plainly, then the model's adjacency
// arrays walked.
void PlainPass(Opened_t& o, std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(o.nodFile.c_str(), "rb");
  if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
  uint64_t sum = 0;
  for (auto const& list : o.adjacency)
    for (Adj_t const& a : list) sum += a.far + a.link + a.length;
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(bytes.data());
}

void BM_GraphAdjacency(benchmark::State& state) {
  Opened_t& o = Graph();
  uint64_t records = 0;
  // Argument 0: the combined read of the node, its block header and its list (the route
  // search's expansion). 3: the four reads through the node-access reader (no link cache:
  // the lists served from the thread's decoded lists of each block). 1: the decoder with the
  // calculation's link cache of 32 block headers and 32 link records (the route
  // configuration's default capacities). 2: the decoder alone, every list decoded.
  std::vector<MDB_rte_node_block_type> blocks(32);
  std::vector<MDB_rte_link_info_frmt2_type> links(32);
  MDB_rte_adj_link_cache_type cache;
  cache.blk_cache = blocks.data();
  cache.blk_cache_cap = 32;
  cache.lnk_cache = links.data();
  cache.lnk_cache_cap = 32;
  for (auto& b : blocks) b.map_id = 0;
  for (auto& l : links) l.li_map_id = 0;
  MDB_rte_adj_link_cache_type* const use = state.range(0) == 1 ? &cache : nullptr;
  uint64_t const hits_before = mdb_adj_block_cache_hits();
  uint64_t const node_hits_before = mdb_adj_block_node_hits();
  // The records' room, made once (the readers write every record they count).
  MDB_adj_node_info_type out[16];
  for (auto _ : state) {
    if (state.range(0) == 0) {
      records += CombinedPass(o, out);
      continue;
    }
    uint64_t sum = 0;
    for (uint32_t id : o.ids) {
      MDB_rte_node_block_type blk;
      blk.blk_id = MDB_rte_get_node_blk_id(&o.wa, id, 0);
      if (mdb_get_node_block_header_cached_frmt2(&o.wa.nod, &blk) != MDB_OK) std::abort();
      MDB_rte_node_info_type node;
      node.node_id = id;
      if (mdb_rte_get_node_info_frmt2(&o.wa.nod, &blk, &node, 0) != MDB_OK) std::abort();
      uint8_t count = 0;
      MDB_rte_adj_wa_type req;
      req.aw_nod = &o.wa.nod;
      req.aw_node = &node;
      req.aw_blk = &blk;
      req.aw_cnt_out = &count;
      req.aw_out = out;
      req.aw_max_cnt = 16;
      unsigned const s = state.range(0) == 3
                             ? MDB_rte_get_node_adj_list(&o.wa, nullptr, nullptr, &node, &blk, out, 16, &count, nullptr, nullptr)
                             : MDB_rte_get_node_adj_list_frmt2(&o.wa, &req, use);
      if (s != MDB_OK) std::abort();
      for (uint8_t i = 0; i < count; ++i) sum += out[i].adj_node + out[i].adj_link + out[i].dist;
      records += count;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["nodes"] = static_cast<double>(o.ids.size());
  state.counters["adjacencies"] = static_cast<double>(records / state.iterations());
  // The share of lists served from the decoded lists of their blocks.
  state.counters["served"] =
      static_cast<double>(mdb_adj_block_cache_hits() - hits_before) / static_cast<double>(o.ids.size() * state.iterations());
  // The share of nodes served whole (record, header and list) by the combined read.
  state.counters["combined"] = static_cast<double>(mdb_adj_block_node_hits() - node_hits_before) /
                               static_cast<double>(o.ids.size() * state.iterations());
}

void BM_GraphPlain(benchmark::State& state) {
  Opened_t& o = Graph();
  std::vector<uint8_t> bytes(std::filesystem::file_size(o.nodFile));
  for (auto _ : state) PlainPass(o, bytes);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Both sides in every iteration, each on the thread's CPU clock: the machine's speed drifts
// over seconds, so that the two benchmarks above, run half a second apart, see different
// machines; taken in turns a few milliseconds apart, the two see the same one. Each side runs
// kPasses times in a row: its first pass follows the other side's passes, which have pushed
// its data out of the caches (the served layout is about 10 MB, the reference's bytes, the
// file's pages and the model's arrays about 7 MB), and the reference's passes come back to
// its time alone only over several passes (about 0.96, 0.80, 0.70, 0.66 ms against 0.63 in
// the benchmark above, in one process); the last pass finds its data about as the benchmarks
// above do, each of which repeats one side. Counters: each side's mean time and the ratio of
// their sums, of the last passes (served_ms, plain_ms, ratio: the measure of the benchmarks
// above) and of the first (_after_other).
void BM_RatioInTurns(benchmark::State& state) {
  constexpr int kPasses = 6;
  Opened_t& o = Graph();
  std::vector<uint8_t> bytes(std::filesystem::file_size(o.nodFile));
  MDB_adj_node_info_type out[16];
  // Every node kept in its layout before the timing (the first pass reads the file).
  CombinedPass(o, out);
  double served[2] = {}, plain[2] = {};
  auto const timed = [](double* ms, auto&& pass) {
    for (int i = 0; i < kPasses; ++i) {
      double const t0 = bench::ThreadMs();
      pass();
      double const t = bench::ThreadMs() - t0;
      if (i == 0) ms[0] += t;
      if (i == kPasses - 1) ms[1] += t;
    }
  };
  for (auto _ : state) {
    timed(served, [&] { CombinedPass(o, out); });
    timed(plain, [&] { PlainPass(o, bytes); });
  }
  auto const iterations = static_cast<double>(state.iterations());
  state.counters["served_ms"] = served[1] / iterations;
  state.counters["plain_ms"] = plain[1] / iterations;
  state.counters["ratio"] = plain[1] > 0 ? served[1] / plain[1] : 0;
  state.counters["served_ms_after_other"] = served[0] / iterations;
  state.counters["plain_ms_after_other"] = plain[0] / iterations;
  state.counters["ratio_after_other"] = plain[0] > 0 ? served[0] / plain[0] : 0;
}

BENCHMARK(BM_GraphAdjacency)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioInTurns)->Unit(benchmark::kMillisecond);

}  // namespace mdb_road_graph_bench

BENCHMARK_MAIN();
