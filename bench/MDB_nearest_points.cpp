// The nearest points with a name fragment over a tile built in the benchmark: 50,000 classic
// points of type 0x2A, 100 to a 24-bit subdivision of half-width 0x400 in a square grid,
// each named with one of 400 two-word names, opened through a bundle maps database.
//   BM_NearestPoints: the 10 points nearest to one of 1,000 random positions whose names
//     hold one of 1,000 three-letter fragments (cycled), kind 2 with the whole tile as
//     search box, which narrows once the slots are full.
//   BM_LinearScan: the reference in the same run: the same points in plain arrays (position
//     and name), every one measured with the same distance and its name searched with
//     std::string::find, the 10 nearest kept in the same order. The setup checks that both
//     give the same answers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BENCH_MapTile.h"
#include "MDB_Labels.h"
#include "MDB_Nearest.h"
#include "MDB_NearestPoints.h"
#include "MDB_Points.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapLabels.h"

namespace {

using namespace tlx::mapbuild;

constexpr uint16_t kSlots = 10;
constexpr uint32_t kPoints = 50000, kPerSubdivision = 100;

struct Scan_t {
  uint32_t id;
  uint32_t distance;
};

uint32_t& Seed() {
  static uint32_t state = 134;
  return state;
}
uint32_t Next() {
  uint32_t& state = Seed();
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

std::vector<std::string> const& Words() {
  static std::vector<std::string> const words = {"CAFE",  "BAKERY", "MUSEUM", "GARDEN", "HOTEL", "TOWER", "BRIDGE",
                                                 "CASTLE", "MARKET", "CHAPEL", "HARBOUR", "MILL",  "FORGE", "THEATRE",
                                                 "LIBRARY", "STATION", "INN",   "TAVERN", "DOCK",  "SQUARE"};
  return words;
}

Tile_t PointTile() {
  std::vector<std::string> names;
  uint32_t const cells = kPoints / kPerSubdivision;
  uint32_t side = 1;
  while (side * side < cells) ++side;
  Tile_t t = FullTile("NPOINTS", {{0, false, 24, static_cast<uint16_t>(cells)}});
  t.year = 2005;
  t.mapNumber = 0x2468;
  LabelSection_t section(9);
  std::vector<uint32_t> labels;
  for (int i = 0; i < 400; ++i) {
    names.push_back(Words()[Next() % Words().size()] + " " + Words()[Next() % Words().size()]);
    labels.push_back(section.Add(names.back()));
  }
  t.labelData = section.Data();
  int32_t const origin = -static_cast<int32_t>(side - 1) * 0x400;
  for (uint32_t c = 0; c < cells; ++c) {
    Subdivision_t s;
    s.lat = origin + static_cast<int32_t>(c / side) * 0x800;
    s.lon = origin + static_cast<int32_t>(c % side) * 0x800;
    s.halfWidth = s.halfHeight = 0x400;
    for (uint32_t j = 0; j < kPerSubdivision; ++j) {
      uint32_t const label = Next() % labels.size();
      s.points.push_back({0x2A, labels[label], static_cast<int16_t>(static_cast<int32_t>(Next() % 0x7E0) - 0x3F0),
                          static_cast<int16_t>(static_cast<int32_t>(Next() % 0x7E0) - 0x3F0), 0});
    }
    t.subdivisions.push_back(std::move(s));
  }
  return t;
}

struct Opened_t : BenchTile_t {
  explicit Opened_t(uint32_t) : BenchTile_t(Build(PointTile()), "NPOINTS", "mdb_points_bench_") {
    area.srch_bbox = kMdbWorldBbox;
    MDB_upnt_type p;
    MDB_bbox_type all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (unsigned s = MDB_get_1st_pnt(&area, &p, nullptr); s == MDB_OK; s = MDB_get_nxt_pnt(&area, &p, nullptr)) {
      ids.push_back(p.lctn);
      positions.push_back(p.posn);
      char text[64] = {};
      if (MDB_get_lbl_id_ex(&area, &p, 4, text, sizeof text, MDB_LBL_MAP_CODE_PAGE, nullptr) != MDB_OK) std::abort();
      names.emplace_back(text);
      all.north = std::max(all.north, p.posn.lat), all.south = std::min(all.south, p.posn.lat);
      all.east = std::max(all.east, p.posn.lon), all.west = std::min(all.west, p.posn.lon);
    }
    if (ids.size() != kPoints) std::abort();
    area.srch_bbox = all;
    auto const height = static_cast<uint32_t>(all.north - all.south), width = static_cast<uint32_t>(all.east - all.west);
    for (int k = 0; k < 1000; ++k) {
      queries.push_back({all.south + static_cast<int32_t>(Next() % height), all.west + static_cast<int32_t>(Next() % width)});
      std::string const& w = Words()[Next() % Words().size()];
      std::size_t const at = Next() % (w.size() - 2);
      fragments.push_back(w.substr(at, 3));
    }
  }
  std::vector<uint32_t> ids;
  std::vector<scposn_type> positions;
  std::vector<std::string> names;
  std::vector<scposn_type> queries;
  std::vector<std::string> fragments;
};

Opened_t& Tile() { return TileOf<Opened_t>(kPoints); }

uint32_t Distance(scposn_type const& a, scposn_type const& b) {
  int32_t k = mdb_fxd_cos_s32((a.lat >> 1) + (b.lat >> 1));
  if (k == 0) k = 1;
  return mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(a.lon) - static_cast<uint32_t>(b.lon)),
                    static_cast<int32_t>(static_cast<uint32_t>(a.lat) - static_cast<uint32_t>(b.lat)), k);
}

