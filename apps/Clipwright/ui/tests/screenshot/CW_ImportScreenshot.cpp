// The import page in its five states on a real X server, each saved as a PNG for a person to
// look at: connect (no camera), connected (a camera of four clips, one already in the
// library), select (the list with two clips ticked), progress (the import of the new clips,
// finished) and message. The camera, records and settings live in a private folder that is
// removed at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_CameraVolumes.h"
#include "CW_Device.h"
#include "CW_ImportViewController.h"
#include "CW_ImportViewControllerViews.h"
#include "CW_ScreenshotSupport.h"
#include "FND_UserDefaults.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ImportMovieItem.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"
#include "WIN_ResourceString.h"

namespace cw_import_screenshot {

namespace fs = std::filesystem;

// The page can ask to go modal or to be closed, and nothing happens, so the window stays up
// through all the steps.
struct Host_t : ImportPageHostIntf_t {
  void setAppIsModal(bool) override {}
  void closeImportPage() override {}
};

// No delegate is stored and no termination is tracked; the page only needs an object to call.
struct AppDelegate_t : AppDelegateTermination {
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate*) override {}
};

// Saves the records the run reports, as the program's action manager does.
struct Actions_t : app::ActionManagerIntf_t {
  // Both overloads store the record, so that libraryRecords in main can read it back from the
  // records folder later.
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override { info->serialize(); }
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring&, const std::wstring&,
                             double, const std::string&) override {
    info->serialize();
  }
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>&) override {}
};

