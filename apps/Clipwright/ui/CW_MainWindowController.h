// The editor's main window: a stack of pages in the upper pane (gallery, welcome, edit,
// import, preferences, export, upload) and the clip library, or in edit mode the edit
// panels, in the lower pane; the gallery and edit modes, the six-segment edit-mode control
// and the menu bar, whose items follow the undo journal, the application's modal state and
// the build type.
//
// The application delegate builds the pages and hands them over as they come into being
// (`setPages`); a page that does not exist yet leaves its commands disabled in the menus
// and its place in the window empty. What belongs to the delegate itself (the pop-up
// player, the welcome page's video, the connection check, the missing-clip alert) is asked
// of the host. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AV_Time.h"

class ActionManager;
class ClipInfo;
class ClipLibraryViewController;
class GUINavigationViewController;
class ProjectInfo;
class QAction;
class QMainWindow;
class QMenuBar;
class QSplitter;
class QWidget;
class RawMovieInfo;

namespace cw {

class MusicPanelIntf_t;
class TrimPanelIntf_t;

// The edit page's clip strip, as the main window drives it.
class MainClipStripIntf_t {
 public:
  virtual ~MainClipStripIntf_t();
  virtual QWidget* view() = 0;
  virtual void showClipsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void beginEditingSelectedClip() = 0;
  virtual void setImageBrowserHidden(bool hidden) = 0;
  // The note that edits are saved as they are made, in a popover next to the anchor.
  virtual void showSaveNote(QWidget* anchor) = 0;
  virtual std::shared_ptr<ClipInfo> selectedClip() = 0;
  // Removes the selected clip from the strip's project as one undo step.
  virtual void removeSelectedClipFromProjectInfo() = 0;
  virtual void reloadData() = 0;
};

// The edit player of the edit page.
class MainEditPlayerIntf_t {
 public:
  virtual ~MainEditPlayerIntf_t();
  virtual QWidget* view() = 0;
  virtual void setMovieInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  // The project's composition changed (a clip was added).
  virtual void setMovieFromProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void stop() = 0;
  virtual void viewWillDetachFromWindow() = 0;
  virtual void viewDidAttachToWindow() = 0;
  virtual void setMovieTime(av::Time_t time) = 0;
  virtual void removeSelectedWidgetsFromProjectInfo() = 0;
  virtual void setPlaybackControlsHidden(bool hidden) = 0;
};

// The timeline laid over the clip strip, in its own window.
class MainTimelineOverlayIntf_t {
 public:
  virtual ~MainTimelineOverlayIntf_t();
  virtual void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void orderFront() = 0;
  virtual void close() = 0;
};

// The gallery page of the upper pane.
class MainGalleryIntf_t {
 public:
  virtual ~MainGalleryIntf_t();
  virtual QWidget* view() = 0;
  virtual void loadMovieInfosFromDisk() = 0;
  // Every project of the gallery, loaded without media; the selected project itself in
  // place of its file's copy.
  virtual std::vector<std::shared_ptr<ProjectInfo>> getAllProjectInfos() = 0;
  // The projects and clips that use the clip record.
  virtual void getDependentMovieProjectInfos(std::vector<std::shared_ptr<ProjectInfo>>& projects,
                                             std::vector<std::shared_ptr<ClipInfo>>& clips,
                                             const std::shared_ptr<RawMovieInfo>& info) = 0;
  virtual void refreshItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) = 0;
};

// The export page.
class MainExportPageIntf_t {
 public:
  virtual ~MainExportPageIntf_t();
  virtual QWidget* view() = 0;
  // nullptr: the page forgets its project.
  virtual void setProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void exportProject(const std::shared_ptr<ProjectInfo>& project) = 0;
};

