// The application delegate's start-up waves, launch order and quit, with recording steps
// in place of the FIT match and the camera scan.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_AppDataFolder.h"
#include "CW_AppDelegate.h"
#include "CW_MainWindowController.h"
#include "CW_QuitController.h"
#include "CW_Spin.h"
#include "FND_UserDefaults.h"
#include "CW_DatabaseMigration.h"
#include "GDB_Registry.h"
#include "GLO_CrashHandler.h"
#include "GUI_NavigationViewController.h"
#include "MEASUREMENT_UserUnits.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectUndoManager.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "TY_AnalyticsReporter.h"
#include "TY_ErrorReportController.h"
#include "UPD_AutoUpdateController.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

namespace cw_app_delegate_test {

namespace fs = std::filesystem;

using cw_spin::Spin;
using cw_spin::SpinUntil;

constexpr char kCrashFile[] = "Clipwright_20261201T101010Z.crash";

// Records the crash reports offered, and what existed at that moment.
struct CrashReporter_t : TYErrorReportController {
  void crashReport() override {
    ++reports;
    AppDelegate* app = AppDelegate::appDelegate();
    importExisted = app && (app->importController() || app->deviceController());
  }
  int reports = 0;
  bool importExisted = false;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = folder.Path() / "data";
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData = old;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Every test here starts from the program's first start, in whatever order they run.
    appData = cw_app_data_folder::EmptyAppDataFolder();
    ASSERT_FALSE(appData.empty());
    // Crash reports lie in the crash handler's folder; the marker of the last one offered in
    // the test's own caches folder.
    crashes = glo::CrashReportFolder();
    fs::create_directories(crashes);
    if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache = old;
    ::setenv("XDG_CACHE_HOME", (folder.Path() / "cache").c_str(), 1);
    TYErrorReportController::setSharedReporter(&reporter);
    TYAnalyticsReporter::sharedInstance().setHasCrashed(false);
    fnd::UserDefaults_t::Standard().RemoveObject(AppDelegate::cAutoUpdateKey);
    // The launch check asks a closed port on this machine: it fails at once, silently.
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort", 1u);
  }
  void TearDown() override {
    win::SettingsKey().Delete(L"UpdateWebServer");
    win::SettingsKey().Delete(L"UpdateServerPort");
    TYErrorReportController::setSharedReporter(nullptr);
    fnd::UserDefaults_t::Standard().RemoveObject(AppDelegate::cAutoUpdateKey);
    std::error_code ignored;
    fs::remove(crashes / kCrashFile, ignored);
    if (oldCache.empty())
      ::unsetenv("XDG_CACHE_HOME");
    else
      ::setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
    if (oldData.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }

  AppDelegate::Settings_t Settings() {
    AppDelegate::Settings_t settings;
    settings.releaseBuild = true;
    settings.updateMode = 1;  // a released build: the launch check is silent
    settings.terminate = [this](int code) { terminations.push_back(code); };
    settings.deviceRetryInterval = std::chrono::milliseconds(50);
    settings.startupFitMatch = [this] {
      log.push_back("fitMatch");
      AppDelegate* app = AppDelegate::appDelegate();
      updaterAtFitMatch = app && app->autoUpdater();
    };
    settings.lookForDevices = [this] { log.push_back("lookForDevices"); };
    settings.generateOverlayCatalogues = false;
    return settings;
  }

  // Waits until the launch update check has reported (its thread posts the completion).
  static void WaitForUpdateCheck(AppDelegate& app) {
    SpinUntil([&app] { return !app.softwareUpdateInProgress(); });
  }

  tlx::test::TempFolder_t folder;
  fs::path data, appData, crashes;
  std::string oldData, oldCache;
  CrashReporter_t reporter;
  std::vector<int> terminations;
  std::vector<std::string> log;
  bool updaterAtFitMatch = false;
};

TEST_F(AppDelegateTest, AFirstStartMakesTheFoldersAndOpensOnTheWelcomePage) {
  AppDelegate app(Settings());
  EXPECT_TRUE(fs::is_directory(base::string::ToUtf8(app::AppRawMovieInfosPath())));
  EXPECT_TRUE(fs::is_directory(base::string::ToUtf8(app::AppProjectInfosPath())));
  EXPECT_TRUE(fs::is_directory(appData / "Database" / "0" / "RawMovies"));
  EXPECT_EQ(static_cast<int>(gdb::Registry().SegmentHandling().Get()), 2);
  // The running version is noted, so the next start does not migrate again.
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey(app::cLastRanAppVersionKey),
            std::optional<std::string>(base::string::ToUtf8(
                base::system::StringFromVersion(base::system::AppMetaData().Version()))));
  EXPECT_EQ(app.mainWindowController(), nullptr);  // the window comes in the second wave

  app.awakeFromNib();
  Spin(100);
  GUINavigationViewController* nav = app.mainWindowController()->navigation();
  ASSERT_EQ(nav->stack().size(), 1u);
  EXPECT_EQ(nav->stack()[0]->view(), app.welcomeView());
  EXPECT_EQ(nav->stack()[0]->title(), win::ResourceString(L"Clipwright", L"welcome"));
  EXPECT_EQ(app.importController(), nullptr);  // the third wave has not come yet
  EXPECT_EQ(cw::AppDelegate(), &app);
}

