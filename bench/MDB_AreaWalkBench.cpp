// The area walk over tiles built by the test map builder (RandomAreaTile: extended areas of
// type 0x8D, squares with a fifth vertex, over five levels, at most 20 areas to a
// subdivision of the most detailed level).
//   BM_FullWalk: every area of a tile of 10,000 with its vertices (request 257, world box,
//     most detailed level). Reference in the same run, BM_FullWalkPlain: the same polygons
//     held in plain arrays, walked with a plain bounding-box test against the same box,
//     every vertex touched.
//   BM_FullWalkPaired: the two above interleaved in one process, pass by pass, both sides'
//     outputs moved round by round over the same places in a page, with the medians of
//     single passes and their ratio as counters (the steadier figure for the goal).
//   BM_PointQuery/N: a zero-size search box at one of 1,000 points (half of them inside an
//     area, half anywhere), inclusive filter
//     {0x8D}, every area returned with its vertices, over tiles of 1,000 and 100,000 areas:
//     the cost per query should stay flat in the map's size (the subdivision tree is the
//     index). BM_PointQueryPlain/N: the linear box test over plain arrays, for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BENCH_MapTile.h"
#include "GLO_SmartPtr.h"
#include "MDB_Areas.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace {

using namespace tlx::mapbuild;

struct Polygon_t {
  MDB_bbox_type box;
  std::vector<scposn_type> pnts;
};

// One tile for the whole run, opened, with its polygons as the engine reads them.
struct Opened_t : BenchTile_t {
  explicit Opened_t(uint32_t count) : BenchTile_t(Build(RandomAreaTile(count, 5, 20, 7)), "AREAS", "mdb_area_bench_") {
    mdb_ual_type_tag r;
    for (unsigned s = MDB_get_1st_area(&area, &r, 257, nullptr); s == MDB_OK; s = MDB_get_nxt_area(&area, &r, 257, nullptr))
      polygons.push_back({r.bbox, r.pnts});
    if (polygons.empty()) std::abort();
    // Half the points inside an area (the time-zone lookup always finds its zone), half
    // anywhere in the box of all areas.
    MDB_bbox_type all = polygons[0].box;
    for (Polygon_t const& p : polygons) {
      all.north = std::max(all.north, p.box.north), all.south = std::min(all.south, p.box.south);
      all.east = std::max(all.east, p.box.east), all.west = std::min(all.west, p.box.west);
    }
    uint32_t const height = static_cast<uint32_t>(all.north - all.south) + 1, width = static_cast<uint32_t>(all.east - all.west) + 1;
    uint32_t state = 12345;
    for (int k = 0; k < 1000; ++k) {
      if (k % 2 == 0) {
        Polygon_t const& p = polygons[(static_cast<std::size_t>(k) * 7919) % polygons.size()];
        points.push_back({static_cast<int32_t>((int64_t{p.box.north} + p.box.south) / 2),
                          static_cast<int32_t>((int64_t{p.box.east} + p.box.west) / 2)});
        continue;
      }
      state = state * 1103515245u + 12345u;
      int32_t const lat = all.south + static_cast<int32_t>(state % height);
      state = state * 1103515245u + 12345u;
      int32_t const lon = all.west + static_cast<int32_t>(state % width);
      points.push_back({lat, lon});
    }
  }
  std::vector<Polygon_t> polygons;
  std::vector<scposn_type> points;
};

Opened_t& Tile(uint32_t count) { return TileOf<Opened_t>(count); }

bool Meets(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.south <= b.north && b.south <= a.north && a.west <= b.east && b.west <= a.east;
}

