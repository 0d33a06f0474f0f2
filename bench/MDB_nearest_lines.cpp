// The nearest-line query over tiles built by the test map builder (RandomLineTile: classic
// two-way lines of 2 to 5 vertices, 100 to a 24-bit subdivision, subdivisions in a square
// grid), opened through a bundle maps database.
//   BM_NearestLine/N: one query for the single nearest line (read options 0x101, the whole
//     tile as search box) at one of 10,000 random positions in the tile, over tiles of
//     5,000 and 50,000 lines. The search box narrows as the result fills, so the cost per
//     query should stay flat in the tile's size.
//   BM_NearestLineInCircle/N: the same with the search box of a circle around the position
//     (radius 0x40000 semicircles, half a subdivision), as the map layer sets it.
//   BM_LinearScan/N: the reference in the same run: every segment of the same lines held
//     in plain arrays, measured with the same segment distance, at the same positions.
//   BM_NearestLineTree/N, BM_NearestLineInCircleTree/N: the two queries over the same
//     lines under a subdivision tree (RandomLineTreeTile: a 20-bit level above, each of its
//     subdivisions covering 4 x 4 of the grid), as real maps are built, so that the walk
//     skips whole blocks outside the search box.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BENCH_MapTile.h"
#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_MapLines.h"

namespace {

using namespace tlx::mapbuild;

struct Opened_t : BenchTile_t {
  explicit Opened_t(uint32_t count, bool tree = false)
      : BenchTile_t(Build(tree ? RandomLineTreeTile(count, 100, 19, 4) : RandomLineTile(count, 100, 19)), "RLINES",
                    "mdb_lines_bench_") {
    area.srch_bbox = kMdbWorldBbox;
    MDB_uline_type l;
    MDB_bbox_type all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (unsigned s = MDB_get_1st_line(&area, &l, 0x101, nullptr); s == MDB_OK; s = MDB_get_nxt_line(&area, &l, 0x101, nullptr)) {
      lines.push_back(l.ual.pnts);
      for (scposn_type const& p : l.ual.pnts) {
        all.north = std::max(all.north, p.lat), all.south = std::min(all.south, p.lat);
        all.east = std::max(all.east, p.lon), all.west = std::min(all.west, p.lon);
      }
    }
    if (lines.size() != count) std::abort();
    area.srch_bbox = all;
    uint32_t state = 4242;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return state >> 8;
    };
    uint32_t const height = static_cast<uint32_t>(all.north - all.south), width = static_cast<uint32_t>(all.east - all.west);
    for (int k = 0; k < 10000; ++k) {
      int32_t const lat = all.south + static_cast<int32_t>(next() % height);
      int32_t const lon = all.west + static_cast<int32_t>(next() % width);
      points.push_back({lat, lon});
    }
  }
  std::vector<std::vector<scposn_type>> lines;
  std::vector<scposn_type> points;
};

struct TreeOpened_t : Opened_t {
  explicit TreeOpened_t(uint32_t count) : Opened_t(count, true) {}
};

Opened_t& Tile(uint32_t count) { return TileOf<Opened_t>(count); }
Opened_t& TreeTile(uint32_t count) { return TileOf<TreeOpened_t>(count); }

void NearestLine(benchmark::State& state, Opened_t& t) {
  MDB_uline_type line;
  MDB_nrst_linfo_type result[1];
  std::size_t k = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    scposn_type const p = t.points[k++ % t.points.size()];
    if (MDB_get_nrst_lines(&t.area, &p, &line, 0x101, result, 1, nullptr) != MDB_OK) std::abort();
    total += result[0].metric;
  }
  benchmark::DoNotOptimize(total);
}
void BM_NearestLine(benchmark::State& state) { NearestLine(state, Tile(static_cast<uint32_t>(state.range(0)))); }
BENCHMARK(BM_NearestLine)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
void BM_NearestLineTree(benchmark::State& state) { NearestLine(state, TreeTile(static_cast<uint32_t>(state.range(0)))); }
BENCHMARK(BM_NearestLineTree)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void NearestLineInCircle(benchmark::State& state, Opened_t& t) {
  MDB_bbox_type const whole = t.area.srch_bbox;
  MDB_uline_type line;
  MDB_nrst_linfo_type result[1];
  std::size_t k = 0;
  uint64_t total = 0, found = 0;
  for (auto _ : state) {
    scposn_type const p = t.points[k++ % t.points.size()];
    int32_t kk = mdb_fxd_cos_s32(p.lat);
    if (kk == 0) kk = 1;
    MDB_calc_srch_bbox(&p, 0x40000, kk, &t.area.srch_bbox);
    if (MDB_get_nrst_lines(&t.area, &p, &line, 0x101, result, 1, nullptr) == MDB_OK) ++found, total += result[0].metric;
  }
  t.area.srch_bbox = whole;
  benchmark::DoNotOptimize(total);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
void BM_NearestLineInCircle(benchmark::State& state) {
  NearestLineInCircle(state, Tile(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_NearestLineInCircle)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
void BM_NearestLineInCircleTree(benchmark::State& state) {
  NearestLineInCircle(state, TreeTile(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_NearestLineInCircleTree)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_LinearScan(benchmark::State& state) {
  Opened_t& t = Tile(static_cast<uint32_t>(state.range(0)));
  std::size_t k = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    scposn_type const p = t.points[k++ % t.points.size()];
    int32_t kk = mdb_fxd_cos_s32(p.lat);
    if (kk == 0) kk = 1;
    uint32_t best = 0xFFFFFFFF;
    scposn_type nearest;
    for (std::vector<scposn_type> const& v : t.lines) {
      for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        uint32_t const d = mdb_nearest_segpnt(&v[i], &v[i + 1], &p, &nearest, kk);
        if (d <= best) best = d;
      }
    }
    total += best;
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_LinearScan)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