TEST_F(AppDelegateTest, LaunchRunsTheFitMatchBeforeTheUpdateCheckAndOffersACrashOnce) {
  std::ofstream(crashes / kCrashFile) << "crash";
  {
    AppDelegate app(Settings());
    app.awakeFromNib();
    app.applicationDidFinishLaunching();
    EXPECT_EQ(log, (std::vector<std::string>{"fitMatch", "lookForDevices"}));
    EXPECT_FALSE(updaterAtFitMatch);
    // "AutoUpdate" is on by default: the launch check runs and cameras wait for it.
    ASSERT_NE(app.autoUpdater(), nullptr);
    EXPECT_TRUE(app.autoUpdater()->automatic());
    WaitForUpdateCheck(app);
    EXPECT_FALSE(app.softwareUpdateInProgress());
    EXPECT_EQ(reporter.reports, 1);
    EXPECT_FALSE(reporter.importExisted);
    EXPECT_TRUE(TYAnalyticsReporter::sharedInstance().hasCrashed());
    EXPECT_NE(app.importController(), nullptr);
    EXPECT_NE(app.deviceController(), nullptr);
  }
  // The next start finds the same crash file: nothing is offered.
  TYAnalyticsReporter::sharedInstance().setHasCrashed(false);
  AppDelegate again(Settings());
  again.awakeFromNib();
  again.applicationDidFinishLaunching();
  WaitForUpdateCheck(again);
  EXPECT_EQ(reporter.reports, 1);
  EXPECT_FALSE(TYAnalyticsReporter::sharedInstance().hasCrashed());
}

TEST_F(AppDelegateTest, WithAutoUpdateOffOnlyTheUsersCheckRunsAndReusesItsController) {
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(false), AppDelegate::cAutoUpdateKey);
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.applicationDidFinishLaunching();
  EXPECT_EQ(app.autoUpdater(), nullptr);
  EXPECT_FALSE(app.softwareUpdateInProgress());

  app.checkForUpdates(true);
  UPDAutoUpdateController* first = app.autoUpdater();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->automatic());
  EXPECT_FALSE(app.softwareUpdateInProgress());  // the user's check holds no camera back
  app.checkForUpdates(true);
  EXPECT_EQ(app.autoUpdater(), first);
}

TEST_F(AppDelegateTest, ABetaBuildChecksAtLaunchEvenWithAutoUpdateOff) {
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(false), AppDelegate::cAutoUpdateKey);
  AppDelegate::Settings_t settings = Settings();
  settings.betaBuild = true;
  AppDelegate app(settings);
  app.awakeFromNib();
  app.applicationDidFinishLaunching();
  ASSERT_NE(app.autoUpdater(), nullptr);
  WaitForUpdateCheck(app);
}

// A terminate delegate of the test: busy until told.
struct Busy_t : ApplicationTerminationDelegate {
  bool applicationCanTerminate() override { return true; }
  bool readyForApplicationTerminate() override { return false; }
};

TEST_F(AppDelegateTest, ClosingTheWindowWaitsForABusyPartAndThenEndsWithStatusZero) {
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.mainWindowController()->window()->show();
  Spin(50);
  Busy_t busy;
  app.addApplicationTerminateDelegate(&busy);
  app.mainWindowController()->window()->close();  // refused: the quit decides
  Spin(50);
  EXPECT_TRUE(terminations.empty());
  EXPECT_TRUE(app.mainWindowController()->window()->isVisible());
  EXPECT_NE(app.appTerminateWindow(), nullptr);
  app.delegateReadyForApplicationTerminate(&busy);
  EXPECT_EQ(terminations, std::vector<int>{0});
  EXPECT_EQ(app.appTerminateWindow(), nullptr);
  EXPECT_FALSE(app.mainWindowController()->window()->isVisible());
  app.removeApplicationTerminateDelegate(&busy);
}

// A terminate delegate of the test that refuses every quit (as an export the user has not
// agreed to cut short does).
struct Refusing_t : ApplicationTerminationDelegate {
  int asked = 0;
  bool applicationCanTerminate() override {
    ++asked;
    return false;
  }
  bool readyForApplicationTerminate() override { return true; }
};

TEST_F(AppDelegateTest, TheQuitCommandKeepsTheUndoHistoryAndOnlyTheWindowsCloseClearsIt) {
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.mainWindowController()->window()->show();
  Spin(50);
  ASSERT_NE(app.actionManager(), nullptr);
  std::shared_ptr<app::UndoManager_t> undo = app.actionManager()->undoManager();
  ASSERT_NE(undo, nullptr);
  const fs::path edited = folder.Path() / "edited.txt";
  std::ofstream(edited) << "edit";
  ASSERT_TRUE(undo->PushAction(base::string::FromUtf8(edited.string()), L"u", L"r"));
  Refusing_t refusing;
  app.addApplicationTerminateDelegate(&refusing);

  // The Quit command, refused: the user goes on working with the history intact.
  QAction* quit = app.mainWindowController()->action("quit");
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_TRUE(terminations.empty());
  EXPECT_EQ(undo->UndoCount(), 1u);

  // The window's close clears the history before it asks.
  app.mainWindowController()->window()->close();
  Spin(50);
  EXPECT_EQ(refusing.asked, 2);
  EXPECT_TRUE(terminations.empty());
  EXPECT_TRUE(app.mainWindowController()->window()->isVisible());
  EXPECT_TRUE(undo->UndoIsEmpty());
  app.removeApplicationTerminateDelegate(&refusing);
}