// An upload page (YouTube, Youku, Facebook, Vimeo).
class MainUploadPageIntf_t {
 public:
  virtual ~MainUploadPageIntf_t();
  virtual QWidget* view() = 0;
  virtual void shareProject(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void displayUploadConnectionAlert() = 0;
  // Clears the page's fields (the Youku page has none: an empty body).
  virtual void resetFields() = 0;
};

// The import page.
class MainImportPageIntf_t {
 public:
  virtual ~MainImportPageIntf_t();
  virtual QWidget* view() = 0;
  // With a connected camera: the page shows it (and its software check starts when the
  // camera has not had one); without: the page resets. True when a camera was shown.
  virtual bool showConnectedDeviceOrReset() = 0;
  virtual void importMoviesAtUrls(const std::vector<std::wstring>& paths) = 0;
};

// A composition debug window.
class MainDebugWindowIntf_t {
 public:
  virtual ~MainDebugWindowIntf_t();
  virtual void toggleEnabled() = 0;
  virtual bool isEnabled() const = 0;
};

// The pages, panels and windows the delegate has made so far; null: not there (yet).
struct MainWindowPages_t {
  ClipLibraryViewController* clipLibrary = nullptr;
  ActionManager* actionManager = nullptr;
  MainClipStripIntf_t* clipStrip = nullptr;
  MainEditPlayerIntf_t* editPlayer = nullptr;
  // The action view of the edit page's title bar (export and share buttons).
  QWidget* editActionView = nullptr;
  MainTimelineOverlayIntf_t* timelineOverlay = nullptr;
  TrimPanelIntf_t* trimPanel = nullptr;
  // The music panel of segment 3.
  MusicPanelIntf_t* musicPanel = nullptr;
  MainGalleryIntf_t* gallery = nullptr;
  QWidget* welcomeView = nullptr;
  QWidget* preferencesView = nullptr;
  MainImportPageIntf_t* importPage = nullptr;
  MainExportPageIntf_t* exportPage = nullptr;
  MainUploadPageIntf_t* youTubePage = nullptr;
  MainUploadPageIntf_t* youkuPage = nullptr;
  MainUploadPageIntf_t* facebookPage = nullptr;
  MainUploadPageIntf_t* vimeoPage = nullptr;
  MainDebugWindowIntf_t* compositionDebugWindow = nullptr;
  MainDebugWindowIntf_t* exportCompositionDebugWindow = nullptr;
};

// What the window asks of the application delegate.
class MainWindowHostIntf_t {
 public:
  virtual ~MainWindowHostIntf_t();
  virtual bool isPopUpPlayerVisible() = 0;
  virtual void closePopUpPlayerWindow() = 0;
  // Places the pop-up player over the main window.
  virtual void sizeVideoOverlayToWindow() = 0;
  virtual void playProjectInPopUpPlayer(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void playRawMovieInPopUpPlayer(const std::shared_ptr<RawMovieInfo>& info) = 0;
  // The welcome page's video player: shown, and its close button.
  virtual bool isWelcomeVideoVisible() = 0;
  virtual void closeWelcomeVideo() = 0;
  virtual void welcomeViewWasPopped() = 0;
  virtual bool isConnectedToInternet() = 0;
  virtual void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) = 0;
  // The Quit command: a quit request negotiated with the pages and services still at work.
  virtual void requestQuit() = 0;
  // The main window's close button: the undo history is cleared, then a quit is requested;
  // the window stays until the quit is granted.
  virtual void mainWindowShouldClose() { requestQuit(); }
};

class MainWindowController {
 public:
  // Upper-pane limits of the divider, in points.
  static constexpr int kMinTopHeight = 389;
  static constexpr int kMinBottomHeight = 170;
  static constexpr int kDividerDragHalfHeight = 4;
  static constexpr char cDidShowSaveNoteKey[] = "KAVO-DidShowSaveNote";
  // Segments of the edit-mode control; the clip library's panel numbers are the same.
  static constexpr int kSegmentCount = 6;

  // Builds the window (1280 by 720 at least), its split view, page stack, edit-mode control
  // and menu bar; `hideDebugItems` is what a release build gives.
  MainWindowController(MainWindowHostIntf_t* host, bool hideDebugItems);
  ~MainWindowController();
  MainWindowController(const MainWindowController&) = delete;
  MainWindowController& operator=(const MainWindowController&) = delete;

  // Installs what exists now; the clip library's view becomes the lower pane and the
  // menus are brought up to date. The pages must outlive the controller (or be taken out
  // with another call first): it hands their views back when it goes.
  void setPages(const MainWindowPages_t& pages);
  const MainWindowPages_t& pages() const;

  QMainWindow* window() const;
  QSplitter* splitView() const;
  GUINavigationViewController* navigation() const;
  QWidget* modeSegmentedControl() const;
  // The glass over the lower pane while it is disabled (visible then).
  QWidget* bottomDisableView() const;

