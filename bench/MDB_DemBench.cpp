// Elevations of a built DEM of four layers (levels 0 to 3: random terrain of 512, 256, 128 and
// 64 samples square in tiles of 64 x 64, metres), opened through a bundle maps database.
//   BM_DemWalk/L: the interpolated elevation at 10^6 positions of layer L, walked tile by
//     tile along the rows of samples (as a track or a raster walk meets them), so that the
//     two lines the engine keeps decoded serve every position between them.
//   BM_DemWalkPlain/L: reference in the same run, bilinear interpolation at the same
//     positions over the same samples held decoded in a plain array (the engine's
//     fixed-point raster position and weights).
//   BM_DemFirstDecode/L: every line of every tile of layer L decoded once (one nearest
//     elevation a line), beside BM_DemReadBytes: a plain read of the DEM sub-file's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Dem.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_dem_bench {

using namespace tlx::mapbuild;

constexpr int kLayers = 4;
constexpr uint32_t kSide0 = 512;
constexpr uint16_t kTile = 64;
constexpr int32_t kNorth = 0x200000;
constexpr int32_t kWest = -0x200000;
constexpr int32_t kStep0 = 0x100;
constexpr std::size_t kPositions = 1000000;

struct Raster_t {
  uint32_t side = 0;
  int32_t step = 0;
  std::vector<int32_t> heights;  // metres
};

struct Opened_t {
  Opened_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_dem_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    Tile_t tile;
    tile.name = "DEM";
    tile.levels = {{0, false, 24, 1}, {1, false, 23, 1}, {2, false, 22, 1}, {3, false, 21, 1}};
    dem::Dem_t d;
    for (int level = 0; level < kLayers; ++level) {
      Raster_t r;
      r.side = kSide0 >> level;
      r.step = kStep0 << level;
      r.heights = dem::RandomTerrain(r.side, r.side, 0, 3000, 40 + level);
      dem::Layer_t l = dem::RasterLayer(r.heights, r.side, r.side, kTile, kTile, 0);
      l.level = static_cast<uint8_t>(level);
      l.west = kWest;
      l.north = kNorth;
      l.latStep = l.lonStep = r.step;
      d.layers.push_back(l);
      rasters.push_back(std::move(r));
    }
    tile.dem = d;
    Build(tile).Write(path.string());
    demFile = (path / "DEM.DEM").string();
    host = BundleHost(path);
    MDB_create_work_area(&area);
    if (MDB_open(&area, "DEM", nullptr, host.Get()) != MDB_OK || area.dem.file == nullptr) std::abort();
  }
  ~Opened_t() {
    MDB_close(&area);
    MDB_destroy_work_area(&area);
    std::filesystem::remove_all(path);
  }
  void Prepare(uint8_t level) {
    buffer.assign(MDB_dem_get_min_mem_size(&area, level) + 65536u, 0);
    uint32_t used = 0;
    if (MDB_dem_init_read(&area, level, buffer.data(), static_cast<uint32_t>(buffer.size()), &used) != MDB_OK) std::abort();
  }
  // Positions walked tile by tile, row band by row band, left to right within a band.
  std::vector<scposn_type> Walk(int level) const {
    Raster_t const& r = rasters[static_cast<std::size_t>(level)];
    uint32_t const tiles = r.side / kTile;
    std::size_t const bands = std::size_t{tiles} * tiles * (kTile - 1);
    std::size_t const per = (kPositions + bands - 1) / bands;
    std::vector<scposn_type> out;
    out.reserve(bands * per);
    uint32_t state = 99;
    for (uint32_t tr = 0; tr < tiles; ++tr) {
      for (uint32_t tc = 0; tc < tiles; ++tc) {
        for (uint32_t row = 0; row + 1 < kTile; ++row) {
          for (std::size_t k = 0; k < per && out.size() < kPositions; ++k) {
            state = state * 1103515245u + 12345u;
            int64_t const fy = (state >> 8) % static_cast<uint32_t>(r.step);
            int64_t const x = int64_t(k) * (kTile - 1) * r.step / int64_t(per);
            out.push_back({static_cast<int32_t>(kNorth - int64_t{tr * kTile + row} * r.step - fy),
                           static_cast<int32_t>(kWest + int64_t{tc * kTile} * r.step + x)});
          }
        }
      }
    }
    return out;
  }

  std::filesystem::path path;
  std::string demFile;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_work_area_tag_type area;
  std::vector<uint8_t> buffer;
  std::vector<Raster_t> rasters;
};

