/*
 * Builds the editor's long-lived parts, connects them to each other and to process-wide
 * registrations, and takes them down again in a fixed order. The start has three stages that must
 * run in turn: the constructor prepares folders, preferences, data and the parts that need no
 * window; awakeFromNib makes the main window and the edit page; applicationDidFinishLaunching adds
 * the import, export and upload pages and starts the background work. Pages reach the application
 * through small host adapters or the delegate's own interfaces, and many of those calls simply go
 * on to the main window. The quit runs through the quit controller, whose hooks call back into the
 * delegate. While a launch update check runs, camera changes are put off and tried again later.
 */
#include "CW_AppDelegate.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <system_error>
#include <thread>

#include "AK_Alert.h"
#include "AK_Workspace.h"
#include "AK_Qt.h"
#include "BASE_Utf.h"
#include "CW_AppServices.h"
#include "CW_ClipInfoWindowController.h"
#include "CW_CompositionDebugWindowController.h"
#include "CW_DatabaseMigration.h"
#include "CW_Device.h"
#include "CW_DeviceController.h"
#include "CW_EditPage.h"
#include "CW_EditorPlayer.h"
#include "CW_PlaybackNavBarViewController.h"
#include "CW_ExportView.h"
#include "CW_ExportViewController.h"
#include "CW_FitMatchSheetController.h"
#include "CW_GaugeManager.h"
#include "CW_OverlayCatalogue.h"
#include "CW_PlaybackViewController.h"
#include "CW_QuitController.h"
#include "CW_VideoOverlayWindowController.h"
#include "CW_VimeoUploadViewController.h"
#include "CW_YouTubeUploadViewController.h"
#include "CW_FacebookUploadViewController.h"
#include "ERR_CrashLog.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Registry.h"
#include "GFI_AppDatabase.h"
#include "GFI_Question.h"
#include "GUI_MessageBox.h"
#include "GUI_NavigationViewController.h"
#include "GUI_SmartAlert.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "TY_AnalyticsReporter.h"
#include "TY_AppUsageDBManager.h"
#include "TY_ErrorReportController.h"
#include "TY_SandboxBookmarks.h"
#include "UPD_AutoUpdateController.h"
#include "WIN_Desktop.h"
#include "UPD_Settings.h"
#include "WIN_Folders.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_app_delegate {

// A plain pointer that owns nothing. The constructor sets it first, so code called during
// construction can already reach the delegate, but sees it half built; the destructor clears it
// last, and only if it still names the object being destroyed. cw::SetAppDelegate, in contrast, is
// called at the very end of the constructor.
AppDelegate* gDelegate = nullptr;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }

// The welcome page when no factory is installed: an empty page that the window titles
// "welcome", without a video.
class WelcomeStandIn : public WelcomePageIntf_t {
 public:
  WelcomeStandIn() : mView(std::make_unique<QWidget>()) { mView->setObjectName(QStringLiteral("welcomePage")); }
  QWidget* view() override { return mView.get(); }
  bool videoPlayerIsVisible() override { return false; }
  void videoCloseClicked() override {}
  void viewWasPopped() override {}

 private:
  std::unique_ptr<QWidget> mView;
};

// The sheet shown while the quit waits for busy parts: a text and a spinning indicator.
std::unique_ptr<QWidget> MakeTerminateSheet(QWidget* parent) {
  // The sheet has two owners, the returned pointer and the Qt parent, so the pointer has to be
  // released before the parent window is destroyed; the delegate's destructor does this by
  // resetting mAppTerminateWindow ahead of mWindow. The sheet is window modal and is shown without
  // a nested event loop, so busy parts can go on reporting their end on the main loop.
  auto sheet = std::make_unique<QWidget>(parent, Qt::Sheet | Qt::Dialog);
  sheet->setObjectName(QStringLiteral("appTerminateWindow"));
  sheet->setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(sheet.get());
  layout->addWidget(new QLabel(ak::ToQString(Text(L"quit_waiting_for_work")), sheet.get()));
  auto* progress = new QProgressBar(sheet.get());
  progress->setObjectName(QStringLiteral("appTerminateProgress"));
  progress->setRange(0, 0);  // indeterminate: it spins
  layout->addWidget(progress);
  return sheet;
}

// The program's update controller adds nothing to the update service's.
class AutoUpdateController : public UPDAutoUpdateController {
 public:
  using UPDAutoUpdateController::UPDAutoUpdateController;
};

// The editor as the undo journal sees it: an undo or redo puts the saved files back and
// then reloads the edited project from them, so that the pages show what the files hold.
class EditorLink_t final : public app::EditorIntf_t {
 public:
  // Keeps a reference to the application and no page, because it is registered in the constructor,
  // before a window or an edit page exists. Each call looks the page up anew and falls back to a
  // neutral answer: time zero, secondary view 0, no reload in progress.
  explicit EditorLink_t(AppDelegate& app) : mApp(app) {}
  av::Time_t playerCurrentTime() const override {
    PlaybackViewController* player = mApp.editPlaybackController();
    return player ? player->playerCurrentTime() : av::gcTimeZero;
  }
  int32_t librarySecondaryView() const override {
    const ClipLibraryViewController* library = mApp.clipLibraryPage();
    return library ? library->secondaryView() : 0;
  }
  void reloadEditedProjectAtTime(av::Time_t time, int32_t librarySecondaryView) override {
    // Without a window there is no edited project on screen, and the reload is dropped; an undo
    // that comes this early changes only what lies in the files.
    if (cw::MainWindowController* window = mApp.mainWindowController()) {
      window->reloadEditedProjectAtTime(time, librarySecondaryView);
    }
  }
  bool reloadingEditedProjectInProgress() const override {
    const cw::MainWindowController* window = mApp.mainWindowController();
    return window && window->reloadingEditedProjectInProgress();
  }

 private:
  AppDelegate& mApp;
};

}  // namespace cw_app_delegate

using cw::MainWindowController;
using cw::MainWindowPages_t;
using cw::QuitController;

