// A smoke test on a real X server: the edit player playing a two-clip project with a GPS
// track, the picture with its gauges and the controls on the left and the web map beside it
// on the right, the map being the stub map page (tests/data/map_stub.html) that draws the
// track and the marker without tiles. The screen is saved as the PNG named on the command
// line for a person to look at. Run under xvfb-run (CTest does).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "AV_MovieFixtures.h"
#include "CW_EditorPlayer.h"
#include "CW_MapViewController.h"
#include "CW_MovieView.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "GDB_Name.h"
#include "GDB_TrackId.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "KAV_TrackUtilities.h"
#include "NET_Reachability.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "WK_WebView.h"

namespace cw_map_screenshot {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Null until main stores the first command line argument here, which the test's first assertion
// turns into a failure.
const char* gOutput = nullptr;

// Keeps timers, playback and the web page running while the test waits, by handling events in
// slices of up to 20 ms. The condition is asked once more after the time limit, so one met during
// the last slice still counts.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = 60s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A clip with a log that turns: a loop of 20 points, so that the map shows a shape.
std::shared_ptr<RawMovieInfo> Record(const fs::path& folder, const std::string& name, long start, int turn) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 640, spec.height = 360, spec.rate = "30", spec.seconds = "6";
  const fs::path movie = folder / (name + ".mp4");
  // The fatal ASSERT macros need a function returning void, so a failed step here is recorded and
  // the function goes on. A movie that yields no record ends it with null.
  EXPECT_TRUE(av_movie_fixtures::MakeMovie(spec, movie.string()));
  auto record = RawMovieInfo::initWithMovieFile(project_test::Wide(movie.string()));
  if (!record) return nullptr;
  gdb::Track_t track;
  for (int i = 0; i < 20; ++i) {
    gdb::Trackpoint_t point;
    // Steps of 0.3 radians: 20 points span 5.7, just short of a full turn. A turn of 20 starts the
    // second clip at 6.0, the next step after the first clip's last angle.
    const double angle = (i + turn) * 0.3;
    // The i * 3000 drift moves the loop by 57000 by the last point, so it does not close on
    // itself.
    point.Position = geo::Position_t(static_cast<int32_t>(500000000 + 40000 * std::sin(angle) + i * 3000),
                                     static_cast<int32_t>(100000000 + 60000 * std::cos(angle)));
    // Times rise by 1 per point: ride-a covers 1600000000 to 1600000019 and ride-b starts at
    // 1600000100, so the two logs do not overlap.
    point.Time.Value(glo::Time_t(start + i));
    track.push_back(point);
  }
  const fs::path gpx = folder / (name + ".gpx");
  const gdb::TrackId_t id(gdb::Name_t(project_test::Wide(name)), gdb::TrackType_t::Type_t{0});
  EXPECT_TRUE(kav::WriteGpxTrack(id, track, project_test::Wide(gpx.string())));
  record->setGpsFileUrl(project_test::Wide(gpx.string()));
  record->setTrackTimeOffset(0);
  return record;
}

