// The time-zone lookup on a built time-zone image of 64 square zones (an 8 x 8 grid, each
// area with its zone record and a daylight-saving rule; not the shipped world map, which
// does not exist yet): 10^6 lookups along a track inside one zone (the cache path) and 10^5
// lookups at random positions inside the zones (the map path). Reference, in the same run:
// the same polygons in plain arrays with a bounding-box prefilter and a plain crossing-number
// test, each holding its zone's fixed offset. Beside them the first lookup of a thread (the
// map opened) and a plain read of the image's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FND_Bundle.h"
#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneMapStrategy.h"
#include "TLX_MapImage.h"
#include "TLX_ZoneRecords.h"

namespace {

using namespace tlx::mapbuild;

constexpr int kGrid = 8;
constexpr int32_t kStep = 0x1C00, kHalf = 0xC00;  // 24-bit semicircles

int32_t Centre(int i) { return (i - kGrid / 2) * kStep + kStep / 2; }

struct Polygon_t {
  int32_t north, east, south, west;  // 32-bit semicircles
  std::vector<std::pair<int32_t, int32_t>> points;  // lat, lon
  int offset;
};

struct World_t {
  World_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mpl_tz_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    std::vector<ZoneRecord_t> records;
    for (int i = 0; i < kGrid * kGrid; ++i) {
      ZoneRecord_t z = i % 2 ? SouthernZone() : NorthernZone();
      z.hours = static_cast<uint8_t>(i % 12);
      records.push_back(z);
    }
    ZoneTable_t const table = BuildZoneTable(records);
    std::vector<ZoneSquare_t> squares;
    for (int y = 0; y < kGrid; ++y) {
      for (int x = 0; x < kGrid; ++x) {
        int const i = y * kGrid + x;
        squares.push_back({Centre(x), Centre(y), kHalf, static_cast<uint16_t>(table.offsets[i])});
        Polygon_t p;
        int32_t const lon = Centre(x) * 256, lat = Centre(y) * 256, h = kHalf * 256;
        p.north = lat + h, p.south = lat - h, p.east = lon + h, p.west = lon - h;
        p.points = {{lat - h, lon - h}, {lat - h, lon + h}, {lat + h, lon + h}, {lat + h, lon - h}};
        p.offset = (records[i].west ? -1 : 1) * records[i].hours * 3600;
        polygons.push_back(p);
      }
    }
    image = (folder / "tmaptz.img").string();
    WriteMapImage(image, std::vector<Built_t>{Build(ZoneMapTile(squares, table, 2))});
    fnd::Bundle_t::ResetMainForTesting(folder.string());
    glo::AutoPtr<mpl::OpenTimeZoneMapStrategyIntf_t> strategy(new mpl::OpenTimeZoneMapStrategy_t);
    mpl::MapsDataFactory().AddOpenTimeZoneMapStrategy(strategy);
  }
  ~World_t() { std::filesystem::remove_all(folder); }

  // The reference lookup: the first polygon whose box and crossing number hold the point.
  int Reference(int32_t lat, int32_t lon) const {
    for (Polygon_t const& p : polygons) {
      if (lat < p.south || lat > p.north || lon < p.west || lon > p.east) continue;
      bool inside = false;
      std::size_t const n = p.points.size();
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        auto const [yi, xi] = p.points[i];
        auto const [yj, xj] = p.points[j];
        if ((yi > lat) != (yj > lat) &&
            lon < static_cast<double>(xj - xi) * (lat - yi) / static_cast<double>(yj - yi) + xi)
          inside = !inside;
      }
      if (inside) return p.offset;
    }
    return 0;
  }

  std::filesystem::path folder;
  std::string image;
  std::vector<Polygon_t> polygons;
};

World_t& World() {
  static World_t world;
  return world;
}

// A track inside the zone of grid cell (3, 3): 10^6 points on a small circle.
std::vector<std::pair<int32_t, int32_t>> Track() {
  std::vector<std::pair<int32_t, int32_t>> points;
  int32_t const lat = Centre(3) * 256, lon = Centre(3) * 256;
  for (int i = 0; i < 1000000; ++i) points.emplace_back(lat + (i % 1000) * 300, lon + (i % 777) * 300);
  return points;
}

std::vector<std::pair<int32_t, int32_t>> Random() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> cell(0, kGrid - 1);
  std::uniform_int_distribution<int32_t> within(-kHalf * 256 + 1000, kHalf * 256 - 1000);
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < 100000; ++i)
    points.emplace_back(Centre(cell(random)) * 256 + within(random), Centre(cell(random)) * 256 + within(random));
  return points;
}

void Lookups(benchmark::State& state, std::vector<std::pair<int32_t, int32_t>> const& points) {
  World();
  mpl::TimeZone_t zone;
  zone.OffsetFromUtcInSeconds(geo::Position_t(points[0].first, points[0].second), 1625000000L);
  for (auto _ : state) {
    long sum = 0;
    for (auto const& [lat, lon] : points) sum += zone.OffsetFromUtcInSeconds(geo::Position_t(lat, lon), 1625000000L);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void Reference(benchmark::State& state, std::vector<std::pair<int32_t, int32_t>> const& points) {
  World_t const& world = World();
  for (auto _ : state) {
    long sum = 0;
    for (auto const& [lat, lon] : points) sum += world.Reference(lat, lon);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_CachePath(benchmark::State& state) {
  static auto const track = Track();
  Lookups(state, track);
}
void BM_CacheReference(benchmark::State& state) {
  static auto const track = Track();
  Reference(state, track);
}
void BM_MapPath(benchmark::State& state) {
  static auto const random = Random();
  Lookups(state, random);
}
void BM_MapReference(benchmark::State& state) {
  static auto const random = Random();
  Reference(state, random);
}

// The first lookup of a new thread: the map opened through the image.
void BM_FirstLookup(benchmark::State& state) {
  World();
  mpl::TimeZone_t zone;
  for (auto _ : state) {
    std::thread([&] { benchmark::DoNotOptimize(zone.OffsetFromUtcInSeconds(geo::Position_t(0, 0), 1625000000L)); })
        .join();
  }
}

void BM_ReadImageBytes(benchmark::State& state) {
  World_t const& world = World();
  for (auto _ : state) {
    std::thread([&] {
      std::ifstream in(world.image, std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      benchmark::DoNotOptimize(bytes.data());
    }).join();
  }
}

BENCHMARK(BM_CachePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadImageBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
