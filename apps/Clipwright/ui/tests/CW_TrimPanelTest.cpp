// The trim panel on projects of real clips: trims, split, clearing, frame steps, speed,
// volume, rotation and the overlay switch, with the playhead, the titles that follow each
// edit, the undo steps and the notes checked; the edit player and the clip strip are
// recording fakes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "CW_EditPanelSupport.h"
#include "CW_PlaybackFakes.h"
#include "CW_TrackEditSupport.h"
#include "CW_TrimOptionsViewController.h"
#include "CW_TrimOptionsViewControllerViews.h"
#include "FND_PropertyList.h"
#include "GUI_PopUpWindowController.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "PROJECT_AppDelegate.h"
#include "HUD_WidgetDock.h"
#include "KAV_TimeText.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_CommaLocale.h"

namespace {

using namespace cw_track_edit_support;

// Nanosecond timescale, so one unit is exactly kNano. Several tests rely on this: a clip's last
// playable time is its end minus kNano, for instance 2.499999999 s for a clip that ends at 2.5 s.
av::Time_t Seconds(double s) { return av::Time_t::MakeWithSeconds(s, 1000000000); }
const av::Time_t kNano = av::Time_t::Make(1, 1000000000);

// Records which project each update was for. The raw pointers are meant for identity checks only,
// so a test has to keep the project alive while it compares them.
struct FakeTimeline_t : cw_edit_panel_support::FakeTimeline_t {
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override { updates.push_back(project.get()); }
  std::vector<ProjectInfo*> updates;
};

class TrimPanelTest : public ::testing::Test {
 protected:
  // Order matters here: the graphics factory, the action manager and the fields of the app fake
  // are in place before the panel is built, so nothing the panel looks up during construction or
  // activation is still unset.
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    app::SetActionManager(&manager);
    // Marks the one-time slider tip as already shown, so that activating a clip does not put up a
    // note of its own in tests that wait for another one. The tip's own test removes the key
    // again.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true), cTrimControlsTipShownKey);
    app.manager = &manager;
    app.library = &library;
    app.window = &window;
    app.editMode = true;
    // The panel works on the fixture's own playback fake, which is how the tests can read the
    // seeks and calls it causes and can move the playhead under it.
    panel = std::make_unique<TrimOptionsViewController>(playback, std::make_unique<FakeChooser_t>());
    window.resize(900, 300);
    panel->view()->setParent(&window);
    panel->view()->resize(900, 300);
    window.show();
    // The observer is registered under the fixture's address and captures it, so TearDown has to
    // remove it before the fixture goes away.
    notification::DefaultCenter().AddObserver(cProjectDurationChangedNotification, this,
                                              [this](const notification::Center_t::InfoPtr_t&) { ++durationPosts; });
  }
  void TearDown() override {
    notification::DefaultCenter().RemoveObserver(this);
    // The panel is destroyed by hand while the window that parents its view, the action manager
    // and the graphics factory still exist. Left to the member destructors, it would go only after
    // the last two had been taken down.
    panel.reset();
    // The standard defaults outlive the fixture, so the key is taken out again and no test
    // inherits it from the one before.
    fnd::UserDefaults_t::Standard().RemoveObject(cTrimControlsTipShownKey);
    app::SetActionManager(nullptr);
    hud::DestroyGraphicsFactory();
  }

  // A project of clips of those lengths (seconds), each of its own record, without logs.
  std::shared_ptr<ProjectInfo> Project(const std::vector<int>& lengths) {
    // Each length gets a record of its own, so a change to one record, such as turning its
    // picture, does not reach the other clips. Tests that need two clips on one record build the
    // project themselves.
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (int seconds : lengths) records.push_back(RawMovieInfo::initWithMovieFile(projects.Movie(seconds)));
    auto project = ProjectInfo::initWithRawMovieInfos(records);
    project->clipsChanged();
    // The clip strip and the app fake both get the project that the test edits. Calling this again
    // replaces the project in both.
    panels.clipStrip.project = project;
    app.project = project;
    return project;
  }

  // Titles at these movie times, to see how the project was told of the edit.
  void AddTitles(ProjectInfo& project, const std::vector<double>& times) {
    // The times are seconds in the whole movie, not in a clip, so an edit to a clip has to shift
    // them.
    for (double t : times) project.titlesManager().AddDefaultTitleWidget(*project.titlesDock(), t);
  }
  // Only the start times are returned, and sorted, so the expectations do not depend on the order
  // in which the manager hands out its titles.
  static std::vector<double> TitleTimes(ProjectInfo& project) {
    hud::TitlesManager_t::TitleDescriptions_t descriptions;
    project.titlesManager().GetTitleDescriptions(descriptions);
    std::vector<double> times;
    for (const auto& d : descriptions) times.push_back(d.displayTime.start);
    std::sort(times.begin(), times.end());
    return times;
  }

  // The playhead at that movie time, as the edit player's tick tells the panel.
  void Tick(double seconds) {
    // The player's clock is set before the panel is told, so both agree on the time. Tests that
    // assign playback.now directly skip the second half: the panel then gets no tick and has to
    // ask the player for the time.
    playback.now = Seconds(seconds);
    panel->updateForPlaybackTime(playback.now);
  }
  bool NoteShows(const std::wstring& text) {
    // Polls through Spin instead of comparing once, because a note need not be up yet when the
    // edit returns.
    return Spin([&] { return panel->noteText() == text; });
  }
  std::wstring NewestUndoText() {
    const auto& step = manager.undoManager()->PeekUndo();
    // With nothing to undo there is no step to look at, and the result is an empty string rather
    // than a null access.
    return step ? step->UndoText() : L"";
  }
  size_t UndoSteps() { return manager.undoManager()->UndoCount(); }

