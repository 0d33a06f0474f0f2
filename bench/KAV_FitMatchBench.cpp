// The FIT folder's index against a 10-hour activity recorded at 1 Hz (activity_36000 of
// tools/fit/make_fit_fixtures.py, 36,000 records), each figure beside the plain read of the
// same file by fitex::ReadFitFiles_t::ReadTrackFromRecordFitFile, timed in the same iteration:
//   BM_Match200Clips: a manager made over a folder holding the file (its index file already
//     written) matches 200 clips of one minute each, spread over the ten hours; counter
//     reads = that time / one plain read (the file must be decoded once, not once per clip:
//     at most 2), answered = clips that got the file.
//   BM_IndexOneFile: a manager over an empty folder adds the file and writes its index (the
//     index half of a camera's FIT transfer); counter reads = that time / one plain read,
//     write_reads = the index file's write (temporary file, flush to disk, rename) alone.
// The fastest of the repetitions is reported (min) besides the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BENCH_FitSupport.h"
#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "KAV_FitFilesManager.h"
#include "KAV_TrackUtilities.h"

namespace {

namespace fs = std::filesystem;

constexpr int cClips = 200;
constexpr int cClipSeconds = 60;

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain read the figures are measured against.
double ReferenceReadSeconds(const std::wstring& path) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<gdb::Track_t> track = fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(path);
  benchmark::DoNotOptimize(track.get());
  const double seconds = Seconds(start);
  if (!track) throw std::runtime_error("the activity could not be read");
  return seconds;
}

// A folder beside the fixture with the activity in a unit's folder, once per process.
const fs::path& MatchFolder() {
  static const fs::path folder = [] {
    const fs::path fit = fs::path(bench_fit::Activity36kPath()).parent_path() / "FIT";
    fs::create_directories(fit / "3900000001");
    fs::copy_file(bench_fit::Activity36kPath(), fit / "3900000001" / "activity.fit",
                  fs::copy_options::overwrite_existing);
    return fit;
  }();
  return folder;
}

// 200 clips of one minute, every three minutes of the activity.
const std::vector<gdb::Track_t>& Clips() {
  static const std::vector<gdb::Track_t> clips = [] {
    std::unique_ptr<gdb::Track_t> activity = kav::ReadFitActivityTrack(Wide(bench_fit::Activity36kPath()));
    if (!activity) throw std::runtime_error("the activity could not be read");
    const std::vector<gdb::Trackpoint_t> points(activity->begin(), activity->end());
    std::vector<gdb::Track_t> made(cClips);
    for (int k = 0; k < cClips; ++k) {
      for (int i = 0; i < cClipSeconds; ++i) made[k].push_back(points.at(static_cast<std::size_t>(k * 180 + i)));
      made[k].RecalcStats();
    }
    return made;
  }();
  return clips;
}

void BM_Match200Clips(benchmark::State& state) {
  const std::wstring folder = Wide(MatchFolder().string());
  const std::wstring file = Wide((MatchFolder() / "3900000001" / "activity.fit").string());
  const std::vector<gdb::Track_t>& clips = Clips();
  { kav::FitFilesManager_t first(folder); }  // writes the index file once
  double matchSeconds = 0;
  double readSeconds = 0;
  int answered = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    kav::FitFilesManager_t manager(folder);
    answered = 0;
    for (const gdb::Track_t& clip : clips) {
      const glo::Optional_t<std::wstring> answer = manager.FitFilePathForTrack(clip);
      if (answer.IsKnown() && answer.Value() == file) ++answered;
    }
    matchSeconds += Seconds(start);
    state.PauseTiming();
    readSeconds += ReferenceReadSeconds(file);
    state.ResumeTiming();
  }
  if (answered != cClips) state.SkipWithError("not every clip got the activity");
  state.counters["answered"] = answered;
  state.counters["reads"] = matchSeconds / readSeconds;
}

void BM_IndexOneFile(benchmark::State& state) {
  const fs::path folder = fs::path(bench_fit::Activity36kPath()).parent_path() / "index";
  const fs::path copy = folder / "3900000001" / "activity.fit";
  const std::wstring source = Wide(bench_fit::Activity36kPath());
  double indexSeconds = 0;
  double writeSeconds = 0;
  double readSeconds = 0;
  for (auto _ : state) {
    // The manager exists before the file arrives, as it does when a camera connects.
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto manager = std::make_unique<kav::FitFilesManager_t>(Wide(folder.string()));
    fs::create_directories(copy.parent_path());
    fs::copy_file(bench_fit::Activity36kPath(), copy);
    state.ResumeTiming();
    // The add of the transfer, in its two steps: the file's span, then the index file.
    const auto start = std::chrono::steady_clock::now();
    const bool added = manager->AddMetadataForFitFileAtPath(Wide(copy.string()), false);
    const double spanSeconds = Seconds(start);
    manager->WriteMetadataFile();
    indexSeconds += Seconds(start);
    writeSeconds += Seconds(start) - spanSeconds;
    state.PauseTiming();
    if (!added) {
      state.SkipWithError("the activity was not indexed");
      break;
    }
    manager.reset();
    readSeconds += ReferenceReadSeconds(source);
    state.ResumeTiming();
  }
  state.counters["reads"] = indexSeconds / readSeconds;
  state.counters["write_reads"] = writeSeconds / readSeconds;
}

BENCHMARK(BM_Match200Clips)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_IndexOneFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

}  // namespace
