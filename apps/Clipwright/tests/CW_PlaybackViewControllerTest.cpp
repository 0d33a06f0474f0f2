// The playback controller as a state machine, driven by a scriptable fake player: toggling,
// seeking, slider drags, source changes, refreshing, the failure table, and the tick with
// the telemetry update on projects of real clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "KAV_ClipTrackInfo.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"

namespace cw_playback_controller_test {

namespace fs = std::filesystem;
using namespace cw_playback_fakes;
using project_telemetry_support::Log;

// The fixed start given to the logs, so that results do not depend on when the tests run.
constexpr long cStart = 1600000000;

// Builds the tests' times at one common scale; the seconds read back as given, which the tick
// tests rely on for values such as 9.9.
av::Time_t At(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

void RunPosted() {
  // Several passes, so that a task posted by another posted task gets its turn too.
  for (int i = 0; i < 5; ++i) {
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
  }
}

// The controller is the last member and is therefore destroyed first, while the view, controls,
// bar and map that it was given as plain pointers still exist.
struct Playback : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"cw_playback_"};
  tlx::test::FakeTimeZone_t timeZone{0};
  // In the order in which the controller's factory made them. The pointers are borrowed; the
  // shared ownership goes to the controller.
  std::vector<FakePlayer_t*> players;
  FakeMovieView_t view;
  FakeControls_t controls;
  FakeNavBar_t navBar;
  FakeMap_t map;
  std::vector<std::wstring> alerts;
  std::unique_ptr<PlaybackViewController> controller;

  void SetUp() override {
    controller = std::make_unique<PlaybackViewController>(
        [this] {
          // Called again when the controller recovers from a failed player, so a second entry in
          // the list is the sign of a recovery.
          auto player = std::make_shared<FakePlayer_t>();
          players.push_back(player.get());
          return player;
        },
        true);
    controller->setMovieView(&view);
    controller->setControls(&controls);
    controller->setNavBar(&navBar);
    controller->setMapViewController(&map);
    // Collects the texts instead of showing them, so a test can count alerts.
    controller->setAlertPresenter([this](const std::wstring& message) { alerts.push_back(message); });
  }
  // The latest player. After a recovery the same call reaches the new one, and the failed player
  // is found only by its index.
  FakePlayer_t& player() { return *players.back(); }
  // The player and its item become ready, as the engine reports them.
  void MakeReady() {
    // Player first, then item. A source must have been set before, since setItemStatus works on
    // the current item.
    player().setStatus(av::PlayerStatus_t::readyToPlay);
    player().setItemStatus(av::PlayerItemStatus_t::readyToPlay);
  }
  std::shared_ptr<RawMovieInfo> Clip(int seconds, bool withTrack) {
    // The log runs five seconds longer than the clip, so there is data up to its last moment.
    // Without a track the clip gets an empty one.
    return projects.Record(seconds, withTrack ? *Log(cStart, seconds + 5) : gdb::Track_t(), 0,
                           withTrack ? "with" : "without");
  }
  // Also completes seeks that a completion starts, so afterwards the queue is empty and the next
  // seek belongs to the test.
  void Settle() {
    while (!player().seeks.empty()) player().completeSeek(true);
  }
  // Playing, as the player reports it.
  void Play() {
    // Goes past the controller, which has to learn of the change through its rate observer.
    player().play();
    ASSERT_TRUE(controller->isPlaying());
  }
};

TEST_F(Playback, ModeSendsTheNavigationBarItsControlsExceptForTheEditPlayer) {
  // Modes 2 and 7 expect no call at all, while the mode itself must still be stored.
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {"raw"}}, {1, {"project"}}, {2, {}}, {3, {"editRaw"}}, {7, {}}};
  for (const auto& [mode, calls] : cases) {
    navBar.calls.clear();
    controller->setMode(mode);
    EXPECT_EQ(controller->mode(), mode);
    EXPECT_EQ(navBar.calls, calls) << mode;
  }
}

