// What the track edit panel's tests share: a recording edit playback controller, a log
// chooser the test answers, a FIT matcher by the log's first time, a clip library that
// counts refreshes, and a fixture with clip records whose logs lie in their clip folders.
// Header-only, test files only (brings the Qt headers).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStackedLayout>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "CW_GpsLogChooser.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_Spin.h"
#include "CW_TrackEditViewController.h"
#include "CW_TrackEditViewControllerViews.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackMovieOffset.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_AlertDriver.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"

namespace cw_track_edit_support {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;

inline std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
inline std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, "", 0, p0);
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FakePlayback_t : public cw::EditPlaybackIntf_t {
 public:
  bool isPlaying() const override { return playing; }
  void togglePlayback() override {
    playing = !playing;
    calls.push_back(playing ? "play" : "pause");
  }
  av::Time_t playerCurrentTime() const override { return now; }
  void setMovieTime(av::Time_t time) override {
    now = time;
    seeks.push_back(av::GetSeconds(time));
  }
  cw::MovieViewIntf_t* movieView() const override { return movie; }
  cw::MapViewIntf_t* mapViewController() const override { return map; }
  void setPrimaryView(QWidget* view) override { primary = view; }
  void beginSplitMovieAndMapEvenly() override { split = true; }
  void endSplitMovieAndMapEvenly() override { split = false; }
  void updateTrackPositionForCurrentMovieTime() override {
    ++positionUpdates;
    if (onPositionUpdate) onPositionUpdate();
  }
  void statsTracksChanged() override { ++statsChanges; }
  // As the real controller: the trim panel refreshes the track edit panel.
  void movieTrackDidChange() override {
    ++trackChanges;
    if (onTrackChange) onTrackChange();
  }

  void setMovieTime(av::Time_t time, bool playWhenReady) override {
    setMovieTime(time);
    if (!playWhenReady) calls.push_back("seekPaused");
  }
  void playMovie() override {
    playing = true;
    calls.push_back("play");
  }
  void refreshMovie() override { calls.push_back("refreshMovie"); }
  void refreshMovieAndSetTime(av::Time_t time) override {
    calls.push_back("refreshMovieAndSetTime");
    setMovieTime(time);
  }
  void refreshAudioMix() override { calls.push_back("refreshAudioMix"); }
  void refreshPlayerItem() override { calls.push_back("refreshPlayerItem"); }
  void movieDidUpdate() override { calls.push_back("movieDidUpdate"); }
  void setTelemetryOverlayHidden(bool hidden) override { overlayHidden = hidden; }

  bool playing = false;
  bool overlayHidden = false;
  av::Time_t now = av::gcTimeZero;
  std::vector<double> seeks;
  std::vector<std::string> calls;
  cw::MovieViewIntf_t* movie = nullptr;
  cw::MapViewIntf_t* map = nullptr;
  QWidget* primary = nullptr;
  bool split = false;
  int positionUpdates = 0;
  int statsChanges = 0;
  int trackChanges = 0;
  std::function<void()> onTrackChange;
  std::function<void()> onPositionUpdate;
};

class FakeChooser_t : public cw::GpsLogChooserIntf_t {
 public:
  void chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>& record,
                               std::function<void(const std::wstring&)> completion) override {
    asked = record;
    pending = std::move(completion);
  }
  // The user adds the log in the file at `path`.
  void answer(const std::wstring& path) {
    auto completion = std::move(pending);
    pending = nullptr;
    ASSERT_TRUE(completion);
    completion(path);
  }
  std::shared_ptr<RawMovieInfo> asked;
  std::function<void(const std::wstring&)> pending;
};

// A log whose first point lies at `start` (seconds since 1970) matches the FIT file `fit`.
class FakeFitMatch_t : public app::FitMatchSheetControllerIntf_t {
 public:
  FakeFitMatch_t() { app::SetFitMatchSheetController(this); }
  ~FakeFitMatch_t() override { app::SetFitMatchSheetController(nullptr); }
  void matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override {
    ++matches;
    const gdb::Track_t* track = info->track();
    if (!track || track->empty() || !track->StartTime().IsKnown()) return;
    if (track->StartTime().Value().Seconds() == start) info->setKavoFitFileUrl(fit);
  }
  void addMetadataForFitFileAtPath(const std::wstring&) override {}
  long start = -1;
  std::wstring fit;
  int matches = 0;
};

struct FakeLibrary_t : cw::ClipLibraryIntf_t {
  bool isFirstClip(MovieInfo*) override { return false; }
  bool isLastClip(MovieInfo*) override { return false; }
  std::optional<std::wstring> rawMoviePathAfter(MovieInfo*) override { return std::nullopt; }
  std::optional<std::wstring> rawMoviePathBefore(MovieInfo*) override { return std::nullopt; }
  void refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override { refreshed.push_back(info); }
  std::vector<std::shared_ptr<RawMovieInfo>> refreshed;
};