  // Must stay declared ahead of manager: members are initialised in declaration order, and the
  // manager's initialiser below already asks projects for its folder.
  project_telemetry_support::TelemetryProjects_t projects{"trim-panel"};
  // The lambda runs on the spot: it creates the undo folder first and then returns its path with a
  // trailing slash, so the folder exists by the time the manager receives the path.
  ActionManager manager{[this] {
    fs::create_directories(projects.Folder() / "undo");
    return Wide((projects.Folder() / "undo").string() + "/");
  }()};
  cw_playback_fakes::FakeAppDelegate_t app;
  cw_playback_fakes::FakePanels_t panels;
  FakeLibrary_t library;
  FakeUsage_t usage;
  FakeTimeline_t timeline;
  QWidget window;
  FakePlayback_t playback;
  // Held by pointer because it can only be built in SetUp, once the factory and the app fakes are
  // ready, and has to go early in TearDown.
  std::unique_ptr<TrimOptionsViewController> panel;
  int durationPosts = 0;
};

TEST_F(TrimPanelTest, TrimLeftRemovesTheFrontAndTellsTheProject) {
  auto project = Project({10});
  AddTitles(*project, {1, 5, 9});
  auto clip = project->clips()[0];
  panel->activateForProjectInfo(project, clip);
  Tick(2.5);
  // The slider value is the fraction of the clip before the playhead: 2.5 s of 10 s gives 0.25.
  EXPECT_DOUBLE_EQ(panel->trimSliderValue(), 0.25);
  ASSERT_TRUE(panel->canTrim());
  // Goes through the real button, so the connection from the click to the handler is covered too;
  // the right trim and the split call their handlers directly.
  panel->views().mTrimLeftButton->click();

  EXPECT_NEAR(av::GetSeconds(clip->trimmedDuration()), 7.5, 1e-9);
  EXPECT_EQ(playback.calls.back(), "refreshMovieAndSetTime");
  // The frame that was at 2.5 s is now the clip's first one, so the playhead goes to 0 to keep
  // showing it.
  EXPECT_DOUBLE_EQ(playback.seeks.back(), 0);
  // 2.5 s removed at the clip's start: the title inside goes to 0, the others move back.
  EXPECT_EQ(TitleTimes(*project), (std::vector<double>{0, 2.5, 6.5}));
  EXPECT_EQ(NewestUndoText(), Text(L"action_trimming_undo"));
  EXPECT_EQ(UndoSteps(), 1u);
  // The whole edit posts the duration change once, however many steps it takes inside.
  EXPECT_EQ(durationPosts, 1);
  ASSERT_EQ(timeline.updates.size(), 1u);
  EXPECT_EQ(timeline.updates[0], project.get());
  EXPECT_TRUE(NoteShows(Text(L"removed_the_first_param_of_the_clip", kav::StringWithCMTime(Seconds(2.5)))));
  EXPECT_EQ(usage.keys.back(), L"video_trimed_left");
  // The label gives the untrimmed length, still 10 s, and not the 7.5 s that are left.
  EXPECT_EQ(panel->views().mTrimInfoText->text().toStdWString(),
            Text(L"original_length_param", kav::StringWithCMTime(clip->originalDuration())));
}

TEST_F(TrimPanelTest, TrimRightKeepsTheFrontAndLandsOnTheLastKeptFrame) {
  auto project = Project({10});
  AddTitles(*project, {1, 5});
  auto clip = project->clips()[0];
  // Starts out playing so that the pause made by the edit can be seen.
  playback.playing = true;
  panel->activateForProjectInfo(project, clip);
  Tick(2.5);
  panel->trimRightClicked();

  EXPECT_FALSE(playback.playing) << "the edit pauses the player";
  EXPECT_NEAR(av::GetSeconds(clip->trimmedDuration()), 2.5, 1e-9);
  // The kept range ends at 2.5 s and does not include that instant, so the playhead lands one
  // nanosecond earlier, on the last frame that is still in the clip.
  EXPECT_EQ(av::Compare(playback.now, Seconds(2.5) - kNano), 0);
  // 7.5 s removed from 2.5 s on.
  EXPECT_EQ(TitleTimes(*project), (std::vector<double>{1, 2.5}));
  // Has to be a full 1. The plain quotient of 2.499999999 and 2.5 would be about 0.9999999996,
  // which this comparison does not accept.
  EXPECT_DOUBLE_EQ(panel->trimSliderValue(), 1);
  EXPECT_TRUE(NoteShows(Text(L"removed_the_last_param_of_the_clip", kav::StringWithCMTime(Seconds(7.5)))));
}

TEST_F(TrimPanelTest, SplitMakesTwoClipsAndKeepsTheLength) {
  auto project = Project({10});
  AddTitles(*project, {1, 5, 9});
  auto clip = project->clips()[0];
  panel->activateForProjectInfo(project, clip);
  Tick(4);
  panel->splitClicked();

  ASSERT_EQ(project->clips().size(), 2u);
  // The first half is the same clip object as before, so pointers to it stay valid; the part after
  // the playhead is the new clip.
  EXPECT_EQ(project->clips()[0], clip);
  EXPECT_NEAR(av::GetSeconds(project->clips()[0]->trimmedDuration()), 4, 1e-9);
  EXPECT_NEAR(av::GetSeconds(project->clips()[1]->trimmedDuration()), 6, 1e-9);
  EXPECT_NEAR(av::GetSeconds(project->clips()[1]->timeRangeInMovie().start), 4, 1e-9);
  // The playhead stays in the first half, one nanosecond before the boundary. At exactly 4 s it
  // would already be in the second clip.
  EXPECT_EQ(av::Compare(playback.now, Seconds(4) - kNano), 0);
  EXPECT_EQ(TitleTimes(*project), (std::vector<double>{1, 5, 9})) << "no time was removed";
  EXPECT_EQ(NewestUndoText(), Text(L"action_split_undo"));
  EXPECT_TRUE(NoteShows(Text(L"clip_was_split_at_param", kav::StringWithCMTime(Seconds(4)))));
}