// The clip library page as the player's controls step through it.
class AppDelegate::ClipLibrary_t : public cw::ClipLibraryIntf_t {
 public:
  // The player's controls hand over a general MovieInfo, while the page knows only RawMovieInfo.
  // Each query casts first and treats a null pointer or another kind of movie as not in the
  // library. Both end tests then answer false, so a false alone does not prove that there is a
  // neighbour; the path methods say so with nullopt.
  explicit ClipLibrary_t(ClipLibraryViewController& page) : mPage(page) {}
  bool isFirstClip(MovieInfo* movie) override {
    const RawMovieInfo* info = dynamic_cast<RawMovieInfo*>(movie);
    return info && mPage.isFirstClip(*info);
  }
  bool isLastClip(MovieInfo* movie) override {
    const RawMovieInfo* info = dynamic_cast<RawMovieInfo*>(movie);
    return info && mPage.isLastClip(*info);
  }
  std::optional<std::wstring> rawMoviePathAfter(MovieInfo* movie) override {
    const RawMovieInfo* info = dynamic_cast<RawMovieInfo*>(movie);
    return info ? mPage.rawMoviePathAfter(*info) : std::nullopt;
  }
  std::optional<std::wstring> rawMoviePathBefore(MovieInfo* movie) override {
    const RawMovieInfo* info = dynamic_cast<RawMovieInfo*>(movie);
    return info ? mPage.rawMoviePathBefore(*info) : std::nullopt;
  }
  void refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override {
    mPage.refreshItemForRawMovieInfo(info);
  }

 private:
  ClipLibraryViewController& mPage;
};

// The application as the export page uses it.
class AppDelegate::ExportHost_t : public ExportPageHostIntf_t {
 public:
  // Looks up mWindow at each call and never stores it. The export page keeps a raw pointer to this
  // host, so the host is made before the page and destroyed after it.
  explicit ExportHost_t(AppDelegate& app) : mApp(app) {}
  void setTopView(QWidget* view, const std::wstring& title) override {
    if (mApp.mWindow) mApp.mWindow->setTopView(view, title, nullptr);
  }
  void setAppIsModal(bool modal) override { mApp.setAppIsModal(modal); }
  void popPage() override {
    if (mApp.mWindow) mApp.mWindow->navigation()->pop();
  }
  AppDelegateTermination* termination() override { return &mApp; }
  void requestQuit() override { mApp.quitController().requestQuit(); }
  void exportWillStart(const std::wstring& projectName, const std::shared_ptr<const av::MutableComposition_t>& movie,
                       const std::shared_ptr<const av::VideoComposition_t>& videoComposition,
                       const std::shared_ptr<const av::AudioMix_t>& audioMix) override {
    // The export debug window can be null, for instance during teardown, and the export goes on
    // without it.
    if (CompositionDebugWindowController* window = mApp.exportCompositionDebugWindowController()) {
      window->showForExport(projectName, movie, videoComposition, audioMix);
    }
  }

 private:
  AppDelegate& mApp;
};

// The application as the upload pages use it.
class AppDelegate::UploadHost_t : public UploadPageHostIntf_t {
 public:
  explicit UploadHost_t(AppDelegate& app) : mApp(app) {}
  QWidget* window() override { return mApp.mWindow ? mApp.mWindow->window() : nullptr; }
  bool isConnectedToInternet() override { return mApp.isConnectedToInternet(); }
  void displayError(const ak::Error_t& error) override {
    NSAlertGUIAdditions::gui_alertWithError(&error)->beginSheetModalForWidget(window(), nullptr);
  }
  void setTopView(QWidget* view, const std::wstring& title) override {
    // A view that is already on top stays as it is, and the new title is not applied either. The
    // upload pages can ask again for a view they share with the export page, which would otherwise
    // be shown a second time.
    if (!mApp.mWindow || mApp.mWindow->navigation()->currentView() == view) return;
    mApp.mWindow->setTopView(view, title, nullptr);
  }
  void popPage() override {
    if (mApp.mWindow) mApp.mWindow->navigation()->pop();
  }
  void setAppIsModal(bool modal) override { mApp.setAppIsModal(modal); }
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    if (mApp.mActionManager) mApp.mActionManager->didUpdateProjectInfo(project);
  }
  AppDelegateTermination* termination() override { return &mApp; }
  void requestQuit() override { mApp.quitController().requestQuit(); }
  void showAlert(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> answer) override {
    alert->beginSheetModalForWidget(window(), std::move(answer));
  }
  void chooseMovieSavePath(const std::wstring& proposedName,
                           std::function<void(const std::optional<std::string>& path)> answer) override {
    // Only movies of the type "mp4": the panel adds the extension to a name without it.
    QFileDialog* panel = MakeMovieSavePanel(window(), proposedName);
    // Runs when the panel closes, long after chooseMovieSavePath has returned. The answer comes
    // for a cancelled panel too, as nullopt, so the asking page can end its wait. The path is
    // copied out before the panel is given up, and deleteLater is used because the panel is still
    // sending its own signal here; deleting it at once would destroy the sender in the middle of
    // the call.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, answer](int result) {
      std::optional<std::string> path;
      if (result == QDialog::Accepted && !panel->selectedFiles().isEmpty()) {
        path = panel->selectedFiles().front().toStdString();
      }
      panel->deleteLater();
      answer(path);
    });
    // open() returns at once and leaves the event loop running, so nothing may rely on the path
    // being known after this line.
    panel->open();
  }
  void openUrl(const std::string& url) override { win::OpenLink(base::string::FromUtf8(url)); }
  void revealFile(const std::string& path) override {
    ak::ActivateFileViewerSelectingUrls({base::string::FromUtf8(path)});
  }

 private:
  AppDelegate& mApp;
};

// An upload page of the native sites as the main window uses it.
class AppDelegate::UploadPage_t : public cw::MainUploadPageIntf_t {
 public:
  // Takes over the page. The page in turn holds raw pointers to the export page and the upload
  // host, so this wrapper has to go before both of them.
  explicit UploadPage_t(std::unique_ptr<NativeUploadViewController> page) : mPage(std::move(page)) {}
  QWidget* view() override { return mPage->view(); }
  void shareProject(const std::shared_ptr<ProjectInfo>& project) override { mPage->shareProject(project); }
  void displayUploadConnectionAlert() override { mPage->displayUploadConnectionAlert(); }
  void resetFields() override { mPage->resetFields(); }
  NativeUploadViewController& page() { return *mPage; }

 private:
  std::unique_ptr<NativeUploadViewController> mPage;
};

