// Building a track of 100,000 points with push_back, walking it with the iterators
// (which skip the overlap copies of the storage segments) and editing single points.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <vector>

#include "GDB_Track.h"

namespace {

constexpr int kPoints = 100000;

// A recorded point: one a second, altitude, heart rate and cadence.
gdb::Trackpoint_t MakePoint(int i) {
  gdb::Trackpoint_t p;
  p.Position = geo::Position_t(500000000 + i * 300, 100000000 + i * 170);
  p.Time.Value(glo::Time_t(1600000000 + i));
  p.Altitude.Value(200.0 + (i % 500) * 0.1);
  p.HeartRate.Value(static_cast<unsigned char>(100 + i % 60));
  p.Cadence.Value(static_cast<unsigned char>(80 + i % 20));
  return p;
}

gdb::Track_t MakeTrack() {
  gdb::Track_t track;
  for (int i = 0; i < kPoints; ++i) track.push_back(MakePoint(i));
  return track;
}

double MaxRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PushBack100k(benchmark::State& state) {
  std::size_t heapHeld = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    gdb::Track_t track = MakeTrack();
    heapHeld = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(track.PointCount());
  }
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["track_heap_MB"] = static_cast<double>(heapHeld) / (1024.0 * 1024.0);
  state.counters["max_rss_MB"] = MaxRssMB();
}
BENCHMARK(BM_PushBack100k)->Unit(benchmark::kMillisecond);

void BM_Iterate100k(benchmark::State& state) {
  const gdb::Track_t track = MakeTrack();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (gdb::Track_t::const_iterator it = track.begin(); it != track.end(); ++it) sum += it->Position.Lat();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["max_rss_MB"] = MaxRssMB();
}
BENCHMARK(BM_Iterate100k)->Unit(benchmark::kMillisecond);

// The whole-track statistics from the cached statistics of the storage segments.
void BM_RecalcStats100k(benchmark::State& state) {
  const gdb::Track_t track = MakeTrack();
  for (auto _ : state) {
    track.RecalcStats();
    benchmark::DoNotOptimize(track.PointCount());
  }
}
BENCHMARK(BM_RecalcStats100k)->Unit(benchmark::kMillisecond);

// Indexing walks whole storage segments by their counts.
void BM_IndexNearTheEnd100k(benchmark::State& state) {
  gdb::Track_t track = MakeTrack();
  for (auto _ : state) benchmark::DoNotOptimize(track[kPoints - 7].Position.Lat());
}
BENCHMARK(BM_IndexNearTheEnd100k)->Unit(benchmark::kMicrosecond);

// 1,000 single-point updates at random places of the track: each replaces the point,
// recomputes its storage segment and the whole-track summary (ascent and descent
// included). One iteration is the 1,000 updates, so its time in milliseconds is the
// time of one update in microseconds.
void BM_Update1000On100k(benchmark::State& state) {
  gdb::Track_t track = MakeTrack();
  track.RecalcStats();
  std::mt19937 rng(5);
  std::vector<std::size_t> places;
  for (int i = 0; i < 1000; ++i) places.push_back(rng() % kPoints);
  int round = 0;
  for (auto _ : state) {
    for (std::size_t place : places) {
      gdb::Trackpoint_t point = track[place];
      point.Altitude.Value(point.Altitude.Value() + (round % 2 == 0 ? 1.5 : -1.5));
      track.update(track.begin() + place, point);
    }
    ++round;
    benchmark::DoNotOptimize(track.Ascent());
  }
}
BENCHMARK(BM_Update1000On100k)->Unit(benchmark::kMillisecond);

}  // namespace
