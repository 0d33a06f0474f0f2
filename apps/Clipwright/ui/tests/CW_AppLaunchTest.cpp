// What happens at launch around the camera and the imports: a camera connection waits for
// the update check that the program started, is handled at once without one, changes no
// page while the welcome page is on top; an import makes the application modal and each
// imported clip joins the library. And the overlay catalogue builders started at launch,
// which the quit stops and waits for. (This file runs after the delegate's own tests, which
// must be the first to find the process' data folder.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "CW_AppDataFolder.h"
#include "CW_AppDelegate.h"
#include "CW_ClipImportRun.h"
#include "CW_ClipImportRunSupport.h"
#include "CW_Device.h"
#include "CW_DeviceController.h"
#include "CW_GaugeManager.h"
#include "CW_ImportViewController.h"
#include "CW_MainWindowController.h"
#include "CW_Spin.h"
#include "CW_OverlayCatalogue.h"
#include "CW_SignInSheet.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GUI_NavigationViewController.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_Widget.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_TestFolder.h"
#include "TY_ErrorReportController.h"
#include "UPD_AutoUpdateController.h"
#include "UPD_FirmwareUpdates.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

namespace cw_app_launch_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using cw_spin::Spin;
using cw_spin::SpinUntil;

// Past the navigation's slide, so that the page on top is the current view.
void PastTheSlide() { Spin(static_cast<int>(GUINavigationViewController::slideAnimationDuration() * 1000) + 150); }

// Offers no crash report (none is found here; this keeps a stray one from opening a dialog).
struct NoCrashReports_t : TYErrorReportController {
  void crashReport() override {}
};

class AppLaunchTest : public ::testing::Test {
 protected:
  // The data folder is the process' own (it is found once per process): nothing here
  // writes a record into its library.
  void SetUp() override {
    // An empty library, whatever earlier tests of the program left in the data folder.
    ASSERT_FALSE(cw_app_data_folder::EmptyAppDataFolder().empty());
    fs::create_directories(folder.Path() / "crashes");
    TYErrorReportController::setSharedReporter(&reporter);
    fnd::UserDefaults_t::Standard().RemoveObject(AppDelegate::cAutoUpdateKey);
    // A camera's software check asks a closed port on this machine: it fails at once.
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort", 1u);
  }
  void TearDown() override {
    TYErrorReportController::setSharedReporter(nullptr);
    fnd::UserDefaults_t::Standard().RemoveObject(AppDelegate::cAutoUpdateKey);
    win::SettingsKey().Delete(L"UpdateWebServer");
    win::SettingsKey().Delete(L"UpdateServerPort");
  }

  // A camera holding one movie, mounted as removable medium in the test's mount table.
  void MountCamera() {
    const fs::path root = folder.Path() / "KAVO";
    cw_import_test::MakeCameraMovies(root, 1);
    std::ofstream(mountTable) << "29 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                              << "100 29 8:17 / " << root.string()
                              << " rw,nosuid shared:300 - vfat /dev/sdb1 rw,fmask=0022\n";
  }

  AppDelegate::Settings_t Settings() {
    AppDelegate::Settings_t settings;
    settings.releaseBuild = true;
    settings.terminate = [this](int code) { terminations.push_back(code); };
    settings.deviceRetryInterval = 50ms;
    settings.startupFitMatch = [] {};
    settings.generateOverlayCatalogues = false;
    // The launch check stays running until the test posts its completion.
    settings.runUpdateCheck = [this](UPDAutoUpdateController&) { ++updateChecks; };
    const std::string table = mountTable;
    settings.makeDeviceController = [table](AppDelegateTermination& termination) {
      DeviceController::Settings_t devices;
      devices.mountTablePath = table;
      devices.debounce = 20ms;
      return std::make_unique<DeviceController>(termination, devices);
    };
    return settings;
  }

  static void SetAutoUpdate(bool on) {
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(on), AppDelegate::cAutoUpdateKey);
  }

  static QWidget* TopView(AppDelegate& app) { return app.mainWindowController()->navigation()->currentView(); }

  // Lets the camera's background work (its log read, the FIT copy) end before the pages go.
  static void Settle(AppDelegate& app) {
    SpinUntil([&app] { return !app.deviceController()->isReadingDevice(); });
    Spin(200);
  }

  tlx::test::TempFolder_t folder{"cw_launch_"};
  std::string mountTable = (folder.Path() / "mountinfo").string();
  NoCrashReports_t reporter;
  std::vector<int> terminations;
  int updateChecks = 0;
};