// The import page as the main window uses it.
class AppDelegate::ImportPage_t : public cw::MainImportPageIntf_t {
 public:
  // Owns neither the page nor the device controller. A null controller counts as no camera
  // connected.
  ImportPage_t(ImportViewController& page, DeviceController* devices) : mPage(page), mDevices(devices) {}
  QWidget* view() override { return mPage.view(); }
  // Returns whether the page took the camera. With no camera the page is reset first, so it does
  // not go on showing the contents of one that was unplugged.
  bool showConnectedDeviceOrReset() override {
    // The shared pointer is also copied into the check's thread below, so a camera that is
    // unplugged meanwhile stays a valid object until the check returns.
    std::shared_ptr<Device> device = mDevices ? mDevices->device() : nullptr;
    if (device) {
      const bool shown = mPage.updateWithDevice(device);
      // A camera found while the welcome page was on top, or whose check failed, has had no
      // software check yet.
      if (!device->hasCheckedForFirmwareUpdate()) std::thread([device] { device->checkForFirmwareUpdates(); }).detach();
      return shown;
    }
    mPage.resetView();
    return false;
  }
  void importMoviesAtUrls(const std::vector<std::wstring>& paths) override {
    mPage.importRun().importMoviesAtUrls(paths);
  }

 private:
  ImportViewController& mPage;
  DeviceController* mDevices;
};

// The overlay catalogue builders started at launch, as one party of the quit. Each job runs
// on a thread of its own; the quit tells the builders to stop at their next file or swatch
// and waits until every thread has returned, so that none still works while the process
// ends. (The gauge catalogue also takes part on its own: it stops its loops when told.)
class AppDelegate::LaunchBuilders_t : public ApplicationTerminationDelegate {
 public:
  explicit LaunchBuilders_t(AppDelegateTermination& termination) : mTermination(termination) {}
  // Ends posted by still running threads may reach the main loop after this object is gone. They
  // hold only a weak pointer to the flag, find it expired or false, and leave the object alone.
  // Destruction has to happen on the main thread, where those posts run, so that the test and the
  // call to finished() cannot be split by it.
  ~LaunchBuilders_t() override { *mAlive = false; }
  LaunchBuilders_t(const LaunchBuilders_t&) = delete;
  LaunchBuilders_t& operator=(const LaunchBuilders_t&) = delete;

  // Main thread. The job's end is counted on the main run loop.
  void start(std::function<void()> job) {
    // Counted before the thread exists, so a quit that asks right after start() already sees the
    // job. If the thread counted itself, the quit could read 0 and end the process under a job
    // about to begin.
    ++mRunning;
    std::weak_ptr<bool> alive = mAlive;
    // The thread runs the job and posts its end; it never touches the counter itself, which is why
    // the counter needs no lock. The job must not let an exception escape, since that would end
    // the whole process.
    std::thread([this, alive, job = std::move(job)] {
      job();
      fnd::RunLoop_t::Main().Post([this, alive] {
        auto living = alive.lock();
        if (living && *living) finished();
      });
    }).detach();
  }
  int running() const { return mRunning; }

  // The builders never refuse a quit, they only delay it through readyForApplicationTerminate.
  bool applicationCanTerminate() override { return true; }
  // Returns true when nothing runs; otherwise the quit waits for finished() to report. With two
  // jobs running it returns false, the first end brings the count to 1 and stays silent, the
  // second brings it to 0 and reports. mQuitting is set before the count is read, so the last end
  // cannot go unreported.
  bool readyForApplicationTerminate() override {
    mQuitting = true;
    OverlayCatalogue::setAppTerminating(true);
    return mRunning == 0;
  }

 private:
  void finished() {
    // Reaching 0 in normal running means nothing to the quit; without the test of mQuitting the
    // builders would report readiness for a quit nobody has asked for.
    --mRunning;
    if (mQuitting && mRunning == 0) mTermination.delegateReadyForApplicationTerminate(this);
  }

  AppDelegateTermination& mTermination;
  int mRunning = 0;  // main thread
  bool mQuitting = false;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

AppDelegate* AppDelegate::appDelegate() { return cw_app_delegate::gDelegate; }

// ---- cw::AppDelegateIntf_t ----

PlaybackViewController* AppDelegate::editPlaybackController() {
  // Null until awakeFromNib has made the edit page, so callers have to test the result, as
  // EditorLink_t does.
  return mEditPage ? &mEditPage->editPlaybackController() : nullptr;
}
std::shared_ptr<ClipInfo> AppDelegate::selectedClip() { return mWindow ? mWindow->selectedClip() : nullptr; }
cw::ClipLibraryIntf_t* AppDelegate::clipLibraryViewController() { return mClipLibraryLinks.get(); }
cw::VideoGalleryIntf_t* AppDelegate::videoGalleryController() { return mGallery.get(); }
void AppDelegate::closePopUpPlayer() {
  if (mWindow) mWindow->closePopUpPlayer();
}
void AppDelegate::setBottomViewEnabled(bool enabled) {
  if (mWindow) mWindow->setBottomViewEnabled(enabled);
}
void AppDelegate::animateViewCoveringTimeline(QWidget* view) {
  if (mWindow) mWindow->animateViewCoveringTimeline(view);
}
void AppDelegate::animateViewUncoveringTimeline(QWidget* view, std::function<void()> completion) {
  if (mWindow) {
    mWindow->animateViewUncoveringTimeline(view, std::move(completion));
  } else if (completion) {
    // With no window there is no animation to wait for, so the completion runs right here, before
    // the call returns. Dropping it would leave a caller waiting for the steps it put there.
    completion();
  }
}
uint64_t AppDelegate::addSelectedProjectInfoObserver(SelectedProjectObserver_t observer) {
  // Ids only count up and are not given out again after a removal, so removing the same id twice
  // erases nothing that belongs to a later observer.
  const uint64_t id = mNextObserverId++;
  mSelectedProjectObservers[id] = std::move(observer);
  return id;
}
void AppDelegate::removeSelectedProjectInfoObserver(uint64_t id) { mSelectedProjectObservers.erase(id); }
void AppDelegate::refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->refreshThumbnailsForItemsContainingRawMovieInfo(info);
}