TEST_F(Playback, CreationRegistersOnePeriodicObserver) {
  ASSERT_EQ(players.size(), 1u);
  // A second observer would make each tick update everything twice.
  EXPECT_EQ(player().timeObservers.size(), 1u);
  EXPECT_EQ(controller->playbackVolume(), 1.0);
  EXPECT_EQ(av::GetSeconds(controller->playerCurrentTime()), 0);
}

TEST_F(Playback, SeekBeforeThePlayerIsReadyIsLoggedAndMovesNothing) {
  controller->setMovieInfo(Clip(10, true));
  // Setting the source has already written to the log; only what the refused seek adds is of
  // interest.
  player().log.clear();
  testing::internal::CaptureStderr();
  controller->setMovieTime(At(3), true);
  const std::string err = testing::internal::GetCapturedStderr();
  // Status 0 is the unknown state that the fake starts in.
  EXPECT_NE(err.find("Couldn't set movie time because player not ready.  Status: 0, movieTime: 3.000000, "
                     "movieDuration: 10.000000"),
            std::string::npos)
      << err;
  EXPECT_TRUE(player().log.empty());
  // The refused seek must not leave rate changes ignored: no completion would ever arrive to lift
  // that.
  EXPECT_FALSE(controller->ignoreMovieRateChange());
}

TEST_F(Playback, NewSourceBuildsAnItemAndSeeksToZeroWhenReady) {
  auto first = Clip(10, true);
  controller->setMovieInfo(first);
  EXPECT_EQ(player().itemsReplaced, 1);
  ASSERT_TRUE(player().fakeItem());
  // The fake starts with true, so this shows the controller's own setting.
  EXPECT_FALSE(player().fakeItem()->seekingWaits);
  // Loading a source does not choose the controls; that is left to setMode.
  EXPECT_EQ(navBar.calls.size(), 0u);
  MakeReady();
  EXPECT_EQ(view.playerLayersMade, 1);
  EXPECT_EQ(view.itemReadyCalls, 1);
  player().log.clear();
  controller->setMovieInfo(Clip(10, false));
  // The new item, then the seek to zero.
  ASSERT_GE(player().log.size(), 3u);
  // Only the first two entries and the last are fixed, as further ones, such as the audio mix, may
  // come between.
  EXPECT_EQ(std::vector<std::string>(player().log.begin(), player().log.begin() + 2),
            (std::vector<std::string>{"pause", "replace"}));
  // The player is already ready, so the seek follows within the same call, although the new item's
  // own status is still unknown.
  EXPECT_EQ(player().log.back(), "seek 0.000");
}

