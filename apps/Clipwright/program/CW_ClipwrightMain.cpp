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
#include "AK_Desktop.h"
#include "ART_AutoRouteManager.h"
#include "ART_RouteDisplay.h"
#include "CW_AdventureFolders.h"
#include "CW_AppDelegate.h"
#include "CW_MapViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_SingleInstance.h"
#include "CW_SignInSheets.h"
#include "CW_WelcomePage.h"
#include "CW_YoukuUploadViewController.h"
#include "BASE_FileNameText.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GCS_LoginManagerMenuController.h"
#include "GDX_LibraryServices.h"
#include "GLO_CrashHandler.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "MAP_SearchArea.h"
#include "MPL_Library.h"
#include "PRO_ProfileManager.h"
#include "AK_Window.h"
#include "NOTIFICATION_Center.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Desktop.h"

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

// The delegate's main window, for the libraries' desktop helpers (alerts shown as sheets over
// it, the modal state of the menus).
class MainWindowOfDelegate_t : public win::WINMainWindowProtocol {
 public:
  explicit MainWindowOfDelegate_t(AppDelegate& delegate) : mDelegate(delegate) {}
  win::WindowHandle_t mainWindow() override { return mDelegate.mainWindow(); }

 private:
  AppDelegate& mDelegate;
};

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
  // The map drawing layer's tables and the base map's place-name search, made once here.
  map::RenderingSingletonInitializer_t const rendering;
  // The activity profiles, which routes, trips and adventures ask for: loaded, carried over
  // from older versions and repaired here, before any route is read.
  pro::InstallAppProfileManager();
  // Automatic routing reports to a status display on this thread, whose run loop also
  // receives the calculated legs of trips and adventures.
  art::AutoRouteManager().SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(new art::RouteStatusDisplay_t));
  // The adventures live in the data store's folder of this version.
  cw::InstallAdventureProviders();
  // The mounted units and cards the log picker lists come from the device library.
  gdx::InstallLibraryDeviceServices();
  {
    std::shared_ptr<graphics::FactoryIntf_t> factory = std::make_shared<graphics::Factory_t>();
    hud::InitializeGraphicsFactory(factory);
  }

  ak::Application_t application(argc, argv);
  // The arguments left after the toolkit took its own, each path with its bytes kept (a
  // name that is no UTF-8 still names its file).
  std::vector<std::wstring> files;
  for (int i = 1; i < argc; ++i) files.push_back(base::string::FromUtf8Lossless(argv[i]));

  // One editor per data folder: a later start hands its files to the running editor, and
  // ends unopened when that editor holds the data folder but cannot be reached.
  cw::SingleInstance instance(cw::SingleInstance::DefaultServerName());
  switch (instance.begin(files, base::string::ToUtf8(base::system::AppDataPath()))) {
    case cw::SingleInstance::Start_t::kHandedOver:
      return 0;
    case cw::SingleInstance::Start_t::kRefused:
      std::fprintf(stderr, "Clipwright: another editor works on this user's data folder and cannot be reached.\n");
      return 1;
    case cw::SingleInstance::Start_t::kFirst:
      break;
  }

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
  // The libraries open links, mail messages and files, and find the main window, through
  // the Qt desktop; without it every such request would only be logged.
  here::MainWindowOfDelegate_t mainWindowOfDelegate(delegate);
  ak::QtDesktop_t desktop(&mainWindowOfDelegate);
  win::SetDesktop(&desktop);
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
  // The window comes back where and as large as the user left it.
  ak::SetFrameAutosaveName(delegate.mainWindowController()->window(), "MainWindow");
  delegate.mainWindowController()->window()->show();
  QTimer::singleShot(0, [&delegate, files] {
    delegate.applicationDidFinishLaunching();
    notification::DefaultCenter().PostNotification(GCSLoginManagerMenuController::kApplicationDidFinishLaunching,
                                                   nullptr);
    if (!files.empty()) delegate.applicationOpenFiles(files);
  });
  int const status = application.Run();
  win::SetDesktop(nullptr);
  // The routing worker stops before the libraries it uses go away.
  art::AutoRouteManager().Shutdown();
  return status;
}