void AppDelegate::editProject(const std::shared_ptr<ProjectInfo>& project) {
  // This and the forwards below it do nothing while the window does not exist, that is before
  // awakeFromNib and during the last part of the destructor.
  if (mWindow) mWindow->editProject(project);
}
void AppDelegate::exportToComputer() {
  if (mWindow) mWindow->exportToComputer();
}
void AppDelegate::uploadToYouTube() {
  if (mWindow) mWindow->uploadToYouTube();
}
void AppDelegate::uploadToYouku() {
  if (mWindow) mWindow->uploadToYouku();
}
void AppDelegate::uploadToFacebook() {
  if (mWindow) mWindow->uploadToFacebook();
}
void AppDelegate::uploadToVimeo() {
  if (mWindow) mWindow->uploadToVimeo();
}
void AppDelegate::uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->uploadRawMovieToYouTube(info);
}
void AppDelegate::uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->uploadRawMovieToYouku(info);
}
void AppDelegate::uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->uploadRawMovieToFacebook(info);
}
void AppDelegate::uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->uploadRawMovieToVimeo(info);
}

void AppDelegate::createPathIfNeeded(const std::wstring& folder) {
  if (folder.empty()) return;
  std::error_code error;
  // The form with an error code does not throw, so a folder that cannot be made does not stop the
  // start. A folder that already exists is not an error, which lets this run at every launch.
  std::filesystem::create_directories(base::string::ToUtf8(folder), error);
}

AppDelegate::AppDelegate(Settings_t settings) : mSettings(std::move(settings)), mAlive(std::make_shared<bool>(true)) {
  cw_app_delegate::gDelegate = this;
  // The quit controller comes first because parts made later register with it. Its hooks are given
  // by position: show the waiting sheet, hide it, empty the undo journal, do the last work, end
  // the program. They look at members that are still empty at this point, so each tests what it
  // uses.
  mQuit = std::make_unique<QuitController>(QuitController::Hooks_t{
      [this] {
        if (!mWindow) return;
        // Made at the first wait and kept for later ones, so a second wait shows the same sheet
        // again. It needs the window as its parent, which is why nothing is shown without one.
        if (!mAppTerminateWindow) mAppTerminateWindow = cw_app_delegate::MakeTerminateSheet(mWindow->window());
        mAppTerminateWindow->show();
      },
      [this] {
        if (mAppTerminateWindow) mAppTerminateWindow->hide();
      },
      [this] {
        if (!mActionManager) return;
        if (std::shared_ptr<app::UndoManager_t> undo = mActionManager->undoManager()) {
          undo->ClearRedo();
          undo->ClearUndo();
        }
      },
      [this] { applicationWillTerminate(); },
      [this] {
        if (mSettings.terminate) {
          mSettings.terminate(0);
        } else {
          // This makes the event loop return with code 0; it does not end the process on the spot.
          // A terminate function in the settings takes its place and gets the same code.
          QApplication::exit(0);
        }
      }});

  // Access kept in the sandbox bookmarks is restored before anything reads the library
  // (outside an application sandbox there is nothing to restore).
  TYSandboxBookmarks::sharedBookmarks();
  // The program's preference defaults, before anything reads a preference; then the
  // user's units (on a first start the locale's measurement system chooses them).
  PreferencesViewController::initDefaults();
  PreferencesViewController::installUserUnits();

  if (std::optional<std::wstring> movies = app::UserMoviesPath()) createPathIfNeeded(*movies);
  createPathIfNeeded(app::AppRawMovieInfosPath());
  createPathIfNeeded(app::AppProjectInfosPath());

  // Runs after the folders are there and before the clip library or another page is made, so that
  // none of them can read the data ahead of the update.
  app::UpdateDatabaseIfNeeded();

  mIsInEditMode = false;
  mSoftwareUpdateInProgress = false;

  mClipLibrary = std::make_unique<ClipLibraryViewController>(this);
  mClipLibraryLinks = std::make_unique<ClipLibrary_t>(*mClipLibrary);
  mWelcomePage = mSettings.makeWelcomePage ? mSettings.makeWelcomePage(*this) : nullptr;
  if (!mWelcomePage) mWelcomePage = std::make_unique<cw_app_delegate::WelcomeStandIn>();
  mPreferences = std::make_unique<PreferencesViewController>(this);
  mFitMatchSheetController = std::make_unique<FitMatchSheetController>();
  app::SetFitMatchSheetController(mFitMatchSheetController.get());
  // The two composition debug windows, disabled until the debug menu enables them.
  mProjectCompositionDebugWindowController = std::make_unique<CompositionDebugWindowController>();
  mExportCompositionDebugWindowController = std::make_unique<CompositionDebugWindowController>();
  // Only the project's debug window is registered for the whole program. The export's window is
  // reached through the delegate and through the page set handed to the main window.
  cw::SetProjectCompositionDebugWindow(mProjectCompositionDebugWindowController.get());
  // The players' shutter sound and the like.
  PlaybackViewController::setApplicationSoundPlayer(EditorSoundPlayer());

  // Track segments stay as recorded; stored tracks are never re-chunked.
  gdb::Registry().SegmentHandling().Set(gdb::SegmentHandling_t(2));

  if (win::IsAppSandboxed()) app::CheckIfVideoFilePathsAccessible();

  // The action manager and the editor link are registered as plain pointers while the delegate
  // keeps ownership. The destructor therefore withdraws both before it destroys them.
  mActionManager = std::make_unique<ActionManager>();
  app::SetActionManager(mActionManager.get());
  mEditorLink = std::make_unique<cw_app_delegate::EditorLink_t>(*this);
  app::SetEditor(mEditorLink.get());
  cw::SetAppDelegate(this);
}