TEST_F(Playback, TransportSequences) {
  // One action and the state expected right after it. The log must match exactly, so an unexpected
  // extra order fails the step.
  struct Step_t {
    const char* action;
    std::vector<std::string> log;  // what the player was told
    bool playing;                  // isPlaying afterwards
    bool ignoring;                 // rate changes ignored afterwards
  };
  struct Case_t {
    const char* name;
    double startTime;
    std::vector<Step_t> steps;
  };
  // For example, "seek 25" in a clip of 10 s sends "seek 10.000" and ignores rate changes until
  // "finish", which logs "pause" because nothing was playing. In a drag the player is told "pause"
  // while isPlaying stays true, and the release then sends "play", unless the playhead stands at
  // the end.
  const std::vector<Case_t> cases = {
      {"toggle at the very end restarts from zero and plays",
       10,
       {{"toggle", {"seek 0.000"}, false, true}, {"finish", {"play"}, true, false}}},
      {"toggle in the middle plays, again pauses",
       4,
       {{"toggle", {"play"}, true, false}, {"toggle", {"pause"}, false, false}}},
      {"a seek past the end lands on the duration",
       4,
       {{"seek 25", {"seek 10.000"}, false, true}, {"finish", {"pause"}, false, false}}},
      {"an unfinished seek keeps the updates suppressed until the next seek completes",
       4,
       {{"seek 2", {"seek 2.000"}, false, true},
        {"seek 3", {"seek 3.000"}, false, true},
        {"unfinished", {}, false, true},
        {"finish", {"pause"}, false, false}}},
      {"a drag while playing pauses the picture but keeps the playing state",
       4,
       {{"play", {"play"}, true, false},
        {"drag", {"pause"}, true, false},
        {"seek 6", {"seek 6.000"}, true, true},
        {"finish", {}, true, false},
        {"release", {"play"}, true, false}}},
      {"a drag released at the end does not resume",
       4,
       {{"play", {"play"}, true, false},
        {"drag", {"pause"}, true, false},
        {"seek 25", {"seek 10.000"}, true, true},
        {"finish", {}, true, false},
        {"release", {}, true, false}}},
      {"restart plays from zero", 4, {{"restart", {"seek 0.000"}, false, true}, {"finish", {"play"}, true, false}}},
      {"steps go to the item", 4, {{"forward", {"step 1"}, false, false}, {"backward", {"step -1"}, false, false}}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a controller and a player of its own. The list is emptied first, and SetUp is
    // run again by hand, so player() finds the new one and no state passes between cases.
    players.clear();
    SetUp();
    controller->setMovieInfo(Clip(10, true));
    MakeReady();
    // Finishes the seek to zero that follows loading. Left pending, it would be the one that the
    // first "finish" completes.
    Settle();
    player().setTime(At(c.startTime));
    for (const Step_t& step : c.steps) {
      // Each step is compared with its own orders only.
      player().log.clear();
      const std::string action = step.action;
      if (action == "toggle") controller->togglePlayback();
      if (action == "finish") player().completeSeek(true);
      if (action == "unfinished") player().completeSeek(false);
      // rfind with position 0 tests for the prefix, and the number starts after its five
      // characters: "seek 25" gives 25.
      if (action.rfind("seek ", 0) == 0) controller->setMovieTime(At(std::stod(action.substr(5))));
      if (action == "play") player().play();
      if (action == "drag") controller->setIsDraggingMovieSlider(true);
      if (action == "release") controller->setIsDraggingMovieSlider(false);
      if (action == "restart") controller->restartMovie();
      if (action == "forward") controller->stepMovieForward();
      if (action == "backward") controller->stepMovieBackward();
      EXPECT_EQ(player().log, step.log) << action;
      EXPECT_EQ(controller->isPlaying(), step.playing) << action;
      EXPECT_EQ(controller->ignoreMovieRateChange(), step.ignoring) << action;
    }
  }
}

TEST_F(Playback, SeekShowsTheTargetBeforeTheSeekCompletes) {
  controller->setMovieInfo(Clip(10, true));
  MakeReady();
  Settle();
  controls.fractions.clear();
  controller->setMovieTime(At(25));
  ASSERT_FALSE(controls.fractions.empty());
  // The target is clamped from 25 to 10 before it is shown, so the fraction is 10 / 10 and the
  // label reads 0:10, all without a completed seek.
  EXPECT_DOUBLE_EQ(controls.fractions.back(), 1.0);
  EXPECT_EQ(controls.label, L"0:10 / 0:10");
  ASSERT_FALSE(view.statsCalls.empty());
  EXPECT_EQ(av::GetSeconds(view.statsCalls.back().time), 10);
  // While the seek runs the periodic callback does nothing.
  const size_t calls = view.statsCalls.size();
  // The playhead is still at its old place here; an update now would make the slider jump back.
  player().tick();
  EXPECT_EQ(view.statsCalls.size(), calls);
  player().completeSeek(true);
  player().tick();
  EXPECT_EQ(view.statsCalls.size(), calls + 1);
}

TEST_F(Playback, PlayMovieWaitsForThePictureAndSetsTheVolume) {
  auto clip = Clip(10, true);
  controller->setMovieInfo(clip);
  controller->setVolumePercentage(0.25);
  EXPECT_FLOAT_EQ(player().volume(), 0.25f);
  // Overwrites the player's volume, so that the 0.25 expected below can only come from the
  // controller setting it again.
  player().setVolume(1);
  controller->playMovie();
  EXPECT_EQ(navBar.title, clip->name());
  EXPECT_FLOAT_EQ(player().volume(), 0.25f);
  // The view has no picture yet, so the request is remembered and the rate stays 0.
  EXPECT_TRUE(controller->playMovieWhenReady());
  EXPECT_EQ(player().rate(), 0);
  view.ready = true;
  // The fake does not announce its change, so the test reports it. The remembered request is then
  // used up.
  controller->readyForDisplayChanged();
  EXPECT_EQ(player().rate(), 1);
  EXPECT_FALSE(controller->playMovieWhenReady());
}

TEST_F(Playback, DocksOfEachSource) {
  // A clip with an empty track shows no gauges; one with a track gets the default template.
  controller->setMovieInfo(Clip(10, false));
  EXPECT_FALSE(view.gauges);
  EXPECT_FALSE(view.titles);
  controller->setMovieInfo(Clip(10, true));
  ASSERT_TRUE(view.gauges);
  EXPECT_FALSE(view.titles);

  // A project without a gauges dock gets an empty one, and its dock files go.
  auto project = projects.Project({Clip(10, true)});
  // Takes the gauges away, so that loading has to supply a dock.
  project->setWidgetDock(nullptr, std::nullopt);
  const std::string dockFile = project_test::Narrow(project->projectWidgetDockUrl());
  fs::create_directories(fs::path(dockFile).parent_path());
  // A file at the dock's path, there only to see it deleted.
  std::ofstream(dockFile) << "x";
  controller->setMovieInfo(project);
  ASSERT_TRUE(project->widgetDock());
  // Compares pointers: the view must show the project's own dock, so that later edits appear in
  // both.
  EXPECT_EQ(view.gauges, project->widgetDock());
  EXPECT_FALSE(fs::exists(dockFile));
  EXPECT_EQ(view.titles, project->titlesDock());
}

TEST_F(Playback, RefreshMovieKeepsThePlayheadAndThePlayingState) {
  auto project = projects.Project({Clip(10, true), Clip(10, true)});
  controller->setMovieInfo(project);
  MakeReady();
  Settle();
  // Two clips of 10 s make 20 s, so 12 lies in the second. A playhead that fell back to the start
  // of either clip would be noticed.
  player().setTime(At(12));
  Play();
  // Holding the old item keeps its address in use, so a different pointer below does mean a new
  // item.
  const auto before = player().currentItem();
  player().log.clear();
  controller->refreshMovie();
  EXPECT_NE(player().currentItem(), before);
  // Exactly one seek, to the old position; a seek to zero as for a new source would lose the
  // place.
  ASSERT_EQ(player().seeks.size(), 1u);
  EXPECT_EQ(av::GetSeconds(player().seeks[0].time), 12);
  player().completeSeek(true);
  EXPECT_TRUE(controller->isPlaying());
  EXPECT_EQ(player().rate(), 1);
  EXPECT_EQ(player().log.back(), "play");
}

TEST_F(Playback, FailedItemOfAProjectIsRebuiltOnceThenAlerted) {
  auto project = projects.Project({Clip(10, true)});
  controller->setMovieInfo(project);
  // Only the player becomes ready; the item goes straight from unknown to failed.
  player().setStatus(av::PlayerStatus_t::readyToPlay);
  const int items = player().itemsReplaced;
  testing::internal::CaptureStderr();
  player().setItemStatus(av::PlayerItemStatus_t::failed);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("An unknown error occurred while editing the movie that caused the AVPlayerItem to enter a "
                     "failed state.  Attempting auto recovery."),
            std::string::npos);
  EXPECT_TRUE(controller->failedPlayerItemAutoRecovery());
  // The replacement is a fresh item of unknown status, and the next setItemStatus applies to that
  // one.
  EXPECT_EQ(player().itemsReplaced, items + 1);

  testing::internal::CaptureStderr();
  // The flag from the first failure is still set, so this failure is reported instead of being
  // rebuilt without end.
  player().setItemStatus(av::PlayerItemStatus_t::failed);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Auto recovery failed.  The project movie cannot be loaded by the player."), std::string::npos);
  EXPECT_EQ(player().itemsReplaced, items + 1);
  EXPECT_TRUE(alerts.empty());  // put up asynchronously
  // Before this the alert is merely posted; running the loop delivers it.
  RunPosted();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_FALSE(alerts[0].empty());

  // A ready item clears the flag; a new failure is rebuilt again.
  player().setItemStatus(av::PlayerItemStatus_t::readyToPlay);
  // The cleared flag allows one more rebuild at a later failure.
  EXPECT_FALSE(controller->failedPlayerItemAutoRecovery());
}