TEST_F(AppLaunchTest, WhileTheLaunchUpdateCheckRunsACameraWaitsForItsCompletion) {
  EXPECT_EQ(AppDelegate::Settings_t().deviceRetryInterval, 1000ms);  // the program's: once a second
  MountCamera();
  SetAutoUpdate(true);
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.mainWindowController()->enterGalleryMode();  // not the welcome page
  PastTheSlide();
  QWidget* gallery = TopView(app);
  GUINavigationViewController* nav = app.mainWindowController()->navigation();
  const size_t pages = nav->stack().size();

  app.applicationDidFinishLaunching();
  EXPECT_EQ(updateChecks, 1);
  ASSERT_TRUE(app.softwareUpdateInProgress());
  ASSERT_NE(app.deviceController()->device(), nullptr);  // the camera is found at launch
  // Retried every 50 ms here: many retries, and still no page changes.
  Spin(400);
  EXPECT_EQ(TopView(app), gallery);

  notification::DefaultCenter().PostNotification(cUpdateCheckComplete, nullptr);
  EXPECT_FALSE(app.softwareUpdateInProgress());
  ASSERT_TRUE(SpinUntil([&] { return TopView(app) == app.importController()->view(); }));
  EXPECT_EQ(nav->stack().back()->title(), win::ResourceString(L"Clipwright", L"import_from_kavo"));
  // The retries stop once it is handled: one import page, not one per retry.
  Spin(300);
  EXPECT_EQ(nav->stack().size(), pages + 1);
  Settle(app);
}

TEST_F(AppLaunchTest, WithAutoUpdateOffACameraAtLaunchIsHandledAtOnce) {
  MountCamera();
  SetAutoUpdate(false);
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.mainWindowController()->enterGalleryMode();
  PastTheSlide();
  GUINavigationViewController* nav = app.mainWindowController()->navigation();
  const size_t pages = nav->stack().size();

  app.applicationDidFinishLaunching();
  // The window may go full screen (on its native window once it has one).
  QWidget* window = app.mainWindowController()->window();
  const Qt::WindowFlags flags = window->windowHandle() ? window->windowHandle()->flags() : window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowFullscreenButtonHint));
  EXPECT_EQ(updateChecks, 0);
  EXPECT_EQ(app.autoUpdater(), nullptr);
  EXPECT_FALSE(app.softwareUpdateInProgress());
  // Pushed during the launch itself, before any turn of the run loop.
  ASSERT_EQ(nav->stack().size(), pages + 1);
  EXPECT_EQ(nav->stack().back()->view(), app.importController()->view());
  Settle(app);
}

TEST_F(AppLaunchTest, ACameraWhileTheWelcomePageIsOnTopChangesNoPage) {
  MountCamera();
  SetAutoUpdate(false);
  AppDelegate app(Settings());
  app.awakeFromNib();  // an empty library: the welcome page
  PastTheSlide();
  ASSERT_EQ(TopView(app), app.welcomeView());

  app.applicationDidFinishLaunching();
  ASSERT_NE(app.deviceController()->device(), nullptr);
  notification::DefaultCenter().PostNotification(AppDelegate::cDeviceConnectionChanged, nullptr);
  Spin(300);
  GUINavigationViewController* nav = app.mainWindowController()->navigation();
  ASSERT_EQ(nav->stack().size(), 1u);
  EXPECT_EQ(TopView(app), app.welcomeView());
  Settle(app);
}

// Counts the camera software checks; offers nothing.
struct CountingUpdateService_t : upd::FirmwareUpdateServiceIntf_t {
  std::vector<upd::UnitFirmwareUpdate_t> GetFirmwareUpdates(upd::ServerSession_t&, const std::vector<upd::UnitProduct_t>&,
                                                            const thr::CancelRequested_t&) override {
    ++checks;
    return {};
  }
  std::atomic<int> checks{0};
};

// A camera found while the welcome page is on top had no software check: the import command
// starts it, once; a camera that had its check gets none again.
TEST_F(AppLaunchTest, TheImportCommandChecksTheSoftwareOfACameraNotYetChecked) {
  CountingUpdateService_t service;
  upd::SetFirmwareUpdateService(&service);
  MountCamera();
  SetAutoUpdate(false);
  {
    AppDelegate app(Settings());
    app.awakeFromNib();  // an empty library: the welcome page
    PastTheSlide();
    app.applicationDidFinishLaunching();
    ASSERT_NE(app.deviceController()->device(), nullptr);
    Spin(200);
    EXPECT_EQ(service.checks.load(), 0);

    app.mainWindowController()->importMovies();
    ASSERT_TRUE(SpinUntil([&] { return service.checks.load() == 1; }));
    ASSERT_TRUE(SpinUntil([&] { return app.deviceController()->device()->hasCheckedForFirmwareUpdate(); }));
    app.mainWindowController()->navigation()->pop();
    PastTheSlide();
    app.mainWindowController()->importMovies();
    Spin(200);
    EXPECT_EQ(service.checks.load(), 1);
    Settle(app);
  }
  upd::SetFirmwareUpdateService(nullptr);
}

