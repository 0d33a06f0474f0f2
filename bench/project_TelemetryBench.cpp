// A project's telemetry per frame and per rebuild.
//
// Per frame: statsTrackpointsFromMovieTime and getValueDataMapAtTime on a one-clip project
// whose log has 10,000, 100,000 or 1,000,000 points. The clip is a 100-second time-lapse
// movie (made by ffmpeg) recorded at 1/100, 1/1,000 or 1/10,000 of its playback rate, so the
// one clip spans the whole log; frames walk from the middle of the log two to a trackpoint,
// 2,000 frames, and start again.
//
// Per rebuild: a project of 20 clips (each half an hour of the same 10-hour FIT activity,
// make_fit_fixtures.py activity_36000, linked to every clip's record) flushed and rebuilt,
// beside one read of that activity with ReadTrackFromRecordFitFile.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "AV_MovieFixtures.h"
#include "BENCH_FitSupport.h"
#include "BENCH_TrackLogs.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_PropertyList.h"
#include "GDB_Track.h"
#include "KAV_TrackUtilities.h"
#include "MPL_TimeZone.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TrackLogReader.h"
#include "THR_Cancel.h"

namespace project_telemetry_bench {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

const std::string& Folder() {
  static const std::string path = [] {
    std::string pattern = (fs::temp_directory_path() / "project-telemetry-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 80, spec.height = 60, spec.rate = "1", spec.seconds = "100", spec.keyInterval = 10;
    if (!av_movie_fixtures::MakeMovie(spec, pattern + "/lapse.mp4")) throw std::runtime_error("ffmpeg failed");
    static const std::string remove = pattern;
    std::atexit([] { fs::remove_all(remove); });
    return pattern;
  }();
  return path;
}

// Logs by path: the generated ones from memory, every other through the libraries' readers.
using Reader_t = bench_track_logs::Reader_t;

Reader_t& Logs() {
  static Reader_t* reader = [] {
    auto owned = std::make_unique<Reader_t>();
    Reader_t* raw = owned.get();
    app::SetTrackLogReader(std::move(owned));
    return raw;
  }();
  return *reader;
}

// One offset for every place: the lookup is the map products' business, not measured here.
struct FixedZone_t : mpl::TimeZone_t {
  int32_t OffsetFromUtcInSeconds(geo::Position_t const&, long) const override { return 3600; }
};

void InstallZone() {
  static const bool installed = [] {
    mpl::SetTimeZone(std::make_unique<FixedZone_t>());
    return true;
  }();
  (void)installed;
}

// A 1 Hz log of `count` points with positions, altitude, heart rate and cadence.
std::shared_ptr<gdb::Track_t> MakeLog(long start, long count) {
  auto track = std::make_shared<gdb::Track_t>();
  for (long i = 0; i < count; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(500000000 + static_cast<int32_t>(i % 100000) * 300,
                                     100000000 + static_cast<int32_t>(i / 100000) * 300);
    point.Time.Value(glo::Time_t(start + i));
    point.Altitude.Value(100.0 + static_cast<double>(i % 500) * 0.2);
    point.HeartRate.Value(static_cast<unsigned char>(120 + i % 40));
    point.Cadence.Value(static_cast<unsigned char>(80 + i % 20));
    track->push_back(point);
  }
  return track;
}

// A record of the 100-second movie whose track seconds run `rate` times its movie seconds,
// its log starting `offset` track seconds before movie time zero.
std::shared_ptr<RawMovieInfo> Record(const std::string& name, double rate, const std::string& log, double offset) {
  const fs::path folder = fs::path(Folder()) / name;
  fs::create_directories(folder);
  std::ofstream(folder / log) << "stand-in";  // the record reads only a plain file
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String(name);
  d["MovieBasePath"] = fnd::PlistValue_t::String(Folder());
  d["MovieFilename"] = fnd::PlistValue_t::String("lapse.mp4");
  d["GpsFilePath"] = fnd::PlistValue_t::String(log);
  d["TrackTimeOffset"] = fnd::PlistValue_t::Real(offset);
  d["PlaybackFrameRate"] = fnd::PlistValue_t::Real(30);
  d["RecordedFrameRate"] = fnd::PlistValue_t::Real(30 / rate);
  const std::string info = (folder / "movie.plist").string();
  if (!fnd::WritePropertyListFile(info, fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml)) {
    throw std::runtime_error("cannot write a record");
  }
  auto record = RawMovieInfo::initWithInfoFile(Wide(info));
  if (!record) throw std::runtime_error("cannot read a record");
  return record;
}

// The one-clip project over a log of `points` points, built.
std::shared_ptr<ProjectInfo> LogProject(long points) {
  static std::map<long, std::shared_ptr<ProjectInfo>> projects;
  if (auto it = projects.find(points); it != projects.end()) return it->second;
  InstallZone();
  const std::string name = "log" + std::to_string(points);
  const std::string folder = (fs::path(Folder()) / name).string();
  Logs().logs[Wide(folder + "/track.gpx")] = MakeLog(1600000000, points);
  auto project = ProjectInfo::initWithRawMovieInfos({Record(name, static_cast<double>(points) / 100.0, "track.gpx", 0)});
  project->buildTracksIfNecessary();
  if (project->track()->empty()) throw std::runtime_error("no project track");
  projects[points] = project;
  return project;
}

// Movie times from the middle of the log, two frames to a trackpoint.
av::Time_t FrameTime(long points, int frame) {
  const double rate = static_cast<double>(points) / 100.0;
  return av::Time_t::MakeWithSeconds(50.0 + (frame % 2000) * 0.5 / rate, 1000000000);
}

void BM_StatsTrackpointsPerFrame(benchmark::State& state) {
  const long points = state.range(0);
  auto project = LogProject(points);
  int frame = 0;
  long found = 0;
  for (auto _ : state) {
    std::shared_ptr<gdb::Track_t> stats;
    gdb::Track_t::const_iterator previous, next;
    float percentage = 0;
    project->statsTrackpointsFromMovieTime(FrameTime(points, frame++), &stats, &previous, &next, &percentage);
    if (stats && previous != stats->end()) ++found;
    benchmark::DoNotOptimize(percentage);
  }
  if (found != static_cast<long>(state.iterations())) state.SkipWithError("a frame found no trackpoints");
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_StatsTrackpointsPerFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ValueDataMapPerFrame(benchmark::State& state) {
  const long points = state.range(0);
  auto project = LogProject(points);
  int frame = 0;
  long full = 0;
  for (auto _ : state) {
    const av::Time_t t = FrameTime(points, frame++);
    const auto values = project->getValueDataMapAtTime(&t);
    if (values->size() > 1) ++full;
    benchmark::DoNotOptimize(values->size());
  }
  if (full != static_cast<long>(state.iterations())) state.SkipWithError("a frame had no values");
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ValueDataMapPerFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// ---- 20 clips over one 10-hour activity ----

std::shared_ptr<ProjectInfo> FitProject() {
  static const std::shared_ptr<ProjectInfo> project = [] {
    const std::wstring fit = Wide(bench_fit::Activity36kPath());
    fitex::ReadFitFiles_t reader;
    std::shared_ptr<const gdb::Track_t> decoded = reader.ReadTrackFromRecordFitFile(fit);
    if (!decoded) throw std::runtime_error("the activity could not be read");
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (int i = 0; i < 20; ++i) {
      const std::string name = "fit" + std::to_string(i);
      // The camera's own log is the activity too; each clip shows its half hour of it.
      Logs().logs[Wide((fs::path(Folder()) / name / "track.fit").string())] = decoded;
      auto record = Record(name, 18.0, "track.fit", 1800.0 * i);
      record->setKavoFitFileUrl(fit);
      records.push_back(record);
    }
    auto made = ProjectInfo::initWithRawMovieInfos(records);
    made->buildTracksIfNecessary();
    if (made->track()->empty() || !made->statsTrackForClip(made->clips()[19])) {
      throw std::runtime_error("the project has no telemetry");
    }
    return made;
  }();
  return project;
}

void BM_Rebuild20ClipsOneActivity(benchmark::State& state) {
  auto project = FitProject();
  for (auto _ : state) {
    project->flushTrack();
    project->buildTracksIfNecessary();
    benchmark::DoNotOptimize(project->track());
  }
  state.counters["points"] = static_cast<double>(project->track()->PointCount());
}
BENCHMARK(BM_Rebuild20ClipsOneActivity)->Unit(benchmark::kMillisecond);

// The reference: one read of the activity.
void BM_ReadActivityReference(benchmark::State& state) {
  const std::wstring fit = Wide(bench_fit::Activity36kPath());
  for (auto _ : state) {
    fitex::ReadFitFiles_t reader;
    auto track = reader.ReadTrackFromRecordFitFile(fit);
    if (!track) state.SkipWithError("the activity could not be read");
    benchmark::DoNotOptimize(track.get());
  }
}
BENCHMARK(BM_ReadActivityReference)->Unit(benchmark::kMillisecond);

}  // namespace project_telemetry_bench
