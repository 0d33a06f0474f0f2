// The editor's edit page on a real X server, as the application delegate composes it, saved
// as PNG files for a person to look at: a project of four clips with two music tracks, two
// transitions and two titles, first with the trim panel open on the third clip (the clip
// strip with the timeline's music bars, transition buttons and title icons over it, the
// player above), then with the music panel open on the second track, then the transitions and the titles panels. The records, movies
// and settings live in a private folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_AppDelegate.h"
#include "CW_EditClipsViewController.h"
#include "CW_EditPage.h"
#include "CW_MainWindowController.h"
#include "CW_MusicOptionsViewController.h"
#include "CW_ScreenshotSupport.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_MusicFixtures.h"
#include "TLX_ProgramArguments.h"

namespace cw_edit_page_screenshot {

namespace fs = std::filesystem;

// Handles events for at least the given milliseconds of wall-clock time, in slices of at most 20
// ms. main calls it between steps instead of running exec(), so the page can lay itself out and
// paint while the steps stay in one straight sequence. A value of 0 returns without handling an
// event.
void Spin(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Makes a 640x360 movie and its saved record. It returns null when either the movie or the record
// cannot be made, so the caller must test the result.
std::shared_ptr<RawMovieInfo> MakeClip(const fs::path& movie, const std::string& seconds, const std::string& filter) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 640;
  spec.height = 360;
  spec.seconds = seconds;
  spec.videoFilter = filter;
  // ffmpeg does not create missing folders, so the movie's folder has to exist first.
  fs::create_directories(movie.parent_path());
  if (!av_movie_fixtures::MakeMovie(spec, movie.string())) {
    std::fprintf(stderr, "ffmpeg could not make %s\n", movie.c_str());
    return nullptr;
  }
  auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie.string()));
  if (!record) return nullptr;
  // The name is the file name without its extension, KAVO0001 for KAVO0001.MP4. It is set before
  // serialize() so that the stored record carries it.
  record->setName(base::string::FromUtf8(movie.stem().string()));
  record->serialize();
  return record;
}