TEST(MapScreenshot, EditPlayerWithItsMap) {
  ASSERT_TRUE(gOutput) << "name the PNG to write";
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X server";
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  tlx::test::FakeTimeZone_t timeZone(3600);
  tlx::test::TempFolder_t folder("cw_map_shot_");
  project_test::Library_t library(folder.Path() / "Library");
  fs::create_directories(project_test::Narrow(app::AppProjectInfosPath()));
  const fs::path pages = folder.Path() / "maps";
  fs::create_directories(pages / "bing");
  // The stub takes the place of the map page under bing/index.html in the temporary folder, which
  // the controller is pointed to next. The reachability check is replaced too, so the result does
  // not depend on the machine's network.
  fs::copy_file(tlx::test::SourceDir() + "/apps/Clipwright/map/tests/data/map_stub.html", pages / "bing" / "index.html");
  MapViewController::SetLocalPagesFolder(pages.string());
  net::SetInternetAvailabilityCheck([] { return true; });
  auto project = ProjectInfo::initWithRawMovieInfos(
      {Record(folder.Path(), "ride-a", 1600000000, 0), Record(folder.Path(), "ride-b", 1600000100, 20)});
  ASSERT_TRUE(project);

  cw_playback_fakes::FakeAppDelegate_t app;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Clipwright"));
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  auto* playerArea = new QWidget(&window);
  auto* column = new QVBoxLayout(playerArea);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PlaybackViewController controller(&MakeEditorPlayer, false);
  app.edit = &controller;
  MovieView movieView(playerArea);
  PlaybackControlsViewController controls(&controller, "EditPlaybackControls", playerArea);
  column->addWidget(movieView.view(), 1);
  column->addWidget(controls.view());
  // Stretches of 3 and 2 split the 1000 pixel window at about x = 600, which the pixel count below
  // relies on.
  row->addWidget(playerArea, 3);
  auto map = std::make_unique<MapViewController>(&controller);
  row->addWidget(map->view(), 2);
  controller.setMovieView(&movieView);
  controller.setControls(&controls);
  controller.setMapViewController(map.get());
  movieView.setReadyForDisplayHandler([&controller] { controller.readyForDisplayChanged(); });
  window.resize(1000, 460);
  // The window sits at the screen's origin because the grab below starts at 0, 0.
  window.move(0, 0);
  window.show();
  controller.setViewIsInWindow(true);

  // The project is set only after the views, the map and the readiness handler are connected to
  // the controller.
  controller.setMovieInfo(project);
  controller.playMovie();
  bool done = false;
  // Plays for 2.5 seconds, then leaves 500 ms for the stop to take effect. Both timers fire only
  // while WaitFor handles events, and their lambdas refer to locals of this test.
  QTimer::singleShot(2500, [&] {
    controller.stopMovie();
    QTimer::singleShot(500, [&] { done = true; });
  });
  WaitFor([&] { return done; });
  EXPECT_EQ(map->shownContent(), MapViewController::Content_t::kMap);
  // The page draws the track and the marker once it has them.
  ASSERT_TRUE(WaitFor([&] {
    const std::string calls = map->webView().EvaluateJson(L"window.calls.join(' ')", 10s).json;
    return calls.find("ShowTrack") != std::string::npos && calls.find("SetMarkerPosition") != std::string::npos;
  }));
  // The condition is never true, so this handles events for the full 700 ms, giving the drawn page
  // time to reach the screen.
  WaitFor([] { return false; }, 700ms);

  // Window id 0 grabs the screen itself, so the picture holds what is really displayed, web view
  // included.
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, window.width(), window.height());
  const QImage image = shot.toImage();
  // The map half shows the stub page's red track.
  int red = 0;
  for (int y = 0; y < image.height(); y += 2) {
    // Every second pixel in each direction is sampled from three fifths of the width on: a 1000 by
    // 460 image gives 200 by 230 samples, of which more than 30 must be red.
    for (int x = image.width() * 3 / 5; x < image.width(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
    }
  }
  EXPECT_GT(red, 30);
  QDir().mkpath(QFileInfo(QString::fromLocal8Bit(gOutput)).absolutePath());
  EXPECT_TRUE(shot.save(QString::fromLocal8Bit(gOutput), "PNG"));
  // The controller was given a plain pointer to the map, so it is detached before the map is
  // destroyed.
  controller.setMapViewController(nullptr);
  map.reset();
  net::SetInternetAvailabilityCheck(nullptr);
  MapViewController::SetLocalPagesFolder("");
  hud::DestroyGraphicsFactory();
}

}  // namespace cw_map_screenshot

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags from argv, so argv[1] is the first argument
  // left over.
  if (argc > 1) cw_map_screenshot::gOutput = argv[1];
  return RUN_ALL_TESTS();
}