// The order of the two reports decides where the titles end up. Were the front reported first, the
// title at 4.5 s would move to 6.5 s, past the old end at 5 s, and 3 s added there would then push
// it on to 9.5 s.
TEST_F(TrimPanelTest, ClearingReportsTheEndFirstThenTheFront) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  clip->trimLeftAtPercentage(0.2);    // 2 s off the front
  clip->trimRightAtPercentage(0.625);  // 3 s of the remaining 8 s off the end
  // The clip was trimmed directly and not through the panel, so the project has to be told before
  // titles and playhead times are placed on the shorter movie.
  project->clipsChanged();
  ASSERT_NEAR(av::GetSeconds(clip->trimmedDuration()), 5, 1e-9);
  AddTitles(*project, {1, 4.5});
  panel->activateForProjectInfo(project, clip);
  EXPECT_FALSE(panel->views().mTrimInfoText->text().isEmpty());
  EXPECT_TRUE(panel->clearTrimEnabled());
  Tick(1);
  panel->clearTrimClicked();

  EXPECT_NEAR(av::GetSeconds(clip->trimmedDuration()), 10, 1e-9);
  // The playhead stays on the frame it showed: 2 s later.
  EXPECT_DOUBLE_EQ(playback.seeks.back(), 3);
  // 3 s added at the old end (5 s) do not touch them, then 2 s at the start move both.
  EXPECT_EQ(TitleTimes(*project), (std::vector<double>{3, 6.5}));
  EXPECT_EQ(NewestUndoText(), Text(L"action_clear_trimming_undo"));
  EXPECT_TRUE(panel->views().mTrimInfoText->text().isEmpty());
  EXPECT_FALSE(panel->clearTrimEnabled());
  EXPECT_TRUE(NoteShows(Text(L"original_clip_restored")));
}

// A movie whose first half second is skipped (bad frames) keeps that half second out after
// clearing too: the frame under the playhead moves by what the front regained, not by the
// whole start offset.
TEST_F(TrimPanelTest, ClearingKeepsTheFrameOfAMovieThatSkipsItsFirstFrames) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  clip->rawMovieInfo()->setBadFramesDuration(Seconds(0.5));
  // Clearing here puts the clip on its full usable range, without the skipped half second, before
  // the two trims are taken as fractions of it.
  clip->clearTrimming();
  clip->trimLeftAtPercentage(0.2);
  clip->trimRightAtPercentage(0.625);
  project->clipsChanged();
  panel->activateForProjectInfo(project, clip);
  Tick(1);
  // The frame on screen is identified by its time in the source movie: the clip's start offset
  // plus the playhead's 1 s in the clip, at normal speed. The same sum after clearing has to give
  // the same frame.
  const double shownBefore = av::GetSeconds(clip->startTime()) + 1;
  const double s0 = av::GetSeconds(clip->startTime());
  panel->clearTrimClicked();

  ASSERT_NEAR(av::GetSeconds(clip->startTime()), 0.5, 1e-9);
  EXPECT_NEAR(av::GetSeconds(clip->startTime()) + playback.seeks.back(), shownBefore, 1e-9)
      << "the playhead stays on the frame it showed";
  // For example, with a start offset of 2.4 s before clearing the front regains 1.9 s, and the
  // playhead goes from 1 s to 2.9 s. Adding the whole offset would give 3.4 s, half a second too
  // late.
  EXPECT_NEAR(playback.seeks.back(), 1 + s0 - 0.5, 1e-9);
}

// Takes away one condition at a time: first there is no active clip, then a log is being aligned,
// then edit mode is off. The clip stays trimmed throughout, so a refusal cannot come from having
// nothing to clear.
TEST_F(TrimPanelTest, ClearingIsOfferedOnlyInEditModeWhileNotAligning) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  clip->trimLeftAtPercentage(0.5);
  project->clipsChanged();
  EXPECT_FALSE(panel->clearTrimEnabled()) << "no active clip";
  panel->activateForProjectInfo(project, clip);
  EXPECT_TRUE(panel->clearTrimEnabled());
  int told = 0;
  // The address of the local counter serves as the observer's key. It is removed before the test
  // ends, since the lambda refers to a variable on this stack frame.
  notification::DefaultCenter().AddObserver(cw::cIsAdjustingTrackChangedNotification, &told,
                                            [&told](const notification::Center_t::InfoPtr_t&) { ++told; });
  panel->setIsAdjustingTrack(true);
  EXPECT_FALSE(panel->clearTrimEnabled());
  panel->setIsAdjustingTrack(false);
  notification::DefaultCenter().RemoveObserver(&told);
  EXPECT_EQ(told, 2) << "the players hear of both changes";
  // Nothing is posted after this assignment, so the panel has to read the mode when it is asked
  // and not keep an earlier answer.
  app.editMode = false;
  EXPECT_FALSE(panel->clearTrimEnabled());
}