// One full walk: every area of the tile with its vertices, counted. Out of line, as the
// reference's pass, so that the benchmarks below that run them run the same code; both on a
// cache line of their own, so that where their loops lie does not move with the size of the
// code linked before them.
[[gnu::noinline, gnu::aligned(64)]] void WalkOnce(MDB_work_area_tag_type& a, mdb_ual_type_tag& r, int64_t& areas, int64_t& vertices) {
  for (unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr); s == MDB_OK; s = MDB_get_nxt_area(&a, &r, 257, nullptr)) {
    ++areas;
    vertices += static_cast<int64_t>(r.pnts.size());
    benchmark::DoNotOptimize(r.pnts.data());
  }
}

// One pass of the reference: the same polygons from plain arrays, box-tested, copied out.
[[gnu::noinline, gnu::aligned(64)]] void PlainOnce(Opened_t const& t, MDB_bbox_type const& world, std::vector<scposn_type>& out) {
  for (Polygon_t const& p : t.polygons) {
    if (!Meets(p.box, world)) continue;
    out.assign(p.pnts.begin(), p.pnts.end());
    benchmark::DoNotOptimize(out.data());
  }
}

// The calling thread's CPU time in microseconds (the benchmarks' CPU time, per pass).
double ThreadMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

void PrepareWalk(MDB_work_area_tag_type& a) {
  a.srch_bbox = kMdbWorldBbox;
  a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
}

