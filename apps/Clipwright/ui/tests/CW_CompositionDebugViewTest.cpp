// The composition debug view and its windows under the offscreen platform: the marker at
// the player's time on every tick and seek, none without a player, the playback window
// filled by the player, and the export window's title, height and place; and the still-image
// popover of the controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "AK_Popover.h"
#include "AV_MutableComposition.h"
#include "CW_CompositionDebugRenderer.h"
#include "CW_CompositionDebugView.h"
#include "CW_CompositionDebugWindowController.h"
#include "CW_EditorPlayer.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_Application.h"

namespace cw_composition_debug_view_test {

using namespace cw_playback_fakes;

// Times count in 600ths of a second, so At(5) is 3000 of them.
av::Time_t At(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 600); }

// Several rounds, because handling one event can post others, such as a layout or a repaint after
// a window is shown.
void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Each track is a single empty range from zero, which gives the composition a length and track
// rows to draw without any media file.
std::shared_ptr<av::MutableComposition_t> Composition(int tracks, double seconds) {
  auto composition = std::make_shared<av::MutableComposition_t>();
  for (int i = 0; i < tracks; ++i) {
    composition->addMutableTrackWithMediaType(av::MediaType_t::video)
        ->insertEmptyTimeRange(av::TimeRange_t{av::gcTimeZero, At(seconds)});
  }
  return composition;
}

// The marker position is worked out while the view paints, so each check grabs the view first to
// force a paint.
TEST(CompositionDebugView, MarkerFollowsThePlayerOnEveryTickAndNoneWithoutOne) {
  CompositionDebugView view;
  view.view()->resize(800, 300);
  view.view()->show();
  view.synchronizeToComposition(Composition(2, 10), nullptr, nullptr);
  view.view()->grab();
  EXPECT_FALSE(view.markerPosition());

  auto player = std::make_shared<FakePlayer_t>();
  view.setPlayer(player);
  // Exactly one observer: the view hears about ticks and seeks through the same one.
  ASSERT_EQ(player->timeObservers.size(), 1u);
  player->setTime(At(5));
  player->tick();
  Pump();
  view.view()->grab();
  ASSERT_TRUE(view.markerPosition());
  EXPECT_DOUBLE_EQ(*view.markerPosition(), view.renderer()->horizontalPositionForTime(At(5)));
  // A seek reports through the same observer; past the end the marker holds at the end.
  player->setTime(At(30));
  // The composition is 10 seconds long, so a time of 30 is held at the position for 10.
  player->tick();
  view.view()->grab();
  EXPECT_DOUBLE_EQ(*view.markerPosition(), view.renderer()->horizontalPositionForTime(At(10)));

  view.setPlayer(nullptr);
  // Taking the player away must also remove the observer. The test still holds the player, so its
  // list can be looked at afterwards.
  EXPECT_TRUE(player->timeObservers.empty());
  view.view()->grab();
  EXPECT_FALSE(view.markerPosition());
}

// A disabled window refuses an export and stays hidden; an enabled one shows it under its own
// title and takes its height from the number of tracks.
TEST(CompositionDebugWindow, ExportShowsTitledSizedAndMovedOnlyWhileEnabled) {
  CompositionDebugWindowController window;
  EXPECT_FALSE(window.isEnabled());
  EXPECT_FALSE(window.showForExport(L"Ride", Composition(3, 4), nullptr, nullptr));
  EXPECT_FALSE(window.window()->isVisible());

  window.toggleEnabled();
  ASSERT_TRUE(window.isEnabled());
  auto player = std::make_shared<FakePlayer_t>();
  window.setPlayer(player);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  // The window moves aside only if it stands at the screen's left edge, so it is put there first.
  // The position is read back after the move has been handled.
  window.window()->move(screen->geometry().left(), 100);
  Pump();
  const int left = window.window()->frameGeometry().left();
  ASSERT_TRUE(window.showForExport(L"Ride", Composition(3, 4), nullptr, nullptr));
  Pump();
  EXPECT_TRUE(window.window()->isVisible());
  EXPECT_EQ(window.window()->windowTitle().toStdWString(), L"Exporting Project \"Ride\"");
  // Three tracks of 70 make 210, and 24 and 20 on top give the 254 checked next.
  EXPECT_EQ(window.idealViewHeight(), 3 * 70 + 24 + 20);
  EXPECT_EQ(window.window()->height(), 254);
  EXPECT_EQ(window.window()->frameGeometry().left(), left + 900);
  // The player set earlier is dropped, as an export has no playback time to mark.
  EXPECT_FALSE(window.debugView()->player());
  // Away from the screen's left edge it stays where it is.
  const int placed = window.window()->frameGeometry().left();
  // The window now stands 900 from the edge, so a second export leaves it there and does not push
  // it on by another 900.
  window.showForExport(L"Ride", Composition(1, 4), nullptr, nullptr);
  Pump();
  EXPECT_EQ(window.window()->frameGeometry().left(), placed);
  window.toggleEnabled();
  EXPECT_FALSE(window.isEnabled());
}