TEST_F(TrimPanelTest, KnobAtEitherEndOnlyShowsTheHint) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  panel->activateForProjectInfo(project, clip);
  // The second value is one nanosecond before the end, where the playhead rests after an edit or a
  // drag to the right. It has to count as the end: a cut there would leave or remove only a sliver
  // of a nanosecond.
  for (double at : {0.0, 10.0 - 1e-9}) {
    Tick(at);
    EXPECT_FALSE(panel->canTrim());
    panel->trimLeftClicked();
    panel->trimRightClicked();
    panel->splitClicked();
    EXPECT_NEAR(av::GetSeconds(clip->trimmedDuration()), 10, 1e-9);
    EXPECT_EQ(project->clips().size(), 1u);
    // A refused edit must leave no undo step behind, or the next undo would appear to do nothing.
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_TRUE(NoteShows(Text(L"move_this_slider_to_choose_where_to_trim_or_split_this_clip")));
  }
  EXPECT_EQ(durationPosts, 0);
}

TEST_F(TrimPanelTest, TheMoveSliderTipShowsOnceWhilePaused) {
  fnd::UserDefaults_t::Standard().RemoveObject(cTrimControlsTipShownKey);
  auto project = Project({10, 5});
  playback.playing = true;
  panel->activateForProjectInfo(project, project->clips()[0]);
  EXPECT_FALSE(fnd::UserDefaults_t::Standard().BoolForKey(cTrimControlsTipShownKey)) << "not while playing";
  playback.playing = false;
  // Activates the other clip this time, with the player paused, and only now is the tip marked as
  // shown.
  panel->activateForProjectInfo(project, project->clips()[1]);
  EXPECT_TRUE(fnd::UserDefaults_t::Standard().BoolForKey(cTrimControlsTipShownKey));
  EXPECT_TRUE(NoteShows(Text(L"move_this_slider_to_choose_where_to_trim_or_split_this_clip")));
  // A later activation shows nothing.
  panel->deactivate();
  EXPECT_FALSE(panel->noteIsOpen());
  panel->activateForProjectInfo(project, project->clips()[0]);
  // Absence cannot be waited for, so the event loop gets thirty rounds in which a delayed note
  // could still open.
  for (int i = 0; i < 30; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(panel->noteIsOpen());
}

// The second clip covers 10 s to 15 s of the movie. Slider values and the time text are relative
// to that clip, while seeks and ticks are in movie time.
TEST_F(TrimPanelTest, FollowsThePlayheadOnlyInsideItsClip) {
  auto project = Project({10, 5});
  auto second = project->clips()[1];
  panel->activateForProjectInfo(project, second);
  Tick(3);  // in the first clip
  EXPECT_DOUBLE_EQ(panel->trimSliderValue(), 0);
  playback.playing = true;
  Tick(11);
  // One second into a clip of five: (11 - 10) / 5 = 0.2.
  EXPECT_NEAR(panel->trimSliderValue(), 0.2, 1e-9);
  EXPECT_TRUE(panel->views().mPlayPauseButton->isChecked());
  EXPECT_EQ(panel->views().mCurrentTimeText->text().toStdWString(),
            kav::StringWithCMTime(Seconds(1)) + L" / " + kav::StringWithCMTime(Seconds(5)));
  // The user drags the knob: a seek without playing, within the clip.
  panel->setClipPercentage(0.5);
  // Back from the clip to the movie: 10 + 0.5 * 5 = 12.5 s.
  EXPECT_DOUBLE_EQ(playback.seeks.back(), 12.5);
  EXPECT_EQ(playback.calls.back(), "seekPaused");
  panel->setClipPercentage(1);
  // The far end maps to one nanosecond before 15 s, which keeps the playhead inside the clip.
  EXPECT_EQ(av::Compare(playback.now, Seconds(15) - kNano), 0);
  // A press on the slider's bar at a quarter of its travel.
  QWidget* slider = panel->views().mTrimSlider->view();
  // The knob's centre travels from half a knob width to half a knob width short of the right edge.
  // A quarter of the travel is therefore measured on the width less one knob, not on the full
  // width, and 0.25 of the clip is 10 + 1.25 s.
  const QPointF at(GUIScrubber::kKnobWidth / 2 + (slider->width() - GUIScrubber::kKnobWidth) * 0.25, slider->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(slider, &press);
  EXPECT_NEAR(playback.seeks.back(), 11.25, 1e-6);
  // A fraction below 0 is clamped to the clip's start and does not reach back into the clip before
  // it.
  EXPECT_EQ(av::Compare(panel->movieTimeForClipPercentage(-0.5), Seconds(10)), 0);
}

TEST_F(TrimPanelTest, FrameStepsStayInsideTheClip) {
  auto project = Project({10, 5});
  auto clip = project->clips()[1];  // 10 frames a second, from 10 s to 15 s
  panel->activateForProjectInfo(project, clip);
  // Set without a tick, so the step has to start from the player's own time and not from the last
  // one the panel was told.
  playback.now = Seconds(12);
  panel->incrementClip();
  EXPECT_NEAR(av::GetSeconds(playback.now), 12.1, 1e-9);
  // A full step of 0.1 s would reach 15.05 s, past the clip, so it stops at the last time inside
  // it.
  playback.now = Seconds(14.95);
  panel->incrementClip();
  EXPECT_EQ(av::Compare(playback.now, Seconds(15) - kNano), 0);
  // A step back would reach 9.95 s, in the first clip, so it stops at the start of this one.
  playback.now = Seconds(10.05);
  panel->decrementClip();
  EXPECT_EQ(av::Compare(playback.now, Seconds(10)), 0);
  // At double speed a frame lasts half as long in the movie.
  clip->setPlaybackRate(2);
  project->clipsChanged();
  playback.now = Seconds(11);
  panel->incrementClip();
  // The 0.1 s frame takes 0.05 s at double speed, hence 11.05 s.
  EXPECT_NEAR(av::GetSeconds(playback.now), 11.05, 1e-9);
}

TEST_F(TrimPanelTest, DeleteKeysRemoveTheClipUnlessALogIsAligned) {
  auto project = Project({10});
  panel->activateForProjectInfo(project, project->clips()[0]);
  QWidget* box = panel->views().mTrimOptionsBox;
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // The box must ignore the key while a log is being aligned; otherwise a press meant for the
  // alignment would take the whole clip away.
  panel->setIsAdjustingTrack(true);
  QApplication::sendEvent(box, &del);
  EXPECT_EQ(panels.clipStrip.removals, 0);
  panel->setIsAdjustingTrack(false);
  QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(box, &backspace);
  EXPECT_EQ(panels.clipStrip.removals, 1);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(box, &letter);
  EXPECT_FALSE(panel->performKeyEquivalent(L""));
  EXPECT_EQ(panels.clipStrip.removals, 1);
}

// ---- Speed, volume, rotation and the overlay switch ----

TEST_F(TrimPanelTest, DoubleSpeedHalvesTheClipAndKeepsThePlayheadInPlace) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  AddTitles(*project, {5});
  panel->activateForProjectInfo(project, clip);
  Tick(4);
  auto& v = panel->views();
  // The slider holds a step index, not a rate. In the steps tested here each index doubles the
  // speed: 0 is 12.5 %, 1 is 25 %, 3 is 100 %, 4 is 200 % and 6 is 800 %.
  v.mSpeedSlider->setDoubleValue(4);  // "200"
  panel->speedSliderMoved();

  EXPECT_DOUBLE_EQ(clip->playbackRate(), 2);
  EXPECT_NEAR(av::GetSeconds(clip->trimmedDuration()), 5, 1e-9);
  // The playhead was at 4 s of 10 s, a fraction of 0.4, and 0.4 of the new 5 s is 2 s.
  EXPECT_NEAR(playback.seeks.back(), 2, 1e-9) << "the same fraction of the clip";
  EXPECT_EQ(v.mSpeedText->text(), QStringLiteral("200%"));
  EXPECT_EQ(NewestUndoText(), Text(L"action_speed_change_undo"));
  // 10 s became 5 s: the title in the middle stays in the middle.
  EXPECT_EQ(TitleTimes(*project), (std::vector<double>{2.5}));
  // The same step again changes nothing.
  const size_t steps = UndoSteps();
  // The handler can run again while the slider rests on the same step, so an unchanged rate must
  // not add an undo step.
  panel->speedSliderMoved();
  EXPECT_EQ(UndoSteps(), steps);
}

// Under a user's locale with a decimal comma the slowest step is still 12.5 %.
TEST_F(TrimPanelTest, TheSlowestSpeedStepUnderACommaLocale) {
  const tlx::test::CommaLocale_t comma;
  // Not every system has a locale with a decimal comma installed; without one the test is skipped
  // with the reason and does not fail.
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  auto project = Project({10});
  auto clip = project->clips()[0];
  panel->activateForProjectInfo(project, clip);
  auto& v = panel->views();
  v.mSpeedSlider->setDoubleValue(0);  // "12.5"
  panel->speedSliderMoved();
  // Parsing "12.5" by the user's locale would stop at the point and read 12, a rate of 0.12. The
  // exact comparison catches that.
  EXPECT_DOUBLE_EQ(clip->playbackRate(), 0.125);
  EXPECT_EQ(v.mSpeedText->text(), QStringLiteral("12.5%"));
  // At an eighth of the speed the 10 s last 10 / 0.125 = 80 s.
  EXPECT_NEAR(av::GetSeconds(clip->trimmedDuration()), 80, 1e-6);
}

TEST_F(TrimPanelTest, SlidersShowTheClipsSpeedStep) {
  auto project = Project({10, 5});
  const struct {
    double rate;
    double index;
    const char* text;
  } cases[] = {{0.125, 0, "12.5%"}, {0.25, 1, "25%"}, {1, 3, "100%"}, {8, 6, "800%"}};
  for (const auto& c : cases) {
    panel->deactivate();
    // Rate and volume are set on the clip itself while the panel is inactive, so the controls can
    // show them only by reading the clip on activation.
    project->clips()[0]->setPlaybackRate(c.rate);
    project->clips()[0]->setVolume(0.5);
    panel->activateForProjectInfo(project, project->clips()[0]);
    EXPECT_DOUBLE_EQ(panel->views().mSpeedSlider->doubleValue(), c.index) << c.rate;
    EXPECT_EQ(panel->views().mSpeedText->text().toStdString(), c.text);
    // Off 100 % the clip's sound is left out: the volume control says so (see below).
    EXPECT_EQ(panel->views().mVolumeText->text().toStdWString(),
              c.rate == 1 ? L"50%" : Text(L"clip_volume_no_sound_at_speed"));
  }
}

// "At any speed other than 100 percent the clip's sound stays in the movie only when the clip
// supports scaled audio (`audioSupported`)", and no clip does: a clip at 200 % has
// no sound in the movie or its export. The volume control says so and is disabled; back at
// 100 % it shows and edits the clip's level again.
TEST_F(TrimPanelTest, AtASpeedWhoseSoundIsDroppedTheVolumeSaysSoAndIsDisabled) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  clip->setVolume(0.8);
  panel->activateForProjectInfo(project, clip);
  auto& v = panel->views();
  // Guards the premise: if a clip did support scaled audio, its sound would stay in at 200 % and
  // the checks below would not apply.
  ASSERT_FALSE(clip->scaledAudioSupported());
  EXPECT_TRUE(v.mVolumeSlider->view()->isEnabled());
  EXPECT_EQ(v.mVolumeText->text(), QStringLiteral("80%"));

  v.mSpeedSlider->setDoubleValue(4);  // "200"
  panel->speedSliderMoved();
  ASSERT_DOUBLE_EQ(clip->playbackRate(), 2);
  EXPECT_FALSE(clip->audioSupported());
  EXPECT_FALSE(v.mVolumeSlider->view()->isEnabled());
  EXPECT_EQ(v.mVolumeText->text().toStdWString(), Text(L"clip_volume_no_sound_at_speed"));
  EXPECT_EQ(v.mVolumeSlider->view()->toolTip().toStdWString(), Text(L"clip_volume_no_sound_at_speed_tool_tip"));
  EXPECT_DOUBLE_EQ(clip->volume(), 0.8) << "the level is kept for a return to 100 %";

  v.mSpeedSlider->setDoubleValue(3);  // "100"
  panel->speedSliderMoved();
  EXPECT_TRUE(clip->audioSupported());
  EXPECT_TRUE(v.mVolumeSlider->view()->isEnabled());
  EXPECT_EQ(v.mVolumeText->text(), QStringLiteral("80%"));
  EXPECT_EQ(v.mVolumeSlider->view()->toolTip().toStdWString(), Text(L"clip_volume"));
}