TEST_F(Playback, FailedItemOfAClipGetsNeitherRebuildNorAlert) {
  controller->setMovieInfo(Clip(10, true));
  const int items = player().itemsReplaced;
  testing::internal::CaptureStderr();
  player().setItemStatus(av::PlayerItemStatus_t::failed);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("auto recovery"), std::string::npos);
  EXPECT_EQ(player().itemsReplaced, items);
  // Gives a posted alert the chance to appear; without it the empty list would prove nothing.
  RunPosted();
  EXPECT_TRUE(alerts.empty());
}

TEST_F(Playback, PlayerFailuresRebuildOnceThenAlert) {
  struct Counter_t : tlx::test::UsageCollectorFake_t {
    // Keeps the key and drops the detail text, so events with different errors compare as equal.
    void Record(const std::wstring& key, const std::optional<std::wstring>&) override { keys.push_back(key); }
    std::vector<std::wstring> keys;
  } counter;
  usg::SetAnalyticsCollector(&counter);
  controller->setMovieInfo(Clip(10, true));

  testing::internal::CaptureStderr();
  // Fails the first player. From here on player() means its replacement, so the next two failures
  // strike that one.
  player().setStatus(av::PlayerStatus_t::failed, L"decoder gone");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("AVPlayer failed.  decoder gone"), std::string::npos);
  // Count 1: a new player with its own observer and picture, and the item rebuilt on it.
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(controller->failedPlayerAutoRecovery(), 1);
  // The old player's observer has to go, or its ticks would still drive the controller.
  EXPECT_EQ(players[0]->timeObservers.size(), 0u);
  EXPECT_EQ(player().timeObservers.size(), 1u);
  EXPECT_EQ(view.player, players[1]);
  EXPECT_TRUE(player().currentItem());

  player().setStatus(av::PlayerStatus_t::failed, L"again");  // count 2: nothing
  EXPECT_EQ(players.size(), 2u);
  RunPosted();
  EXPECT_TRUE(alerts.empty());
  player().setStatus(av::PlayerStatus_t::failed, L"again");  // count 3: the alert
  RunPosted();
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_EQ(counter.keys, std::vector<std::wstring>(4, L"video_playback_failed"));
  // A player that becomes ready clears the count.
  player().setStatus(av::PlayerStatus_t::readyToPlay);
  // Readiness starts the count anew, so later failures get their own recovery.
  EXPECT_EQ(controller->failedPlayerAutoRecovery(), 0);
  // The counter is a local object; the collector must let go of it before the test returns.
  usg::SetAnalyticsCollector(nullptr);
}