// The linear scan's answer: slots by distance, equal distances in the order met.
int Scan(Opened_t const& t, scposn_type const& at, std::string const& fragment, Scan_t* slots) {
  int filled = 0;
  for (std::size_t i = 0; i < t.ids.size(); ++i) {
    if (t.names[i].find(fragment) == std::string::npos) continue;
    uint32_t const d = Distance(at, t.positions[i]);
    if (filled == kSlots && d >= slots[kSlots - 1].distance) continue;
    int j = filled < kSlots ? filled++ : kSlots - 1;
    while (j > 0 && slots[j - 1].distance > d) {
      slots[j] = slots[j - 1];
      --j;
    }
    slots[j] = {t.ids[i], d};
  }
  return filled;
}

unsigned Query(Opened_t& t, std::size_t k, MDB_nrst_pinfo_type* slots) {
  char buffer[64];
  MDB_nrst_pnt_input_type o;
  o.kind = 2;
  o.name.pattern = t.fragments[k].c_str();
  o.name.text = buffer;
  o.name.text_size = sizeof buffer;
  MDB_upnt_type point;
  return MDB_get_nrst_pnts(&t.area, &t.queries[k], &point, slots, kSlots, &o);
}

void Check(Opened_t& t) {
  static bool checked = false;
  if (checked) return;
  checked = true;
  for (std::size_t k = 0; k < 50; ++k) {
    MDB_nrst_pinfo_type slots[kSlots];
    Scan_t scan[kSlots];
    int const n = Scan(t, t.queries[k], t.fragments[k], scan);
    if (Query(t, k, slots) != (n > 0 ? 0u : 3u)) std::abort();
    for (int i = 0; i < n; ++i) {
      if (slots[i].point_id != scan[i].id || slots[i].distance != scan[i].distance) std::abort();
    }
  }
}

void BM_NearestPoints(benchmark::State& state) {
  Opened_t& t = Tile();
  Check(t);
  std::size_t k = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    MDB_nrst_pinfo_type slots[kSlots];
    Query(t, k++ % t.queries.size(), slots);
    total += slots[0].distance;
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_NearestPoints)->Unit(benchmark::kMicrosecond);

void BM_LinearScan(benchmark::State& state) {
  Opened_t& t = Tile();
  std::size_t k = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    Scan_t slots[kSlots];
    std::size_t const q = k++ % t.queries.size();
    if (Scan(t, t.queries[q], t.fragments[q], slots) > 0) total += slots[0].distance;
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_LinearScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
