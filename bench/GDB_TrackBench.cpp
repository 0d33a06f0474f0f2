// Building a track of 100,000 points with push_back, walking it with the iterators
// (which skip the overlap copies of the storage segments) and editing single points, at
// 10,000, 100,000 and 1,000,000 points beside a flat std::vector doing the same.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GDB_AscentBatches.h"
#include "GDB_BatchWorkers.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GEO_AscentDescent.h"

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

gdb::Track_t MakeTrack(int points = kPoints) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) track.push_back(MakePoint(i));
  return track;
}

// One track per size, built once for the whole run (1,000,000 points take a while).
gdb::Track_t const& SharedTrack(int points) {
  static std::map<int, gdb::Track_t> tracks;
  auto found = tracks.find(points);
  if (found == tracks.end()) {
    found = tracks.emplace(points, MakeTrack(points)).first;
    found->second.RecalcStats();
    found->second.RecalcMetaData();
  }
  return found->second;
}

// A track of uneven legs, as a recorded ride has: each leg the step of MakePoint's times
// a random factor in [0.5, 1.5], the same times, altitudes and sensor values.
gdb::Track_t const& SharedUnevenTrack(int points) {
  static std::map<int, gdb::Track_t> tracks;
  auto found = tracks.find(points);
  if (found == tracks.end()) {
    gdb::Track_t track;
    std::mt19937 rng(96);
    std::uniform_real_distribution<double> factor(0.5, 1.5);
    double x = 500000000.0;
    double y = 100000000.0;
    for (int i = 0; i < points; ++i) {
      gdb::Trackpoint_t p = MakePoint(i);
      p.Position = geo::Position_t(static_cast<int>(x), static_cast<int>(y));
      const double f = factor(rng);
      x += 300.0 * f;
      y += 170.0 * f;
      track.push_back(p);
    }
    found = tracks.emplace(points, std::move(track)).first;
    found->second.RecalcStats();
    found->second.RecalcMetaData();
  }
  return found->second;
}

std::vector<gdb::Trackpoint_t> MakeVector(int points) {
  std::vector<gdb::Trackpoint_t> v;
  v.reserve(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) v.push_back(MakePoint(i));
  return v;
}

// Places spread at random over [0, limit).
std::vector<std::size_t> Places(std::size_t limit, std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < count; ++i) places.push_back(rng() % limit);
  return places;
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

// What one storage segment costs: the statistics of its 100 points recomputed, the part
// of an edit that no storage layout saves.
void BM_SegmentRecalcStats(benchmark::State& state) {
  gdb::TrackSegment_t segment;
  for (int i = 0; i < 100; ++i) segment.push_back(MakePoint(i));
  for (auto _ : state) {
    segment.RecalcStats();
    benchmark::DoNotOptimize(segment.stats().Distance);
  }
}
BENCHMARK(BM_SegmentRecalcStats)->Unit(benchmark::kMicrosecond);

// ---- Single-point edits at 10,000, 100,000 and 1,000,000 points ----
// Each iteration is one edit at the next of 256 random places, with the recomputation
// the edit makes (recalc true), and the summary read (Distance). Finding the iterator by
// index is left out of the time (it walks the storage segments by their counts, see
// BM_IndexNearTheEnd100k, and costs the same whatever the edit). Ascent and descent are
// computed when they are next asked for, which BM_AscentAfterAnEdit measures. The
// BM_Vector* cases make the same edit on a flat std::vector of the points: the
// reference.