// ---- The tick ----

struct Tick : Playback {
  std::shared_ptr<ProjectInfo> project;
  // Panels and delegate install themselves on construction, before SetUp loads the project.
  FakePanels_t panels;
  FakeAppDelegate_t app;
  void SetUp() override {
    // Has to run first: it creates the controller that is made the edit player below.
    Playback::SetUp();
    // Clip A (10 s) over 30 points of its log from movie time 2; clip B (10 s) without data.
    auto a = projects.Record(10, *Log(cStart, 30), -2, "a");
    // In the project this clip covers 10 to 20 s, so each time after 10 is one without telemetry.
    auto b = projects.Record(10, gdb::Track_t(), 0, "b");
    project = projects.Project({a, b});
    ASSERT_EQ(project->clips().size(), 2u);
    app.edit = controller.get();
    controller->setMovieInfo(project);
    MakeReady();
    Settle();
    // Loading and settling have already sent updates; the tests count from here.
    view.statsCalls.clear();
    panels.calls.clear();
  }
};

TEST_F(Tick, StatisticsAtThePlayheadAreTheProjectsOwn) {
  // All four times lie in clip A from second 2 on, where its log has data.
  for (double seconds : {2.0, 4.5, 7.25, 9.9}) {
    const av::Time_t t = At(seconds);
    player().setTime(t);
    player().tick();
    ASSERT_FALSE(view.statsCalls.empty());
    const StatsCall_t& call = view.statsCalls.back();
    // Asks the project for the same moment, so the test covers what the controller passes on and
    // not the interpolation itself.
    const auto expected = project->interpolatedTrackStatsAtTime(&t);
    ASSERT_TRUE(expected.IsKnown()) << seconds;
    EXPECT_TRUE(call.stats.Position.Equals(expected.Value().Position)) << seconds;
    EXPECT_EQ(call.stats.Time.Value(), expected.Value().Time.Value()) << seconds;
    EXPECT_EQ(call.projectStats.Distance, project->track()->Stats().Distance) << seconds;
    EXPECT_EQ(av::GetSeconds(call.time), seconds);
  }
  EXPECT_GT(map.positions, 0);
  EXPECT_FALSE(view.overlayHiddenFlag);
}