// Works in three steps: the alive flag goes down, so a pending camera retry does nothing; the
// program-wide registrations are withdrawn; then the parts are destroyed, users before what they
// use. A new member that holds a raw pointer to another part has to be reset ahead of that part.
AppDelegate::~AppDelegate() {
  *mAlive = false;
  // Takes out, with one call, the observers that applicationDidFinishLaunching added under this
  // key. Their callbacks capture the delegate, so they must be gone before its members are.
  notification::DefaultCenter().RemoveObserver(this);
  // Each registration is withdrawn only if it is still this object's own. If a second delegate has
  // registered its parts meanwhile, destroying the first one leaves them in place.
  if (app::ActionManager() == mActionManager.get()) app::SetActionManager(nullptr);
  if (app::Editor() == mEditorLink.get()) app::SetEditor(nullptr);
  if (app::FitMatchSheetController() == mFitMatchSheetController.get()) app::SetFitMatchSheetController(nullptr);
  if (app::ImportController() == mImportController.get()) app::SetImportController(nullptr);
  if (cw::AppDelegate() == this) cw::SetAppDelegate(nullptr);
  if (mLaunchBuilders) {
    // The quit controller holds a raw pointer to the builders, so they leave it before they are
    // destroyed. Threads that still run are not waited for here; their posted ends find the
    // builders' alive flag down.
    mQuit->removeApplicationTerminateDelegate(mLaunchBuilders.get());
    mLaunchBuilders.reset();
  }
  PlaybackViewController::setApplicationSoundPlayer(nullptr);
  if (cw::ProjectCompositionDebugWindow() == mProjectCompositionDebugWindowController.get()) {
    cw::SetProjectCompositionDebugWindow(nullptr);
  }
  // The pages go before the window that shows them and before the quit they registered with.
  mDeviceController.reset();
  // The waiting sheet is a child of the main window. Destroyed after it, the sheet would be
  // deleted once by its parent and once more by its own pointer.
  mAppTerminateWindow.reset();
  mVideoOverlay.reset();
  mWindow.reset();
  mGallery.reset();
  mRecovery.reset();
  mEditActionView.reset();
  // The upload pages show the export page's view and register with the quit.
  mVimeoPage.reset();
  mYouTubePage.reset();
  mFacebookPage.reset();
  // The host goes after the three upload pages that were given its raw pointer; the export host
  // below follows the export page for the same reason.
  mUploadHost.reset();
  mExportPage.reset();
  mExportHost.reset();
  // The edit page's panels leave the clip library's panel box before the library goes.
  mEditPage.reset();
  mImportPage.reset();
  mImportController.reset();
  mClipLibraryLinks.reset();
  mClipLibrary.reset();
  mPreferences.reset();
  mWelcomePage.reset();
  mAutoUpdater.reset();
  mFitMatchSheetController.reset();
  mExportCompositionDebugWindowController.reset();
  mProjectCompositionDebugWindowController.reset();
  mActionManager.reset();
  if (cw_app_delegate::gDelegate == this) cw_app_delegate::gDelegate = nullptr;
}

// Called twice. From awakeFromNib the import, export and upload pages do not exist yet and their
// entries stay empty; the call from applicationDidFinishLaunching fills them. It starts from the
// window's present set and hands the whole set back, so entries it does not touch survive both
// calls. The window must exist.
void AppDelegate::installPages() {
  MainWindowPages_t pages = mWindow->pages();
  pages.clipLibrary = mClipLibrary.get();
  pages.actionManager = mActionManager.get();
  pages.welcomeView = mWelcomePage->view();
  pages.preferencesView = mPreferences->view();
  pages.importPage = mImportPage.get();
  pages.gallery = mGallery.get();
  // Made by the first call and reused by the second, so the window keeps the same view in both.
  if (!mEditActionView) mEditActionView = std::make_unique<EditActionViewController>();
  pages.editActionView = mEditActionView->view();
  // The cast is not checked at run time. It relies on the page coming from ExportView::makePage,
  // so a page made in another way would need a different route here.
  if (mExportPage) pages.exportPage = static_cast<ExportView*>(mExportPage->views());
  pages.vimeoPage = mVimeoPage.get();
  pages.youTubePage = mYouTubePage.get();
  pages.facebookPage = mFacebookPage.get();
  pages.compositionDebugWindow = mProjectCompositionDebugWindowController.get();
  pages.exportCompositionDebugWindow = mExportCompositionDebugWindowController.get();
  if (mEditPage) mEditPage->addToPages(pages);
  mWindow->setPages(pages);
}

// Must run before applicationDidFinishLaunching, which calls installPages and so needs the window.
// Inside, the order matters as well: window, edit page with the window as parent, clip library
// view, page set, and only then the calls that show something.
void AppDelegate::awakeFromNib() {
  mWindow = std::make_unique<MainWindowController>(this, mSettings.releaseBuild);
  mWindow->setSelectedProjectInfoObserver(
      [this](const std::shared_ptr<ProjectInfo>& oldValue, const std::shared_ptr<ProjectInfo>& newValue) {
        // A copy: an observer may remove itself.
        const auto observers = mSelectedProjectObservers;
        // Since the round goes over the copy, an observer that another one removes during the
        // round is still called in it, and one added during the round hears only the next change.
        // Whatever an observer captures has to stay valid until the round ends.
        for (const auto& [id, observer] : observers) observer(oldValue, newValue);
      });
  mWindow->window()->setWindowTitle(QStringLiteral("Clipwright"));
  // The edit player, the clip strip and the edit panels, made inside the window that shows
  // them: the player's web map must not start out in a window of its own.
  cw::EditPage::Settings_t editPage;
  editPage.parent = mWindow->window();
  mEditPage = std::make_unique<cw::EditPage>(*this, std::move(editPage));
  mClipLibrary->loadView();
  if (!mRecovery) mRecovery = std::make_unique<MissingClipRecovery>(*this);
  if (!mGallery) mGallery = std::make_unique<VideoGalleryViewController>(this);
  installPages();
  mWindow->enterGalleryMode();
  // With an empty library the welcome page becomes the base of the navigation stack.
  // closeImportPage looks for exactly this case when it decides where to go back to.
  if (mClipLibrary->allRawMovieInfos().empty()) mWindow->showWelcomeAsBaseView();
  mWindow->createEditView();
}

namespace cw_app_delegate_questions {

// The collection library's questions and messages, shown as message boxes.
class MessageBoxQuestions_t : public gfi::QuestionIntf_t {
 public:
  int Ask(std::wstring const& text, unsigned int flags) override { return gui::Ask(text, flags); }
};

}  // namespace cw_app_delegate_questions

