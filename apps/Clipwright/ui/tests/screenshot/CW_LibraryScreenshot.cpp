// The clip library page after an import, on a real X server, saved as a PNG for a person to
// look at: two clips from an earlier import and one chosen by hand, then an import of three
// camera clips that the page follows (Recently imported, each clip appended as it arrives).
// The records, movies and settings live in a private folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_QuietClipLibraryHost.h"
#include "CW_ScreenshotSupport.h"
#include "FND_UserDefaults.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_library_screenshot {

namespace fs = std::filesystem;

// The application as far as the page needs it: a visible main window and no panels.
using Host_t = cw_test::QuietClipLibraryHost_t;

// A movie made by ffmpeg and its clip record, saved with its thumbnail.
std::shared_ptr<RawMovieInfo> MakeClip(const fs::path& movie, const std::string& created, const std::string& filter,
                                       bool isNew) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 640;
  spec.height = 360;
  spec.seconds = "2";
  spec.creationTime = created;
  spec.videoFilter = filter;
  fs::create_directories(movie.parent_path());
  if (!av_movie_fixtures::MakeMovie(spec, movie.string())) {
    std::fprintf(stderr, "ffmpeg could not make %s\n", movie.c_str());
    return nullptr;
  }
  auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie.string()));
  if (!record) return nullptr;
  // As the import names its clips: after the movie file, without the extension.
  record->setName(base::string::FromUtf8(movie.stem().string()));
  record->setIsNew(isNew);
  record->thumbnail();
  record->serialize();
  return record;
}

}  // namespace cw_library_screenshot

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_library_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_library_screenshot",
      "usage: cw_library_screenshot OUTPUT.png\n"
      "Shows the clip library page after an import of three camera clips in a window on the X\n"
      "server and saves the window as OUTPUT.png. Without a desktop: xvfb-run -a cw_library_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_library_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());

  // A private home for the records, the movies and the settings.
  // A private home for the records, the movies and the settings.
  const std::string privateHome = tlx::program::PrivateHome("cw_library_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  const fs::path library = home / "Clips";
  fs::create_directories(library);

  bool saved = false;
  int distinctColours = 0;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    // Clips of an earlier import, and one that stayed where the user had it.
    shot::MakeClip(library / "KAVO0001.MP4", "2021-06-05T08:10:00Z", "", false);
    shot::MakeClip(library / "KAVO0002.MP4", "2021-06-05T08:25:00Z", "hue=h=120", false);
    shot::MakeClip(home / "Desktop" / "Holiday.MP4", "2021-05-01T17:00:00Z", "hue=h=240", false);

    shot::Host_t host;
    ClipLibraryViewController page(&host);
    page.loadView();
    QWidget window;
    window.setWindowTitle("Clip Library");
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page.view());
    window.resize(900, 520);
    window.show();

    // The import: the page switches to Recently imported and appends each clip.
    notification::DefaultCenter().PostNotification(ClipLibraryViewController::cVideoImportStartedName, nullptr);
    const std::vector<std::pair<std::string, std::string>> imported = {
        {"2021-07-10T09:00:00Z", "hue=h=60"}, {"2021-07-10T09:20:00Z", "hue=s=0"}, {"2021-07-10T09:40:00Z", "negate"}};
    int n = 3;
    for (const auto& [created, filter] : imported) {
      char name[32];
      std::snprintf(name, sizeof name, "KAVO%04d.MP4", n++);
      if (auto record = shot::MakeClip(library / name, created, filter, true)) page.addItemForRawMovieInfo(record);
    }
    notification::DefaultCenter().PostNotification(ClipLibraryViewController::cVideoImportCompleteName, nullptr);
    std::printf("clips %lld (manual %lld, from the camera %lld), shown %zu\n",
                static_cast<long long>(page.totalClipsCount()), static_cast<long long>(page.manualImportedClipsCount()),
                static_cast<long long>(page.deviceImportedClipsCount()), page.clipItems().size());

    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ++tries;
      if (tries < 8) return;  // let the window appear and draw
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      distinctColours = cw_screenshot_support::DistinctColours(image);
      if (distinctColours < 16 && tries < 200) return;
      poll.stop();
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      // Then the folders by date: June 2021 open, its 5th chosen with the mouse.
      QTreeWidget* outline = page.outlineView();
      QTreeWidgetItem* june = outline->topLevelItem(2)->child(1);
      june->setExpanded(true);
      outline->setCurrentItem(june->child(0));
      std::printf("folder %s shows %zu clips\n",
                  QString::fromStdWString(ClipLibraryViewController::folderPath(*page.nodeAtIndexPath({2, 1, 0})))
                      .toUtf8()
                      .constData(),
                  page.clipItems().size());
      QTimer::singleShot(600, [&] {
        QImage dates = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        QString datesOutput = output;
        datesOutput.replace(QStringLiteral(".png"), QStringLiteral("-dates.png"));
        saved = saved && dates.save(datesOutput, "PNG");
        QCoreApplication::exit(0);
      });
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