TEST_F(AppDelegateTest, WithNothingBusyTheQuitEndsAtOnceWithoutASheet) {
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.requestQuit();
  EXPECT_EQ(terminations, std::vector<int>{0});
  EXPECT_EQ(app.appTerminateWindow(), nullptr);
}

TEST_F(AppDelegateTest, ALibraryWithAClipOpensInGalleryMode) {
  const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());
  fs::create_directories(records);
  ASSERT_FALSE(project_samples::WriteClipRecord(records, 1, {"Ride"}).empty());
  // The clip's movie is in the library folder (a library whose movies are all missing
  // would ask where they went).
  const fs::path library = folder.Path() / "library";
  fs::create_directories(library);
  std::ofstream(library / "Ride.MP4") << "movie";
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
  AppDelegate app(Settings());
  app.awakeFromNib();
  Spin(100);
  GUINavigationViewController* nav = app.mainWindowController()->navigation();
  ASSERT_EQ(nav->stack().size(), 1u);
  EXPECT_NE(nav->stack()[0]->view(), app.welcomeView());
  EXPECT_EQ(nav->stack()[0]->title(), win::ResourceString(L"Clipwright", L"video_gallery"));
  EXPECT_EQ(app.clipLibraryPage()->allRawMovieInfos().size(), 1u);
  fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  // The data folder may be the one of an earlier test of the program (it is found once per
  // process): the record must not stay for later tests, whose library would miss its movie.
  fs::remove_all(fs::path(records) / project_samples::ClipFolderName(1));
}

// A welcome page that records what the delegate asks of it.
struct WelcomePage_t : WelcomePageIntf_t {
  QWidget* view() override { return &page; }
  bool videoPlayerIsVisible() override { return videoVisible; }
  void videoCloseClicked() override {
    ++closes;
    videoVisible = false;
  }
  void viewWasPopped() override { ++pops; }
  QWidget page;
  bool videoVisible = false;
  int closes = 0;
  int pops = 0;
};

TEST_F(AppDelegateTest, TheInstalledWelcomePageAndThePreferencesPageServeTheWindow) {
  measurement::InstallUserUnits(nullptr);
  AppDelegate::Settings_t settings = Settings();
  WelcomePage_t* welcome = nullptr;
  settings.makeWelcomePage = [&welcome](AppDelegate&) {
    auto page = std::make_unique<WelcomePage_t>();
    welcome = page.get();
    return std::unique_ptr<WelcomePageIntf_t>(std::move(page));
  };
  AppDelegate app(settings);
  ASSERT_NE(welcome, nullptr);
  ASSERT_NE(app.preferencesController(), nullptr);
  // The user's units are installed at start.
  EXPECT_NE(measurement::UserUnits(), nullptr);

  app.awakeFromNib();
  Spin(100);
  cw::MainWindowController* window = app.mainWindowController();
  EXPECT_EQ(app.welcomeView(), &welcome->page);
  EXPECT_EQ(window->pages().welcomeView, &welcome->page);
  EXPECT_EQ(window->pages().preferencesView, app.preferencesController()->view());
  GUINavigationViewController* nav = window->navigation();
  ASSERT_EQ(nav->stack().size(), 1u);
  EXPECT_EQ(nav->stack()[0]->view(), &welcome->page);

  // The window reaches the page's video through the delegate.
  welcome->videoVisible = true;
  EXPECT_TRUE(app.isWelcomeVideoVisible());
  app.closeWelcomeVideo();
  EXPECT_EQ(welcome->closes, 1);
  EXPECT_FALSE(app.isWelcomeVideoVisible());

  // The preferences page is pushed over the welcome page; its record paths are the library's.
  EXPECT_EQ(welcome->pops, 0);
  app.showPreferences();
  // Past the slide: until it ends the welcome page still lies in the stack's view.
  Spin(static_cast<int>(GUINavigationViewController::slideAnimationDuration() * 1000) + 200);
  ASSERT_EQ(nav->stack().size(), 2u);
  EXPECT_EQ(nav->currentView(), app.preferencesController()->view());
  EXPECT_EQ(nav->stack()[1]->title(), win::ResourceString(L"Clipwright", L"preferences"));
  EXPECT_TRUE(app.clipRecordPaths().empty());
  // Leaving the welcome page tells the page once (it stores the usage choice then).
  EXPECT_EQ(welcome->pops, 1);
}

}  // namespace cw_app_delegate_test
