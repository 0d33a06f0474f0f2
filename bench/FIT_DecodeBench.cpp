// Decoding a 10-hour activity recorded at 1 Hz: 36,000 record messages (timestamp, position,
// altitude, heart rate, cadence, distance, speed, power, temperature) with laps, events and a
// session, made by tools/fit/make_fit_fixtures.py. BM_DecodeActivity36k is fit::Decode::Read
// with a listener that only counts messages; BM_BroadcastActivity36k is the same file through
// fit::MesgBroadcaster::Run with a record listener (typed copy per message, buffered record);
// BM_CheckIntegrity36k is the listener-free integrity check the file reader runs first.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_Mesgs.h"

#include "BENCH_FitSupport.h"


namespace {

const std::string& Activity36k() {
  static const std::string bytes = [] {
    std::ifstream in(bench_fit::Activity36kPath(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) throw std::runtime_error("the fixture script made nothing");
    return data;
  }();
  return bytes;
}

struct Counter : fit::MesgListener {
  void OnMesg(fit::Mesg& mesg) override { fields += mesg.GetNumFields(); ++mesgs; }
  long mesgs = 0;
  long fields = 0;
};

struct RecordSum : fit::RecordMesgListener {
  void OnMesg(fit::RecordMesg& record) override { sum += record.GetHeartRate(); ++records; }
  long records = 0;
  long sum = 0;
};

void BM_DecodeActivity36k(benchmark::State& state) {
  const std::string& file = Activity36k();
  long mesgs = 0;
  for (auto _ : state) {
    std::istringstream in(file);
    Counter counter;
    fit::Decode decode;
    if (!decode.Read(in, &counter)) state.SkipWithError("decoding failed");
    mesgs = counter.mesgs;
    benchmark::DoNotOptimize(counter.fields);
  }
  state.counters["mesgs"] = static_cast<double>(mesgs);
  state.counters["file_KB"] = static_cast<double>(file.size()) / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DecodeActivity36k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BroadcastActivity36k(benchmark::State& state) {
  const std::string& file = Activity36k();
  for (auto _ : state) {
    std::istringstream in(file);
    RecordSum records;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(records);
    if (!broadcaster.Run(in)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(records.sum);
  }
}
BENCHMARK(BM_BroadcastActivity36k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CheckIntegrity36k(benchmark::State& state) {
  const std::string& file = Activity36k();
  for (auto _ : state) {
    std::istringstream in(file);
    fit::Decode decode;
    if (!decode.CheckIntegrity(in)) state.SkipWithError("integrity check failed");
  }
}
BENCHMARK(BM_CheckIntegrity36k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
