// What the transitions and titles panels' tests share: a recording edit player, a timeline
// that places its transition marks and title selection as the real one does, usage that
// notes its events, and a fixture with a saved project of real clips. Header-only, test
// files only (brings the Qt headers).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CW_PanelPlayer.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_Spin.h"
#include "FND_RunLoop.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"

namespace cw_edit_panel_support {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;

inline av::Time_t Seconds(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }
inline std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }

class FakePlayer_t : public cw::PanelPlayerIntf_t {
 public:
  av::Time_t playerCurrentTime() const override { return now; }
  void setMovieTime(av::Time_t time, bool playWhenReady) override {
    now = time;
    seeks.push_back(av::GetSeconds(time));
    if (playWhenReady) ++playRequests;
  }
  void setMovieOfProject(ProjectInfo&) override { ++movieSets; }
  void movieTrackDidChange() override { ++trackChanges; }
  void refreshTelemetryOverlayData() override { ++overlayRefreshes; }
  cw::MovieViewIntf_t* movieView() const override { return movie; }

  av::Time_t now = av::gcTimeZero;
  std::vector<double> seeks;
  int playRequests = 0;
  int movieSets = 0;
  int trackChanges = 0;
  int overlayRefreshes = 0;
  cw::MovieViewIntf_t* movie = nullptr;
};

// The timeline's marks as the overlay view makes them: one per junction, mark 0 holding
// the first clip's incoming transition and mark k the outgoing transition of clip k - 1.
class FakeTimeline_t : public cw::TimelineOverlayViewIntf_t {
 public:
  FakeTimeline_t() { cw::SetTimelineView(this); }
  ~FakeTimeline_t() override { cw::SetTimelineView(nullptr); }
  void setShowAllTransitions(bool show) override { showAll = show; }
  bool showAllTransitions() const override { return showAll; }
  size_t selectedTransitionIndex() const override { return selected; }
  std::shared_ptr<AbstractTransitionInfo> selectedTransitionInfo() const override {
    if (!project || selected == SIZE_MAX) return nullptr;
    const auto& clips = project->clips();
    if (selected == 0) return clips.empty() ? nullptr : clips[0]->transitionIn();
    return selected <= clips.size() ? clips[selected - 1]->transitionOut() : nullptr;
  }
  void setSelectedTransitionIndex(size_t index) override {
    if (project && index <= project->clips().size()) selected = index;
  }
  void clearTransitionSelection() override { selected = SIZE_MAX; }
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>&) override { ++fullUpdates; }
  void updateTransitionsForProjectInfo(const std::shared_ptr<ProjectInfo>&) override { ++transitionUpdates; }
  void updateTitlesForProjectInfo(const std::shared_ptr<ProjectInfo>&) override { ++titleUpdates; }
  void setSelectedTitleIconClipIndices(const std::set<size_t>& clipIndices) override { titleIcons = clipIndices; }
  void clearTitleSelection() override {
    titleIcons.clear();
    ++titleSelectionClears;
  }

  std::shared_ptr<ProjectInfo> project;
  bool showAll = false;
  size_t selected = SIZE_MAX;
  int fullUpdates = 0;
  int transitionUpdates = 0;
  int titleUpdates = 0;
  int titleSelectionClears = 0;
  std::set<size_t> titleIcons;
};

struct FakeUsage_t : tlx::test::UsageCollectorFake_t {
  FakeUsage_t() { usg::SetAnalyticsCollector(this); }
  ~FakeUsage_t() override { usg::SetAnalyticsCollector(nullptr); }
  void Record(const std::wstring& key, const std::optional<std::wstring>&) override { keys.push_back(key); }
  void RecordHeavy(const std::wstring& key) override { keys.push_back(key); }
  std::vector<std::wstring> keys;
};

// Runs Qt's events and the main run loop's timers for that long.
inline void Pump(std::chrono::milliseconds span) {
  const auto deadline = std::chrono::steady_clock::now() + span;
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < deadline);
}

// Runs them until `done` holds (within the shared bound); answers `done()`.
inline bool PumpUntil(const std::function<bool()>& done) {
  return cw_spin::SpinUntil([&] {
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
    return done();
  });
}

// A saved project of clips of the given lengths (seconds), laid end to end in the movie.
class EditPanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.manager = &manager;
    player.movie = &movieView;
  }

  void MakeProject(const std::vector<int>& lengths) {
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (int seconds : lengths) {
      auto record = RawMovieInfo::initWithMovieFile(projects.Movie(seconds));
      ASSERT_TRUE(record);
      record->serialize();
      records.push_back(record);
    }
    project = ProjectInfo::initWithRawMovieInfos(records);
    ASSERT_EQ(project->clips().size(), lengths.size());
    double start = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
      project->clips()[i]->setTimeRangeInMovie(av::TimeRange_t::Make(Seconds(start), Seconds(lengths[i])));
      start += lengths[i];
    }
    project->serialize();
    app.project = project;
    timeline.project = project;
  }

  size_t UndoSteps() { return manager.undoManager()->UndoCount(); }
  std::wstring NewestUndoText() {
    const auto& step = manager.undoManager()->PeekUndo();
    return step ? step->UndoText() : L"";
  }

  project_telemetry_support::TelemetryProjects_t projects{"edit-panels"};
  ActionManager manager{[this] {
    fs::create_directories(projects.Folder() / "undo");
    return Wide((projects.Folder() / "undo").string() + "/");
  }()};
  cw_playback_fakes::FakeAppDelegate_t app;
  cw_playback_fakes::FakeMovieView_t movieView;
  FakeTimeline_t timeline;
  FakeUsage_t usage;
  FakePlayer_t player;
  std::shared_ptr<ProjectInfo> project;
};

}  // namespace cw_edit_panel_support
