// Reading a 10-hour activity recorded at 1 Hz into telemetry: 36,000 record messages (timestamp,
// position, altitude, heart rate, cadence, distance, speed, power, temperature) with a lap every
// 20 records, made by tools/fit/make_fit_fixtures.py and read from a file on disk.
// BM_ReadTelemetry36k is the whole read as the file reader does it: open, integrity check, rewind,
// decode through the broadcaster into fitex::TelemetryFitListener_t, take the store out; the
// store's destruction is timed apart (counter destroy_ms). BM_ReadTelemetry36kHeap is the same read with every allocation counted; its counters: samples
// and laps of the store, heap_peak_MB the largest heap in use during one read above what was in use
// before it, max_rss_MB the process's peak resident size. BM_DecodeIntoListener36k is the second
// half of the read alone (one decode with the listener), and
// BM_DecodeIdle36k the same decode with listeners that do nothing: the difference is the
// listener's and the store's share.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FITEX_TelemetryFitListener.h"
#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_Mesgs.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"

#define BENCH_COUNT_HEAP
#include "BENCH_FitSupport.h"



namespace {

using bench_fit::Activity36kPath;

std::unique_ptr<telemetry::Telemetry_t> Decode(std::istream& in) {
  fit::MesgBroadcaster broadcaster;
  fitex::TelemetryFitListener_t listener;
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::LapMesgListener&>(listener));
  broadcaster.Run(in);
  return listener.ReleaseTelemetry();
}

// The read of the file reader: null when the file fails its check.
std::unique_ptr<telemetry::Telemetry_t> ReadTelemetry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || !fit::Decode().CheckIntegrity(in)) return nullptr;
  in.clear();
  in.seekg(0);
  return Decode(in);
}

// Destroying a store of 252,000 samples walks 252,000 tree nodes and deletes as many samples; it
// happens when the project closes, not when the file is read, so it is timed apart.
double DestroySeconds(std::unique_ptr<telemetry::Telemetry_t> store) {
  const auto start = std::chrono::steady_clock::now();
  store.reset();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest repetition: on a shared machine the least disturbed one.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void Count(benchmark::State& state, const telemetry::Telemetry_t& store, long heapPeak) {
  double samples = 0;
  for (const char* id : {telemetry::PositionData_t::ExtensionId(), telemetry::AltitudeData_t::ExtensionId(),
                         telemetry::TemperatureData_t::ExtensionId(), telemetry::HeartRateData_t::ExtensionId(),
                         telemetry::CadenceData_t::ExtensionId(), telemetry::PowerData_t::ExtensionId(),
                         telemetry::SpeedData_t::ExtensionId()}) {
    if (const auto* channel = store.Channel(id)) samples += static_cast<double>(channel->size());
  }
  const auto laps = store.GetExtension<telemetry::LapsData_t>(0);
  state.counters["samples"] = samples;
  state.counters["laps"] = laps ? static_cast<double>(laps->Laps().size()) : 0.0;
  state.counters["heap_peak_MB"] = static_cast<double>(heapPeak) / (1024.0 * 1024.0);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadTelemetry36k(benchmark::State& state) {
  const std::string& path = Activity36kPath();
  double destroySeconds = 0;
  for (auto _ : state) {
    auto store = ReadTelemetry(path);
    if (!store) {
      state.SkipWithError("no telemetry");
      break;
    }
    state.PauseTiming();
    destroySeconds += DestroySeconds(std::move(store));
    state.ResumeTiming();
  }
  state.counters["destroy_ms"] = 1000.0 * destroySeconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ReadTelemetry36k)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

// The same read with every allocation counted: the heap the read needs at its peak.
void BM_ReadTelemetry36kHeap(benchmark::State& state) {
  const std::string& path = Activity36kPath();
  bench_fit::gCounting = true;
  for (auto _ : state) {
    const long before = bench_fit::gInUse.load();
    bench_fit::gPeak.store(before);
    auto store = ReadTelemetry(path);
    if (!store) {
      state.SkipWithError("no telemetry");
      break;
    }
    state.PauseTiming();
    Count(state, *store, bench_fit::gPeak.load() - before);
    state.ResumeTiming();
  }
  bench_fit::gCounting = false;
}
BENCHMARK(BM_ReadTelemetry36kHeap)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeIntoListener36k(benchmark::State& state) {
  const std::string& path = Activity36kPath();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    auto store = Decode(in);
    if (!store) {
      state.SkipWithError("no telemetry");
      break;
    }
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DecodeIntoListener36k)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

// The reference for the listener's share: the same decode with record and lap listeners that
// do nothing.
struct Idle : fit::RecordMesgListener, fit::LapMesgListener {
  void OnMesg(fit::RecordMesg&) override { ++mesgs; }
  void OnMesg(fit::LapMesg&) override { ++mesgs; }
  long mesgs = 0;
};

void BM_DecodeIdle36k(benchmark::State& state) {
  const std::string& path = Activity36kPath();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    fit::MesgBroadcaster broadcaster;
    Idle idle;
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(idle));
    broadcaster.AddListener(static_cast<fit::LapMesgListener&>(idle));
    broadcaster.Run(in);
    benchmark::DoNotOptimize(idle.mesgs);
  }
}
BENCHMARK(BM_DecodeIdle36k)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

// 36,000 records with every value handed straight to the listener, in time order (reference)
// and going back and forth (0, 35999, 1, 35998, ...), so that each sample belongs in the middle
// of its channel: the out-of-order file must cost about what the ordered one does.
void ListenerRecords36k(benchmark::State& state, bool backAndForth) {
  constexpr uint32_t kCount = 36000;
  std::vector<fit::RecordMesg> records(kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t k = backAndForth ? (i % 2 == 0 ? i / 2 : kCount - 1 - i / 2) : i;
    fit::RecordMesg& record = records[i];
    record.SetTimestamp(1000000000 + k);
    record.SetPositionLat(static_cast<int32_t>(500000000 + k * 100));
    record.SetPositionLong(static_cast<int32_t>(100000000 + k * 100));
    record.SetAltitude(static_cast<float>(k % 300));
    record.SetHeartRate(static_cast<uint8_t>(100 + k % 80));
    record.SetCadence(static_cast<uint8_t>(80 + k % 20));
    record.SetPower(static_cast<uint16_t>(200 + k % 100));
    record.SetSpeed(static_cast<float>(k % 10));
    record.SetTemperature(static_cast<int8_t>(k % 30));
  }
  size_t samples = 0;
  for (auto _ : state) {
    fitex::TelemetryFitListener_t listener;
    for (auto& record : records) listener.OnMesg(record);
    auto store = listener.ReleaseTelemetry();
    samples = store->Channel<telemetry::HeartRateData_t>()->size();
    benchmark::DoNotOptimize(store.get());
  }
  state.counters["samples_per_channel"] = static_cast<double>(samples);
}
void BM_ListenerInOrder36k(benchmark::State& state) { ListenerRecords36k(state, false); }
void BM_ListenerBackAndForth36k(benchmark::State& state) { ListenerRecords36k(state, true); }
BENCHMARK(BM_ListenerInOrder36k)->Unit(benchmark::kMillisecond)->Repetitions(8)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ListenerBackAndForth36k)->Unit(benchmark::kMillisecond)->Repetitions(8)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

}  // namespace