Opened_t& Dem() {
  static Opened_t opened;
  return opened;
}

void BM_DemWalk(benchmark::State& state) {
  Opened_t& o = Dem();
  auto const level = static_cast<uint8_t>(state.range(0));
  std::vector<scposn_type> const positions = o.Walk(level);
  o.Prepare(level);
  int64_t sum = 0;
  for (auto _ : state) {
    for (scposn_type const& p : positions) {
      int32_t e = 0;
      if (MDB_dem_get_pnt(&o.area, &p, 1, &e) != MDB_OK) std::abort();
      sum += e;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * positions.size()));
  state.counters["checksum"] = static_cast<double>(sum / static_cast<int64_t>(state.iterations()));
}

// The plain reference: heights in 1/256 metre in one array, the same raster position and
// weights as the engine's (16-bit fractions), four loads and the bilinear blend.
void BM_DemWalkPlain(benchmark::State& state) {
  Opened_t& o = Dem();
  auto const level = static_cast<std::size_t>(state.range(0));
  std::vector<scposn_type> const positions = o.Walk(static_cast<int>(level));
  Raster_t const& r = o.rasters[level];
  std::vector<int32_t> samples(r.heights.size());
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = r.heights[i] * 256;
  int64_t sum = 0;
  for (auto _ : state) {
    for (scposn_type const& p : positions) {
      uint64_t const cpos = (uint64_t{static_cast<uint32_t>(p.lon) - static_cast<uint32_t>(kWest)} << 16) / uint64_t(r.step);
      uint64_t const rpos = (uint64_t(int64_t{kNorth} - p.lat) << 16) / uint64_t(r.step);
      std::size_t const c = cpos >> 16, row = rpos >> 16;
      int64_t const fx = cpos & 0xFFFF, fy = rpos & 0xFFFF;
      int32_t const* s = samples.data() + row * r.side + c;
      int64_t const left = int64_t{s[0]} * 256 + ((int64_t{s[r.side]} - s[0]) * fy >> 8);
      int64_t const right = int64_t{s[1]} * 256 + ((int64_t{s[r.side + 1]} - s[1]) * fy >> 8);
      int64_t const v = left + ((right - left) * fx >> 16);
      sum += v >= 0 ? (v + 128) >> 8 : -((-v + 128) >> 8);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * positions.size()));
  state.counters["checksum"] = static_cast<double>(sum / static_cast<int64_t>(state.iterations()));
}

void BM_DemFirstDecode(benchmark::State& state) {
  Opened_t& o = Dem();
  auto const level = static_cast<uint8_t>(state.range(0));
  Raster_t const& r = o.rasters[level];
  uint32_t const tiles = r.side / kTile;
  std::vector<scposn_type> lines;
  for (uint32_t tr = 0; tr < tiles; ++tr)
    for (uint32_t tc = 0; tc < tiles; ++tc)
      for (uint32_t row = 0; row < kTile; ++row)
        lines.push_back({static_cast<int32_t>(kNorth - int64_t{tr * kTile + row} * r.step),
                         static_cast<int32_t>(kWest + int64_t{tc * kTile} * r.step)});
  int64_t sum = 0;
  for (auto _ : state) {
    o.Prepare(level);  // forgets every decoded line
    for (scposn_type const& p : lines) {
      int32_t e = 0;
      if (MDB_dem_get_pnt(&o.area, &p, 0, &e) != MDB_OK) std::abort();
      sum += e;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.heights.size()));
  state.counters["samples"] = static_cast<double>(r.heights.size());
}

void BM_DemReadBytes(benchmark::State& state) {
  Opened_t& o = Dem();
  std::vector<uint8_t> bytes(std::filesystem::file_size(o.demFile));
  for (auto _ : state) {
    std::FILE* f = std::fopen(o.demFile.c_str(), "rb");
    if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["dem_KB"] = static_cast<double>(bytes.size()) / 1024.0;
}

BENCHMARK(BM_DemWalk)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemWalkPlain)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemFirstDecode)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemReadBytes)->Unit(benchmark::kMillisecond);

}  // namespace mdb_dem_bench