void BM_FullWalk(benchmark::State& state) {
  Opened_t& t = Tile(10000);
  MDB_work_area_tag_type& a = t.area;
  PrepareWalk(a);
  mdb_ual_type_tag r;
  int64_t vertices = 0, areas = 0;
  for (auto _ : state) WalkOnce(a, r, areas, vertices);
  state.counters["areas"] = static_cast<double>(areas) / static_cast<double>(state.iterations());
  state.counters["vertices"] = static_cast<double>(vertices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullWalk)->Unit(benchmark::kMillisecond);

void BM_FullWalkPlain(benchmark::State& state) {
  Opened_t& t = Tile(10000);
  MDB_bbox_type const world = kMdbWorldBbox;
  std::vector<scposn_type> out;
  for (auto _ : state) PlainOnce(t, world, out);
  state.counters["areas"] = static_cast<double>(t.polygons.size());
}
BENCHMARK(BM_FullWalkPlain)->Unit(benchmark::kMillisecond);

// The full walk and its reference measured side by side in one process, so that both meet
// the machine in the same state and the same luck of placement. On this shared machine the
// speed of either moves by up to half between runs and within one, for two causes: how much
// of the core's 1 MB second-level cache the machine's other work leaves (the reference's
// 0.88 MB of polygons fit it or not; the walk's 1.2 MB of kept records and steps spill less
// or more), and where each side's output lies within its 4 KB page against what it reads:
// a few places make its loads wait for its stores to unrelated addresses of the same page
// offset. The reference's vertex buffer at offsets 0 and 64 of a page runs at 45 µs
// against 21.5 µs elsewhere; the walk's record at 5 of 64 places at 87-113 µs against 76-80.
// The two benchmarks above, one after the other, catch different moments, and each process
// and binary draws one place of its own (the record on the randomised stack, the buffers
// where the heap's history puts them).
//
// Here each round puts both sides' outputs at the round's place, one of 16 spread over a
// page: the walk's record at that offset of a page-aligned arena, the walk's vertex vector
// and the reference's output vector with their buffers nearest to it among a pool of such
// vectors (the same vector type as above, so that both run the code of BM_FullWalk and
// BM_FullWalkPlain). A warm-up pass of one side, three passes timed one by one, then the
// other side (which side goes first alternates). The counters are the medians of the single
// passes over all rounds (a pass cut by an interrupt, or at an unlucky place, falls out of
// the median) and their ratio, the goal's figure.
void BM_FullWalkPaired(benchmark::State& state) {
  Opened_t& t = Tile(10000);
  MDB_work_area_tag_type& a = t.area;
  PrepareWalk(a);
  MDB_bbox_type const world = kMdbWorldBbox;
  constexpr std::size_t kPage = 4096, kPlaces = 16, kStride = kPage / kPlaces;
  static_assert(sizeof(mdb_ual_type_tag) <= kStride);
  struct alignas(4096) Arena_t {
    unsigned char bytes[4096];
  };
  auto const arena = std::make_unique<Arena_t>();
  // Vectors with room for an area's vertices, their buffers side by side in the heap.
  std::vector<std::vector<scposn_type>> pool(512);
  for (std::vector<scposn_type>& v : pool) v.reserve(8);
  auto const nearest = [&pool](std::size_t offset) {
    std::size_t best = 0, gap = kPage;
    for (std::size_t j = 0; j < pool.size(); ++j) {
      std::size_t const at = reinterpret_cast<uintptr_t>(pool[j].data()) % kPage;
      std::size_t const d = at > offset ? at - offset : offset - at;
      if (d < gap) best = j, gap = d;
    }
    return best;
  };
  int64_t vertices = 0, areas = 0;
  std::vector<double> walks, plains;
  constexpr int kTimed = 3;
  std::size_t round = 0;
  for (auto _ : state) {
    std::size_t const offset = (round % kPlaces) * kStride;
    auto* const r = new (arena->bytes + offset) mdb_ual_type_tag;
    std::size_t const mine = nearest(offset);
    r->pnts.swap(pool[mine]);
    std::vector<scposn_type> out;
    out.swap(pool[nearest(offset)]);
    auto const walkSide = [&] {
      WalkOnce(a, *r, areas, vertices);
      for (int k = 0; k < kTimed; ++k) {
        double const t0 = ThreadMicros();
        WalkOnce(a, *r, areas, vertices);
        walks.push_back(ThreadMicros() - t0);
      }
    };
    auto const plainSide = [&] {
      PlainOnce(t, world, out);
      for (int k = 0; k < kTimed; ++k) {
        double const t0 = ThreadMicros();
        PlainOnce(t, world, out);
        plains.push_back(ThreadMicros() - t0);
      }
    };
    if (round % 2 == 0) {
      walkSide();
      plainSide();
    } else {
      plainSide();
      walkSide();
    }
    out.swap(pool[nearest(offset)]);
    r->pnts.swap(pool[mine]);
    r->~mdb_ual_type_tag();
    ++round;
  }
  auto const median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double const walk = median(walks), plain = median(plains);
  state.counters["walk_us"] = walk;
  state.counters["plain_us"] = plain;
  state.counters["ratio"] = plain > 0 ? walk / plain : 0.0;
  state.counters["areas"] = static_cast<double>(t.polygons.size());
}
BENCHMARK(BM_FullWalkPaired)->Unit(benchmark::kMillisecond);

void BM_PointQuery(benchmark::State& state) {
  Opened_t& t = Tile(static_cast<uint32_t>(state.range(0)));
  MDB_work_area_tag_type& a = t.area;
  a.area_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
  a.area_filter.insert(0x8D, 0);
  mdb_ual_type_tag r;
  std::size_t k = 0;
  int64_t found = 0;
  for (auto _ : state) {
    scposn_type const p = t.points[k++ % t.points.size()];
    a.srch_bbox = {p.lat, p.lon, p.lat, p.lon};
    for (unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr); s == MDB_OK; s = MDB_get_nxt_area(&a, &r, 257, nullptr)) ++found;
  }
  a.srch_bbox = kMdbWorldBbox;
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointQuery)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PointQueryPlain(benchmark::State& state) {
  Opened_t& t = Tile(static_cast<uint32_t>(state.range(0)));
  std::size_t k = 0;
  std::vector<scposn_type> out;
  for (auto _ : state) {
    scposn_type const p = t.points[k++ % t.points.size()];
    MDB_bbox_type const box{p.lat, p.lon, p.lat, p.lon};
    for (Polygon_t const& poly : t.polygons) {
      if (!Meets(poly.box, box)) continue;
      out.assign(poly.pnts.begin(), poly.pnts.end());
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_PointQueryPlain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
