// Point and line queries in a small box over built tiles of 10,000 and 100,000 points (and as
// many lines): two levels, the detailed one a grid of subdivisions of 250 points and 250
// lines each under parents of 4 x 4 children. A query at the detailed level around one
// subdivision should cost the same in both tiles: the walk skips the parents (and their
// children) that miss the box. Goal: the large tile within 1.5 times the small one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "GLO_SmartPtr.h"
#include "MDB_Lines.h"
#include "MDB_Points.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_queries_bench {

using namespace tlx::mapbuild;

constexpr int kPerSubdivision = 250;
constexpr int32_t kSpacing = 0x200;  // child centres, 24-bit units

struct Tile_s {
  explicit Tile_s(int features) {
    int const children = features / kPerSubdivision;
    int side = 4;
    while (side * side < children) side += 4;
    Tile_t tile = FullTile("QUERIES", {{0, false, 24, 1}, {1, false, 22, 1}});
    tile.year = 2005;
    tile.mapNumber = 0x9000 + static_cast<uint32_t>(features / 1000);
    std::mt19937 random(3);
    std::vector<Subdivision_t> parents, kids;
    int const blocks = side / 4;
    for (int bi = 0; bi < blocks; ++bi) {
      for (int bj = 0; bj < blocks; ++bj) {
        Subdivision_t p;
        p.lon = (bi * 4 + 1) * kSpacing + kSpacing / 2;
        p.lat = (bj * 4 + 1) * kSpacing + kSpacing / 2;
        p.halfWidth = p.halfHeight = static_cast<uint16_t>(2 * kSpacing / 4);  // level units of 4
        parents.push_back(p);
      }
    }
    int made = 0;
    for (int bi = 0; bi < blocks; ++bi) {
      for (int bj = 0; bj < blocks; ++bj) {
        for (int k = 0; k < 16 && made < children; ++k, ++made) {
          Subdivision_t c;
          c.parent = bi * blocks + bj;
          c.lon = (bi * 4 + k / 4) * kSpacing;
          c.lat = (bj * 4 + k % 4) * kSpacing;
          c.halfWidth = c.halfHeight = kSpacing / 2;
          for (int n = 0; n < kPerSubdivision; ++n) {
            auto const lon = static_cast<int16_t>(static_cast<int>(random() % 0x1E0) - 0xF0);
            auto const lat = static_cast<int16_t>(static_cast<int>(random() % 0x1E0) - 0xF0);
            c.points.push_back({0x2A, static_cast<uint32_t>(n), lon, lat, 0});
            Feature_t line;
            line.type = 0x06;
            line.label = static_cast<uint32_t>(n);
            line.points = {{lon, lat}, {static_cast<int32_t>(lon / 2), static_cast<int32_t>(lat / 2)}};
            c.lines.push_back(line);
          }
          kids.push_back(c);
        }
      }
    }
    tile.levels = {{0, false, 24, static_cast<uint16_t>(kids.size())}, {1, false, 22, static_cast<uint16_t>(parents.size())}};
    tile.subdivisions = parents;
    tile.subdivisions.insert(tile.subdivisions.end(), kids.begin(), kids.end());
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_queries_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    Build(tile).Write(path.string());
    host = tlx::mapbuild::BundleHost(path);
    MDB_create_work_area(&area);
    if (MDB_open(&area, "QUERIES", nullptr, host.Get()) != MDB_OK) std::abort();
    area.cur_lvl = 0;
    // A box inside the first child of the first parent.
    area.srch_bbox = {0x40 * 256, 0x40 * 256, -0x40 * 256, -0x40 * 256};
  }
  ~Tile_s() {
    MDB_close(&area);
    MDB_destroy_work_area(&area);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_work_area_tag_type area{};
};

Tile_s& TileOf(int features) {
  static std::map<int, Tile_s*> tiles;
  Tile_s*& t = tiles[features];
  if (t == nullptr) t = new Tile_s(features);
  return *t;
}

void BM_PointsInBox(benchmark::State& state) {
  Tile_s& t = TileOf(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    MDB_upnt_type p;
    found = 0;
    for (unsigned s = MDB_get_1st_pnt(&t.area, &p, nullptr); s == MDB_OK; s = MDB_get_nxt_pnt(&t.area, &p, nullptr)) ++found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found;
}

void BM_LinesInBox(benchmark::State& state) {
  Tile_s& t = TileOf(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    MDB_uline_type l;
    found = 0;
    for (unsigned s = MDB_get_1st_line(&t.area, &l, 2, nullptr); s == MDB_OK; s = MDB_get_nxt_line(&t.area, &l, 2, nullptr))
      ++found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found;
}

BENCHMARK(BM_PointsInBox)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinesInBox)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace mdb_queries_bench

BENCHMARK_MAIN();
