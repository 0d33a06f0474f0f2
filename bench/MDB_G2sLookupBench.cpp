// Speed-segment index lookups over the adjacencies of a generated routing graph: a random
// planar network of 100,000 nodes (the test map builder's `road::RandomPlanarGraph(100000,
// 23)`, blocks of 16 nodes), each link indexed at its start node's block (forwards) and at
// its end node's (backwards) with one to four SSIDs; the G2S file written by the index
// writer and opened through the host's file layer (`fil::CachedReadFile_t`).
//   BM_G2sLookup: every adjacency's SSID list through MDB_g2s_get_ssids_for_adjacency
//     (node-block cache, adjacency hash, record and list reads), in graph order.
//   BM_UnorderedMap: reference in the same run, the same keys (17-byte adjacency keys) in a
//     std::unordered_map in memory giving each key its run of items in one array, the items copied into the same output list.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BASE_Utf.h"
#include "FIL_CachedReadFile.h"
#include "MDB_G2s.h"
#include "MDB_Mph.h"
#include "TLX_G2sFile.h"
#include "TLX_RoadGraph.h"

namespace mdb_g2s_lookup_bench {

namespace g2s = tlx::mapbuild::g2s;
namespace road = tlx::mapbuild::road;

constexpr uint32_t kMap = 0x4004;

struct Ask_t {
  uint32_t block, link, holder, other;
  std::string key;
};

struct Index_t {
  Index_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_g2s_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    road::Graph_t const g = road::RandomPlanarGraph(100000, 23);
    road::Written_t const w = road::BuildNod(g);
    g2s::File_t f;
    f.blocks = g2s::BlocksOfGraph(g, w, kMap, 5);
    g2s::Bytes const bytes = g2s::Build(f, MDB_mph_lookup);
    path = folder / "INDEX.G2S";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    fileBytes = bytes.size();
    for (g2s::Block_t const& b : f.blocks) {
      for (g2s::Adjacency_t const& a : b.adjacencies) {
        g2s::Bytes const k = g2s::AdjacencyKey(kMap, a.linkId, a.holderNode, a.otherNode);
        Ask_t ask{b.blockId, a.linkId, a.holderNode, a.otherNode, std::string(k.begin(), k.end())};
        memory.emplace(ask.key, Run_t{static_cast<uint32_t>(items.size()), static_cast<uint8_t>(a.items.size())});
        for (g2s::Item_t const& it : a.items) {
          MDB_g2s_ssid_item_type item;
          item.ssid.low_ssid = static_cast<uint32_t>(it.ssid);
          item.ssid.high_ssid_dir = static_cast<uint32_t>(it.ssid >> 32);
          items.push_back(item);
        }
        asks.push_back(std::move(ask));
      }
    }
  }
  ~Index_t() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder, path;
  size_t fileBytes = 0;
  std::vector<Ask_t> asks;
  // The lists' items one after the other; the map gives each key its run.
  struct Run_t {
    uint32_t first;
    uint8_t count;
  };
  std::unordered_map<std::string, Run_t> memory;
  std::vector<MDB_g2s_ssid_item_type> items;
};

Index_t& Shared() {
  static Index_t index;
  return index;
}

unsigned OpenOnce(MDB_g2s_wa_type* wa, uint8_t op, void* user) {
  auto* path = static_cast<std::filesystem::path*>(user);
  if (op != 0 || wa->file != nullptr) return MDB_NONE;
  return MDB_g2s_open_wa(new fil::CachedReadFile_t(base::string::FromUtf8(path->string()), 12), wa);
}

void BM_G2sLookup(benchmark::State& state) {
  Index_t& ix = Shared();
  auto* wa = new MDB_g2s_wa_type;
  MDB_g2s_init_wa(wa);
  MDB_g2s_file_op_cb_info_type const cb{&OpenOnce, &ix.path};
  MDB_g2s_ssid_list_type list;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (Ask_t const& a : ix.asks) {
      if (MDB_g2s_get_ssids_for_adjacency(wa, &cb, kMap, a.link, true, true, a.holder, a.other, a.block, &list) !=
          MDB_OK)
        std::abort();
      sum += list.items[list.count - 1].ssid.low_ssid;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["adjacencies"] = static_cast<double>(ix.asks.size());
  state.counters["file_MB"] = static_cast<double>(ix.fileBytes) / 1e6;
  MDB_g2s_close_wa(wa);
  delete wa;
}

void BM_UnorderedMap(benchmark::State& state) {
  Index_t& ix = Shared();
  MDB_g2s_ssid_list_type list;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (Ask_t const& a : ix.asks) {
      auto const it = ix.memory.find(a.key);
      if (it == ix.memory.end()) std::abort();
      list.count = it->second.count;
      std::memcpy(list.items, &ix.items[it->second.first], list.count * sizeof list.items[0]);
      sum += list.items[list.count - 1].ssid.low_ssid;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["adjacencies"] = static_cast<double>(ix.asks.size());
}

BENCHMARK(BM_G2sLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap)->Unit(benchmark::kMillisecond);

}  // namespace mdb_g2s_lookup_bench

BENCHMARK_MAIN();
