// The editor's application delegate: one for the life of the process. It makes the pages
// and services in three waves (at start, when the main window is made, when launching has
// finished), runs the launch services once (usage reporter, FIT match, update check, crash
// report, camera detection) and negotiates the quit with the parts that do long work.
// Main thread only, except where said.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_ApplicationTermination.h"
#include "CW_CompositionDebugWindowController.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_ImportViewController.h"
#include "CW_MainWindowController.h"
#include "CW_MissingClipRecovery.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_PreferencesViewController.h"
#include "CW_VideoGalleryViewController.h"

class ActionManager;
class DeviceController;
class EditActionViewController;
class ExportViewController;
class FitMatchSheetController;
class GetInfoDialogWindowController;
class UPDAutoUpdateController;
class VideoOverlayWindowController;

namespace cw {
class EditPage;
class QuitController;
}
namespace app {
class EditorIntf_t;
}

// The welcome page as the delegate holds it. The page plays its video in a web view, which
// only the program links: the program installs a factory for it (Settings_t), and without
// one the delegate shows an empty stand-in page.
class WelcomePageIntf_t {
 public:
  virtual ~WelcomePageIntf_t() = default;
  virtual QWidget* view() = 0;
  virtual bool videoPlayerIsVisible() = 0;
  virtual void videoCloseClicked() = 0;
  // The page has been left.
  virtual void viewWasPopped() = 0;
};

