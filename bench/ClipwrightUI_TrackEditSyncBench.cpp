// One GPS sync step of the track edit panel on a long activity, against one read of that
// activity.
//
// The project: 4 clips of one 100-second time-lapse movie (made by ffmpeg), each recorded
// at 1/18 of its playback rate so that a clip shows half an hour of the 10-hour FIT activity
// (make_fit_fixtures.py activity_36000), which is each record's log and its statistics FIT
// file; clips 0 and 2 are of the record that is synced. A step is what a press of the step
// button does: the offset set on every clip of the record, the project's and the clips'
// tracks flushed, then the gauges and the map marker brought up to date for the playhead,
// which rebuilds the tracks (the decoded FIT activity is kept by the project, so the file is
// not read again). The reference is one ReadTrackFromRecordFitFile of the activity.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "AV_MovieFixtures.h"
#include "BENCH_FitSupport.h"
#include "BENCH_TrackLogs.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_TrackEditViewController.h"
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

namespace clipwright_track_edit_sync_bench {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

const std::string& Folder() {
  static const std::string path = [] {
    std::string pattern = (fs::temp_directory_path() / "track-edit-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    // The program's data folders (clip records, undo) go there too.
    ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    av_movie_fixtures::MovieSpec_t spec;
    // Whole strings assigned: GCC 12's optimised build reports a false overflow on a literal here.
    spec.width = 80, spec.height = 60, spec.rate = std::string("1"), spec.seconds = std::string("100"), spec.keyInterval = 10;
    if (!av_movie_fixtures::MakeMovie(spec, pattern + "/lapse.mp4")) throw std::runtime_error("ffmpeg failed");
    static const std::string remove = pattern;
    std::atexit([] { fs::remove_all(remove); });
    return pattern;
  }();
  return path;
}

// Logs by path: the decoded activity from memory.
using Reader_t = bench_track_logs::Reader_t;

struct FixedZone_t : mpl::TimeZone_t {
  int32_t OffsetFromUtcInSeconds(geo::Position_t const&, long) const override { return 3600; }
};

// The record `name` of the movie, its log `track.fit` (the activity), `offset` track seconds
// at movie time zero.
std::shared_ptr<RawMovieInfo> Record(Reader_t& reader, const std::shared_ptr<const gdb::Track_t>& activity,
                                     const std::string& name, double offset) {
  const fs::path folder = fs::path(Folder()) / name;
  fs::create_directories(folder);
  std::ofstream(folder / "track.fit") << "stand-in";  // the record reads only a plain file
  reader.logs[Wide((folder / "track.fit").string())] = activity;
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String(name);
  d["MovieBasePath"] = fnd::PlistValue_t::String(Folder());
  d["MovieFilename"] = fnd::PlistValue_t::String("lapse.mp4");
  d["GpsFilePath"] = fnd::PlistValue_t::String("track.fit");
  d["TrackTimeOffset"] = fnd::PlistValue_t::Real(offset);
  d["PlaybackFrameRate"] = fnd::PlistValue_t::Real(30);
  d["RecordedFrameRate"] = fnd::PlistValue_t::Real(30.0 / 18.0);
  const std::string info = (folder / "movie.plist").string();
  if (!fnd::WritePropertyListFile(info, fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml)) {
    throw std::runtime_error("cannot write a record");
  }
  auto record = RawMovieInfo::initWithInfoFile(Wide(info));
  if (!record) throw std::runtime_error("cannot read a record");
  record->setKavoFitFileUrl(Wide(bench_fit::Activity36kPath()));
  return record;
}

// The edit player as a step reaches it: the playhead, and the gauges' values and the map
// marker at it.
class Playback_t : public cw::EditPlaybackIntf_t {
 public:
  bool isPlaying() const override { return false; }
  void togglePlayback() override {}
  av::Time_t playerCurrentTime() const override { return now; }
  void setMovieTime(av::Time_t time) override { now = time; }
  cw::MovieViewIntf_t* movieView() const override { return nullptr; }
  cw::MapViewIntf_t* mapViewController() const override { return nullptr; }
  void setPrimaryView(QWidget*) override {}
  void beginSplitMovieAndMapEvenly() override {}
  void endSplitMovieAndMapEvenly() override {}
  void updateTrackPositionForCurrentMovieTime() override {
    const auto values = project->getValueDataMapAtTime(&now);
    gdb::Track_t::const_iterator previous, next;
    float percentage = 0;
    project->trackpointsFromMovieTime(now, previous, next, percentage);
    valueCount += values->size();
    found += previous != project->track()->end();
  }
  void statsTracksChanged() override {}
  void movieTrackDidChange() override {}
  void setMovieTime(av::Time_t time, bool) override { now = time; }
  void playMovie() override {}
  void refreshMovie() override {}
  void refreshMovieAndSetTime(av::Time_t time) override { now = time; }
  void refreshAudioMix() override {}
  void refreshPlayerItem() override {}
  void movieDidUpdate() override {}
  void setTelemetryOverlayHidden(bool) override {}

  std::shared_ptr<ProjectInfo> project;
  av::Time_t now = av::gcTimeZero;
  size_t valueCount = 0;
  long found = 0;
};

class Trim_t : public cw::TrimPanelIntf_t {
 public:
  bool isAdjustingTrack() const override { return adjusting; }
  cw::TrackEditPanelIntf_t* trackEditViewController() override { return nullptr; }
  void updateForPlaybackTime(av::Time_t) override {}
  void updateTrackEditView() override {}
  void setIsAdjustingTrack(bool value) override { adjusting = value; }
  void incrementClip() override {}
  void decrementClip() override {}
  void setClipPercentage(double) override {}
  void activateForProjectInfo(const std::shared_ptr<ProjectInfo>&, const std::shared_ptr<ClipInfo>&) override {}
  void deactivate() override {}
  void close() override {}
  void updateForPlaybackTime() override {}
  bool clearTrimEnabled() const override { return false; }
  void clearTrimClicked() override {}
  bool adjusting = false;
};

struct Setup_t {
  Reader_t* reader = nullptr;
  Playback_t playback;
  Trim_t trim;
  std::unique_ptr<TrackEditViewController> panel;
};

Setup_t& TheSetup() {
  static Setup_t* setup = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    Folder();
    mpl::SetTimeZone(std::make_unique<FixedZone_t>());
    auto* made = new Setup_t;
    auto owned = std::make_unique<Reader_t>();
    made->reader = owned.get();
    app::SetTrackLogReader(std::move(owned));
    fitex::ReadFitFiles_t fitReader;
    std::shared_ptr<const gdb::Track_t> activity = fitReader.ReadTrackFromRecordFitFile(Wide(bench_fit::Activity36kPath()));
    if (!activity) throw std::runtime_error("the activity could not be read");
    auto synced = Record(*made->reader, activity, "synced", 3600);
    auto other = Record(*made->reader, activity, "other", 9000);
    auto again = RawMovieInfo::initWithInfoFile(synced->infoPath());
    auto project = ProjectInfo::initWithRawMovieInfos({synced, other, again, other});
    project->buildTracksIfNecessary();
    if (project->track()->empty() || !project->statsTrackForClip(project->clips()[0])) {
      throw std::runtime_error("the project has no telemetry");
    }
    cw::SetEditPanels({nullptr, &made->trim, nullptr});
    made->playback.project = project;
    // The playhead 40 s into the first clip.
    made->playback.now = av::Time_t::MakeWithSeconds(40, 1000000000);
    made->panel = std::make_unique<TrackEditViewController>(made->playback, nullptr);
    made->panel->updateForProjectInfo(project, project->clips()[0]);
    made->panel->gpsSyncClicked();
    if (!made->panel->isAdjustViewActive() || made->panel->trackSliderMaxValue() < 30000) {
      throw std::runtime_error("GPS sync did not start");
    }
    made->panel->setTrackSliderValue(4400);
    return made;
  }();
  return *setup;
}

void BM_GpsSyncStep(benchmark::State& state) {
  Setup_t& setup = TheSetup();
  long step = 0;
  const long foundBefore = setup.playback.found;
  for (auto _ : state) {
    if (step++ % 2 == 0) {
      setup.panel->incrementTrack();
    } else {
      setup.panel->decrementTrack();
    }
  }
  if (setup.playback.found - foundBefore != static_cast<long>(state.iterations())) {
    state.SkipWithError("a step found no trackpoints at the playhead");
  }
  state.counters["points"] = static_cast<double>(setup.playback.project->track()->PointCount());
}
BENCHMARK(BM_GpsSyncStep)->Unit(benchmark::kMillisecond);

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

}  // namespace clipwright_track_edit_sync_bench
