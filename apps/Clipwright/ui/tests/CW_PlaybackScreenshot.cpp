// A smoke test on a real X server: the edit player playing a two-clip project with a GPS
// track through the real player, the picture with the default template's gauges over it and
// the controls under it; the window is saved as the PNG named by CW_SCREENSHOT for a person
// to look at. Run under xvfb-run (CTest does).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <set>

#include "AK_PlayerLayer.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "CW_EditorPlayer.h"
#include "CW_MovieView.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "GDB_Name.h"
#include "GDB_TrackId.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"

namespace cw_playback_screenshot {

namespace fs = std::filesystem;

std::shared_ptr<RawMovieInfo> Record(const fs::path& folder, const std::string& name, long start) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 640, spec.height = 360, spec.rate = "30", spec.seconds = "6";
  const fs::path movie = folder / (name + ".mp4");
  EXPECT_TRUE(av_movie_fixtures::MakeMovie(spec, movie.string()));
  auto record = RawMovieInfo::initWithMovieFile(project_test::Wide(movie.string()));
  if (!record) return nullptr;
  const fs::path gpx = folder / (name + ".gpx");
  const gdb::TrackId_t id(gdb::Name_t(project_test::Wide(name)), gdb::TrackType_t::Type_t{0});
  EXPECT_TRUE(kav::WriteGpxTrack(id, *project_test::MakeTrack(start, 20), project_test::Wide(gpx.string())));
  record->setGpsFileUrl(project_test::Wide(gpx.string()));
  record->setTrackTimeOffset(0);
  return record;
}

TEST(PlaybackScreenshot, EditPlayerPlaysWithGauges) {
  const char* output = std::getenv("CW_SCREENSHOT");
  ASSERT_TRUE(output) << "CW_SCREENSHOT names the PNG to write";
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X server";
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  tlx::test::FakeTimeZone_t timeZone(3600);
  tlx::test::TempFolder_t folder("cw_playback_shot_");
  project_test::Library_t library(folder.Path() / "Library");
  fs::create_directories(project_test::Narrow(app::AppProjectInfosPath()));
  auto project = ProjectInfo::initWithRawMovieInfos(
      {Record(folder.Path(), "ride-a", 1600000000), Record(folder.Path(), "ride-b", 1600000100)});
  ASSERT_TRUE(project);
  ASSERT_EQ(project->clips().size(), 2u);

  cw_playback_fakes::FakeAppDelegate_t app;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Clipwright"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The edit player as the editor builds it: the sound device's output when there is one.
  PlaybackViewController controller(&MakeEditorPlayer, false);
  app.edit = &controller;
  MovieView movieView(&window);
  PlaybackControlsViewController controls(&controller, "EditPlaybackControls", &window);
  layout->addWidget(movieView.view(), 1);
  layout->addWidget(controls.view());
  controller.setMovieView(&movieView);
  controller.setControls(&controls);
  movieView.setReadyForDisplayHandler([&controller] { controller.readyForDisplayChanged(); });
  window.resize(800, 520);
  window.show();

  controller.setMovieInfo(project);
  controller.playMovie();
  // Plays for a while, then pauses in the first clip and takes the picture.
  bool done = false;
  QTimer::singleShot(2500, [&] {
    controller.stopMovie();
    QTimer::singleShot(500, [&] { done = true; });
  });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_GT(movieView.playerLayer() ? movieView.playerLayer()->framesShown() : 0, 10);
  EXPECT_GT(av::GetSeconds(controller.playerCurrentTime()), 1.0);
  EXPECT_FALSE(movieView.overlayHidden());

  const QImage shot = window.grab().toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 3) {
    for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 50u);
  QDir().mkpath(QFileInfo(QString::fromLocal8Bit(output)).absolutePath());
  EXPECT_TRUE(shot.save(QString::fromLocal8Bit(output), "PNG"));
  hud::DestroyGraphicsFactory();
}

}  // namespace cw_playback_screenshot