void AppDelegate::applicationDidFinishLaunching() {
  // Static, because its address is installed for the whole program and never withdrawn by the
  // delegate; a member or a local object could be gone when a later question is asked.
  static cw_app_delegate_questions::MessageBoxQuestions_t questions;
  gfi::InstallQuestions(&questions);
  notification::Center_t& center = notification::DefaultCenter();
  center.AddObserver(cDeviceConnectionChanged, this, [this](const auto&) { deviceConnectionUpdate(); });
  center.AddObserver(cVideoImportStarted, this, [this](const auto&) { videoImportStarted(); });
  // A notification with no payload, or one of another type, fails the cast and is ignored;
  // videoImported then skips an empty record too.
  center.AddObserver(cVideoImported, this, [this](const notification::Center_t::InfoPtr_t& info) {
    // The import run sends the record in the notification's payload.
    if (auto imported = std::dynamic_pointer_cast<ImportedVideoInfo_t>(info)) videoImported(imported->record());
  });
  // May come from the update check's thread: only the flag changes.
  center.AddObserver(cUpdateCheckComplete, this, [this](const auto&) { softwareUpdateCheckComplete(); });

  // The main window may go full screen: the platform's full-screen button where it draws
  // one (elsewhere the window manager's own command serves). A window already on screen
  // takes the hint through its native window, which does not hide it as a change of the
  // widget's flags would.
  if (mWindow) {
    QMainWindow* window = mWindow->window();
    if (QWindow* native = window->windowHandle()) {
      native->setFlag(Qt::WindowFullscreenButtonHint, true);
    } else {
      window->setWindowFlag(Qt::WindowFullscreenButtonHint, true);
    }
  }

  // On a thread of its own, so the start does not wait for it.
  std::thread([] { TYAnalyticsReporter::sharedInstance().onAppStartup(); }).detach();

  // Here, as with the device controller, the device search and the update check further on, a
  // function given in the settings replaces the built-in step; it does not run in addition to it.
  if (mSettings.startupFitMatch) {
    mSettings.startupFitMatch();
  } else {
    mFitMatchSheetController->startupModalForWindow(nullptr);
  }

  // Comes after the observer for cUpdateCheckComplete is in place. A check that ended before that
  // would leave mSoftwareUpdateInProgress set, and deviceConnectionUpdate would put off each
  // camera again and again.
  checkForUpdates(false);

  bool crashed = false;
  try {
    crashed = err::DetectCrashLogAtStart();
  } catch (const std::exception& e) {
    // The application support folder could not be made: no crash report this time.
    win::Log(std::string("Crash report of the previous run not looked for: ") + e.what());
  }
  if (crashed) {
    TYAnalyticsReporter::sharedInstance().setHasCrashed(true);
    TYErrorReportController::reportCrash();
  }

  // The first setting is a function and not a list, so the import page sees the library's clips as
  // they are when it asks, including those added by earlier imports.
  mImportController = std::make_unique<ImportViewController>(*this, *this, ImportViewController::Settings_t{
      [this] { return mClipLibrary->allRawMovieInfos(); }, {}, {}});
  app::SetImportController(mImportController.get());
  mDeviceController = mSettings.makeDeviceController ? mSettings.makeDeviceController(*this)
                                                     : std::make_unique<DeviceController>(*this);
  mImportPage = std::make_unique<ImportPage_t>(*mImportController, mDeviceController.get());
  mExportHost = std::make_unique<ExportHost_t>(*this);
  mExportPage = ExportView::makePage(mExportHost.get());
  // The upload pages live for the whole run, each with its site's service.
  mUploadHost = std::make_unique<UploadHost_t>(*this);
  // Each upload page gets raw pointers to the export page and the upload host, so both have to
  // exist by now and must outlive the pages; the destructor keeps the reverse order.
  mVimeoPage = std::make_unique<UploadPage_t>(std::make_unique<VimeoUploadViewController>(
      CreateUploadViewControllerData(app::kSharingServiceVimeo), mExportPage.get(), mUploadHost.get()));
  mYouTubePage = std::make_unique<UploadPage_t>(std::make_unique<YouTubeUploadViewController>(
      CreateUploadViewControllerData(app::kSharingServiceYouTube), mExportPage.get(), mUploadHost.get()));
  mFacebookPage = std::make_unique<UploadPage_t>(std::make_unique<FacebookUploadViewController>(
      CreateUploadViewControllerData(app::kSharingServiceFacebook), mExportPage.get(), mUploadHost.get()));
  installPages();
  // The search for cameras starts only after the second installPages, so a camera that is found at
  // once already has an import page to appear on.
  if (mSettings.lookForDevices) {
    mSettings.lookForDevices();
  } else {
    mDeviceController->lookForDevices();
  }

  if (mSettings.generateOverlayCatalogues) startLaunchBuilders();
}

void AppDelegate::startLaunchBuilders() {
  mLaunchBuilders = std::make_unique<LaunchBuilders_t>(*this);
  // Joined to the quit before the first job starts, so there is no moment at which a job runs that
  // the quit does not know of.
  addApplicationTerminateDelegate(mLaunchBuilders.get());
  LaunchBuilders_t* builders = mLaunchBuilders.get();
  // Jobs the catalogue hands over go through start() and are counted there. start() belongs to the
  // main thread, so this function must be called from it too.
  OverlayCatalogue::startLaunchGeneration([builders](std::function<void()> job) { builders->start(std::move(job)); });
  // Made here, on the main thread, so that the manager joins the quit before its thread runs.
  GaugeManager* gauges = &GaugeManager::sharedManager();
  builders->start([gauges] { gauges->generateGauges(); });
}

int AppDelegate::launchBuildersRunning() const { return mLaunchBuilders ? mLaunchBuilders->running() : 0; }

void AppDelegate::checkForUpdates(bool userAsked) {
  // The preference holds back only the launch check. A check from the menu always runs, and a beta
  // build checks at launch even with the preference off.
  if (!userAsked && !PreferencesViewController::updateCheckingEnabled() && !mSettings.betaBuild) return;
  if (!mAutoUpdater) {
    mAutoUpdater = std::make_unique<cw_app_delegate::AutoUpdateController>(
        mSettings.updateMode.value_or(base::system::AppMetaData().IsRelease() ? 1 : 0),
        mWindow ? mWindow->window() : nullptr, !userAsked);
    mAutoUpdater->setPartNumbers(upd::OSPartNumbers(base::system::AppMetaData().PartNumber()));
  } else {
    // The one controller serves every check: each says whether the user asked for it, so
    // that a check from the menu is attended (it reports its outcome and its failure) and
    // a release build's launch check stays silent.
    mAutoUpdater->setAutomatic(!userAsked);
  }
  // Set before the check starts, so that a check that finishes immediately still clears it
  // afterwards. A check the user asked for does not set it, and cameras are then handled without
  // delay.
  if (!userAsked) mSoftwareUpdateInProgress = true;
  if (mSettings.runUpdateCheck) {
    mSettings.runUpdateCheck(*mAutoUpdater);
  } else {
    mAutoUpdater->checkForUpdates();
  }
}