TEST_F(TrimPanelTest, AVolumeDragIsOneUndoStep) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  panel->activateForProjectInfo(project, clip);
  auto& v = panel->views();
  // Four moves stand for one drag. Each takes effect on the clip at once, but they share a single
  // undo step.
  for (double value : {0.9, 0.8, 0.654, 0.5}) {
    v.mVolumeSlider->setDoubleValue(value);
    panel->volumeSliderMoved();
  }
  EXPECT_DOUBLE_EQ(clip->volume(), 0.5);
  EXPECT_EQ(v.mVolumeText->text(), QStringLiteral("50%"));
  // The step need not be there right after the last move, so the test waits for it.
  EXPECT_TRUE(Spin([&] { return UndoSteps() == 1; }));
  EXPECT_EQ(NewestUndoText(), Text(L"action_volume_change_undo"));
  // Keeps the event loop going after the first step has appeared, to catch a second one that
  // arrives late.
  for (int i = 0; i < 80; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(UndoSteps(), 1u);
}

// A clip at volume 0 has no sound in the movie, so changing the mix alone could not make it
// audible and the movie has to be rebuilt. Between two audible levels the mix is enough, which is
// the cheaper path during a drag.
TEST_F(TrimPanelTest, RaisingASilentClipRebuildsTheMovieOtherwiseOnlyTheMix) {
  auto project = Project({10});
  auto clip = project->clips()[0];
  clip->setVolume(0);
  panel->activateForProjectInfo(project, clip);
  panel->views().mVolumeSlider->setDoubleValue(1);
  panel->volumeSliderMoved();
  EXPECT_EQ(playback.calls.back(), "refreshMovie") << "its sound was left out of the movie";
  // A clip whose speed drops its sound: only the mix changes.
  clip->setPlaybackRate(2);
  panel->views().mVolumeSlider->setDoubleValue(0.5);
  panel->volumeSliderMoved();
  EXPECT_EQ(playback.calls.back(), "refreshAudioMix");
}

