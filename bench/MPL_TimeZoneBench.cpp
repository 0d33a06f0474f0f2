// The time-zone lookup on a built time-zone image of 64 square zones (an 8 x 8 grid, each
// area with its zone record and a daylight-saving rule) and on the shipped world map
// resources/tmaptz.img: 10^6 lookups along a track inside one zone (the cache path) and 10^5
// lookups at random positions inside the zones, on the world map at random land places
// (the map path). Reference, in the same run:
// the same polygons in plain arrays with a bounding-box prefilter and a plain crossing-number
// test, each holding its zone's fixed offset. Beside them the first lookup of a thread (the
// map opened) and a plain read of the image's bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "MDB_Areas.h"
#include "MDB_Geometry.h"
#include "MDB_MapInfo.h"
#include "MPL_Filter.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneRecord.h"
#include "MPL_Map.h"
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

// The plain crossing-number test of the references.
bool Inside(Polygon_t const& p, int32_t lat, int32_t lon) {
  bool inside = false;
  std::size_t const n = p.points.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    auto const [yi, xi] = p.points[i];
    auto const [yj, xj] = p.points[j];
    if ((yi > lat) != (yj > lat) && lon < static_cast<double>(xj - xi) * (lat - yi) / static_cast<double>(yj - yi) + xi)
      inside = !inside;
  }
  return inside;
}

// Reads the file's bytes on a new thread.
void ReadOnAThread(std::string const& path) {
  std::thread([&] {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    benchmark::DoNotOptimize(bytes.data());
  }).join();
}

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
      if (Inside(p, lat, lon)) return p.offset;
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
  for (auto _ : state) ReadOnAThread(world.image);
}

// The shipped world map. Reference: every zone area of the map read once through the engine
// (the copy whose zone record holds at the benchmark's instant, with that record's offset
// then), in plain arrays behind a bounding-box prefilter over a grid of one-degree buckets,
// and a plain crossing-number test.
constexpr long kInstant = 1625000000L;

struct Shipped_t {
  Shipped_t() {
    World();  // the built image's strategy registration
    resources = std::string(TLX_SOURCE_DIR) + "/resources";
    image = resources + "/tmaptz.img";
    mpl::Map_t map = mpl::OpenTimeZoneMapStrategy_t().OpenTimeZoneMap(base::string::FromUtf8(image));
    MDB_work_area_tag_type* wa = &map.WorkArea();
    wa->cur_lvl = wa->min_lvl;
    scposn_type const centre{0, 0};
    MDB_set_srch_bbox(wa, &centre, 0, 0);
    wa->srch_bbox = MDB_bbox_type{0x3FFFFFFF, 0x7FFFFFFF, -0x40000000, -0x7FFFFFFF};
    wa->area_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
    mpl::FilterElement_t zones(0x8D, 0);
    zones.All();
    wa->area_filter.insert(zones);
    mdb_ual_type_tag record;
    for (unsigned s = MDB_get_1st_area(wa, &record, 0x101, nullptr); s == MDB_OK; s = MDB_get_nxt_area(wa, &record, 0x101, nullptr)) {
      mpl::ZoneAnswer_t answer;
      if (mpl::get_timezone_info(wa, record.tz_ref, static_cast<uint32_t>(kInstant - 631065600L), &answer) != 0 || !answer.found) continue;
      Polygon_t p;
      p.north = record.bbox.north, p.south = record.bbox.south, p.east = record.bbox.east, p.west = record.bbox.west;
      for (scposn_type const& q : record.pnts) p.points.emplace_back(q.lat, q.lon);
      bool const daylight = answer.start <= kInstant - 631065600L && kInstant - 631065600L < answer.end;
      p.offset = answer.standardMinutes * 60 + (daylight ? answer.daylightMinutes * 60 : 0);
      polygons.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      Polygon_t const& p = polygons[i];
      for (int y = Bucket(p.south, 90); y <= Bucket(p.north, 90); ++y)
        for (int x = Bucket(p.west, 180); x <= Bucket(p.east, 180); ++x) buckets[static_cast<std::size_t>(y * 360 + x)].push_back(static_cast<uint32_t>(i));
    }
  }
  static int Bucket(int32_t semicircles, int half) {
    return std::clamp(static_cast<int>(std::floor(semicircles / 11930464.711111112)) + half, 0, 2 * half - 1);
  }
  int Reference(int32_t lat, int32_t lon) const {
    for (uint32_t i : buckets[static_cast<std::size_t>(Bucket(lat, 90) * 360 + Bucket(lon, 180))]) {
      Polygon_t const& p = polygons[i];
      if (lat < p.south || lat > p.north || lon < p.west || lon > p.east) continue;
      if (Inside(p, lat, lon)) return p.offset;
    }
    return 0;
  }
  // The same test with the prefilter over all polygons in turn, without the buckets.
  int LinearReference(int32_t lat, int32_t lon) const {
    for (Polygon_t const& p : polygons) {
      if (lat < p.south || lat > p.north || lon < p.west || lon > p.east) continue;
      if (Inside(p, lat, lon)) return p.offset;
    }
    return 0;
  }
  std::string resources, image;
  std::vector<Polygon_t> polygons;
  std::vector<std::vector<uint32_t>> buckets = std::vector<std::vector<uint32_t>>(180 * 360);
};