class AppDelegate final : public cw::MainWindowHostIntf_t,
                          public cw::AppDelegateIntf_t,
                          public ClipLibraryHostIntf_t,
                          public ImportPageHostIntf_t,
                          public PreferencesHostIntf_t,
                          public VideoGalleryHostIntf_t,
                          public MissingClipRecoveryHostIntf_t,
                          public AppDelegateTermination {
 public:
  static constexpr char cDeviceConnectionChanged[] = "DeviceConnectionChanged";
  static constexpr char cVideoImportStarted[] = "VideoImportStarted";
  static constexpr char cVideoImported[] = "VideoImported";
  static constexpr char cUpdateCheckComplete[] = "UpdateCheckComplete";
  // The preference that allows the program's own update check at launch (default on).
  static constexpr char cAutoUpdateKey[] = "AutoUpdate";

  struct Settings_t {
    // A release build hides the debug menu items; a beta build checks for updates at every
    // launch.
    bool releaseBuild = true;
    bool betaBuild = false;
    // Ends the process with the status, after the quit's last steps. None: the
    // application's event loop ends.
    std::function<void(int)> terminate;
    // How long a camera connection waits while a launch update check runs.
    std::chrono::milliseconds deviceRetryInterval{1000};
    // The steps of launching whose own work is heavy; tests replace them with recorders.
    // None: the real step.
    std::function<void()> startupFitMatch;
    std::function<void()> lookForDevices;
    // Starts a check of the update controller (it ends by posting "UpdateCheckComplete").
    // None: the controller's own check.
    std::function<void(UPDAutoUpdateController&)> runUpdateCheck;
    // The update controller's mode: 1 checks silently at launch (a released build), 0 makes
    // every check attended. None: 1 exactly for a released build of the release account.
    std::optional<int> updateMode;
    // Makes the camera detection. None: the controller over the machine's mount table.
    std::function<std::unique_ptr<DeviceController>(AppDelegateTermination&)> makeDeviceController;
    // Makes the welcome page. None: an empty stand-in page.
    std::function<std::unique_ptr<WelcomePageIntf_t>(AppDelegate&)> makeWelcomePage;
    // The overlay panel's catalogues (colour previews, templates, gauges) are built at
    // launch, each on a thread of its own; the quit waits for the builders. Tests of the
    // delegate turn it off.
    bool generateOverlayCatalogues = true;
  };

  // The first wave: folders, settings, the pages the window needs, the undo journal.
  explicit AppDelegate(Settings_t settings);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The one delegate of the process (null before it is made and after it is gone).
  static AppDelegate* appDelegate();

  // The second wave: the main window with its pages; the welcome page on an empty library.
  void awakeFromNib();
  // The third wave and the launch services.
  void applicationDidFinishLaunching();

  // The update check: userAsked false is the program's own check at launch.
  void checkForUpdates(bool userAsked);
  void deviceConnectionUpdate();
  void videoImportStarted();
  void videoImported(const std::shared_ptr<RawMovieInfo>& info);
  void softwareUpdateCheckComplete();
  // Files opened from the command line or handed over by a second start.
  bool applicationOpenFiles(const std::vector<std::wstring>& paths);

  // ---- The quit ----
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) override;
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) override;
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) override;
  bool delegatesAllowApplicationTerminate();
  // The last steps before the process ends.
  void applicationWillTerminate();
  cw::QuitController& quitController() { return *mQuit; }
  // The waiting sheet while busy parts stop (null when not shown).
  QWidget* appTerminateWindow() const;

  // ---- Accessors ----
  cw::MainWindowController* mainWindowController() const { return mWindow.get(); }
  QWidget* mainWindow() override;
  ClipLibraryViewController* clipLibraryPage() const { return mClipLibrary.get(); }
  ImportViewController* importController() const { return mImportController.get(); }
  DeviceController* deviceController() const { return mDeviceController.get(); }
  FitMatchSheetController* fitMatchSheetController() const { return mFitMatchSheetController.get(); }
  ActionManager* actionManager() override { return mActionManager.get(); }
  QWidget* welcomeView() const { return mWelcomePage ? mWelcomePage->view() : nullptr; }
  PreferencesViewController* preferencesController() const { return mPreferences.get(); }
  // The edit page: the edit player, the clip strip and the edit panels.
  cw::EditPage* editPage() const { return mEditPage.get(); }
  // The export page, made when launching has finished.
  ExportViewController* exportViewController() const { return mExportPage.get(); }
  // The composition debug windows of playback and of export.
  CompositionDebugWindowController* projectCompositionDebugWindowController() const {
    return mProjectCompositionDebugWindowController.get();
  }
  CompositionDebugWindowController* exportCompositionDebugWindowController() const {
    return mExportCompositionDebugWindowController.get();
  }
  UPDAutoUpdateController* autoUpdater() const;
  bool softwareUpdateInProgress() const { return mSoftwareUpdateInProgress.load(); }
  // Catalogue builders started at launch whose threads have not returned yet.
  int launchBuildersRunning() const;

  // Creates the folder and its missing parents; errors are ignored.
  static void createPathIfNeeded(const std::wstring& folder);

  // ---- MainWindowHostIntf_t ----
  bool isPopUpPlayerVisible() override;
  void closePopUpPlayerWindow() override;
  void sizeVideoOverlayToWindow() override;
  void playProjectInPopUpPlayer(const std::shared_ptr<ProjectInfo>& project) override;
  void playRawMovieInPopUpPlayer(const std::shared_ptr<RawMovieInfo>& info) override;
  bool isWelcomeVideoVisible() override;
  void closeWelcomeVideo() override;
  void welcomeViewWasPopped() override;
  bool isConnectedToInternet() override;
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) override;
  void requestQuit() override;
  void mainWindowShouldClose() override;

  // ---- ClipLibraryHostIntf_t ----
  bool isMainWindowVisible() const override;
  void showPreferences() override;
  void importMovies() override;
  void setRemoveFromVideoEnabled(bool enabled) override;
  void selectModeSegment(int32_t segment) override;
  QWidget* panelView(int32_t kind) override;
  void closePanel(int32_t kind) override;
  void updatePanelForDisplay(int32_t kind) override;
  void updateClipStrip() override;
  void importMoviesFromFileUrls(const std::vector<std::wstring>& moviePaths) override;
  std::shared_ptr<ProjectInfo> selectedProjectInfo() override;
  bool isInEditMode() override;
  // (setRemoveFromVideoEnabled, actionManager and mainWindow serve both interfaces.)
  void playRawMovie(const std::shared_ptr<RawMovieInfo>& info) override;
  void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info,
                                           const std::wstring& name) override;
  void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info) override;
  // Every project, loaded without media, with the selected project itself in place of its
  // file's copy: the gallery's when it exists, else those of the projects folder.
  ProjectInfos_t getAllProjectInfos() override;
  // Of getAllProjectInfos, the projects with a clip of the record (once per clip) and those
  // clips.
  void getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips, const RawMovieInfo& info) override;
  // The program's one clip strip: its project, removing a clip of the edited project as an
  // undo step, and its reload.
  void removeClipAtIndexFromProjectInfo(size_t index) override;
  std::shared_ptr<ProjectInfo> clipStripProjectInfo() override;
  void reloadClipStrip() override;
  // Opens the clip information dialog of the record (one at a time: a new one replaces it).
  void showInfoForRawMovie(const std::shared_ptr<RawMovieInfo>& info) override;
  GetInfoDialogWindowController* clipInfoWindowController() const { return mClipInfoWindow.get(); }

  // ---- cw::AppDelegateIntf_t: the delegate as the playback and edit pages see it ----
  PlaybackViewController* editPlaybackController() override;
  std::shared_ptr<ClipInfo> selectedClip() override;
  cw::ClipLibraryIntf_t* clipLibraryViewController() override;
  cw::VideoGalleryIntf_t* videoGalleryController() override;
  void closePopUpPlayer() override;
  AppDelegateTermination* termination() override { return this; }
  void setBottomViewEnabled(bool enabled) override;
  void animateViewCoveringTimeline(QWidget* view) override;
  void animateViewUncoveringTimeline(QWidget* view, std::function<void()> completion) override;
  uint64_t addSelectedProjectInfoObserver(SelectedProjectObserver_t observer) override;
  void removeSelectedProjectInfoObserver(uint64_t id) override;
  void refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override;
  void editProject(const std::shared_ptr<ProjectInfo>& project) override;
  void exportToComputer() override;
  void uploadToYouTube() override;
  void uploadToYouku() override;
  void uploadToFacebook() override;
  void uploadToVimeo() override;
  void uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>& info) override;
  void uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>& info) override;
  void uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>& info) override;
  void uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>& info) override;
  // The pop-up player over the main window (made on first use; null before).
  VideoOverlayWindowController* videoOverlayWindowController() const { return mVideoOverlay.get(); }

  // ---- ImportPageHostIntf_t ----
  void setAppIsModal(bool modal) override;
  void closeImportPage() override;

  // ---- PreferencesHostIntf_t ----
  std::vector<std::wstring> clipRecordPaths() override;

  // ---- VideoGalleryHostIntf_t ----
  void playProject(const std::shared_ptr<ProjectInfo>& project) override;
  void setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;
  // The recovery of a missing clip of a project (see alertForMissingRawMovieFile).
  void alertForMissingClip(const std::shared_ptr<ClipInfo>& clip, const std::shared_ptr<ProjectInfo>& project) override;
  // The gallery page (made with the main window; null before).
  VideoGalleryViewController* videoGalleryPage() const { return mGallery.get(); }
  MissingClipRecovery& missingClipRecovery() { return *mRecovery; }

  // ---- MissingClipRecoveryHostIntf_t ----
  void reloadGallery() override;
  void* notificationSender() override { return this; }

 private:
  class ImportPage_t;
  class ClipLibrary_t;
  class ExportHost_t;
  class UploadHost_t;
  class UploadPage_t;
  class LaunchBuilders_t;
  void installPages();
  // Starts the three catalogue builders of the overlay panel (launch step).
  void startLaunchBuilders();
  bool welcomeIsOnTop() const;
  VideoOverlayWindowController* videoOverlay();

  Settings_t mSettings;
  std::unique_ptr<cw::QuitController> mQuit;
  std::unique_ptr<ActionManager> mActionManager;
  // What the undo journal asks of the editor (the player's time, the library's panel, the
  // reload of the edited project after an undo or redo), installed as app::Editor().
  std::unique_ptr<app::EditorIntf_t> mEditorLink;
  std::unique_ptr<ClipLibraryViewController> mClipLibrary;
  std::unique_ptr<WelcomePageIntf_t> mWelcomePage;
  std::unique_ptr<PreferencesViewController> mPreferences;
  std::unique_ptr<FitMatchSheetController> mFitMatchSheetController;
  std::unique_ptr<CompositionDebugWindowController> mProjectCompositionDebugWindowController;
  std::unique_ptr<CompositionDebugWindowController> mExportCompositionDebugWindowController;
  std::unique_ptr<cw::EditPage> mEditPage;
  std::unique_ptr<cw::MainWindowController> mWindow;
  // Goes before the window it lies over.
  std::unique_ptr<VideoOverlayWindowController> mVideoOverlay;
  // The edit page's export and share buttons; goes after the window that shows them.
  std::unique_ptr<EditActionViewController> mEditActionView;
  std::unique_ptr<ClipLibrary_t> mClipLibraryLinks;
  std::map<uint64_t, SelectedProjectObserver_t> mSelectedProjectObservers;
  uint64_t mNextObserverId = 1;
  std::unique_ptr<QWidget> mAppTerminateWindow;
  std::unique_ptr<ImportViewController> mImportController;
  std::unique_ptr<ImportPage_t> mImportPage;
  std::unique_ptr<ExportHost_t> mExportHost;
  std::unique_ptr<ExportViewController> mExportPage;
  std::unique_ptr<UploadHost_t> mUploadHost;
  std::unique_ptr<UploadPage_t> mVimeoPage;
  std::unique_ptr<UploadPage_t> mYouTubePage;
  std::unique_ptr<UploadPage_t> mFacebookPage;
  std::unique_ptr<DeviceController> mDeviceController;
  std::unique_ptr<UPDAutoUpdateController> mAutoUpdater;
  std::unique_ptr<LaunchBuilders_t> mLaunchBuilders;
  std::atomic<bool> mSoftwareUpdateInProgress{false};
  bool mIsInEditMode = false;
  bool mTerminating = false;
  std::shared_ptr<bool> mAlive;
  std::unique_ptr<GetInfoDialogWindowController> mClipInfoWindow;
  std::unique_ptr<MissingClipRecovery> mRecovery;
  // Goes after the window that shows it.
  std::unique_ptr<VideoGalleryViewController> mGallery;
};