UPDAutoUpdateController* AppDelegate::autoUpdater() const { return mAutoUpdater.get(); }

bool AppDelegate::welcomeIsOnTop() const {
  return mWindow && mWelcomePage && mWindow->navigation()->currentView() == mWelcomePage->view();
}

// Brings the import page in line with the camera. A running launch check puts everything off; a
// camera is shown and checked unless the welcome page is on top; a camera that is present but not
// accessible gets an empty import page; in the remaining cases the page is told that the camera is
// gone.
void AppDelegate::deviceConnectionUpdate() {
  if (mSoftwareUpdateInProgress.load()) {
    std::weak_ptr<bool> alive = mAlive;
    // The timer has no receiver whose destruction would cancel it, so the function tests the alive
    // flag before it uses the delegate. If the check still runs by then, the call ends here again
    // and sets the next timer.
    QTimer::singleShot(mSettings.deviceRetryInterval, [this, alive] {
      auto living = alive.lock();
      if (living && *living) deviceConnectionUpdate();
    });
    return;
  }
  // Notifications can arrive while applicationDidFinishLaunching is still making these parts. Such
  // a call is dropped, not repeated; the search for cameras begins only when all of them exist.
  if (!mDeviceController || !mImportController || !mWindow) return;
  if (std::shared_ptr<Device> device = mDeviceController->device()) {
    // The welcome page is not pushed aside by a camera. The software check is skipped as well, and
    // is made up for by ImportPage_t when the user opens the import page.
    if (welcomeIsOnTop()) return;
    // The result decides only whether the import page comes to the top; the software check and the
    // import below run in either case.
    if (mImportController->updateWithDevice(device)) {
      mWindow->setTopView(mImportController->view(), cw_app_delegate::Text(L"import_from_kavo"), nullptr);
    }
    std::thread([device] { device->checkForFirmwareUpdates(); }).detach();
    ImportViewController* page = mImportController.get();
    std::thread([page] { page->importRun().importFITWithDevice(); }).detach();
    return;
  }
  // An inaccessible camera while the welcome page is on top falls to the other branch, so the
  // welcome page stays and the import page behind it is told of a disconnection.
  if (mDeviceController->hasDeviceNotAccessible() && !welcomeIsOnTop()) {
    mImportController->resetView();
    mWindow->setTopView(mImportController->view(), cw_app_delegate::Text(L"import_from_kavo"), nullptr);
  } else {
    mImportController->deviceDisconnected();
  }
}

void AppDelegate::videoImportStarted() { setAppIsModal(true); }

void AppDelegate::videoImported(const std::shared_ptr<RawMovieInfo>& info) {
  if (info) mClipLibrary->addItemForRawMovieInfo(info);
}


// Only clears the flag, which is atomic because this may run on another thread. A camera that was
// put off is not handled from here; its own timer picks it up, up to one deviceRetryInterval
// later.
void AppDelegate::softwareUpdateCheckComplete() { mSoftwareUpdateInProgress = false; }

bool AppDelegate::applicationOpenFiles(const std::vector<std::wstring>& paths) {
  if (!mWindow) return false;
  return mWindow->applicationOpenFiles(paths);
}

// ---- The quit ----

void AppDelegate::addApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) {
  mQuit->addApplicationTerminateDelegate(delegate);
}
void AppDelegate::removeApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) {
  mQuit->removeApplicationTerminateDelegate(delegate);
}
void AppDelegate::delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) {
  mQuit->delegateReadyForApplicationTerminate(delegate);
}
bool AppDelegate::delegatesAllowApplicationTerminate() { return mQuit->delegatesAllowApplicationTerminate(); }

void AppDelegate::requestQuit() { mQuit->requestQuit(); }
void AppDelegate::mainWindowShouldClose() { mQuit->mainWindowShouldClose(); }

QWidget* AppDelegate::appTerminateWindow() const {
  // The sheet is kept after it is hidden, so its existence alone does not mean that a quit is
  // waiting; a hidden one is reported as none.
  return mAppTerminateWindow && mAppTerminateWindow->isVisible() ? mAppTerminateWindow.get() : nullptr;
}

void AppDelegate::applicationWillTerminate() {
  // The last work is done once per run, even if a second quit gets this far; otherwise the run's
  // figures would be collected twice.
  if (mTerminating) return;
  mTerminating = true;
  if (mWindow) mWindow->window()->hide();
  app::RunUsage_t usage;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    usage.screenWidth = screen->geometry().width();
    usage.screenHeight = screen->geometry().height();
  }
  // The gallery's items, its create-video item included (always there).
  usage.galleryItems = mGallery ? static_cast<int64_t>(mGallery->galleryItems().size()) : 1;
  if (mClipLibrary) {
    usage.totalClips = mClipLibrary->totalClipsCount();
    usage.manualImportedClips = mClipLibrary->manualImportedClipsCount();
    usage.deviceImportedClips = mClipLibrary->deviceImportedClipsCount();
  }
  usage.customGauges = static_cast<int64_t>(GaugeManager::sharedManager().customGaugesCount());
  // The figures have to be complete here: this is the one place in the method that hands them
  // over, and the usage database is shut down right after it.
  app::CollectAnalytics(usage, fnd::UserDefaults_t::Standard());
  TYAppUsageDBManager::sharedInstance().shutDown();
  TYAnalyticsReporter::sharedInstance().onAppTerminate();
  // The user's collection, when this run loaded it: the changes since the last autosave.
  if (gfi::AppDatabaseLoaded()) {
    // Nothing may escape from the save. This method is a hook of the quit, and an exception would
    // break off the quit before the hook that ends the program; a failed save is logged instead
    // and the quit goes on.
    try {
      gfi::AppDatabase().SaveData();
    } catch (const std::exception& e) {
      win::Log(std::string("Saving the collection at quit failed: ") + e.what());
    } catch (...) {
      win::Log(std::string("Saving the collection at quit failed."));
    }
  }
}

// ---- MainWindowHostIntf_t ----