TEST_F(Tick, ClipWithEmptyTrimmedTrackGivesUnsetStatisticsAndHidesTheMarker) {
  // Second 15 lies in clip B, the one without data.
  player().setTime(At(15));
  const int hides = map.hides;
  player().tick();
  ASSERT_FALSE(view.statsCalls.empty());
  const StatsCall_t& call = view.statsCalls.back();
  EXPECT_FALSE(call.stats.Time.IsKnown());
  EXPECT_FALSE(call.stats.Speed.IsKnown());
  // The totals still come from the whole project, although the clip itself has no values.
  EXPECT_EQ(call.projectStats.Distance, project->track()->Stats().Distance);
  EXPECT_EQ(call.statsTrackStats.Distance, project->track()->Stats().Distance);
  EXPECT_FALSE(call.use3DSpeed);
  EXPECT_EQ(map.hides, hides + 1);
}

TEST_F(Tick, EditPlayerTellsThePanelsInOrderAndThePopUpPlayerNever) {
  player().setTime(At(3));
  player().tick();
  // The track edit panel comes last. Changing the order of the calls in the controller breaks this
  // comparison.
  EXPECT_EQ(panels.calls, (std::vector<std::string>{"clipStrip", "trim", "music", "trackEdit"}));
  EXPECT_EQ(panels.clipStrip.selected, project->clips()[0]);
  EXPECT_EQ(controls.playState, 0);
  EXPECT_EQ(panels.trim.trackEdit.toggleState, 0);
  // The role is looked up at each tick, so the change takes effect without reloading the source.
  app.edit = nullptr;  // now this controller is a pop-up player
  panels.calls.clear();
  player().tick();
  EXPECT_TRUE(panels.calls.empty());
}

TEST_F(Tick, GraphFactoryIsReplacedOnlyWhenThePlayheadCrossesIntoAnotherClip) {
  view.currentFactories.clear();
  // Seconds 1, 3 and 5 lie in A and give one call, 12 and 14 in B give the second, and going back
  // to 4 gives the third: six ticks, three changes.
  for (double seconds : {1.0, 3.0, 5.0, 12.0, 14.0, 4.0}) {
    player().setTime(At(seconds));
    player().tick();
  }
  // Into A (a new source starts with no clip), then into B, then back into A.
  ASSERT_EQ(view.currentFactories.size(), 3u);
  EXPECT_EQ(view.currentFactories[0], project->graphFactoryForClip(project->clips()[0]));
  EXPECT_EQ(view.currentFactories[1], project->graphFactoryForClip(project->clips()[1]));
  EXPECT_EQ(controller->previousClipInfo(), project->clips()[0]);
}