// A camera "CAM" with movies recorded twenty minutes apart, each with its own colours.
std::vector<std::string> MakeCamera(const fs::path& root) {
  // The description file goes under the camera's root, which main later hands to Device, so the
  // camera folder must be complete before that.
  cw_camera_volumes::WriteText(root / "Talvex" / "TalvexDevice.xml",
                               cw_camera_volumes::Description(cw_camera_volumes::UsualDataTypes(), "KAVO Veltra"));
  // Each pair is a recording time and a video filter. main treats the first clip as already in the
  // library, which leaves three new ones.
  const std::vector<std::pair<std::string, std::string>> clips = {{"2021-07-10T09:00:00Z", "hue=h=60"},
                                                                  {"2021-07-10T09:20:00Z", "hue=s=0"},
                                                                  {"2021-07-10T09:40:00Z", "negate"},
                                                                  {"2021-07-10T10:00:00Z", "hue=h=200"}};
  std::vector<std::string> movies;
  int n = 1;
  for (const auto& [created, filter] : clips) {
    char name[32];
    std::snprintf(name, sizeof name, "KAVO%04d.MP4", n++);
    // The first movie becomes CAM/DCIM/100KAVO/KAVO0001.MP4, following the usual DCIM layout of
    // cameras.
    const fs::path movie = root / "DCIM" / "100KAVO" / name;
    fs::create_directories(movie.parent_path());
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = "2";
    spec.creationTime = created;
    spec.videoFilter = filter;
    // A failure is reported and the path is still added below, so the returned list has four
    // entries and movies[0] can be read without a size check.
    if (!av_movie_fixtures::MakeMovie(spec, movie.string())) std::fprintf(stderr, "ffmpeg could not make %s\n", movie.c_str());
    movies.push_back(movie.string());
  }
  return movies;
}

}  // namespace cw_import_screenshot

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_import_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_import_screenshot",
      "usage: cw_import_screenshot FOLDER\n"
      "Shows the import page in its five states in a window on the X server and saves each as\n"
      "FOLDER/clipwright-import-<state>.png. Without a desktop: xvfb-run -a cw_import_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_import_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());

  // A private home for the records, the movies and the settings.
  const std::string privateHome = tlx::program::PrivateHome("cw_import_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  const fs::path library = home / "Clips";
  fs::create_directories(library);

  int savedCount = 0;
  // The start value lies far above any colour count to be expected, so the first picture replaces
  // it.
  int poorest = 1 << 30;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    // Set before the records and the page are made, so the import works with the private library
    // folder.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    const std::vector<std::string> movies = shot::MakeCamera(home / "CAM");
    auto camera = std::make_shared<Device>((home / "CAM").string());
    // The first clip is in the library already.
    auto earlier = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movies[0]));

    // The page keeps to these objects for its whole life, so they are declared before it and
    // destroyed after it.
    shot::Host_t host;
    shot::AppDelegate_t appDelegate;
    shot::Actions_t actions;
    // This registers a pointer to a local object for the whole process; it is set back to null
    // before the object goes out of scope.
    app::SetActionManager(&actions);
    ImportViewController::Settings_t settings;
    // The earlier record is not serialized here, so reading the records folder would not find it
    // and it is put in front by hand. The folder is read again on each call, which brings in the
    // clips that the import has saved since.
    settings.libraryRecords = [earlier] {
      std::vector<std::shared_ptr<RawMovieInfo>> all = {earlier};
      for (auto& saved : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath())) all.push_back(saved);
      return all;
    };
    ImportViewController page(host, appDelegate, std::move(settings));
    QWidget window;
    window.setWindowTitle("Import");
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page.view());
    window.resize(1000, 560);
    window.show();

    // The observer sets this flag and the progress step waits for it. It is registered before any
    // step runs, so the completion notice cannot be missed.
    bool complete = false;
    notification::DefaultCenter().AddObserver("VideoImportComplete", &window,
                                              [&](const notification::Center_t::InfoPtr_t&) { complete = true; });
    // Each state: what brings it, when it is ready, its name.
    struct Step_t {
      // Runs once, on the tick that enters the step.
      std::function<void()> act;
      // Asked again on later ticks until it returns true or the step's time is up.
      std::function<bool()> ready;
      // Becomes the last part of the file name, as in clipwright-import-connect.png.
      const char* name;
    };
    // The order matters, because each step starts from the page state the one before it left: the
    // clips must be scanned before they can be ticked, and ticked before their import can start.
    const std::vector<Step_t> steps = {
        {[] {}, [] { return true; }, "connect"},
        {[&] { page.updateWithDevice(camera); }, [&] { return !page.isScanning(); }, "connected"},
        {[&] {
           page.importSelected();
           // At most two clips are ticked, and the size test covers a collection with fewer.
           for (size_t i = 0; i < page.brandNewMovieCollection().size() && i < 2; ++i) {
             page.brandNewMovieCollection()[i]->setSelected(true);
           }
           // The selection was changed on the items themselves, so the row views are refreshed and
           // then the page is told.
           for (const auto& itemView : page.views().itemViews) itemView->refresh();
           page.updateForSelectionChange();
         },
         [] { return true; }, "select"},
        {[&] { page.startImportSelected(); }, [&] { return complete; }, "progress"},
        {[&] { page.showMessageState(win::ResourceString(L"Clipwright", L"no_clips_found_to_import")); },
         [] { return true; }, "message"},
    };
    // These three variables carry the sequence from tick to tick: the current step, the ticks
    // spent in it, and whether its action has run.
    size_t step = 0;
    int tries = 0;
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // After the last picture step equals the table's size, and the next tick stops the timer and
      // ends exec().
      if (step >= steps.size()) {
        poll.stop();
        QCoreApplication::exit(0);
        return;
      }
      if (!acted) {
        steps[step].act();
        acted = true;
        // Each step starts with a fresh count, so a slow scan takes no time from the import.
        tries = 0;
      }
      ++tries;
      // The tick that runs the action counts as the first, so the earliest picture comes seven
      // ticks, about 0.7 seconds, after it. A step that never becomes ready is photographed anyway
      // at tick 600, after about a minute, so the run cannot hang on it.
      if (tries < 8 || (!steps[step].ready() && tries < 600)) return;  // let the page draw
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      const int colours = cw_screenshot_support::DistinctColours(image);
      // Keeping the lowest count lets one nearly blank page among the five fail the whole run.
      poorest = std::min(poorest, colours);
      const QString file = output + "/clipwright-import-" + steps[step].name + ".png";
      QDir().mkpath(output);
      // A failed save does not stop the sequence, but it leaves the count below the five required
      // at the end.
      if (image.save(file, "PNG")) ++savedCount;
      std::printf("%s: %d colours\n", qPrintable(file), colours);
      ++step;
      // The next tick then runs the following step's action.
      acted = false;
    });
    poll.start(100);
    QApplication::exec();
    // The observer was registered under the window's address and refers to the local flag, so it
    // is removed before either is destroyed.
    notification::DefaultCenter().RemoveObserver(&window);
    app::SetActionManager(nullptr);
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }
  std::error_code ignored;
  // By now the page, the window and the application are gone, so nothing in this scope still uses
  // the folder.
  fs::remove_all(home, ignored);
  // Success needs all five files written and at least 8 colours in the poorest of them.
  return savedCount == 5 && poorest >= 8 ? 0 : 1;
}
