// The editor's entry point: checks its arguments and its display, prepares the process-wide
// libraries, then runs the application with its delegate. A start while another editor runs
// hands its file arguments to that one and ends.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "CW_AdventureFolders.h"
#include "CW_AppDelegate.h"
#include "CW_MapViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_SingleInstance.h"
#include "CW_SignInSheets.h"
#include "CW_WelcomePage.h"
#include "CW_YoukuUploadViewController.h"
#include "BASE_System.h"
#include "GCS_LoginManagerMenuController.h"
#include "GLO_CrashHandler.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "MPL_Library.h"
#include "NOTIFICATION_Center.h"
#include "USG_AnalyticsCollector.h"

#include <xcb/xcb.h>

namespace cw_clipwrightmain {

constexpr char kUsage[] = "usage: Clipwright [MOVIE...]\n";

// Whether the window system Qt is going to use can be reached. Qt's X11 platform (the one it
// takes when none is named) ends the process with an abort when it finds no X server, which
// would leave a crash report behind: the editor asks the X server first. Another platform
// named in QT_QPA_PLATFORM (offscreen, wayland, ...), or a Wayland session without one named,
// is left to Qt.
bool DisplayReachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string named = platform != nullptr ? platform : "";
  if (!named.empty() && named.rfind("xcb", 0) != 0) return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (named.empty() && wayland != nullptr && *wayland != '\0') return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached;
}

}  // namespace cw_clipwrightmain

int main(int argc, char** argv) {
  namespace here = cw_clipwrightmain;
  // The arguments are checked before anything else, so that a mistyped option is neither
  // handed to a running editor as a file nor opened as one.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "%s\n"
          "Starts the Clipwright video editor. MOVIE files open on its import page. When an\n"
          "editor already runs for this user, the files are handed to it and this start ends.\n"
          "Data: $XDG_DATA_HOME/Talvex/Clipwright/; movies: <the Videos folder>/Talvex/.\n",
          here::kUsage);
      return 0;
    }
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "Clipwright: unknown option %s\n%s", argv[i], here::kUsage);
      return 2;
    }
  }
  if (!here::DisplayReachable()) {
    std::fprintf(stderr,
                 "Clipwright: no display to show the editor on (DISPLAY is not set or its X server cannot be "
                 "reached).\nStart it in a desktop session, or under xvfb-run.\n");
    return 1;
  }
  glo::InstallCrashHandler("Clipwright");
  mpl::InitializeLib();
  // The adventures live in the data store's folder of this version.
  cw::InstallAdventureProviders();
  {
    std::shared_ptr<graphics::FactoryIntf_t> factory = std::make_shared<graphics::Factory_t>();
    hud::InitializeGraphicsFactory(factory);
  }

  ak::Application_t application(argc, argv);
  std::vector<std::wstring> files;
  for (const QString& argument : QApplication::arguments().mid(1)) files.push_back(argument.toStdWString());

  cw::SingleInstance instance(cw::SingleInstance::DefaultServerName());
  if (instance.handOverToRunningInstance(files)) return 0;

  // The upload pages' sign-ins, shown as sheets over the main window.
  cw::InstallSignInSheets();
  // The Youku page, whose hosted page needs the web engine.
  YoukuUploadViewController::Install();
  // The clip information dialog's map, with its track information panel.
  cw::SetMapViewMaker([] { return std::make_unique<MapViewController>(nullptr, true); });

  AppDelegate::Settings_t settings;
#ifdef NDEBUG
  settings.releaseBuild = true;
#else
  settings.releaseBuild = false;
#endif
  settings.betaBuild = base::system::AppMetaData().IsBeta();
  settings.terminate = [](int code) { ak::Application_t::Terminate(code); };
  settings.makeWelcomePage = [](AppDelegate& delegate) { return cw::MakeWelcomePage(delegate); };
  AppDelegate delegate(settings);
  delegate.awakeFromNib();
  // The account menu, made before launching finishes: the launch notification puts it into
  // the main menu bar and makes the login manager. The editor's delegate offers no
  // marine-community panel.
  GCSLoginManagerMenuController accountMenu(
      [&delegate]() -> QMenuBar* {
        return delegate.mainWindowController() ? delegate.mainWindowController()->window()->menuBar() : nullptr;
      },
      nullptr, []() -> gcs::LoginManager_t& {
        gcs::LoginManager_t& manager = gcs::LoginManager();
        manager.Initialize(usg::AnalyticsCollector());
        return manager;
      });
  instance.listen([&delegate](const std::vector<std::wstring>& paths) {
    delegate.applicationOpenFiles(paths);
    if (QMainWindow* window = delegate.mainWindowController()->window()) {
      window->raise();
      window->activateWindow();
    }
  });
  delegate.mainWindowController()->window()->show();
  QTimer::singleShot(0, [&delegate, files] {
    delegate.applicationDidFinishLaunching();
    notification::DefaultCenter().PostNotification(GCSLoginManagerMenuController::kApplicationDidFinishLaunching,
                                                   nullptr);
    if (!files.empty()) delegate.applicationOpenFiles(files);
  });
  return application.Run();
}
