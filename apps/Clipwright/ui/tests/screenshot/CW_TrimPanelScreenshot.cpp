// The trim panel over a clip with a GPS log, its knob inside the clip, the trim pop-up over
// the knob and the note of a split, on a real X server; the screen is saved as a PNG for a
// person to look at.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_GpsLogChooser.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_ScreenshotSupport.h"
#include "CW_TrimOptionsViewController.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_trim_panel_screenshot {

namespace fs = std::filesystem;

// Holds nothing but the current time, starting at zero. The time setters store into now and
// playerCurrentTime() gives it back; the rest do nothing or answer with null or false.
class Playback_t : public cw::EditPlaybackIntf_t {
 public:
  bool isPlaying() const override { return false; }
  void togglePlayback() override {}
  av::Time_t playerCurrentTime() const override { return now; }
  void setMovieTime(av::Time_t time) override { now = time; }
  cw::MovieViewIntf_t* movieView() const override { return nullptr; }
  cw::MapViewIntf_t* mapViewController() const override { return nullptr; }
  void setPrimaryView(QWidget*) override {}
  void beginSplitMovieAndMapEvenly() override {}
  void endSplitMovieAndMapEvenly() override {}
  void updateTrackPositionForCurrentMovieTime() override {}
  void statsTracksChanged() override {}
  void movieTrackDidChange() override {}
  void setMovieTime(av::Time_t time, bool) override { now = time; }
  void playMovie() override {}
  void refreshMovie() override {}
  void refreshMovieAndSetTime(av::Time_t time) override { now = time; }
  void refreshAudioMix() override {}
  void refreshPlayerItem() override {}
  void movieDidUpdate() override {}
  void setTelemetryOverlayHidden(bool) override {}
  av::Time_t now = av::gcTimeZero;
};

// Takes the request and never calls the callback, so no dialog opens and no log is chosen.
class Chooser_t : public cw::GpsLogChooserIntf_t {
 public:
  void chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>&, std::function<void(const std::wstring&)>) override {}
};

