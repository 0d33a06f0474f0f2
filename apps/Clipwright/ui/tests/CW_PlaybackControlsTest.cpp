// The controls under the picture, under the offscreen platform, with a playback controller
// over the fake player: the 2 s rule of Previous, next and previous against the gallery and
// the clip library, the controls of a project without clips, the slider drag, and the
// observation of the selected project's clips.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "AK_Popover.h"
#include "BASE_String.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "GUI_Scrubber.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_Application.h"

namespace cw_playback_controls_test {

using namespace cw_playback_fakes;
using project_telemetry_support::Log;

// Checks the playback controls against a real playback controller that drives a scripted player.
// The fixture links the fake app, the gallery, the controller and the controls; PlayClipAt then
// loads a 10 s clip, makes the player ready and puts the playhead where a test wants it. Tests
// mostly call the controls' handlers directly and read the outcome from the widgets, the player's
// log and the gallery's calls. The player's log is cleared just before a step, so that its first
// entry belongs to that step.
av::Time_t At(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

// One object answers for both the gallery and the clip library, so first and last hold for
// projects and clips alike. The path lookups record which of the two was asked, for example
// clipBefore against projectBefore, and return no path.
struct FakeGallery_t : cw::VideoGalleryIntf_t, cw::ClipLibraryIntf_t {
  bool first = false, last = false;
  std::vector<std::string> calls;
  bool isFirstVideo(MovieInfo*) override { return first; }
  bool isLastVideo(MovieInfo*) override { return last; }
  void refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>&) override {}
  std::optional<std::wstring> projectPathAfter(MovieInfo*) override {
    calls.push_back("projectAfter");
    return std::nullopt;
  }
  std::optional<std::wstring> projectPathBefore(MovieInfo*) override {
    calls.push_back("projectBefore");
    return std::nullopt;
  }
  bool isFirstClip(MovieInfo*) override { return first; }
  bool isLastClip(MovieInfo*) override { return last; }
  std::optional<std::wstring> rawMoviePathAfter(MovieInfo*) override {
    calls.push_back("clipAfter");
    return std::nullopt;
  }
  std::optional<std::wstring> rawMoviePathBefore(MovieInfo*) override {
    calls.push_back("clipBefore");
    return std::nullopt;
  }
};

struct Controls : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"cw_controls_"};
  FakeAppDelegate_t app;
  FakeGallery_t gallery;
  // Borrowed: the factory in SetUp passes the shared pointer on and keeps only the address, which
  // a rebuilt controller replaces.
  FakePlayer_t* player = nullptr;
  FakeMovieView_t movieView;
  std::unique_ptr<PlaybackViewController> controller;
  std::unique_ptr<PlaybackControlsViewController> controls;

  void SetUp() override {
    app.gallery = &gallery;
    app.library = &gallery;
    controller = std::make_unique<PlaybackViewController>(
        [this] {
          auto p = std::make_shared<FakePlayer_t>();
          player = p.get();
          return p;
        },
        false);
    controller->setMovieView(&movieView);
    controls = std::make_unique<PlaybackControlsViewController>(controller.get(), "EditPlaybackControls");
    controller->setControls(controls.get());
    controls->view()->resize(700, 40);
  }
  // The controls go first, since they were built on a plain pointer to the controller.
  void TearDown() override {
    controls.reset();
    controller.reset();
  }
  // A playing-ready clip source with the playhead at `seconds`.
  void PlayClipAt(double seconds) {
    controller->setMovieInfo(projects.Record(10, *Log(1600000000, 15), 0, "clip"));
    player->setStatus(av::PlayerStatus_t::readyToPlay);
    player->setItemStatus(av::PlayerItemStatus_t::readyToPlay);
    while (!player->seeks.empty()) player->completeSeek(true);
    // Placed last, after both ready states are in and the queued seeks are completed, so a test
    // starts with no seek outstanding.
    player->setTime(At(seconds));
  }
  // Compares each control with the expected state, so AllEnabled(false) means that all five are
  // disabled. With one enabled and four disabled it returns false for either argument.
  bool AllEnabled(bool expected) {
    return controls->playButton()->isEnabled() == expected &&
           controls->playbackSlider()->view()->isEnabled() == expected &&
           controls->volumeSlider()->view()->isEnabled() == expected &&
           controls->playFullScreenButton()->isEnabled() == expected &&
           controls->frameCaptureButton()->isEnabled() == expected;
  }
};