// The turn is stored in the record, not in the clip, so one click changes both clips of that
// record and leaves the third clip alone.
TEST_F(TrimPanelTest, TurningThePictureTurnsEveryClipOfTheRecord) {
  auto record = RawMovieInfo::initWithMovieFile(projects.Movie(10));
  auto project = ProjectInfo::initWithRawMovieInfos({record, RawMovieInfo::initWithMovieFile(projects.Movie(5))});
  project->clipsChanged();
  // A second clip of the same record, as after a split.
  auto twin = project->duplicateClip(project->clips()[0]);
  ASSERT_TRUE(twin);
  panels.clipStrip.project = project;
  panel->activateForProjectInfo(project, project->clips()[0]);
  auto& v = panel->views();
  EXPECT_TRUE(v.mTrackRotatedButton->isHidden()) << "a clip without acceleration data";
  // Activation may have reloaded the strip already, so the test compares with the count taken just
  // before the click.
  const int reloads = panels.clipStrip.reloads;
  v.mMovieRotatedButton->click();

  // With no acceleration data there is nothing to ask about, and the turn takes effect without a
  // question.
  EXPECT_TRUE(NoAlert());
  EXPECT_TRUE(project->clips()[0]->rawMovieInfo()->movieRotated());
  EXPECT_TRUE(twin->rawMovieInfo()->movieRotated());
  EXPECT_FALSE(project->clips()[2]->rawMovieInfo()->movieRotated());
  EXPECT_FALSE(record->trackRotated());
  EXPECT_TRUE(v.mMovieRotatedButton->isChecked());
  EXPECT_EQ(panels.clipStrip.reloads, reloads + 1);
  // One refresh for the record, not one for each of its two clips.
  ASSERT_EQ(app.thumbnailRefreshes.size(), 1u);
  EXPECT_EQ(app.thumbnailRefreshes[0], record);
  EXPECT_EQ(playback.calls.back(), "refreshPlayerItem");
}

// A record whose log (read by the installed fake reader) carries acceleration samples.
std::shared_ptr<RawMovieInfo> AcceleratedRecord(project_telemetry_support::TelemetryProjects_t& projects,
                                                project_test::InstalledReader_t& reader) {
  auto record = RawMovieInfo::initWithMovieFile(projects.Movie(10));
  const fs::path file = projects.Folder() / "accel.gpx";
  std::ofstream(file) << "<gpx/>";  // the fake reader gives its track
  const std::wstring log = Wide(file.string());
  // The fake reader looks tracks up by the kind and path of the log, so the key has to match the
  // path given to the record below. The function builds a new track on each call, so loads do not
  // share points.
  reader->tracks[L"gpx:" + log] = [] {
    auto track = project_test::MakeTrack(1600000000, 20);
    for (auto& point : *track) point.Accelerations[0] = {0.1f, 0.2f, 9.8f};
    return track;
  };
  // Set only after the track has been registered, so the reader can find it whenever the record
  // loads its log.
  record->setGpsFileUrl(log);
  record->setTrackTimeOffset(0.0);
  return record;
}