TEST(CompositionDebugWindow, ThePlayerFillsThePlaybackWindowWhileItIsEnabled) {
  project_telemetry_support::TelemetryProjects_t projects("cw_debug_window_");
  CompositionDebugWindowController window;
  // The registration keeps a pointer to this local window, so it is cleared at the end of the
  // test, before the window goes.
  cw::SetProjectCompositionDebugWindow(&window);
  FakePlayer_t* player = nullptr;
  PlaybackViewController controller(
      [&player] {
        auto p = std::make_shared<FakePlayer_t>();
        player = p.get();
        return p;
      },
      false);
  auto project = projects.Project({projects.Record(10, gdb::Track_t(), 0, "clip")});
  project->setName(L"Ride");
  controller.setMovieInfo(project);
  EXPECT_FALSE(window.window()->isVisible());

  window.toggleEnabled();
  // The window was still disabled when the project was set, so the player item is made again to
  // fill it now that it is enabled.
  controller.refreshPlayerItem();
  Pump();
  EXPECT_TRUE(window.window()->isVisible());
  EXPECT_EQ(window.window()->windowTitle().toStdWString(), L"Composition Debug Viewer for Project \"Ride\"");
  EXPECT_EQ(window.debugView()->player().get(), player);
  EXPECT_EQ(window.window()->height(), window.idealViewHeight());
  const auto& description = window.debugView()->description();
  EXPECT_TRUE(description.compositionTrackSegmentsInfos());
  EXPECT_TRUE(description.videoCompositionInstructionInfos());
  EXPECT_TRUE(description.audioMixInputParametersInfos());
  cw::SetProjectCompositionDebugWindow(nullptr);
}

// The controls are shown first, since the popover hangs from one of their buttons. Showing the
// popover must leave the remembered file path as it was.
TEST(StillImagePopover, ShowsTheTextUnderTheButtonAndRemembersTheFile) {
  PlaybackControlsViewController controls(nullptr, "EditPlaybackControls");
  controls.view()->resize(700, 40);
  controls.view()->show();
  controls.setFrameCaptureLastUrl(L"/pictures/Kavo/Ride-00-00-01-00.jpg");
  controls.showFrameCapturePopover(L"Saved.");
  Pump();
  EXPECT_TRUE(controls.frameCapturePopover().isShown());
  EXPECT_EQ(controls.frameCapturePopoverTextField()->text(), QStringLiteral("Saved."));
  EXPECT_EQ(controls.frameCaptureLastUrl(), L"/pictures/Kavo/Ride-00-00-01-00.jpg");
  controls.frameCapturePopover().close();
}

TEST(StillImagePopover, TheShutterSoundIsABundleSound) {
  // A sound that fails to play is reported as a warning on the error output and not as an error to
  // the caller, so that output is what gets checked. The events are handled before it is read, to
  // let a late warning arrive.
  testing::internal::CaptureStderr();
  PlayEditorSound("shutter.m4a");
  Pump();
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos);
  // Reading the captured output ended the first capture, so the missing sound needs one of its
  // own.
  testing::internal::CaptureStderr();
  EditorSoundPlayer()("no such sound.m4a");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: the sound no such sound.m4a cannot be played"),
            std::string::npos);
}

}  // namespace cw_composition_debug_view_test