// Walks both sides of the limit: 3.0 seeks to zero and asks nobody, 1.5 and 1.0 ask for the
// previous movie, and 2.0 still does because the comparison is strict. The mode decides who is
// asked: the gallery in project mode, the clip library in the two raw movie modes.
TEST_F(Controls, PreviousRestartsAfterTwoSecondsElseMovesToThePreviousMovie) {
  struct Case_t {
    int mode;
    double time;
    bool first;
    bool prevEnabled;
    std::vector<std::string> calls;  // asked of the gallery or library
    bool restarted;
  };
  const Case_t cases[] = {
      {PlaybackModeEdit, 3.0, true, true, {}, true},                  // after 2 s: restart, always enabled
      {PlaybackModeProject, 1.5, false, true, {"projectBefore"}, false},
      {PlaybackModeProject, 1.5, true, false, {"projectBefore"}, false},  // disabled on the first one
      {PlaybackModeRawMovie, 1.0, false, true, {"clipBefore"}, false},
      {PlaybackModeEditRawMovie, 2.0, true, false, {"clipBefore"}, false},  // exactly 2 s is not more
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.time);
    // The framework has already run SetUp, so each row tears that down and starts with a new
    // controller and player. The gallery is a fixture member and survives, which is why its calls
    // are cleared at the end of the row.
    TearDown();
    SetUp();
    controller->setMode(c.mode);
    gallery.first = c.first;
    PlayClipAt(c.time);
    // The slider takes a fraction of the 10 s clip: 3.0 s becomes 0.3.
    controls->setSliderPercentage(c.time / 10);
    EXPECT_EQ(controls->isPrevEnabled(), c.prevEnabled);
    EXPECT_EQ(controls->prevButton()->isEnabled(), c.prevEnabled);
    player->log.clear();
    // Called directly, so it runs even where the button is disabled; the rows with a disabled
    // button still expect the lookup.
    controls->previousClicked();
    EXPECT_EQ(gallery.calls, c.calls);
    EXPECT_EQ(!player->log.empty() && player->log.front() == "seek 0.000", c.restarted);
    gallery.calls.clear();
  }
}

TEST_F(Controls, NextIsDisabledOnTheLastMovie) {
  for (int mode : {PlaybackModeProject, PlaybackModeEditRawMovie}) {
    controller->setMode(mode);
    gallery.last = true;
    EXPECT_FALSE(controls->isNextEnabled()) << mode;
    gallery.last = false;
    EXPECT_TRUE(controls->isNextEnabled()) << mode;
  }
  // The buttons follow a change of source.
  gallery.last = true;
  controller->setMovieInfo(ProjectInfo::init());
  EXPECT_FALSE(controls->nextButton()->isEnabled());
  // The loop above ended in PlaybackModeEditRawMovie, so the clip library is asked, and the
  // handler asks although the button is disabled.
  controls->nextClicked();
  EXPECT_EQ(gallery.calls, (std::vector<std::string>{"clipAfter"}));
}

TEST_F(Controls, ProjectWithoutClipsDisablesTheControlsUntilItsFirstClip) {
  auto project = ProjectInfo::init();
  app.selectProject(project);
  EXPECT_TRUE(AllEnabled(false));
  auto filled = projects.Project({projects.Record(10, *Log(1600000000, 15), 0, "clip")});
  project->setClips(filled->clips());
  project->clipsChanged();
  EXPECT_TRUE(AllEnabled(true));
}

TEST_F(Controls, SelectingTheSameProjectAgainAddsNoSecondObservation) {
  auto project = projects.Project({projects.Record(10, *Log(1600000000, 15), 0, "clip")});
  app.selectProject(project);
  app.selectProject(project);  // the same again
  auto other = projects.Project({projects.Record(10, *Log(1600000000, 15), 0, "clip2")});
  app.selectProject(other);
  EXPECT_TRUE(AllEnabled(true));
  // The first project is no longer observed: emptying it changes nothing here.
  project->removeClip(project->clips()[0]);
  // If selecting the first project twice had left one observation behind, emptying that project
  // would disable the controls here although another one is selected.
  EXPECT_TRUE(AllEnabled(true));
  other->removeClip(other->clips()[0]);
  EXPECT_TRUE(AllEnabled(false));
}