TEST_F(TrimPanelTest, TurningThePictureOfALogWithAccelerationAsksAboutTheData) {
  // Installed before the record is made and kept to the end of the test, so each load of the log
  // goes to the fake reader.
  project_test::InstalledReader_t reader;
  auto record = AcceleratedRecord(projects, reader);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  project->clipsChanged();
  panels.clipStrip.project = project;
  panel->activateForProjectInfo(project, project->clips()[0]);
  auto& v = panel->views();
  ASSERT_TRUE(TrimOptionsViewController::clipHasAccelerationData(*project->clips()[0]));
  EXPECT_FALSE(v.mTrackRotatedButton->isHidden());

  // "Don't Turn": only the picture.
  v.mMovieRotatedButton->click();
  // The click has already returned when the alert is answered, so the question must not block the
  // handler.
  const auto seen = AnswerAlert(Text(L"dont_rotate"));
  EXPECT_EQ(seen.message, Text(L"rotate_track_acceleration_data"));
  EXPECT_TRUE(record->movieRotated());
  EXPECT_FALSE(record->trackRotated());
  // "Turn": the picture back, and the data with it.
  v.mMovieRotatedButton->click();
  AnswerAlert(Text(L"rotate"));
  EXPECT_FALSE(record->movieRotated());
  EXPECT_TRUE(record->trackRotated());
  EXPECT_TRUE(v.mTrackRotatedButton->isChecked());
  EXPECT_EQ(playback.calls.back(), "movieDidUpdate") << "the paused player draws the turned values";
}

TEST_F(TrimPanelTest, AMovieWithoutFrameDurationStepsByAThirtiethOfASecond) {
  auto made = RawMovieInfo::initWithMovieFile(projects.Movie(10));
  // The record is made from a real movie, which brings its own frame rate, so the rate is set to 0
  // in the saved dictionary and a second record is read from that.
  made->serialize();
  // A record file whose movie has no frame rate.
  auto dictionary = made->serializableDictionary();
  dictionary["PlaybackFrameRate"] = fnd::PlistValue_t::Real(0);
  auto record = RawMovieInfo::initWithInfoDictionary(dictionary, made->infoPath());
  ASSERT_TRUE(record);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  project->clipsChanged();
  panel->activateForProjectInfo(project, project->clips()[0]);
  ASSERT_EQ(record->playbackFrameRate(), 0);
  playback.now = Seconds(1);
  panel->incrementClip();
  // Without a rate no frame length can be computed from it; the step falls back to a thirtieth of
  // a second, from 1 s to about 1.0333 s.
  EXPECT_NEAR(av::GetSeconds(playback.now), 1 + 1.0 / 30, 1e-9);
  project->clips()[0]->setPlaybackRate(2);
  project->clipsChanged();
  playback.now = Seconds(1);
  panel->incrementClip();
  // The fallback is scaled by the speed like a real frame length: 1/30 s at double speed is 1/60
  // s.
  EXPECT_NEAR(av::GetSeconds(playback.now), 1 + 1.0 / 60, 1e-9);
}

TEST_F(TrimPanelTest, TheOverlaySwitchIsThereOnlyWithGpsData) {
  auto bare = Project({10});
  panel->activateForProjectInfo(bare, bare->clips()[0]);
  auto& v = panel->views();
  // The switch is taken out of the widget tree altogether and not merely hidden, so it leaves no
  // gap in the layout. The views keep hold of it in the meantime and it can be put back.
  EXPECT_EQ(v.mToggleOverlaysButton->parentWidget(), nullptr);

  auto log = project_telemetry_support::Log(1600000000, 20);
  auto withGps = ProjectInfo::initWithRawMovieInfos({projects.Record(10, *log, 0, "gps")});
  withGps->clipsChanged();
  ASSERT_TRUE(withGps->anyClipsHaveGps());
  auto clip = withGps->clips()[0];
  panel->activateForProjectInfo(withGps, clip);
  EXPECT_EQ(v.mToggleOverlaysButton->parentWidget(), v.mScrubberSubview.data());
  EXPECT_EQ(v.mToggleOverlaysButton->isChecked(), clip->showAllOverlays());

  // Setting the state in code emits no click, so this only fixes the starting point: the click
  // below then turns the overlays off whatever the clip had before.
  v.mToggleOverlaysButton->setChecked(true);
  v.mToggleOverlaysButton->click();  // off
  EXPECT_FALSE(clip->showAllOverlays());
  EXPECT_TRUE(playback.overlayHidden);
  // The undo text names the direction of the change, so hiding and showing have different ones.
  EXPECT_EQ(NewestUndoText(), Text(L"action_hide_overlay_undo"));
  v.mToggleOverlaysButton->click();  // on
  EXPECT_TRUE(clip->showAllOverlays());
  EXPECT_FALSE(playback.overlayHidden);
  EXPECT_EQ(NewestUndoText(), Text(L"action_show_overlay_undo"));

  // Back to a project without GPS data: the switch leaves the layout.
  panel->activateForProjectInfo(bare, bare->clips()[0]);
  EXPECT_EQ(v.mToggleOverlaysButton->parentWidget(), nullptr);
}

