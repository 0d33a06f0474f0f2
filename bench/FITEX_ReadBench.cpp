// Reading a 10-hour activity recorded at 1 Hz through the FIT file reader by path: 36,000 record
// messages (timestamp, position, altitude, heart rate, cadence, distance, speed, power,
// temperature) with a lap every 20 records, made by tools/fit/make_fit_fixtures.py on disk.
// BM_ReadTrack36k is fitex::ReadFitFiles_t::ReadTrackFromRecordFitFile (open, integrity check,
// rewind, decode into the geodata listener, laps attached); BM_ReadTelemetry36k is
// ReadTelemetryFromRecordFitFile; BM_ReadTrackAndTelemetry36k both reads of one file, as a clip
// that shows the track and its telemetry needs them. The results' destruction is timed apart
// (counter destroy_ms). BM_ReadTrackAndTelemetry36kHeap is the pair with every allocation counted:
// heap_peak_MB is the largest heap in use during the two reads above what was in use before
// them, while both results are alive; max_rss_MB the process's peak resident size; points and
// laps count what the track holds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"

#define BENCH_COUNT_HEAP
#include "BENCH_FitSupport.h"



namespace {

// The activity's path as a wide text (an ASCII path).
const std::wstring& Activity36kPath() {
  static const std::wstring path(bench_fit::Activity36kPath().begin(), bench_fit::Activity36kPath().end());
  return path;
}

// The fastest repetition: on a shared machine the least disturbed one.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

template <class T>
double DestroySeconds(std::unique_ptr<T> result) {
  const auto start = std::chrono::steady_clock::now();
  result.reset();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Results_t {
  std::unique_ptr<gdb::Track_t> track;
  std::unique_ptr<telemetry::Telemetry_t> telemetry;
};

template <bool Track, bool Telemetry>
void Read(benchmark::State& state) {
  const std::wstring& path = Activity36kPath();
  double destroySeconds = 0;
  for (auto _ : state) {
    fitex::ReadFitFiles_t reader;
    Results_t results;
    if constexpr (Track) results.track = reader.ReadTrackFromRecordFitFile(path);
    if constexpr (Telemetry) results.telemetry = reader.ReadTelemetryFromRecordFitFile(path);
    if ((Track && !results.track) || (Telemetry && !results.telemetry)) {
      state.SkipWithError("nothing read");
      break;
    }
    state.PauseTiming();
    if constexpr (Track) destroySeconds += DestroySeconds(std::move(results.track));
    if constexpr (Telemetry) destroySeconds += DestroySeconds(std::move(results.telemetry));
    state.ResumeTiming();
  }
  state.counters["destroy_ms"] = 1000.0 * destroySeconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void BM_ReadTrack36k(benchmark::State& state) { Read<true, false>(state); }
void BM_ReadTelemetry36k(benchmark::State& state) { Read<false, true>(state); }
void BM_ReadTrackAndTelemetry36k(benchmark::State& state) { Read<true, true>(state); }

BENCHMARK(BM_ReadTrack36k)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTelemetry36k)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadTrackAndTelemetry36k)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

// Both reads with every allocation counted: the heap they need at their peak, with the track
// still alive while the telemetry is read.
void BM_ReadTrackAndTelemetry36kHeap(benchmark::State& state) {
  const std::wstring& path = Activity36kPath();
  bench_fit::gCounting = true;
  for (auto _ : state) {
    const long before = bench_fit::gInUse.load();
    bench_fit::gPeak.store(before);
    fitex::ReadFitFiles_t reader;
    Results_t results;
    results.track = reader.ReadTrackFromRecordFitFile(path);
    results.telemetry = reader.ReadTelemetryFromRecordFitFile(path);
    if (!results.track || !results.telemetry) {
      state.SkipWithError("nothing read");
      break;
    }
    state.PauseTiming();
    double points = 0;
    for (auto it = results.track->begin(); it != results.track->end(); ++it) ++points;
    const auto laps = results.track->Extensions().GetExtension<telemetry::LapsData_t>(0);
    state.counters["points"] = points;
    state.counters["laps"] = laps ? static_cast<double>(laps->Laps().size()) : 0.0;
    state.counters["heap_peak_MB"] = static_cast<double>(bench_fit::gPeak.load() - before) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    results = Results_t();
    state.ResumeTiming();
  }
  bench_fit::gCounting = false;
}
BENCHMARK(BM_ReadTrackAndTelemetry36kHeap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