  // ---- Pages and modes ----
  void setTopView(QWidget* view, const std::wstring& title, QWidget* actionView);
  void setBottomView(QWidget* view);
  // The welcome page as the stack's base page (window load with an empty library).
  void showWelcomeAsBaseView();
  void enterGalleryMode();
  void loadVideoGalleryClicked();
  void editProject(const std::shared_ptr<ProjectInfo>& project);
  void exitEditMode();
  bool isInEditMode() const;
  std::shared_ptr<ProjectInfo> selectedProjectInfo() const;
  void setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>& project);
  // Told with the old and the new value at every change of the selected project.
  void setSelectedProjectInfoObserver(
      std::function<void(const std::shared_ptr<ProjectInfo>&, const std::shared_ptr<ProjectInfo>&)> observer);
  void createEditView();
  QWidget* editView() const;
  // The selected segment of the edit-mode control, and selecting one (as the user would).
  int selectedSegment() const;
  void selectSegment(int segment);
  // Marks the segment selected without acting on it (the clip library switched its panel).
  void setSelectedSegment(int segment);
  void selectedSegmentChangedAndShouldForceViewUpdate(bool force);
  void modeSegmentedControlClicked();
  void showPreferences();
  void importMovies();
  void importMoviesFromFileUrls(const std::vector<std::wstring>& paths);
  // Files opened from the file manager or the command line: the import runs on a later
  // turn of the main loop; always answers success.
  bool applicationOpenFiles(const std::vector<std::wstring>& paths);
  void closePopUpPlayer();

  // ---- Projects and clips ----
  void playProject(const std::shared_ptr<ProjectInfo>& project);
  void playRawMovie(const std::shared_ptr<RawMovieInfo>& info);
  std::shared_ptr<ProjectInfo> createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info,
                                                                  const std::wstring* name);
  void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info);
  void navTitleEdited();
  // The editable project title shown in edit mode.
  std::wstring editableTitle() const;
  void setEditableTitle(const std::wstring& title);
  void reloadEditedProjectAtTime(av::Time_t time, int32_t librarySecondaryView);
  bool reloadingEditedProjectInProgress() const;
  void removeSelectedItemFromProject();
  void removeFromVideoClicked();
  void clearTrimClicked();
  bool clearTrimEnabled() const;
  std::shared_ptr<ClipInfo> selectedClip() const;
  void refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info);

  // ---- Sharing ----
  void exportToComputer();
  void uploadToYouTube();
  void uploadToYouku();
  void uploadToFacebook();
  void uploadToVimeo();
  void uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>& info);
  void uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>& info);
  void uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>& info);
  void uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>& info);
  void uploadProjectWithUploadController(MainUploadPageIntf_t* page);
  void uploadRawMovieWithUploadController(const std::shared_ptr<RawMovieInfo>& info, MainUploadPageIntf_t* page);

  // ---- Menu state and actions ----
  void undoMenuItemClicked();
  void redoMenuItemClicked();
  std::wstring undoMenuItemTitle() const;
  std::wstring redoMenuItemTitle() const;
  bool enableUndoMenuItem() const;
  bool enableRedoMenuItem() const;
  bool removeFromVideoEnabled() const;
  void setRemoveFromVideoEnabled(bool enabled);
  bool hideDebugMenuItems() const;
  bool isApplicationModal() const;
  void enableCompositionDebugViewClicked();
  void enableExportCompositionDebugViewClicked();
  // Brings every menu item's text, enabled and hidden state up to date with the values
  // above (also done on each journal change and each modal change).
  void updateMenuItems();
  // The menu item of a named command ("undo", "redo", "cut", "copy", "paste", "select_all",
  // "remove_from_video", "clear_trim", "composition_debug", "export_composition_debug",
  // "export", "upload_youtube", "upload_youku", "upload_facebook", "upload_vimeo",
  // "preferences", "import", "gallery", "quit"), or nullptr.
  QAction* action(const std::string& name) const;

  // ---- Modality and layout ----
  void setAppIsModal(bool modal);
  void setBottomViewEnabled(bool enabled);
  bool bottomViewEnabled() const;
  void frameChanged();
  void animateViewCoveringTimeline(QWidget* view);
  void animateViewUncoveringTimeline(QWidget* view, std::function<void()> completion);
  // The divider position the split view allows for a proposed one.
  int constrainSplitPosition(int proposed) const;
  // The window may become key (not while the pop-up player shows).
  bool canBecomeKeyWindow() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace cw