TEST_F(Controls, DraggingThePositionSliderHoldsPlaybackAndKeepsTheKnob) {
  PlayClipAt(4);
  player->play();
  ASSERT_TRUE(controller->isPlaying());
  player->log.clear();
  // 0.75 of the 10 s clip is 7.5 s, hence the seek to 7.500; the label drops the fraction and
  // reads 0:07.
  controls->playbackSlider()->setDoubleValue(0.75);
  controls->playbackSliderMoved(PlaybackControlsViewController::SliderEvent_t::leftMouseDragged);
  EXPECT_TRUE(controller->isDraggingMovieSlider());
  EXPECT_EQ(player->log, (std::vector<std::string>{"pause", "seek 7.500"}));
  EXPECT_DOUBLE_EQ(controls->playbackSlider()->doubleValue(), 0.75);
  EXPECT_EQ(controls->playbackTimeLabel()->text(), QStringLiteral("0:07 / 0:10"));
  // A time update from outside the move does move the knob.
  controls->setSliderPercentage(0.5);
  EXPECT_DOUBLE_EQ(controls->playbackSlider()->doubleValue(), 0.5);
  player->completeSeek(true);
  // Release: playback goes on.
  player->log.clear();
  controls->playbackSliderMoved(PlaybackControlsViewController::SliderEvent_t::leftMouseUp);
  EXPECT_FALSE(controller->isDraggingMovieSlider());
  EXPECT_EQ(player->log.front(), "play");
  // A click without a drag seeks without holding playback.
  player->log.clear();
  controls->playbackSliderMoved(PlaybackControlsViewController::SliderEvent_t::leftMouseDown);
  EXPECT_FALSE(controller->isDraggingMovieSlider());
  // rfind from position 0 matches only a prefix, so the target time is left open, but a pause
  // logged before the seek would fail.
  EXPECT_EQ(player->log.front().rfind("seek", 0), 0u);
}

TEST_F(Controls, KnobStaysWhileTheSeekItCausedReportsAnotherTime) {
  // A movie of duration zero: the seek's own update reports 0, the knob stays put.
  controller->setMovieInfo(ProjectInfo::init());
  player->setStatus(av::PlayerStatus_t::readyToPlay);
  controls->playbackSlider()->setDoubleValue(0.7);
  controls->playbackSliderMoved(PlaybackControlsViewController::SliderEvent_t::leftMouseDragged);
  EXPECT_DOUBLE_EQ(controls->playbackSlider()->doubleValue(), 0.7);
}

TEST_F(Controls, VolumeAndPlayGoToThePlaybackController) {
  PlayClipAt(4);
  controls->volumeSlider()->setDoubleValue(0.3);
  controls->volumeSliderMoved();
  EXPECT_DOUBLE_EQ(controller->playbackVolume(), 0.3);
  // The controller reports a double and the player a float, so the same 0.3 is compared at float
  // precision here.
  EXPECT_FLOAT_EQ(player->volume(), 0.3f);
  controls->playClicked();
  EXPECT_TRUE(controller->isPlaying());
  EXPECT_TRUE(controls->playButton()->isChecked());
  controls->fullScreenStateChanged(true);
  // isHidden reads the button's own state. The fixture never shows the view, so isVisible would be
  // false for both buttons and prove nothing.
  EXPECT_TRUE(controls->playFullScreenButton()->isHidden());
  EXPECT_FALSE(controls->exitFullScreenButton()->isHidden());
}

// The texts of the play button and of the still-image popover's buttons are the table's.
TEST_F(Controls, ThePlayButtonAndThePopoverButtonsTakeTheirTextsFromTheTable) {
  const auto text = [](const char* key) {
    return QString::fromStdString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
  };
  EXPECT_EQ(controls->playButton()->text(), text("play"));
  PlayClipAt(4);
  controls->playClicked();
  ASSERT_TRUE(controller->isPlaying());
  EXPECT_EQ(controls->playButton()->text(), text("pause"));
  // Without this check the comparisons above could pass on a lookup that merely echoes the key,
  // since both sides would then read the same.
  EXPECT_NE(text("pause"), QStringLiteral("pause"));  // the key has a text
  QStringList popoverButtons;
  for (const QPushButton* button : controls->frameCapturePopover().contentView()->findChildren<QPushButton*>()) {
    popoverButtons << button->text();
  }
  EXPECT_EQ(popoverButtons, (QStringList{text("view"), text("show_in_finder")}));
}

}  // namespace cw_playback_controls_test
