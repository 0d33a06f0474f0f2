// A smoke test on a real X server: the pop-up player over a main window, playing a library
// clip with a GPS track through the real player, with its navigation bar and controls; the
// window is saved as the PNG named by CW_SCREENSHOT for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdlib>

#include "AK_PlayerLayer.h"
#include "AV_MovieFixtures.h"
#include "CW_EditorPlayer.h"
#include "CW_MovieView.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackView.h"
#include "CW_ScreenshotSupport.h"
#include "CW_VideoOverlayWindowController.h"
#include "GDB_Name.h"
#include "GDB_TrackId.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"

namespace cw_pop_up_player_screenshot {

namespace fs = std::filesystem;

TEST(PopUpPlayerScreenshot, PlaysAClipOverTheMainWindow) {
  const char* output = std::getenv("CW_SCREENSHOT");
  ASSERT_TRUE(output) << "CW_SCREENSHOT names the PNG to write";
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X server";
  // Set up ahead of the player and its overlay, and taken down in the last line of the test.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  tlx::test::FakeTimeZone_t timeZone(3600);
  tlx::test::TempFolder_t folder("cw_popup_shot_");
  project_test::Library_t library(folder.Path() / "Library");
  // The folder is asked for after the library object is made, and created here because the test
  // needs it to exist before the clip is played.
  fs::create_directories(project_test::Narrow(app::AppProjectInfosPath()));

  av_movie_fixtures::MovieSpec_t spec;
  // Six seconds at 30 frames a second make 180 frames, so the clip is still running when the timer
  // stops it after two seconds.
  spec.width = 640, spec.height = 360, spec.rate = "30", spec.seconds = "6";
  const fs::path movie = folder.Path() / "ride.mp4";
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(spec, movie.string()));
  auto clip = RawMovieInfo::initWithMovieFile(project_test::Wide(movie.string()));
  ASSERT_TRUE(clip);
  const fs::path gpx = folder.Path() / "ride.gpx";
  const gdb::TrackId_t id(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0});
  ASSERT_TRUE(kav::WriteGpxTrack(id, *project_test::MakeTrack(1600000000, 20), project_test::Wide(gpx.string())));
  // The track is written to its file before the clip is told its path. With an offset of 0 no
  // shift between film and track is asked for.
  clip->setGpsFileUrl(project_test::Wide(gpx.string()));
  clip->setTrackTimeOffset(0);

  cw_playback_fakes::FakeAppDelegate_t app;
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Clipwright"));
  window.menuBar()->addMenu(QStringLiteral("File"));
  window.menuBar()->addMenu(QStringLiteral("Edit"));
  auto* content = new QLabel(QStringLiteral("The clip library"));
  content->setAlignment(Qt::AlignCenter);
  content->setStyleSheet(QStringLiteral("background: #d8dde3; font-size: 28px;"));
  window.setCentralWidget(content);
  window.resize(1000, 700);
  window.show();
  app.window = &window;

  // Declared after the window it lies over, so it is destroyed first. The second argument is the
  // factory for the real player, unlike the fake delegate above.
  VideoOverlayWindowController overlay(&window, &MakeEditorPlayer);
  overlay.playRawMovie(clip);
  ASSERT_TRUE(overlay.isVisible());
  PlaybackView& popup = overlay.popupPlaybackController();
  bool done = false;
  // Two seconds of play, then a stop and another half second for the last events to be handled.
  // The loop below keeps Qt running meanwhile, since the test has no exec() of its own.
  QTimer::singleShot(2000, [&] {
    popup.controller().stopMovie();
    QTimer::singleShot(500, [&] { done = true; });
  });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 50);
  // Two seconds at 30 frames a second would show about 60 frames, so asking for more than 10
  // leaves room for a slow machine. A missing player layer counts as 0 and fails the check.
  EXPECT_GT(popup.movieView().playerLayer() ? popup.movieView().playerLayer()->framesShown() : 0, 10);
  EXPECT_FALSE(popup.movieView().overlayHidden());

  // Renders the window and its child widgets into a picture, whatever may cover them on the
  // screen.
  const QImage shot = window.grab().toImage();
  // Looks at every third pixel both ways, which for 1000 x 700 is 334 x 234 samples. A flat or
  // blank window stays far below 50 colours.
  EXPECT_GT(cw_screenshot_support::DistinctColours(shot, 3), 50);
  QDir().mkpath(QFileInfo(QString::fromLocal8Bit(output)).absolutePath());
  EXPECT_TRUE(shot.save(QString::fromLocal8Bit(output), "PNG"));
  overlay.close();
  hud::DestroyGraphicsFactory();
}

}  // namespace cw_pop_up_player_screenshot