// Grabs the main window from the screen once it shows enough colours; false when it never
// does.
bool Save(QWidget* window, const QString& path, int& colours) {
  QImage image;
  // Sixty tries of 100 ms give the window about six seconds to draw. Each try handles events
  // before it grabs, so even the first grab follows some painting.
  for (int tries = 0; tries < 60; ++tries) {
    Spin(100);
    // The pixels come from the screen, not from the widget rendering itself, so the window has to
    // be shown by now.
    image = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    // The caller gets the count of the last grab, also when the function returns false.
    colours = cw_screenshot_support::DistinctColours(image, 3);
    if (colours >= 40) break;
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  // A picture with fewer than 40 colours is not written, so a blank window leaves no new PNG
  // behind.
  return colours >= 40 && image.save(path, "PNG");
}

}  // namespace cw_edit_page_screenshot

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_edit_page_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_edit_page_screenshot",
      "usage: cw_edit_page_screenshot FOLDER\n"
      "Opens a project of four clips on the editor's edit page in a window on the X server and\n"
      "saves it with the trim panel (FOLDER/clipwright-edit-trim.png), the music panel\n"
      "(FOLDER/clipwright-edit-music.png), the transitions panel (FOLDER/clipwright-edit-transitions.png)\n"
      "and the titles panel (FOLDER/clipwright-edit-titles.png).\n"
      "Without a desktop: xvfb-run -a cw_edit_page_screenshot ...\n",
      1, 1);
  // This test comes before the application object is built, because Qt ends the process itself
  // when it cannot open a display.
  if (!tlx::program::XServerNamed("cw_edit_page_screenshot")) return 1;
  const QString folder = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome("cw_edit_page_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  const fs::path library = home / "Clips";
  fs::create_directories(library);

  // These results are declared outside the block because they are read after the application
  // object has been destroyed.
  bool saved = false;
  int trimColours = 0;
  int musicColours = 0;
  {
    // Everything that uses Qt lives in this block, so its destructors have run before the private
    // folder is deleted.
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    // The library path points into the private folder before the first record is made.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    // The save note has been seen: it would cover the title bar.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true),
                                              cw::MainWindowController::cDidShowSaveNoteKey);
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    // Each pair is a length in seconds and a video filter. End to end the clips last 6 + 4 + 8 + 5
    // = 23 seconds and start at 0, 6, 10 and 18, before transitions are counted.
    const std::vector<std::pair<std::string, std::string>> clips = {
        {"6", ""}, {"4", "hue=h=120"}, {"8", "hue=h=240"}, {"5", "negate"}};
    int n = 1;
    for (const auto& [seconds, filter] : clips) {
      char name[32];
      std::snprintf(name, sizeof name, "KAVO%04d.MP4", n++);
      // A clip that fails is left out here and the loop goes on; the count check below then ends
      // the run.
      if (auto record = shot::MakeClip(library / name, seconds, filter)) records.push_back(record);
    }
    auto project = ProjectInfo::initWithRawMovieInfos(records);
    // All four clips are required: the transitions below index up to parts[3], which would be out
    // of range with fewer.
    if (!project || project->clips().size() != clips.size()) {
      std::fprintf(stderr, "the project could not be made\n");
      return 1;
    }
    project->setName(L"Mountain ride");
    // Two transitions, two titles and two music tracks for the timeline's marks.
    auto& parts = project->clips();
    // The indexes 0 and 2 put transitions between the first and second clips and between the third
    // and fourth; the middle joint stays a plain cut.
    for (size_t i : {size_t{0}, size_t{2}}) {
      auto t = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(parts[i], parts[i + 1], 1, 1.0f);
      // Both neighbours hold the same transition object, as the way out of one clip and the way
      // into the next.
      parts[i]->setTransitionOut(t);
      parts[i + 1]->setTransitionIn(t);
    }
    // The dock is dereferenced on the next line, so one is created when the project has none.
    if (!project->titlesDock()) project->titlesDock() = std::make_shared<hud::WidgetDock_t>();
    // By the clip starts above, 2.0 falls in the first clip and 12.0 in the third.
    for (double t : {2.0, 12.0}) project->titlesManager().AddDefaultTitleWidget(*project->titlesDock(), t);
    const fs::path root = fs::path(base::string::ToUtf8(project->rootPath()));
    // The songs are written straight into the project's folder, which must exist before ffmpeg
    // runs.
    fs::create_directories(root);
    for (const auto& [name, seconds] : std::vector<std::pair<std::string, std::string>>{{"Intro theme.m4a", "9"},
                                                                                        {"Summit song.m4a", "12"}}) {
      tlx::test::SongSpec_t spec;
      spec.codec = "aac";
      spec.seconds = seconds;
      if (!tlx::test::MakeSong((root / name).string(), spec)) {
        std::fprintf(stderr, "ffmpeg could not make %s\n", name.c_str());
        return 1;
      }
      // The track is given by its bare file name, with the project's root path passed beside it.
      project->addMusicInfo(MusicInfo::initWithMusicFilePath(base::string::FromUtf8(name), project->rootPath()));
    }
    // Saved only now, after the transitions, titles and music have been added.
    project->serialize();

    AppDelegate::Settings_t settings;
    // These three hooks are empty, so whatever the delegate calls through them has no effect in
    // this run.
    settings.terminate = [](int) {};
    settings.startupFitMatch = [] {};
    settings.lookForDevices = [] {};
    {
      // The delegate has its own block so that it is destroyed before the graphics factory is
      // taken down.
      AppDelegate app(settings);
      app.awakeFromNib();
      cw::MainWindowController* window = app.mainWindowController();
      window->window()->resize(1280, 800);
      window->window()->show();
      window->editProject(project);
      shot::Spin(500);
      cw::EditPage* page = app.editPage();
      // Indexes count from 0, so 2 is the third clip. It is selected before the trim panel opens.
      page->clipStrip().selectClipAtIndex(2);
      shot::Spin(200);
      // The segment numbers used here are 1 for trim, 2 for transitions, 3 for music and 4 for
      // titles.
      window->selectSegment(1);
      shot::Spin(300);
      // Each result is kept in its own variable, so a failed picture does not stop the later ones
      // from being taken.
      const bool trim = shot::Save(window->window(), folder + "/clipwright-edit-trim.png", trimColours);
      window->selectSegment(3);
      shot::Spin(300);
      // Index 1 is the second track added, the 12-second song. No Spin is needed after it, since
      // Save handles events before its first grab.
      page->musicPanel().selectMusicTrackIndex(1);
      const bool music = shot::Save(window->window(), folder + "/clipwright-edit-music.png", musicColours);
      // The last two pictures share this count; it only fills Save's parameter and is not printed.
      int otherColours = 0;
      window->selectSegment(2);
      shot::Spin(300);
      const bool transitions =
          shot::Save(window->window(), folder + "/clipwright-edit-transitions.png", otherColours);
      window->selectSegment(4);
      shot::Spin(300);
      const bool titles = shot::Save(window->window(), folder + "/clipwright-edit-titles.png", otherColours);
      saved = trim && music && transitions && titles;
    }
    hud::DestroyGraphicsFactory();
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
    fnd::UserDefaults_t::Standard().RemoveObject(cw::MainWindowController::cDidShowSaveNoteKey);
  }
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing, and the exit status does not
  // depend on it.
  fs::remove_all(home, ignored);
  std::printf("screenshots in %s (%d and %d colours)\n", qPrintable(folder), trimColours, musicColours);
  return saved ? 0 : 1;
}