Shipped_t& Shipped() {
  static Shipped_t shipped;
  return shipped;
}

int32_t Semicircles(double degrees) { return static_cast<int32_t>(degrees * 11930464.711111112); }

// 10^6 points on small circles around Berlin, within 20 km.
std::vector<std::pair<int32_t, int32_t>> BerlinTrack() {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < 1000000; ++i) {
    double const a = i * 0.001;
    points.emplace_back(Semicircles(52.52 + 0.15 * std::sin(a)), Semicircles(13.40 + 0.2 * std::cos(a * 1.3)));
  }
  return points;
}

// 10^5 land places: the oracle test's places near borders and coasts (not in the sea zones),
// moved at random by up to 0.05 degrees: where the map is densest.
std::vector<std::pair<int32_t, int32_t>> LandPlaces() {
  std::ifstream in(std::string(TLX_SOURCE_DIR) + "/tests/data/tmaptz/border.txt");
  in.imbue(std::locale::classic());
  std::vector<std::pair<double, double>> land;
  double lat, lon;
  std::string zone;
  while (in >> lat >> lon >> zone) {
    if (zone.rfind("Etc/", 0) != 0) land.emplace_back(lat, lon);
  }
  std::mt19937 random(11);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < 100000 && !land.empty(); ++i) {
    auto const [a, b] = land[random() % land.size()];
    points.emplace_back(Semicircles(std::clamp(a + jitter(random), -89.9, 89.9)), Semicircles(std::clamp(b + jitter(random), -179.9, 179.9)));
  }
  return points;
}

void ShippedLookups(benchmark::State& state, std::vector<std::pair<int32_t, int32_t>> const& points) {
  Shipped_t const& shipped = Shipped();
  fnd::Bundle_t::ResetMainForTesting(shipped.resources);
  mpl::TimeZone_t zone;
  zone.OffsetFromUtcInSeconds(geo::Position_t(points[0].first, points[0].second), kInstant);
  fnd::Bundle_t::ResetMainForTesting(World().folder.string());
  long differ = 0;
  for (auto const& [lat, lon] : points)
    differ += zone.OffsetFromUtcInSeconds(geo::Position_t(lat, lon), kInstant) != shipped.Reference(lat, lon);
  state.counters["differ_from_reference"] = static_cast<double>(differ);
  for (auto _ : state) {
    long sum = 0;
    for (auto const& [lat, lon] : points) sum += zone.OffsetFromUtcInSeconds(geo::Position_t(lat, lon), kInstant);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void ShippedReference(benchmark::State& state, std::vector<std::pair<int32_t, int32_t>> const& points) {
  Shipped_t const& shipped = Shipped();
  state.counters["polygons"] = static_cast<double>(shipped.polygons.size());
  for (auto _ : state) {
    long sum = 0;
    for (auto const& [lat, lon] : points) sum += shipped.Reference(lat, lon);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_WorldCachePath(benchmark::State& state) {
  static auto const track = BerlinTrack();
  ShippedLookups(state, track);
}
void BM_WorldCacheReference(benchmark::State& state) {
  static auto const track = BerlinTrack();
  ShippedReference(state, track);
}
void BM_WorldMapPath(benchmark::State& state) {
  static auto const places = LandPlaces();
  ShippedLookups(state, places);
}
void BM_WorldMapReference(benchmark::State& state) {
  static auto const places = LandPlaces();
  ShippedReference(state, places);
}

void BM_WorldMapLinearReference(benchmark::State& state) {
  static auto const places = LandPlaces();
  Shipped_t const& shipped = Shipped();
  for (auto _ : state) {
    long sum = 0;
    for (auto const& [lat, lon] : places) sum += shipped.LinearReference(lat, lon);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(places.size()));
}

// The first lookup of a new thread on the world map, beside a plain read of its bytes.
void BM_WorldFirstLookup(benchmark::State& state) {
  Shipped_t const& shipped = Shipped();
  fnd::Bundle_t::ResetMainForTesting(shipped.resources);
  mpl::TimeZone_t zone;
  for (auto _ : state) {
    std::thread([&] {
      benchmark::DoNotOptimize(zone.OffsetFromUtcInSeconds(geo::Position_t(Semicircles(52.52), Semicircles(13.4)), kInstant));
    }).join();
  }
  fnd::Bundle_t::ResetMainForTesting(World().folder.string());
}

void BM_WorldReadImageBytes(benchmark::State& state) {
  Shipped_t const& shipped = Shipped();
  for (auto _ : state) ReadOnAThread(shipped.image);
}

BENCHMARK(BM_CachePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadImageBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldCachePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldCacheReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMapLinearReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WorldFirstLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldReadImageBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