TEST_F(TrimPanelTest, TheTrimPopUpFollowsTheKnobAndTheWindow) {
  auto project = Project({10});
  panel->activateForProjectInfo(project, project->clips()[0]);
  // Lets the layout settle first, since the pop-up's position is worked out from the knob's place
  // on screen.
  QApplication::processEvents();
  Tick(2);
  ASSERT_TRUE(panel->trimPopUp());
  // Kept as a copy, because the same pop-up moves with the next tick.
  const ak::Point_t early = panel->trimPopUp()->calloutPoint();
  Tick(8);
  QApplication::processEvents();
  const ak::Point_t late = panel->trimPopUp()->calloutPoint();
  // The knob crosses 0.6 of its travel in a panel 900 wide; 100 is a loose lower limit that does
  // not depend on the exact layout.
  EXPECT_GT(late.x, early.x + 100) << "the knob moved right";
  window.move(window.x() + 40, window.y());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The playhead has not changed, so the pop-up has to follow the window's move on its own. One
  // pixel of tolerance allows for rounding.
  EXPECT_NEAR(panel->trimPopUp()->calloutPoint().x, late.x + 40, 1);
  panel->deactivate();
  // Deactivating hides the pop-up but keeps the object, which is why it can still be asked here.
  EXPECT_FALSE(panel->trimPopUp()->window()->isVisible());
}

TEST_F(TrimPanelTest, NotesAtEitherEndOfTheSliderStayInsideItsArea) {
  auto project = Project({10});
  panel->activateForProjectInfo(project, project->clips()[0]);
  QApplication::processEvents();
  QWidget* area = panel->views().mTrimSlider->view()->parentWidget();
  // Converted to screen coordinates, as the note is a window of its own and its frame is given on
  // screen.
  const ak::Rect_t bounds =
      ak::ConvertWindowRectToScreen(area->window(), ak::ConvertRectToWindow(area, ak::Bounds(area)));
  for (double at : {0.0, 10.0 - 1e-9}) {
    Tick(at);
    // Remembers the previous note so that the wait below ends on a new one. In the second pass the
    // first note may still be open and would satisfy noteIsOpen alone.
    const GUIPopUpWindowController* before = panel->notePopUp();
    panel->trimLeftClicked();
    ASSERT_TRUE(Spin([&] { return panel->notePopUp() != before && panel->noteIsOpen(); })) << at;
    const ak::Rect_t frame = panel->notePopUp()->windowRect();
    // The note keeps 10 units clear of the area's edges even with the knob at the very end; the
    // 1e-6 only absorbs rounding.
    EXPECT_GE(frame.MinX(), bounds.MinX() + 10 - 1e-6) << at;
    EXPECT_LE(frame.MaxX(), bounds.MaxX() - 10 + 1e-6) << at;
  }
}

// A note stands in the trim pop-up's place over the knob: it hides the pop-up's buttons
// whole, with no strip of them left showing along its edge.
TEST_F(TrimPanelTest, ANoteOverTheKnobHidesTheTrimPopUpsButtonsWhole) {
  auto project = Project({10});
  panel->activateForProjectInfo(project, project->clips()[0]);
  QApplication::processEvents();
  Tick(4);
  QApplication::processEvents();
  ASSERT_TRUE(panel->trimPopUp());
  const auto& v = panel->views();
  // One text is shorter than the row of buttons and one wraps over several lines. The short one
  // shows that the note does not shrink to its text and uncover the buttons.
  for (const std::wstring& text :
       {std::wstring(L"Split"), std::wstring(L"A note long enough to need a second and maybe a third line of text")}) {
    panel->showTrimUpdateNote(text);
    ASSERT_TRUE(Spin([&] { return panel->noteIsOpen(); }));
    const ak::Rect_t note = panel->notePopUp()->windowRect();
    for (QPushButton* button : {v.mTrimLeftButton.data(), v.mSplitButton.data(), v.mTrimRightButton.data()}) {
      ASSERT_TRUE(button);
      // Buttons and note are in different windows, so both are compared in screen coordinates, on
      // all four sides.
      const ak::Rect_t at =
          ak::ConvertWindowRectToScreen(button->window(), ak::ConvertRectToWindow(button, ak::Bounds(button)));
      EXPECT_GE(at.MinY(), note.MinY() - 1e-6) << button->text().toStdString();
      EXPECT_LE(at.MaxY(), note.MaxY() + 1e-6) << button->text().toStdString();
      EXPECT_GE(at.MinX(), note.MinX() - 1e-6) << button->text().toStdString();
      EXPECT_LE(at.MaxX(), note.MaxX() + 1e-6) << button->text().toStdString();
    }
  }
}

TEST_F(TrimPanelTest, PopUpFramesStayInsideTheSlidersArea) {
  const ak::Rect_t bounds = ak::MakeRect(100, 0, 400, 30);
  const struct {
    double x;
    // The frame, 100 wide, is centred on the callout and then kept 10 units inside the bounds, so
    // its left edge lies between 110 and 390. From 300 it is 250; from 120 it would be 70 and
    // becomes 110; from 490 it would be 440 and becomes 390.
    double expected;
  } cases[] = {{300, 250}, {120, 110}, {490, 390}};
  for (const auto& c : cases) {
    const ak::Rect_t frame =
        TrimOptionsViewController::popUpFrameForCalloutPoint(ak::Point_t{c.x, 40}, ak::Size_t{100, 20}, bounds);
    EXPECT_DOUBLE_EQ(frame.origin.x, c.expected) << c.x;
    // The vertical place depends on the callout alone: its 40 plus a gap of 10, with no clamping
    // to the bounds, which end at 30.
    EXPECT_DOUBLE_EQ(frame.origin.y, 50);
  }
}

}  // namespace