QWidget* AppDelegate::mainWindow() { return mWindow ? mWindow->window() : nullptr; }
VideoOverlayWindowController* AppDelegate::videoOverlay() {
  // Made at the first movie to play, with the main window behind it. Before there is a window the
  // result is null, so callers test it.
  if (!mVideoOverlay && mWindow) {
    mVideoOverlay = std::make_unique<VideoOverlayWindowController>(mWindow->window(), &MakeEditorPlayer);
  }
  return mVideoOverlay.get();
}
// Asks the member and not videoOverlay(), because a mere question, or a close or resize below,
// should not create the overlay.
bool AppDelegate::isPopUpPlayerVisible() { return mVideoOverlay && mVideoOverlay->isVisible(); }
void AppDelegate::closePopUpPlayerWindow() {
  if (mVideoOverlay) mVideoOverlay->close();
}
void AppDelegate::sizeVideoOverlayToWindow() {
  if (mVideoOverlay && mWindow) mVideoOverlay->sizeVideoOverlayToWindow(mWindow->window(), false);
}
void AppDelegate::playProjectInPopUpPlayer(const std::shared_ptr<ProjectInfo>& project) {
  if (VideoOverlayWindowController* overlay = videoOverlay()) overlay->playProject(project);
}
void AppDelegate::playRawMovieInPopUpPlayer(const std::shared_ptr<RawMovieInfo>& info) {
  if (VideoOverlayWindowController* overlay = videoOverlay()) overlay->playRawMovie(info);
}
bool AppDelegate::isWelcomeVideoVisible() { return mWelcomePage && mWelcomePage->videoPlayerIsVisible(); }
void AppDelegate::closeWelcomeVideo() {
  if (mWelcomePage) mWelcomePage->videoCloseClicked();
}
void AppDelegate::welcomeViewWasPopped() {
  if (mWelcomePage) mWelcomePage->viewWasPopped();
}
bool AppDelegate::isConnectedToInternet() { return app::IsConnectedToInternet(); }
void AppDelegate::alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) {
  // Made here if awakeFromNib has not done so yet, so a missing file found early in the start
  // still gets its alert. awakeFromNib keeps an object that already exists.
  if (!mRecovery) mRecovery = std::make_unique<MissingClipRecovery>(*this);
  mRecovery->alertForMissingRawMovieFile(info);
}
void AppDelegate::alertForMissingClip(const std::shared_ptr<ClipInfo>& clip, const std::shared_ptr<ProjectInfo>& project) {
  if (!mRecovery) mRecovery = std::make_unique<MissingClipRecovery>(*this);
  mRecovery->alertForMissingClip(clip, project);
}
void AppDelegate::reloadGallery() {
  if (mGallery) mGallery->loadMovieInfosFromDisk();
}
void AppDelegate::playProject(const std::shared_ptr<ProjectInfo>& project) {
  if (mWindow) mWindow->playProject(project);
}
void AppDelegate::setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  if (mWindow) mWindow->setSelectedProjectInfo(project);
}

// ---- ClipLibraryHostIntf_t ----

bool AppDelegate::isMainWindowVisible() const { return mWindow && mWindow->window()->isVisible(); }
void AppDelegate::showPreferences() {
  if (mWindow) mWindow->showPreferences();
}
void AppDelegate::importMovies() {
  if (mWindow) mWindow->importMovies();
}
void AppDelegate::setRemoveFromVideoEnabled(bool enabled) {
  if (mWindow) mWindow->setRemoveFromVideoEnabled(enabled);
}
void AppDelegate::selectModeSegment(int32_t segment) {
  // The library has switched its panel already: the control only shows it (selecting it as
  // a click would switch the panel again, and again).
  if (mWindow) mWindow->setSelectedSegment(segment);
}
QWidget* AppDelegate::panelView(int32_t kind) { return mEditPage ? mEditPage->panelView(kind) : nullptr; }
void AppDelegate::closePanel(int32_t kind) {
  if (mEditPage) mEditPage->closePanel(kind);
}
void AppDelegate::updatePanelForDisplay(int32_t kind) {
  if (mEditPage) mEditPage->updatePanelForDisplay(kind);
}
void AppDelegate::updateClipStrip() {
  // The clip strip is an optional entry of the page set, so it is tested apart from the window.
  if (mWindow && mWindow->pages().clipStrip) mWindow->pages().clipStrip->reloadData();
}
void AppDelegate::importMoviesFromFileUrls(const std::vector<std::wstring>& moviePaths) {
  if (mWindow) mWindow->importMoviesFromFileUrls(moviePaths);
}
std::shared_ptr<ProjectInfo> AppDelegate::selectedProjectInfo() {
  return mWindow ? mWindow->selectedProjectInfo() : nullptr;
}
bool AppDelegate::isInEditMode() { return mWindow && mWindow->isInEditMode(); }
void AppDelegate::playRawMovie(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->playRawMovie(info);
}
void AppDelegate::createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info,
                                                      const std::wstring& name) {
  // The window takes the name as a pointer to the caller's string, which is valid only for the
  // duration of this call.
  if (mWindow) mWindow->createAndEditNewProjectWithRawMovie(info, &name);
}
void AppDelegate::addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info) {
  if (mWindow) mWindow->addRawMovieToEditedProject(info);
}

// ---- ImportPageHostIntf_t ----

void AppDelegate::setAppIsModal(bool modal) {
  if (mWindow) mWindow->setAppIsModal(modal);
}

void AppDelegate::closeImportPage() {
  if (!mWindow) return;
  GUINavigationViewController* nav = mWindow->navigation();
  // The front of the stack is its base page. If that is the welcome page, the library was empty at
  // the start, and a plain pop would lead back towards the welcome page after an import; the
  // gallery is entered instead. In other cases the page below the import page is the right one to
  // return to. The test for an empty stack must come first, since front() needs an element.
  if (!nav->stack().empty() && nav->stack().front()->view() == welcomeView()) {
    mWindow->enterGalleryMode();
  } else {
    nav->pop();
  }
}

// ---- PreferencesHostIntf_t ----

std::vector<std::wstring> AppDelegate::clipRecordPaths() {
  std::vector<std::wstring> paths;
  if (!mClipLibrary) return paths;
  for (const auto& info : mClipLibrary->allRawMovieInfos()) {
    // Empty records and clips without a saved info file are left out, so the result can be shorter
    // than the library: three clips of which one has no path give two entries. Positions in it
    // therefore do not match positions in the clip list.
    if (info && !info->infoPath().empty()) paths.push_back(info->infoPath());
  }
  return paths;
}