void BM_UpdateOne(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  gdb::Track_t track = SharedTrack(points);
  const std::vector<std::size_t> places = Places(static_cast<std::size_t>(points), 256, 11);
  std::size_t next = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t place = places[next++ % places.size()];
    gdb::Track_t::iterator it = track.begin() + place;
    gdb::Trackpoint_t point = *it;
    point.Altitude.Value(point.Altitude.Value() + (round++ % 2 == 0 ? 1.5 : -1.5));
    state.ResumeTiming();
    track.update(it, point);
    benchmark::DoNotOptimize(track.Distance());
  }
}
BENCHMARK(BM_UpdateOne)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_VectorUpdateOne(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  std::vector<gdb::Trackpoint_t> v = MakeVector(points);
  const std::vector<std::size_t> places = Places(static_cast<std::size_t>(points), 256, 11);
  std::size_t next = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t place = places[next++ % places.size()];
    gdb::Trackpoint_t point = v[place];
    point.Altitude.Value(point.Altitude.Value() + (round++ % 2 == 0 ? 1.5 : -1.5));
    state.ResumeTiming();
    v[place] = point;
    benchmark::DoNotOptimize(v[place].Altitude.Value());
  }
}
BENCHMARK(BM_VectorUpdateOne)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// One point inserted at a random place and erased again (both with recalc); the second
// argument 1 keeps the places within the first 1 % of the track.
void BM_InsertEraseOne(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::size_t span = state.range(1) == 1 ? static_cast<std::size_t>(points) / 100 : static_cast<std::size_t>(points);
  gdb::Track_t track = SharedTrack(points);
  const std::vector<std::size_t> places = Places(span, 256, 12);
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t place = places[next++ % places.size()];
    gdb::Trackpoint_t point = MakePoint(static_cast<int>(place));
    point.Position = geo::Position_t(point.Position.Lat() + 40, point.Position.Lon() - 30);
    const gdb::Track_t::iterator at = track.begin() + place;
    state.ResumeTiming();
    gdb::Track_t::iterator it = track.insert(at, point);
    track.erase(it);
    benchmark::DoNotOptimize(track.Distance());
  }
}
BENCHMARK(BM_InsertEraseOne)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_VectorInsertEraseOne(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::size_t span = state.range(1) == 1 ? static_cast<std::size_t>(points) / 100 : static_cast<std::size_t>(points);
  std::vector<gdb::Trackpoint_t> v = MakeVector(points);
  const std::vector<std::size_t> places = Places(span, 256, 12);
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t place = places[next++ % places.size()];
    gdb::Trackpoint_t point = MakePoint(static_cast<int>(place));
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(place);
    state.ResumeTiming();
    v.erase(v.insert(at, point));
    benchmark::DoNotOptimize(v.size());
  }
}
BENCHMARK(BM_VectorInsertEraseOne)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);

// The places of 10,000 distinct points of a 1,000,000-point track, in track order.
std::vector<std::size_t> ScatteredPlaces() {
  std::mt19937 rng(13);
  std::vector<std::size_t> places;
  std::vector<bool> taken(1000000, false);
  while (places.size() < 10000) {
    const std::size_t place = rng() % taken.size();
    if (taken[place]) continue;
    taken[place] = true;
    places.push_back(place);
  }
  std::sort(places.begin(), places.end());
  return places;
}