TEST_F(Tick, WhileATrackIsAdjustedNoLapsAndTheDurationIsUnsetWhileSettingTheStart) {
  // The activity start is set, so the missing laps below are due to the adjustment and not to an
  // unset start.
  project->setDidSetActivityStart(true);
  panels.trim.adjusting = true;
  // The adjusted clip comes from the delegate's selection, not from the playhead.
  app.clip = project->clips()[0];
  player().setTime(At(5));
  player().tick();
  ASSERT_FALSE(view.statsCalls.empty());
  EXPECT_FALSE(view.statsCalls.back().hasLaps);
  const bool hadElapsed = view.statsCalls.back().stats.ElapsedTime.IsKnown();
  // With the start point itself being moved, no elapsed time can be given, so the next tick has to
  // leave it unset.
  panels.trim.trackEdit.settingStart = true;
  player().tick();
  EXPECT_FALSE(view.statsCalls.back().stats.ElapsedTime.IsKnown());
  // The map shows the adjusted clip's own segment meanwhile.
  EXPECT_GT(map.segments, 0);
  (void)hadElapsed;
}

TEST_F(Tick, WhenTheTrimPanelStopsAdjustingATrackTheMapShowsTheSourceAgain) {
  auto tell = [] {
    // The fake trim panel does not announce its flag, so the test sets the flag first and then
    // posts the notification.
    notification::DefaultCenter().PostNotification(cw::cIsAdjustingTrackChangedNotification,
                                                   std::make_shared<notification::Info_t>(nullptr));
  };
  player().setTime(At(5));
  panels.trim.adjusting = true;
  app.clip = project->clips()[0];
  map.movieInfos.clear();
  tell();
  EXPECT_TRUE(map.movieInfos.empty()) << "the adjusted clip's track stays on the map";
  panels.trim.adjusting = false;
  // Earlier updates have already moved the marker, so only an increase over this count tells
  // something.
  const int positions = map.positions;
  tell();
  ASSERT_EQ(map.movieInfos.size(), 1u);
  EXPECT_EQ(map.movieInfos.back(), project.get());
  EXPECT_GT(map.positions, positions) << "and the marker follows the project's track";
}

TEST_F(Tick, MapTrackTimeSubtractsAddsThenMultipliesByTheRate) {
  auto clip = project->clips()[0];
  clip->trimLeftAtPercentage(0.2);  // a start time inside the movie tells the order apart
  clip->setPlaybackRate(2.0);
  // The trim and the rate change the clip's length; the project has to be told before the clip's
  // range in the movie is read.
  project->clipsChanged();
  panels.trim.adjusting = true;
  app.clip = clip;
  player().setTime(At(1));
  const av::Time_t t = At(1.5);
  const av::TimeRange_t range = clip->timeRangeInMovie();
  // With a range start of 0 and a start time of 2, for instance, the result is (1.5 - 0 + 2) * 2 =
  // 7; multiplying before adding would give 1.5 * 2 + 2 = 5.
  const double expected =
      (av::GetSeconds(t) - av::GetSeconds(range.start) + av::GetSeconds(clip->startTime())) * clip->playbackRate();
  EXPECT_NEAR(av::GetSeconds(controller->mapTrackTimeForMovieTime(&t)), expected, 1e-6);
  panels.trim.adjusting = false;
  // Without an adjustment the map follows the movie itself, so the time passes through unchanged.
  EXPECT_DOUBLE_EQ(av::GetSeconds(controller->mapTrackTimeForMovieTime(&t)), 1.5);
}

TEST_F(Tick, SliderStandsAtZeroForAMovieOfDurationZero) {
  // A new project without clips, hence a duration of zero.
  controller->setMovieInfo(ProjectInfo::init());
  controls.fractions.clear();
  const av::Time_t t = At(3);
  controller->updatePlaybackSlidersForMovieTime(&t);
  ASSERT_EQ(controls.fractions.size(), 1u);
  // The fraction is set to 0 instead of dividing 3 by 0, while the label still shows the time that
  // was asked for.
  EXPECT_EQ(controls.fractions[0], 0);
  EXPECT_EQ(controls.label, L"0:03 / 0:00");
}

TEST_F(Tick, PlayingStateShowsInTheControls) {
  player().setTime(At(3));
  Play();
  // No tick is fired here: the rate change alone has to update both buttons.
  EXPECT_EQ(controls.playState, 1);
  EXPECT_EQ(panels.trim.trackEdit.toggleState, 1);
}

}  // namespace cw_playback_controller_test
