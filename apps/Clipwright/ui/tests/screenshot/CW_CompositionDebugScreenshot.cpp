// The composition debug window over a project of two clips with sound, its transition and
// its audio mix, with the time marker of a player at 6 s, on a real X server; the screen is
// saved as a PNG for a person to look at.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_AudioMix.h"
#include "AV_MovieFixtures.h"
#include "AV_VideoComposition.h"
#include "BASE_Utf.h"
#include "CW_CompositionDebugView.h"
#include "CW_CompositionDebugWindowController.h"
#include "CW_PlaybackFakes.h"
#include "CW_ScreenshotSupport.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"

// Makes two short movies with sound, joins them in a project and hands the project's movie, video
// composition and audio mix to the debug window together with a fake player. A timer then moves
// the player on, grabs the whole screen and leaves the event loop. The exit code is 0 only if the
// file was saved, the marker had a position and the picture has at least 8 colours.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* name = "cw_composition_debug_screenshot";
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, name,
      "usage: cw_composition_debug_screenshot FILE\n"
      "Shows the composition debug window of a project of two clips on the X server and saves\n"
      "the screen as the PNG FILE. Without a desktop: xvfb-run -a cw_composition_debug_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed(name)) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome(name);
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  fs::create_directories(home / "Clips");

  bool saved = false;
  int colourCount = 0;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((home / "Clips").string()), "LibraryPath");
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (int i = 0; i < 2; ++i) {
      av_movie_fixtures::MovieSpec_t spec;
      // Small pictures at 10 frames a second keep the encoding quick. The first clip has 80 frames
      // and the second 60, so with a key interval of 50 both are longer than one interval.
      spec.width = 160, spec.height = 90, spec.rate = "10", spec.seconds = i == 0 ? "8" : "6", spec.keyInterval = 50;
      // The sound gives the project's audio mix something to work on.
      spec.audio = true;
      const std::string movie = (home / ("ride" + std::to_string(i + 1) + ".mp4")).string();
      if (!av_movie_fixtures::MakeMovie(spec, movie)) return 1;
      auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie));
      if (!record) return 1;
      records.push_back(record);
    }
    auto project = ProjectInfo::initWithRawMovieInfos(records);
    // Called before the movie, the composition and the mix are fetched, so that all three are
    // taken from the project after the change.
    project->clipsChanged();
    const auto movie = project->movie();
    std::shared_ptr<const av::VideoComposition_t> video =
        project->videoCompositionForRenderSize(project->largestClipNaturalSize());
    std::shared_ptr<const av::AudioMix_t> mix = project->audioMix();
    if (!movie) return 1;

    CompositionDebugWindowController window;
    window.toggleEnabled();
    window.window()->resize(1000, 300);
    window.window()->move(40, 40);
    window.showWindow();
    window.synchronizeToComposition(movie, video, mix);
    auto player = std::make_shared<cw_playback_fakes::FakePlayer_t>();
    // Six seconds at a timescale of 600 is the value 3600. It lies within the first clip's 8
    // seconds, so the marker falls inside the composition.
    player->setTime(av::Time_t::MakeWithSeconds(6, 600));
    window.setPlayer(player);
    // The ideal height is asked for after the composition has been handed over, so that it can
    // reflect the tracks on show.
    window.setWindowHeight(static_cast<double>(window.idealViewHeight()));
    window.setTitle(L"Composition Debug Viewer for Project \"Ride\"");

    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Seven ticks of 100 ms pass first, which gives the window time to appear; the eighth does
      // the work.
      if (++ticks < 8) return;
      poll.stop();
      // The player reports its time before the picture is taken, and processEvents then lets the
      // resulting repaint happen. Without that step the grab could show the window as it was
      // before the tick.
      player->tick();
      QApplication::processEvents();
      // Window 0 stands for the whole screen, so the picture includes whatever surrounds the debug
      // window.
      QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      const int colours = cw_screenshot_support::DistinctColours(image);
      colourCount = colours;
      QDir().mkpath(QFileInfo(output).absolutePath());
      // A saved picture is not enough: if the window has no marker position, the run counts as
      // failed even though the file exists.
      saved = image.save(output, "PNG") && window.debugView()->markerPosition().has_value();
      std::printf("%s: %d colours, window height %d\n", qPrintable(output), colours, window.window()->height());
      QCoreApplication::exit(0);
    });
    poll.start(100);
    QApplication::exec();
    // The window lets go of the player while both still exist, before the block ends and destroys
    // them.
    window.setPlayer(nullptr);
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return saved && colourCount >= 8 ? 0 : 1;
}