// 10,000 scattered points erased one by one from a 1,000,000-point track, walking it
// from the start as an editor deleting selected points does (each erase with recalc; the
// iterator it returns is stepped on to the next place), then the ascent once; one
// iteration is the whole run.
void BM_EraseScattered10000(benchmark::State& state) {
  const std::vector<std::size_t> places = ScatteredPlaces();
  for (auto _ : state) {
    state.PauseTiming();
    gdb::Track_t track = SharedTrack(1000000);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    gdb::Track_t::iterator it = track.begin();
    std::size_t at = 0;  // the original place of the point at it
    for (std::size_t place : places) {
      it = it + (place - at);
      it = track.erase(it);
      at = place + 1;
    }
    const auto erased = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(track.Ascent());
    benchmark::DoNotOptimize(track.PointCount());
    const auto end = std::chrono::steady_clock::now();
    state.counters["erases_ms"] = std::chrono::duration<double, std::milli>(erased - start).count();
    state.counters["ascent_ms"] = std::chrono::duration<double, std::milli>(end - erased).count();
  }
}
BENCHMARK(BM_EraseScattered10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_VectorEraseScattered10000(benchmark::State& state) {
  const std::vector<gdb::Trackpoint_t> original = MakeVector(1000000);
  const std::vector<std::size_t> places = ScatteredPlaces();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<gdb::Trackpoint_t> v = original;
    state.ResumeTiming();
    // From the back, so that the places ahead keep their indices.
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(*place));
    }
    benchmark::DoNotOptimize(v.size());
  }
}
BENCHMARK(BM_VectorEraseScattered10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The threads of this process other than the calling one that are not asleep (running or
// ready to run, by their state in /proc/self/task).
std::size_t OtherThreadsAwake() {
  std::size_t awake = 0;
  const std::string self = std::to_string(::gettid());
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (dirent const* entry = ::readdir(tasks)) {
    const std::string tid = entry->d_name;
    if (tid == "." || tid == ".." || tid == self) continue;
    std::FILE* stat = std::fopen(("/proc/self/task/" + tid + "/stat").c_str(), "r");
    if (stat == nullptr) continue;
    char line[512] = {};
    const std::size_t got = std::fread(line, 1, sizeof(line) - 1, stat);
    std::fclose(stat);
    // The state follows the command name's closing parenthesis.
    const std::string text(line, got);
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'R') ++awake;
  }
  ::closedir(tasks);
  return awake;
}

// The first Ascent() and Descent() after one point was inserted at, or erased from, a
// random place (second argument 0: inserted, 1: erased; the edit itself, with its
// recomputation of the storage segment and the summary, is outside the timed part). Every
// batch of 1,000 points after the place holds other points now and is computed again,
// from the leg lengths and altitudes that the storage segments keep, many of them at once
// on the track library's batch workers; the batches before it are reused. The wall time
// ("Time") is the one to read: "CPU" counts the calling thread alone.
// The inserted point is a copy of the one it comes before (on SharedTrack, MakePoint of
// its place). `worker_items`: the items of each timed call that the workers ran.
// With `pause`, the edit before each timed call comes that long after the last ascent, so
// that it finds the workers asleep and the track's data no longer in the caches, as a
// user's edit does (seconds after the last one); `awake_threads` then counts, per edit,
// the threads of the process but this one that were not asleep just before it (0 when
// the workers sleep, as they must).
void AscentAfterAnEdit(benchmark::State& state, gdb::Track_t const& shared,
                       std::chrono::microseconds pause = std::chrono::microseconds{0}) {
  const int points = static_cast<int>(state.range(0));
  const bool erase = state.range(1) == 1;
  gdb::Track_t track = shared;
  benchmark::DoNotOptimize(track.Ascent());
  const std::vector<std::size_t> places = Places(static_cast<std::size_t>(points), 256, 14);
  std::size_t next = 0;
  std::size_t awake = 0;
  std::size_t edits = 0;
  std::size_t workerItems = 0;  // items of the timed calls that the workers ran
  std::size_t calls = 0;
  auto pauseFirst = [&] {
    if (pause.count() == 0) return;
    std::this_thread::sleep_for(pause);
    awake += OtherThreadsAwake();
    ++edits;
  };
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t place = places[next++ % places.size()];
    const gdb::Trackpoint_t extra = *(track.begin() + place);
    // An extra point, then (erasing) it is settled and erased again; inserting, it is
    // erased and settled after the timed part. The track keeps its size.
    if (!erase) pauseFirst();
    track.insert(track.begin() + place, extra);
    if (erase) {
      benchmark::DoNotOptimize(track.Ascent());
      pauseFirst();
      track.erase(track.begin() + place);
    }
    const std::size_t onWorkers = gdb::BatchWorkers_t::ItemsOnWorkers();
    state.ResumeTiming();
    benchmark::DoNotOptimize(track.Ascent());
    benchmark::DoNotOptimize(track.Descent());
    state.PauseTiming();
    workerItems += gdb::BatchWorkers_t::ItemsOnWorkers() - onWorkers;
    ++calls;
    if (!erase) {
      track.erase(track.begin() + place);
      benchmark::DoNotOptimize(track.Ascent());
    }
    state.ResumeTiming();
  }
  if (calls > 0) state.counters["worker_items"] = static_cast<double>(workerItems) / static_cast<double>(calls);
  if (edits > 0) state.counters["awake_threads"] = static_cast<double>(awake) / static_cast<double>(edits);
}
void BM_AscentAfterAnEdit(benchmark::State& state) {
  AscentAfterAnEdit(state, SharedTrack(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AscentAfterAnEdit)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// The same with the workers asleep before each edit: a pause of 5 ms before it (five times
// the longest the workers wait for a call without sleeping), the case of a user who edits a
// point and then looks. In BM_AscentAfterAnEdit the untimed ascent just before the timed
// one (the settling of the extra point) leaves the workers just gone to sleep, on cores
// not yet idle, and the track's profiles in the caches.
void BM_AscentAfterAnEditWorkersAsleep(benchmark::State& state) {
  AscentAfterAnEdit(state, SharedTrack(static_cast<int>(state.range(0))), std::chrono::milliseconds(5));
}
BENCHMARK(BM_AscentAfterAnEditWorkersAsleep)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

// The same in one process with the register width of the four-at-once profile pass as the
// third argument (4: the copy of four doubles a register, 8: eight, where the processor has
// them), so that both widths can be measured in turns in one process
// (--benchmark_enable_random_interleaving), on the same track and with the same edits.
// BM_AscentAfterAnEdit with a switch of the pass set as given, and on again after.
void AscentAfterAnEditSwitched(benchmark::State& state, void (*set)(bool), bool on) {
  set(on);
  BM_AscentAfterAnEdit(state);
  set(true);
}
void BM_AscentAfterAnEditByWidth(benchmark::State& state) {
  AscentAfterAnEditSwitched(state, geo::AscentDescentWidestVectors, state.range(2) == 8);
}
BENCHMARK(BM_AscentAfterAnEditByWidth)
    ->Args({1000000, 0, 4})
    ->Args({1000000, 0, 8})
    ->Args({1000000, 1, 4})
    ->Args({1000000, 1, 8})
    ->Unit(benchmark::kMillisecond);

// The same in one process with the look-ahead as the third argument (0: each thread
// reads an item's profiles when it computes it; 1: it asks for the next item's before it
// computes the one it holds), to be measured in turns (--benchmark_enable_random_interleaving).
void BM_AscentAfterAnEditByLookAhead(benchmark::State& state) {
  AscentAfterAnEditSwitched(state, gdb::AscentBatches_t::LookAhead, state.range(2) == 1);
}
BENCHMARK(BM_AscentAfterAnEditByLookAhead)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 0, 1})
    ->Args({1000000, 1, 0})
    ->Args({1000000, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The same on a track of uneven legs (SharedUnevenTrack), as a recorded ride has.
void BM_AscentAfterAnEditUnevenLegs(benchmark::State& state) {
  AscentAfterAnEdit(state, SharedUnevenTrack(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AscentAfterAnEditUnevenLegs)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

// The four-profile pass alone (geo::AscentDescentLanes, smoothed, in the copy this
// processor takes), as a batch item runs it: four profiles of 1,000 pairs held in the
// cache, legs of 9.3 m times a random factor in [1 - j, 1 + j] (first argument: j in
// hundredths), the altitudes a noisy climb. Time per call of the four.
void BM_AscentProfilePass(benchmark::State& state) {
  constexpr std::size_t kPairs = 1000;
  const double jitter = static_cast<double>(state.range(0)) / 100.0;
  std::mt19937 rng(9613);
  std::uniform_real_distribution<double> factor(1.0 - jitter, 1.0 + jitter);
  std::uniform_real_distribution<double> noise(-0.4, 0.4);
  std::vector<double> distances[4];
  std::vector<double> altitudes[4];
  for (int lane = 0; lane < 4; ++lane) {
    double distance = 0.0;
    double altitude = 200.0 + lane;
    for (std::size_t i = 0; i < kPairs; ++i) {
      distances[lane].push_back(distance);
      altitudes[lane].push_back(altitude);
      distance += 9.3 * factor(rng);
      altitude += 0.05 + noise(rng);
    }
  }
  double const* const d[4] = {distances[0].data(), distances[1].data(), distances[2].data(), distances[3].data()};
  double const* const a[4] = {altitudes[0].data(), altitudes[1].data(), altitudes[2].data(), altitudes[3].data()};
  geo::AscentWork_t work[4];
  for (auto _ : state) {
    double up[4];
    double down[4];
    bool ok[4];
    geo::AscentDescentLanes(d, a, kPairs, true, up, down, ok, work);
    benchmark::DoNotOptimize(up);
    benchmark::DoNotOptimize(down);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_AscentProfilePass)->Arg(0)->Arg(5)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// The reference: the ascent and descent of the whole track computed again, every batch
// (AscentDescentImpl over all points, as after an edit at the first point).
void BM_AscentFullRecomputation(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  gdb::Track_t const& track = SharedTrack(points);
  benchmark::DoNotOptimize(track.Ascent());
  for (auto _ : state) {
    double ascent = 0.0;
    double descent = 0.0;
    benchmark::DoNotOptimize(gdb::AscentDescentImpl(track, track.begin(), track.end(), ascent, descent));
    benchmark::DoNotOptimize(ascent);
    benchmark::DoNotOptimize(descent);
  }
}
BENCHMARK(BM_AscentFullRecomputation)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The first Ascent() of a track built by push_back: the storage segments measure their leg
// lengths and take their altitudes first (what every batch cost before they kept them).
// profile_MB is the heap that the storage segments keep for it.
void BM_AscentOfAFreshTrack(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  double profileMB = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    gdb::Track_t track = MakeTrack(points);
    track.RecalcStats();
    track.RecalcMetaData();
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    benchmark::DoNotOptimize(track.Ascent());
    state.PauseTiming();
    profileMB = static_cast<double>(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
    state.ResumeTiming();
  }
  state.counters["profile_MB"] = profileMB;
}
BENCHMARK(BM_AscentOfAFreshTrack)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
