// The main window on a real X server: the page stack above with a project's edit page (its
// editable title and the edit-mode segments in the title bar), a stand-in for the clip
// library below, then the same window on another page with the lower pane covered. Each is
// saved as a PNG for a person to look at.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "CW_MainWindowController.h"
#include "CW_ScreenshotSupport.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_main_window_screenshot {

// A coloured stand-in page with its name in the middle.
QWidget* Page(const char* name, const char* colour, int height = 0) {
  auto* page = new QLabel(QString::fromUtf8(name));
  page->setAlignment(Qt::AlignCenter);
  page->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 18px;").arg(colour));
  // The default height of 0 leaves the label free to stretch with its layout; the clip strip
  // passes 110 and keeps that height.
  if (height > 0) page->setFixedHeight(height);
  return page;
}

// Answers the window's questions with fixed values: no pop-up player, no welcome video, no
// connection. The one call that acts is requestQuit, which ends the event loop.
struct Host_t : cw::MainWindowHostIntf_t {
  bool isPopUpPlayerVisible() override { return false; }
  void closePopUpPlayerWindow() override {}
  void sizeVideoOverlayToWindow() override {}
  void playProjectInPopUpPlayer(const std::shared_ptr<ProjectInfo>&) override {}
  void playRawMovieInPopUpPlayer(const std::shared_ptr<RawMovieInfo>&) override {}
  bool isWelcomeVideoVisible() override { return false; }
  void closeWelcomeVideo() override {}
  void welcomeViewWasPopped() override {}
  bool isConnectedToInternet() override { return false; }
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>&) override {}
  void requestQuit() override { QCoreApplication::exit(0); }
};

struct Strip_t : cw::MainClipStripIntf_t {
  QWidget* view() override { return widget; }
  void showClipsForProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  void beginEditingSelectedClip() override {}
  void setImageBrowserHidden(bool) override {}
  void showSaveNote(QWidget*) override {}
  // Null stands for no selection, so code that asks the strip for its clip must cope with an empty
  // pointer here.
  std::shared_ptr<ClipInfo> selectedClip() override { return nullptr; }
  void removeSelectedClipFromProjectInfo() override {}
  void reloadData() override {}
  // Made together with the struct and without a parent, so a QApplication must exist before a
  // Strip_t does. main deletes it by hand after the window controller is gone.
  QWidget* widget = Page("clip strip", "#46505a", 110);
};

struct Player_t : cw::MainEditPlayerIntf_t {
  QWidget* view() override { return widget; }
  void setMovieInfo(const std::shared_ptr<ProjectInfo>&) override {}
  void setMovieFromProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  void stop() override {}
  void viewWillDetachFromWindow() override {}
  void viewDidAttachToWindow() override {}
  void setMovieTime(av::Time_t) override {}
  void removeSelectedWidgetsFromProjectInfo() override {}
  void setPlaybackControlsHidden(bool) override {}
  QWidget* widget = Page("edit player", "#1d2a36");
};

}  // namespace cw_main_window_screenshot

int main(int argc, char** argv) {
  using namespace cw_main_window_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_main_window_screenshot",
      "usage: cw_main_window_screenshot OUTPUT.png\n"
      "Shows the main window in edit mode on the X server and saves it as OUTPUT.png, then on another\n"
      "page with the lower pane covered as OUTPUT-covered.png. Without a desktop: xvfb-run -a ...\n",
      1, 1);
  // Asked before the application object is built, because Qt ends the process by itself when it
  // cannot open its display, and the program could then not return its own exit code.
  if (!tlx::program::XServerNamed("cw_main_window_screenshot")) return 1;
  const std::string home = tlx::program::PrivateHome("cw_main_window_screenshot");
  if (home.empty()) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  bool saved = false;
  {
    // First in the block, so it is destroyed last: the widgets below need a living application
    // object, both when they are made and when they are deleted.
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    Host_t host;
    Strip_t strip;
    Player_t player;
    std::unique_ptr<QWidget> library(Page("clip library", "#2f3b46"));
    auto window = std::make_unique<cw::MainWindowController>(&host, false);
    cw::MainWindowPages_t pages;
    pages.clipStrip = &strip;
    pages.editPlayer = &player;
    window->setPages(pages);
    // Passes a bare pointer; the unique_ptr above keeps the ownership. It is declared before the
    // window controller and so outlives it.
    window->setBottomView(library.get());
    window->window()->show();
    window->enterGalleryMode();
    auto project = ProjectInfo::init();
    project->setName(L"Coast ride");
    project->setClips({std::make_shared<ClipInfo>()});
    // Nothing fires until exec() runs below. The project opens at 300 ms and the first grab comes
    // at 1500 ms, which leaves about 1200 ms for the edit page to appear and draw. Capturing by
    // reference holds because exec() keeps this scope alive.
    QTimer::singleShot(300, [&] { window->editProject(project); });
    auto grab = [&window](const QString& path) {
      // Reads the window's pixels from the screen instead of asking the widgets to paint
      // themselves, so the picture shows what the X server displays. A failed grab gives a null
      // image, and save then returns false.
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window->window()->winId()).toImage();
      // QImage::save does not create folders, so the target folder has to exist first.
      QDir().mkpath(QFileInfo(path).absolutePath());
      return image.save(path, "PNG");
    };
    QTimer::singleShot(1500, [&] {
      saved = grab(output);
      window->setTopView(Page("another page", "#5a4636"), L"Another page", nullptr);
      // Started inside the first timer, so the second page gets its full second after the first
      // picture is taken, however long that took.
      QTimer::singleShot(1000, [&] {
        QString covered = output;
        // For example, shots/main.png becomes shots/main-covered.png.
        covered.replace(QStringLiteral(".png"), QStringLiteral("-covered.png"));
        // A failed first picture skips the second grab and keeps the result false, so the exit
        // code reports a failure of either one.
        saved = saved && grab(covered);
        std::printf("window %d x %d, lower pane covered: %s\n", window->window()->width(),
                    window->window()->height(), window->bottomViewEnabled() ? "no" : "yes");
        // Ends exec() and nothing more; the exit code of the program comes from `saved`.
        QCoreApplication::exit(0);
      });
    });
    QApplication::exec();
    // The controller was given pointers to the strip and the player, so it goes before their
    // widgets are deleted.
    window.reset();
    delete strip.widget;
    delete player.widget;
  }
  std::printf("screenshot %s\n", qPrintable(output));
  return saved ? 0 : 1;
}