// A sign-in sheet that only notes the window it was shown over.
class NotingSignInSheet : public SignInSheetIntf_t {
 public:
  explicit NotingSignInSheet(std::vector<QWidget*>& windows) : mWindows(windows) {}
  void begin(QWidget* window, SignInSheetCompletion_t) override { mWindows.push_back(window); }

 private:
  std::vector<QWidget*>& mWindows;
};

TEST_F(AppLaunchTest, TheVimeoPageServesTheShareCommandAndSignsInOverTheMainWindow) {
  SetAutoUpdate(false);
  std::vector<QWidget*> signInWindows;
  SetSignInSheetMaker([&signInWindows](const SignInSheetRequest_t&) {
    return std::make_shared<NotingSignInSheet>(signInWindows);
  });
  {
    AppDelegate app(Settings());
    app.awakeFromNib();
    PastTheSlide();
    app.applicationDidFinishLaunching();
    cw::MainUploadPageIntf_t* page = app.mainWindowController()->pages().vimeoPage;
    ASSERT_NE(page, nullptr);
    // No stored sign-in here: the share starts with the sign-in sheet over the main window.
    page->shareProject(ProjectInfo::init());
    EXPECT_EQ(signInWindows, std::vector<QWidget*>{app.mainWindowController()->window()});
    Settle(app);
  }
  SetSignInSheetMaker(nullptr);
}

TEST_F(AppLaunchTest, AnImportMakesTheApplicationModalAndEachImportedClipJoinsTheLibrary) {
  SetAutoUpdate(false);
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.applicationDidFinishLaunching();
  cw::MainWindowController* window = app.mainWindowController();
  ASSERT_FALSE(window->isApplicationModal());
  const size_t before = app.clipLibraryPage()->allRawMovieInfos().size();

  notification::DefaultCenter().PostNotification(AppDelegate::cVideoImportStarted, nullptr);
  EXPECT_TRUE(window->isApplicationModal());

  const std::string records = (folder.Path() / "imported").string() + "/";
  std::vector<std::shared_ptr<RawMovieInfo>> imported;
  for (unsigned long n = 1; n <= 2; ++n) {
    project_samples::ClipRecordFile_t clip;
    clip.name = "Imported " + std::to_string(n);
    const std::string path = project_samples::WriteClipRecord(records, n, clip);
    ASSERT_FALSE(path.empty());
    imported.push_back(RawMovieInfo::initWithInfoFile(base::string::FromUtf8(path)));
    ASSERT_NE(imported.back(), nullptr);
    notification::DefaultCenter().PostNotification(AppDelegate::cVideoImported,
                                       std::make_shared<ImportedVideoInfo_t>(imported.back()));
    const auto& all = app.clipLibraryPage()->allRawMovieInfos();
    ASSERT_EQ(all.size(), before + n);
    EXPECT_EQ(all.back(), imported.back());
  }
}

// A clip imported into the library folder, then two starts of the program over that
// library: neither says that all videos of the library are missing, and the clip is there.
TEST_F(AppLaunchTest, ARestartOverALibraryWithOneClipRaisesNoMissingVideosAlert) {
  SetAutoUpdate(false);
  const fs::path library = folder.Path() / "Library";
  fs::create_directories(library);
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
  const fs::path movie = library / "ride.mp4";
  std::ofstream(movie) << "movie";
  const std::shared_ptr<RawMovieInfo> imported = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie.string()));
  ASSERT_NE(imported, nullptr);
  ASSERT_TRUE(imported->isInLibrary());
  imported->serialize();

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    std::vector<std::wstring> alerts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&alerts] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible()) continue;
        alerts.push_back(box->text().toStdWString());
        box->reject();
      }
    });
    watch.start(5);
    {
      AppDelegate app(Settings());
      app.awakeFromNib();
      app.applicationDidFinishLaunching();
      Spin(200);
      const auto& all = app.clipLibraryPage()->allRawMovieInfos();
      const bool found = std::any_of(all.begin(), all.end(), [&](const std::shared_ptr<RawMovieInfo>& record) {
        return record && record->uniqueId() == imported->uniqueId();
      });
      EXPECT_TRUE(found);
      Settle(app);
    }
    EXPECT_EQ(std::count(alerts.begin(), alerts.end(),
                         win::ResourceString(L"Clipwright", L"all_videos_in_the_library_folder_are_missing")),
              0);
  }
  app::RemoveMovieInfo(imported->infoPath());
  fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
}

