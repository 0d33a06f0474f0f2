// The clip strip of a project of four clips on a real X server, saved as a PNG for a person
// to look at: the clips' pictures with their lengths and names, the third selected while
// the trim panel is open (the application's selection colour), and filler cells up to the
// minimum width the timeline asks for. The records, movies and settings live in a private
// folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_EditClipsViewController.h"
#include "CW_ScreenshotSupport.h"
#include "FND_UserDefaults.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_clip_strip_screenshot {

namespace fs = std::filesystem;

// The trim panel is open; nothing else is asked.
class Host_t : public EditClipsHostIntf_t {
 public:
  bool isInEditMode() override { return true; }
  // There is no player and no action manager behind this host; the strip gets null for both.
  cw::EditPlaybackIntf_t* editPlayback() override { return nullptr; }
  void refreshMovie() override {}
  ActionManager* actionManager() override { return nullptr; }
  // A constant answer: setSecondaryView drops what it is given, so the trim panel counts as open
  // for the whole run.
  int32_t secondaryView() override { return EditClipsViewController::kTrimPanel; }
  void setSecondaryView(int32_t) override {}
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>&) override {}
  void editProject(const std::shared_ptr<ProjectInfo>&) override {}
  void updateTimelineOverlayForProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
};

// Has ffmpeg make the movie, then reads it back as a record named after the file and stores that
// record. Returns null when either the movie or the record fails; the caller leaves such a clip
// out and notices the gap by counting.
std::shared_ptr<RawMovieInfo> MakeClip(const fs::path& movie, const std::string& seconds, const std::string& filter) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 320;
  spec.height = 240;
  spec.seconds = seconds;
  // An empty filter leaves the test picture unchanged.
  spec.videoFilter = filter;
  fs::create_directories(movie.parent_path());
  if (!av_movie_fixtures::MakeMovie(spec, movie.string())) {
    std::fprintf(stderr, "ffmpeg could not make %s\n", movie.c_str());
    return nullptr;
  }
  auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie.string()));
  if (!record) return nullptr;
  // The stem drops the extension: KAVO0001.MP4 gives the name KAVO0001.
  record->setName(base::string::FromUtf8(movie.stem().string()));
  record->serialize();
  return record;
}

}  // namespace cw_clip_strip_screenshot

// Makes four clips and a project in a private library, places the strip in a plain window and
// polls until the window has been drawn. Success needs both a saved file and enough colours in it.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_clip_strip_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_clip_strip_screenshot",
      "usage: cw_clip_strip_screenshot OUTPUT.png\n"
      "Shows the clip strip of a project of four clips in a window on the X server and saves\n"
      "the window as OUTPUT.png. Without a desktop: xvfb-run -a cw_clip_strip_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_clip_strip_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome("cw_clip_strip_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  const fs::path library = home / "Clips";
  fs::create_directories(library);

  // Both results are set inside the timer's lambda and read after the block, when the application
  // no longer exists.
  bool saved = false;
  int distinctColours = 0;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    // Length in seconds and ffmpeg video filter of each clip. Two turned hues and a negative make
    // the four pictures easy to tell apart, and the differing lengths do the same for their
    // labels.
    const std::vector<std::pair<std::string, std::string>> clips = {
        {"3", ""}, {"2", "hue=h=120"}, {"4", "hue=h=240"}, {"1.5", "negate"}};
    int n = 1;
    for (const auto& [seconds, filter] : clips) {
      char name[32];
      // Numbers the files from KAVO0001.MP4 to KAVO0004.MP4.
      std::snprintf(name, sizeof name, "KAVO%04d.MP4", n++);
      if (auto record = shot::MakeClip(library / name, seconds, filter)) records.push_back(record);
    }
    auto project = ProjectInfo::initWithRawMovieInfos(records);
    // Catches clips skipped in the loop: with one failure the project has at most 3 clips against
    // the 4 asked for, and a picture of it would mislead.
    if (!project || project->clips().size() != clips.size()) {
      std::fprintf(stderr, "the project could not be made\n");
      return 1;
    }

    // Declared before the strip and so destroyed after it, since the strip is given the host's
    // address.
    shot::Host_t host;
    EditClipsViewController strip;
    strip.setHost(&host);
    QWidget window;
    window.setWindowTitle("Clip Strip");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip.view());
    window.resize(760, 130);
    strip.showClipsForProjectInfo(project);
    strip.setMinWidth(700);
    // Indexes start at zero, so 2 is the third clip. The selection comes after
    // showClipsForProjectInfo because there is no clip to select before that.
    strip.selectClipAtIndex(2);
    window.show();
    // The cells include the fillers, so their number may exceed that of the clips.
    std::printf("clips %zu, cells %zu\n", project->clips().size(), strip.numberOfItemsInImageBrowser());

    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ++tries;
      if (tries < 8) return;  // let the window appear and draw
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      distinctColours = cw_screenshot_support::DistinctColours(image);
      // A picture with fewer than 16 colours is taken as not yet drawn and tried again at the next
      // tick. At the 200th tick, about 20 seconds in, it is saved regardless, so there is a file
      // to look at, but the exit code is still 1.
      if (distinctColours < 16 && tries < 200) return;
      poll.stop();
      // The output's folder is created if needed, because QImage::save does not create one.
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      QCoreApplication::exit(0);
    });
    poll.start(100);
    QApplication::exec();
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  std::printf("screenshot %s (%d colours)\n", qPrintable(output), distinctColours);
  return saved && distinctColours >= 16 ? 0 : 1;
}
