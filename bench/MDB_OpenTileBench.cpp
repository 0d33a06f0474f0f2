// Opening and closing one map tile of 5,000 subdivisions (levels 0, 1 and 2 with 4,000, 800
// and 200), built by the test map builder with every sub-file: packed into one ".TMP"
// container and as loose sub-files in a bundle maps database listed once. The reference, in
// the same run: opening the same files with fil::CachedReadFile_t and reading the same header
// and table bytes that the engine reads (TRE header and level table, family and resolution
// records, RGN header and extended header, LBL header, NET, NOD and DEM headers), plain.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FIL_CachedReadFile.h"
#include "GLO_SmartPtr.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace {

using namespace tlx::mapbuild;

Tile_t BenchTile() {
  Tile_t tile = SampleTiles().front();
  tile.name = "BENCH";
  tile.levels = {{0, false, 24, 4000}, {1, false, 22, 800}, {2, false, 20, 200}};
  return tile;
}

// One folder per layout for the whole run, removed at exit.
struct Folder_t {
  explicit Folder_t(bool container) {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    Built_t const built = container ? Build(BenchTile(), Container_t{}) : Build(BenchTile());
    built.Write(path.string());
    for (auto const& [ext, bytes] : built.SubFiles()) sizes[ext] = static_cast<unsigned long>(bytes.size());
    host = tlx::mapbuild::BundleHost(path);
  }
  ~Folder_t() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
  std::map<std::string, unsigned long> sizes;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
};

Folder_t& Loose() {
  static Folder_t folder(false);
  return folder;
}
Folder_t& Packed() {
  static Folder_t folder(true);
  return folder;
}

void OpenClose(benchmark::State& state, Folder_t& folder) {
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  for (auto _ : state) {
    if (MDB_open(&area, "BENCH", nullptr, folder.host.Get()) != MDB_OK) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(area.map_id);
    MDB_close(&area);
  }
  MDB_destroy_work_area(&area);
}

void BM_OpenCloseContainer(benchmark::State& state) { OpenClose(state, Packed()); }
void BM_OpenCloseLoose(benchmark::State& state) { OpenClose(state, Loose()); }

// The reads MDB_open makes, as (sub-file, offset from its header, bytes), for the tile above.
struct Read_t {
  char const* ext;
  unsigned long offset, count;
};
// TRE: header 293 and level table 12 bytes; family and resolution records; RGN header 125 and
// extended header 130; LBL: 14 + 10 + the header's 45 records; NET 100 (two handles); NOD
// 127 (two handles); DEM 41.
std::vector<Read_t> const kReads = {
    {".TRE", 0, 2},   {".TRE", 0, 293}, {".TRE", 293, 12}, {".TRE", 0, 2}, {".TRE", 0, 1}, {".TRE", 0, 1},
    {".TRE", 0, 1},   {".RGN", 0, 2},   {".RGN", 0, 125},  {".RGN", 125, 2}, {".RGN", 125, 130},
    {".LBL", 0, 14},  {".LBL", 21, 10}, {".LBL", 31, 629}, {".NET", 0, 2}, {".NET", 0, 100},
    {".NOD", 0, 2},   {".NOD", 0, 127}, {".DEM", 0, 2},    {".DEM", 0, 41}};

void PlainReads(benchmark::State& state, bool container) {
  Folder_t& folder = container ? Packed() : Loose();
  std::string const base = folder.path.string() + "/BENCH";
  // Where each sub-file lies in its file.
  std::map<std::string, unsigned long> at;
  unsigned long position = 53;
  for (char const* ext : {".TRE", ".RGN", ".LBL", ".NET", ".NOD", ".DEM"}) {
    at[ext] = container ? position : 0;
    position += folder.sizes[ext];
  }
  unsigned char buffer[700];
  for (auto _ : state) {
    std::map<std::string, fil::CachedReadFile_t*> files;
    for (Read_t const& r : kReads) {
      auto& file = files[r.ext];
      if (!file) {
        std::string const path = container ? base + ".TMP" : base + r.ext;
        file = new fil::CachedReadFile_t(std::wstring(path.begin(), path.end()), 12);
        if (container) file->ReadAt(0, buffer, 53);
      }
      benchmark::DoNotOptimize(file->ReadAt(at[r.ext] + r.offset, buffer, r.count));
    }
    // The engine keeps two handles on NET and NOD.
    for (char const* ext : {".NET", ".NOD"}) {
      std::string const path = container ? base + ".TMP" : base + ext;
      fil::CachedReadFile_t second(std::wstring(path.begin(), path.end()), 12);
      if (container) second.ReadAt(0, buffer, 53);
    }
    for (auto& [ext, file] : files) delete file;
  }
}

void BM_PlainReadsContainer(benchmark::State& state) { PlainReads(state, true); }
void BM_PlainReadsLoose(benchmark::State& state) { PlainReads(state, false); }

// Alternating, so that the shared machine's load falls on both alike.
BENCHMARK(BM_OpenCloseContainer);
BENCHMARK(BM_PlainReadsContainer);
BENCHMARK(BM_OpenCloseLoose);
BENCHMARK(BM_PlainReadsLoose);

}  // namespace

BENCHMARK_MAIN();
