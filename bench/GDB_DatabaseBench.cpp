// The geodata database at size: inserting 1,000 tracks of 1,000 points and 100,000
// waypoints, then 10,000 box finds over each table. The reference for the waypoint finds
// is a plain scan of every waypoint with the same boxes, in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <random>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Filter.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Box.h"

namespace {

constexpr int kTracks = 1000;
constexpr int kTrackPoints = 1000;
constexpr int kWaypoints = 100000;
constexpr int kFinds = 10000;
// The area: 10 by 10 degrees from (45, 5); one degree is 11930465 semicircles.
constexpr int32_t kDegree = 11930465;
// The largest latitude is 55 degrees, 656,175,575 semicircles. Adding a box side or a track's
// whole drift still leaves it far below the int32_t limit of 2,147,483,647, so the sums below need
// no wider type.
constexpr int32_t kSouth = 45 * kDegree;
constexpr int32_t kWest = 5 * kDegree;
constexpr int32_t kSpan = 10 * kDegree;

// Linux reports ru_maxrss in KiB, hence the single division. It is the peak of the whole process
// and never falls, so a benchmark's figure also covers whatever ran before it.
double MaxRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A track: a random walk of about 30 m a step from a random start.
gdb::Track_t MakeTrack(std::mt19937& random) {
  std::uniform_int_distribution<int32_t> start(0, kSpan);
  // Each axis moves by at most 3000 semicircles, about 28 m north-south. Over 1,000 steps the
  // drift stays within 3,000,000 semicircles, a quarter of a degree, so a track that starts at the
  // edge can leave the area by that much.
  std::uniform_int_distribution<int32_t> step(-3000, 3000);
  int32_t lat = kSouth + start(random);
  int32_t lon = kWest + start(random);
  gdb::Track_t track;
  for (int i = 0; i < kTrackPoints; ++i) {
    gdb::Trackpoint_t point;
    lat += step(random);
    lon += step(random);
    point.Position = geo::Position_t(lat, lon);
    point.Time.Value(glo::Time_t(1600000000L + i));
    track.push_back(point);
  }
  track.RecalcStats();
  return track;
}

// Built on the first call and kept until exit. The fixed seed gives each run of a build the same
// tracks, and the one generator passed from track to track makes them differ from each other.
std::vector<gdb::Track_t> const& Tracks() {
  static std::vector<gdb::Track_t> const tracks = [] {
    std::mt19937 random(7);
    std::vector<gdb::Track_t> made;
    made.reserve(kTracks);
    for (int i = 0; i < kTracks; ++i) made.push_back(MakeTrack(random));
    return made;
  }();
  return tracks;
}

std::vector<geo::Position_t> const& WaypointPositions() {
  static std::vector<geo::Position_t> const positions = [] {
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> offset(0, kSpan);
    std::vector<geo::Position_t> made;
    made.reserve(kWaypoints);
    for (int i = 0; i < kWaypoints; ++i) made.emplace_back(kSouth + offset(random), kWest + offset(random));
    return made;
  }();
  return positions;
}

// Query boxes of about 10 km by 7 km anywhere in the area.
std::vector<geo::Box_t> const& Boxes() {
  static std::vector<geo::Box_t> const boxes = [] {
    std::mt19937 random(13);
    std::uniform_int_distribution<int32_t> offset(0, kSpan);
    // 11930465 / 11 = 1,084,587 semicircles, about 0.09 degrees. The area is 110 sides wide and
    // high, so 100,000 waypoints over 12,100 such squares give roughly 8 hits per find, a quick
    // check on hits_per_find.
    int32_t const side = kDegree / 11;
    std::vector<geo::Box_t> made;
    made.reserve(kFinds);
    for (int i = 0; i < kFinds; ++i) {
      geo::Position_t const sw(kSouth + offset(random), kWest + offset(random));
      // The corners go in as north-east, then south-west. A box whose south-west corner lies near
      // the north or east edge reaches beyond the area and finds less.
      made.emplace_back(geo::Position_t(sw.Lat() + side, sw.Lon() + side), sw);
    }
    return made;
  }();
  return boxes;
}

// The index makes each key distinct, W0 to W99999. The text is built during the insert loop, so
// its cost is part of the measured insertion.
gdb::WaypointId_t WaypointKey(int i) { return gdb::WaypointId_t(gdb::Name_t(L"W" + std::to_wstring(i))); }

void InsertTracks(gdb::Database_t& db) {
  auto const& tracks = Tracks();
  for (int i = 0; i < kTracks; ++i) {
    db.trk_insert(gdb::TrackId_t(gdb::Name_t(L"T" + std::to_wstring(i)), gdb::TrackType_t::Type_t(0)), tracks[i]);
  }
  db.transaction_complete();
}

void InsertWaypoints(gdb::Database_t& db) {
  auto const& positions = WaypointPositions();
  for (int i = 0; i < kWaypoints; ++i) db.wpt_insert(WaypointKey(i), gdb::Waypoint_t(positions[i]));
  db.transaction_complete();
}

// One database with both tables, filled on the first call and shared by the find benchmarks. They
// call this before their timing loop, so filling stays out of the find times, and either can run
// alone.
gdb::Database_t& Filled() {
  static std::unique_ptr<gdb::Database_t> const db = [] {
    auto made = std::make_unique<gdb::Database_t>(gdb::Name_t(L"Waypoint"), 32);
    InsertTracks(*made);
    InsertWaypoints(*made);
    return made;
  }();
  return *db;
}

void BM_InsertTracks(benchmark::State& state) {
  // Builds the tracks before the clock starts; otherwise the first iteration would pay for them.
  Tracks();
  for (auto _ : state) {
    // A new database per iteration, so each insertion starts from empty. Its construction and
    // destruction are timed too.
    gdb::Database_t db(gdb::Name_t(L"Waypoint"), 32);
    InsertTracks(db);
    benchmark::DoNotOptimize(db.empty());
  }
  // The value is the work of one iteration, which the library multiplies by the iterations and
  // divides by the time: 1,000,000 points in 2 s show as 500,000 per second.
  state.counters["points_per_s"] = benchmark::Counter(double(kTracks) * kTrackPoints,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void BM_InsertWaypoints(benchmark::State& state) {
  WaypointPositions();
  for (auto _ : state) {
    gdb::Database_t db(gdb::Name_t(L"Waypoint"), 32);
    InsertWaypoints(db);
    benchmark::DoNotOptimize(db.empty());
  }
  state.counters["waypoints_per_s"] = benchmark::Counter(kWaypoints, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WaypointBoxFinds(benchmark::State& state) {
  gdb::Database_t const& db = Filled();
  gdb::Filter_t const all;
  std::size_t hits = 0;
  for (auto _ : state) {
    // Reset so that the counter holds the hits of one pass, whatever the number of iterations.
    hits = 0;
    for (geo::Box_t const& box : Boxes()) hits += db.wpt_find(box, all).size();
  }
  state.counters["finds_per_s"] = benchmark::Counter(kFinds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hits_per_find"] = double(hits) / kFinds;
  state.counters["max_rss_MB"] = MaxRssMB();
}

// The reference: the first 100 boxes, each tested against every waypoint position held
// in a plain vector (no index, no keys).
constexpr int kScans = 100;

void BM_WaypointBoxScan(benchmark::State& state) {
  auto const& positions = WaypointPositions();
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int i = 0; i < kScans; ++i) {
      geo::Box_t const& box = Boxes()[i];
      for (geo::Position_t const& position : positions) hits += box.Contains(position) ? 1 : 0;
    }
  }
  // One iteration makes 100 x 100,000 = 10,000,000 tests. Dividing by scans rather than tests
  // keeps the rate comparable with the indexed finds, though the hits average covers only these
  // 100 boxes.
  state.counters["finds_per_s"] = benchmark::Counter(kScans, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hits_per_find"] = double(hits) / kScans;
}

void BM_TrackBoxFinds(benchmark::State& state) {
  gdb::Database_t const& db = Filled();
  gdb::Filter_t const all;
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (geo::Box_t const& box : Boxes()) hits += db.trk_find(box, all).size();
  }
  state.counters["finds_per_s"] = benchmark::Counter(kFinds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hits_per_find"] = double(hits) / kFinds;
  state.counters["max_rss_MB"] = MaxRssMB();
}

}  // namespace

// A fixed count of three replaces the library's own search for an iteration count, which keeps
// these long passes bounded.
BENCHMARK(BM_InsertTracks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertWaypoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WaypointBoxFinds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WaypointBoxScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrackBoxFinds)->Unit(benchmark::kMillisecond)->Iterations(3);