// The pages of the upper pane, made before the window has its size, fill it at the window's
// first size and after it grows, as when it is maximised (the gallery left at its first size
// showed only a sliver of its note and none of its tiles; the import page's progress bar
// kept its first width).
TEST_F(AppLaunchTest, ThePagesFillTheUpperPaneAsTheWindowTakesItsSizeAndGrows) {
  SetAutoUpdate(false);
  AppDelegate app(Settings());
  app.awakeFromNib();
  app.applicationDidFinishLaunching();
  cw::MainWindowController* controller = app.mainWindowController();
  controller->enterGalleryMode();
  QWidget* window = controller->window();
  for (const bool import : {false, true}) {
    if (import) controller->importMovies();
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
      SCOPED_TRACE(std::to_string(import) + " " + std::to_string(size.width()));
      window->resize(size);
      window->show();
      PastTheSlide();
      QWidget* page = TopView(app);
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(page, import ? app.importController()->view() : app.videoGalleryPage()->view());
      ASSERT_NE(page->parentWidget(), nullptr);
      // The slide may still be under way on a loaded machine: the page ends where it fills.
      SpinUntil([&] { return page->geometry() == page->parentWidget()->rect(); });
      EXPECT_EQ(page->geometry(), page->parentWidget()->rect());
      EXPECT_GT(page->width(), size.width() / 2);
    }
  }
  Settle(app);
}

// ---- The overlay catalogue builders at launch ----

// Holds the gauge builder at its first file until released.
struct Gate_t {
  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    ++arrivals;
    arrived.notify_all();
    opened.wait(lock, [this] { return open; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    opened.notify_all();
  }
  bool waitForArrival() {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, 60s, [this] { return arrivals > 0; });
  }
  int count() {
    std::lock_guard<std::mutex> lock(mutex);
    return arrivals;
  }
  std::mutex mutex;
  std::condition_variable arrived, opened;
  int arrivals = 0;
  bool open = false;
};

// The shared gauge manager and the catalogues are the process' own: this test runs alone in
// a process (ALONE in the CMakeLists.txt); in company it skips.
TEST_F(AppLaunchTest, TheLaunchBuildersRunOnThreadsOfTheirOwnAndTheQuitWaitsUntilTheyStop) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  SetAutoUpdate(false);
  const fs::path gauges = folder.Path() / "gauges";
  fs::create_directories(gauges);
  for (const char* name : {"a", "b", "c"}) {
    std::ofstream(gauges / (std::string(name) + base::string::ToUtf8(hud::cWidgetFilenameExtension))) << "gauge";
  }

  AppDelegate::Settings_t settings = Settings();
  settings.generateOverlayCatalogues = true;
  AppDelegate app(settings);
  app.awakeFromNib();
  // Made while the delegate exists, as at launch: the manager joins the quit.
  GaugeManager& manager = GaugeManager::sharedManager();
  manager.setSearchPaths({base::string::FromUtf8(gauges.string())});
  manager.setWidgetLoader([](const std::wstring&) { return std::unique_ptr<hud::Widget_t>(); });
  Gate_t gate;
  std::atomic<bool> onMainThread{false};
  manager.setFileHook([&](const std::wstring&) {
    if (fnd::RunLoop_t::Main().IsCurrent()) onMainThread = true;
    gate.wait();
  });

  app.applicationDidFinishLaunching();
  EXPECT_EQ(app.launchBuildersRunning(), 3);
  ASSERT_TRUE(gate.waitForArrival());
  EXPECT_FALSE(onMainThread.load());
  EXPECT_TRUE(manager.isGeneratingGauges());

  // The quit tells the builders to stop and waits: the process does not end yet. (The
  // gauge catalogue waits in a nested run loop of the main thread, where the timer fires.)
  bool checkedWhileWaiting = false;
  QTimer::singleShot(300, [&] {
    EXPECT_TRUE(terminations.empty());
    EXPECT_TRUE(manager.isAppTerminating());
    EXPECT_TRUE(OverlayCatalogue::isAppTerminating());
    EXPECT_GE(app.launchBuildersRunning(), 1);
    checkedWhileWaiting = true;
    gate.release();
  });
  app.requestQuit();
  EXPECT_TRUE(terminations.empty());
  ASSERT_TRUE(SpinUntil([this] { return !terminations.empty(); }));
  EXPECT_TRUE(checkedWhileWaiting);
  EXPECT_EQ(terminations, std::vector<int>{0});
  EXPECT_EQ(app.launchBuildersRunning(), 0);
  EXPECT_FALSE(manager.isGeneratingGauges());
  // The gauge builder stopped at its next file: the two others were never loaded.
  EXPECT_EQ(gate.count(), 1);
  manager.setFileHook({});
}

}  // namespace cw_app_launch_test