struct FakeUsage_t : tlx::test::UsageCollectorFake_t {
  FakeUsage_t() { usg::SetAnalyticsCollector(this); }
  ~FakeUsage_t() override { usg::SetAnalyticsCollector(nullptr); }
  void Record(const std::wstring& key, const std::optional<std::wstring>&) override { keys.push_back(key); }
  std::vector<std::wstring> keys;
};

// Runs the event loop until `done` holds (within the shared bound).
template <typename Done_t>
bool Spin(Done_t done) {
  return cw_spin::SpinUntil(done);
}

// Answers the alert on screen with the button of that title (another title only closes
// it); notes what it showed. Nothing seen when no alert comes up.
inline tlx::test::SeenAlert_t AnswerAlert(const std::wstring& title) {
  tlx::test::SeenAlert_t seen;
  if (!Spin([] { return tlx::test::VisibleMessageBox() != nullptr; })) return seen;
  QMessageBox* box = tlx::test::VisibleMessageBox();
  tlx::test::Describe(box, seen);
  QAbstractButton* chosen = nullptr;
  for (QAbstractButton* button : box->buttons()) {
    if (button->text().toStdWString() == title) chosen = button;
  }
  if (chosen) {
    chosen->click();
  } else {
    box->reject();
  }
  Spin([] { return tlx::test::VisibleMessageBox() == nullptr; });
  QApplication::processEvents();
  return seen;
}

inline bool NoAlert() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
  return tlx::test::VisibleMessageBox() == nullptr;
}

// A 1 Hz log of `count` points from `start`, as GPX at `path`.
// With `movieOffset`, the log carries the camera's recorded movie offset.
inline void WriteLog(const fs::path& path, long start, int count, std::optional<double> movieOffset = std::nullopt) {
  fs::create_directories(path.parent_path());
  auto log = project_test::MakeTrack(start, count);
  if (movieOffset) log->Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(*movieOffset), 0);
  const gdb::TrackId_t id(gdb::Name_t(L"log"), gdb::TrackType_t::Type_t{0});
  ASSERT_TRUE(kav::WriteGpxTrack(id, *log, Wide(path.string())));
}

class TrackEditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.manager = &manager;
    app.library = &library;
    app.window = &window;
    playback.movie = &movieView;
    playback.map = &map;
    auto chooserOwned = std::make_unique<FakeChooser_t>();
    chooser = chooserOwned.get();
    panel = std::make_unique<TrackEditViewController>(playback, std::move(chooserOwned));
    playback.onTrackChange = [this] { panel->update(); };
  }
  void TearDown() override { panel.reset(); }

  fs::path Folder() const { return projects.Folder(); }

  // A record of a movie of that many seconds; with `logStart` set, its log "track.gpx" in
  // its clip folder holds `points` one-second points from there. Saved.
  std::shared_ptr<RawMovieInfo> Record(int seconds, long logStart = -1, int points = 0,
                                       std::optional<double> offset = std::nullopt) {
    auto record = RawMovieInfo::initWithMovieFile(projects.Movie(seconds));
    EXPECT_TRUE(record);
    if (!record) return nullptr;
    if (logStart >= 0) {
      WriteLog(Narrow(record->defaultGpxFileUrl()), logStart, points);
      record->setGpsFileUrl(record->defaultGpxFileUrl());
    }
    record->setTrackTimeOffset(offset);
    record->serialize();
    return record;
  }

  // The same record read again from its file: another object of the same clip folder.
  static std::shared_ptr<RawMovieInfo> Reread(const std::shared_ptr<RawMovieInfo>& record) {
    return RawMovieInfo::initWithInfoFile(record->infoPath());
  }

  // A log the user chooses, outside the clip folders.
  std::wstring ChosenLog(const std::string& name, long start, int points) {
    const fs::path path = Folder() / "chosen" / name;
    WriteLog(path, start, points);
    return Wide(path.string());
  }

  QWidget* ShownEditView() const {
    auto& v = panel->views();
    if (!v.mTrackEditViewContainer->isVisibleTo(v.view)) return nullptr;
    return static_cast<QStackedLayout*>(v.mTrackEditViewContainer->layout())->currentWidget();
  }

  size_t UndoSteps() { return manager.undoManager()->UndoCount(); }
  std::wstring NewestUndoText() {
    const auto& step = manager.undoManager()->PeekUndo();
    return step ? step->UndoText() : L"";
  }

  project_telemetry_support::TelemetryProjects_t projects{"track-edit"};
  ActionManager manager{[this] {
    fs::create_directories(projects.Folder() / "undo");
    return Wide((projects.Folder() / "undo").string() + "/");
  }()};
  cw_playback_fakes::FakeAppDelegate_t app;
  cw_playback_fakes::FakePanels_t panels;
  cw_playback_fakes::FakeMovieView_t movieView;
  cw_playback_fakes::FakeMap_t map;
  FakeLibrary_t library;
  FakeFitMatch_t fitMatch;
  FakeUsage_t usage;
  QWidget window;
  FakePlayback_t playback;
  FakeChooser_t* chooser = nullptr;
  std::unique_ptr<TrackEditViewController> panel;
};

}  // namespace cw_track_edit_support