// A record of the movie whose log "track.gpx" lies in its clip folder.
std::shared_ptr<RawMovieInfo> MakeRecord(const std::string& movie) {
  auto made = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie));
  // Null stands for failure, here and when the GPX file cannot be written.
  if (!made) return nullptr;
  gdb::Track_t log;
  for (int i = 0; i < 30; ++i) {
    gdb::Trackpoint_t point;
    // Even steps of 20000 in the first coordinate and growing ones in the second (0, 800, 3200 and
    // so on) make the track curve.
    point.Position = geo::Position_t(500000000 + i * 20000, 100000000 + (i * i) * 800);
    point.Time.Value(glo::Time_t(1500000000L + 10L * i));
    log.push_back(point);
  }
  const gdb::TrackId_t id(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0});
  // The folder must exist before the log is written into it.
  fs::create_directories(fs::path(base::string::ToUtf8(made->defaultGpxFileUrl())).parent_path());
  if (!kav::WriteGpxTrack(id, log, made->defaultGpxFileUrl())) return nullptr;
  made->setGpsFileUrl(made->defaultGpxFileUrl());
  // Log and movie start together, so the 20 seconds of the movie cover the points at 0, 10 and 20
  // s.
  made->setTrackTimeOffset(0.0);
  // Everything set above must be in the file by now, since the record returned is read back from
  // it.
  made->serialize();
  return RawMovieInfo::initWithInfoFile(made->infoPath());
}

}  // namespace cw_trim_panel_screenshot

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_trim_panel_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_trim_panel_screenshot",
      "usage: cw_trim_panel_screenshot FILE\n"
      "Shows the trim panel with its trim pop-up and a note on the X server and saves the\n"
      "screen as the PNG FILE. Without a desktop: xvfb-run -a cw_trim_panel_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_trim_panel_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome("cw_trim_panel_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  fs::create_directories(home / "Clips");

  bool saved = false;
  // Zero means that no picture has been taken yet; save() treats it as such.
  int colourCount = 0;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    // Points the library at the private folder before the record is made. Both settings are
    // removed again after exec().
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((home / "Clips").string()), "LibraryPath");
    // Marks the tip as already shown before the panel is created.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true), cTrimControlsTipShownKey);
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 160, spec.height = 90, spec.rate = "10", spec.seconds = "20", spec.keyInterval = 50;
    const std::string movie = (home / "ride.mp4").string();
    if (!av_movie_fixtures::MakeMovie(spec, movie)) return 1;
    auto record = shot::MakeRecord(movie);
    if (!record) return 1;
    auto project = ProjectInfo::initWithRawMovieInfos({record});
    project->clipsChanged();
    auto clip = project->clips().at(0);
    clip->trimLeftAtPercentage(0.1);
    // Told a second time because the trim was made on the clip itself, after the first call.
    project->clipsChanged();

    QWidget window;
    window.setWindowTitle("Trim");
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QLabel("clip strip");
    strip->setAlignment(Qt::AlignCenter);
    strip->setStyleSheet("background: #444444; color: white; font-size: 18px;");
    strip->setMinimumHeight(160);
    column->addWidget(strip, 1);
    shot::Playback_t playback;
    // The panel takes ownership of the chooser, while playback stays a local that is declared
    // first and so outlives the panel.
    TrimOptionsViewController panel(playback, std::make_unique<shot::Chooser_t>());
    column->addWidget(panel.view());
    window.resize(1000, 560);
    // In the corner of the screen the window lies fully inside the picture if the screen is at
    // least as large as it is.
    window.move(0, 0);
    window.show();
    panel.activateForProjectInfo(project, clip);

    int ticks = 0;
    int savedCount = 0;
    QTimer poll;
    // The screen with the trim pop-up, then with the note of an edit over the knob.
    const auto save = [&](const QString& file) {
      // Window 0 is the whole screen, so a pop-up that is a window of its own gets into the
      // picture as well.
      QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      const int colours = cw_screenshot_support::DistinctColours(image);
      // Keeps the lowest count. The first time the zero is swapped for a huge number, as std::min
      // would otherwise stay at 0: counts of 50 and then 30 leave 50, then 30.
      colourCount = std::min(colourCount == 0 ? 1 << 30 : colourCount, colours);
      QDir().mkpath(QFileInfo(file).absolutePath());
      if (image.save(file, "PNG")) ++savedCount;
      std::printf("%s: %d colours\n", qPrintable(file), colours);
    };
    // A small script by tick, 100 ms apart. ticks grows by one per call, so each equality test
    // below is true once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ++ticks;
      if (ticks == 3) {
        // The stored time is changed before the panel is told, so that playerCurrentTime() and the
        // argument agree; the pop-up is updated last. 7.2 s is also the time in the note.
        playback.now = av::Time_t::MakeWithSeconds(7.2, 1000000000);
        panel.updateForPlaybackTime(playback.now);
        panel.updateTrimPopUp();
      }
      // Five ticks after the pop-up was updated, which leaves it about 500 ms to be drawn.
      if (ticks == 8) save(output);
      // One tick after the first picture, so the note cannot be in it. The second picture follows
      // at tick 15, 600 ms later.
      if (ticks == 9) panel.showTrimUpdateNote(L"The clip was split at 0:07.2");
      if (ticks < 15) return;
      poll.stop();
      QString noted = output;
      // "trim.png" becomes "trim-note.png", so the second picture does not replace the first.
      noted.replace(QStringLiteral(".png"), QStringLiteral("-note.png"));
      save(noted);
      // Both files have to be written, not just the last one.
      saved = savedCount == 2;
      QCoreApplication::exit(0);
    });
    poll.start(100);
    QApplication::exec();
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
    fnd::UserDefaults_t::Standard().RemoveObject(cTrimControlsTipShownKey);
  }
  std::error_code ignored;
  // The application and the panel are gone by now. The error code keeps a failed removal from
  // throwing or changing the result.
  fs::remove_all(home, ignored);
  // The colour test holds for the poorer of the two pictures, so a blank screen fails even when
  // both files were saved.
  return saved && colourCount >= 8 ? 0 : 1;
}
