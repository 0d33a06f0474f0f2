// The gauge designer's application delegate: builds the one main window in code (menus,
// the preview with its simulator controls, the elements box, the element popover and the
// error popover), keeps the open document (its file and, through the enabled state of
// the Save button, whether it has unsaved changes), asks before edits are lost, adds
// elements to the gauge, and keeps the preview's background, scale and colours in the
// program's user defaults. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DW_AppDelegateIntf.h"
#include "WIN_Desktop.h"
#include "WIN_Watcher.h"

class ColorWell;
class QAction;
class QComboBox;
class QImage;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QWidget;
class GUIHyperlinkButton;

namespace ak {
class Popover_t;
}
namespace fnd {
class UserDefaults_t;
}
namespace hud {
class ImageComponent_t;
class View_t;
}

// The upload-bundle builder, as far as the delegate uses it.
class ManualUploadControllerIntf_t {
 public:
  virtual ~ManualUploadControllerIntf_t();
  // Shows the builder for the loaded view and the open file.
  virtual void showForHudView(hud::View_t* view, const std::optional<std::string>& fileUrl) = 0;
  // The background of its previews (a null image: none).
  virtual void setBgImage(const QImage& image) = 0;
};

class AppDelegate : public app::AppDelegateIntf_t, public win::WINMainWindowProtocol, public WINFileWatcherDelegate {
 public:
  struct Settings_t {
    // The program's defaults; the standard ones when none.
    fnd::UserDefaults_t* defaults = nullptr;
    // Ends the application (the quit after the save question).
    std::function<void()> terminate;
    // The elements list and the upload-bundle builder (none: not there).
    app::ElementsTableIntf_t* elementsTable = nullptr;
    QWidget* elementsTableView = nullptr;
    ManualUploadControllerIntf_t* manualUploadController = nullptr;
  };

  explicit AppDelegate(Settings_t settings);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // ---- Start-up and quit ----
  // Builds and titles the window, restores the preview settings and installs the observers.
  void awakeFromNib();
  // Reopens the file of "lastFileUrl"; a file given on the command line goes through
  // application:openFile: afterwards.
  void applicationDidFinishLaunching();
  static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
  // True: quit now; false: keep running (the user cancelled the save question).
  bool applicationShouldTerminate();
  // Asks to quit (through the save question); answers false: the window stays.
  bool windowShouldClose();
  // The quit request of the Quit item, the Close item and button and the window's close box.
  void terminate();

  // ---- Application delegate messages ----
  void displayErrorMessage(const std::string& message) override;
  void closeErrorPopover() override;
  bool isLoadFileInProgress() const override { return mIsLoadFileInProgress; }
  void updateBackgroundColorWellDefault() override;
  void updateAccentColorWellDefault() override;
  void updateAccent2ColorWellDefault() override;
  RenderView* renderView() override { return mRenderView; }
  app::ElementsTableIntf_t* elementsTableViewController() override { return mSettings.elementsTable; }
  win::WindowHandle_t mainWindow() override;

  void updateInputViewFrame();
  void manualUpload();

  // ---- The document ----
  void openFileClicked();
  void openFileUrl(const std::optional<std::string>& path) override;
  // A file handed over by the file manager; answers true in every case.
  bool applicationOpenFile(const std::string& path);
  void reloadClicked() { reloadFile(); }
  void reloadFile();
  void SaveButtonClicked() { saveFile(); }
  // True when the gauge was written.
  bool saveFile();
  bool unsavedChanges() const;
  // True when the user cancelled (or a save chosen in the question failed).
  bool promptToSaveChanges() override;
  void update();
  void showMakeDefaultAlertIfNecessary();
  const std::optional<std::string>& currentUrl() const { return mCurrentUrl; }
  std::optional<std::string> currentFileUrl() const override { return mCurrentUrl; }

  // ---- Elements ----
  void createObjectClicked();
  void cancelCreateElement();
  void createTextElement();
  void createIntervalsElement() override;
  void createTrackLineElement();
  void createGraphElement();
  void createGraphicElement();
  void valueTypeSelectionDidChange() { updateValueType(); }
  void updateSupportedValueDataTypes();
  void updateValueType();
  const std::vector<std::wstring>& supportedValueTypes() const { return mSupportedValueTypes; }

  // ---- Outside editors and the gauge's files on disk ----
  // Chosen editors are desktop entries (".desktop" files), kept by path under
  // "gaugeTextEditorApp" and "gaugeGraphicsEditorApp".
  using EditorChosen_t = std::function<void(const std::optional<std::string>& editor)>;
  // Advanced editing: the save question, the reference document, the gauge file in the
  // text editor (chosen first when there is none).
  void editClicked();
  // "OverlayRenderingReference.pdf" with the desktop's default application.
  void openDocumentation();
  void chooseTextEditor();
  void chooseGraphicsEditor();
  void chooseEditorWithCompletionHandler(EditorChosen_t completion);
  void chooseGraphicsEditorWithCompletionHandler(EditorChosen_t completion);
  // The choosers' filter: folders are enabled, plain files greyed out, a desktop entry
  // enabled when it takes the sample (the open gauge file, or the program's PNG).
  bool panelShouldEnableURL(const std::string& path) const;
  void openGraphicsEditorWithFileUrl(const std::string& path) override;
  // Makes the watchers of the gauge file and of its top-level pictures anew.
  void setupGaugeFilesWatcher();
  void fileRenamed(WINFileWatcher* watcher, const std::string& fromPath, const std::string& toPath) override;
  void fileAdded(WINFileWatcher* watcher, const std::string& path) override;
  void fileRemoved(WINFileWatcher* watcher, const std::string& path) override;
  void fileModified(WINFileWatcher* watcher, const std::string& path) override;
  // The top-level image elements of the open gauge showing the file at that path.
  std::vector<std::weak_ptr<hud::ImageComponent_t>> imageComponentsWithPath(const std::wstring& path);
  // Drops both watchers and reloads the document.
  void filesModified();
  // An outside change of the open file: reload, or with unsaved edits the question.
  void promptToHandleCwgFileChange();
  // The name dialog's answer of "save a copy" (none: cancelled).
  void gaugeNameChosenForObject(const std::optional<std::wstring>& name);
  bool isHandlingFileChange() const { return mIsHandlingFileChange; }
  WINFileWatcher* gaugeCwgFileWatcher() const { return mGaugeCwgFileWatcher.get(); }
  WINFileWatcher* gaugeImageFilesWatcher() const { return mGaugeImageFilesWatcher.get(); }

  // ---- Preview settings ----
  void backgroundMenuItemClicked(QAction* sender);
  void chooseCustomBackgroundWithWindow(QWidget* window);
  void updateBackgroundImages();
  std::string scaleToFitKey() const;
  void updateScaleToFit();
  void actualSizeClicked();
  void scaleToFitClicked();
  void setColorWells();

  // ---- Outlets ----
  QMainWindow* window() const { return mWindow; }
  QWidget* mainView() const { return mMainView; }
  QWidget* inputView() const { return mInputView; }
  QWidget* componentsBox() const { return mComponentsBox; }
  QComboBox* valueTypePopUpButton() const { return mValueTypePopUpButton; }
  QPushButton* openButton() const { return mOpenButton; }
  QPushButton* saveButton() const { return mSaveButton; }
  QPushButton* addComponentButton() const { return mAddComponentButton; }
  QPushButton* closeButton() const { return mCloseButton; }
  QWidget* advancedEditingButton() const;
  ak::Popover_t& createObjectPopover() const { return *mCreateObjectPopover; }
  QPushButton* createTextElementButton() const { return mCreateTextElementButton; }
  QPushButton* createGraphicElementButton() const { return mCreateGraphicElementButton; }
  QPushButton* createTrackLineElementButton() const { return mCreateTrackLineElementButton; }
  QPushButton* createIntervalsElementButton() const { return mCreateIntervalsElementButton; }
  QPushButton* createGraphElementButton() const { return mCreateGraphElementButton; }
  QPushButton* cancelCreateElementButton() const { return mCancelCreateElementButton; }
  ak::Popover_t& errorPopover() const { return *mErrorPopover; }
  QWidget* errorPopoverView() const { return mErrorPopoverView; }
  QLabel* errorPopoverTextField() const { return mErrorPopoverTextField; }
  QLabel* label(const std::string& outlet) const;
  // A menu or menu item by its outlet name ("fileMenu", "saveMenuItem", ...).
  QAction* menuItem(const std::string& outlet) const;
  QMenu* fileMenu() const { return mFileMenu; }

 private:
  void buildWindow();
  void titleControls();
  void createElement(const std::wstring& type);
  std::string backgroundKey() const;
  void storeColorWell(ColorWell* well, const char* key);
  void showAlertWithError(const std::wstring& description, const std::wstring& reason);
  fnd::UserDefaults_t& defaults() const;
  void runEditorChooser(bool textEditor, EditorChosen_t completion);
  // A chosen editor's entry that still exists, else none.
  std::optional<std::string> reachableEditor(const char* key) const;
  // Notes the saved file's identity, so that the watcher's report of our own save is known.
  void noteOwnSave();
  bool isOwnSave() const;

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  Settings_t mSettings;
  std::optional<std::string> mCurrentUrl;
  bool mIsLoadFileInProgress = false;
  std::vector<std::wstring> mSupportedValueTypes;
  std::string mDummyGraphicsUrl;
  bool mIsSettingTextEditor = false;
  bool mIsHandlingFileChange = false;
  std::unique_ptr<WINFileWatcher> mGaugeCwgFileWatcher;
  std::unique_ptr<WINFileWatcher> mGaugeImageFilesWatcher;
  // Device, inode, size and modification time (ns) of the file as our last save left it.
  struct SavedIdentity_t {
    unsigned long long device = 0, inode = 0, size = 0;
    long long mtime = 0;
    bool operator==(const SavedIdentity_t&) const = default;
  };
  std::optional<SavedIdentity_t> mOwnSave;

  QMainWindow* mWindow = nullptr;
  QWidget* mMainView = nullptr;
  QWidget* mInputView = nullptr;
  QWidget* mComponentsBox = nullptr;
  RenderView* mRenderView = nullptr;
  QComboBox* mValueTypePopUpButton = nullptr;
  QPushButton* mOpenButton = nullptr;
  QPushButton* mSaveButton = nullptr;
  QPushButton* mAddComponentButton = nullptr;
  QPushButton* mCloseButton = nullptr;
  std::unique_ptr<GUIHyperlinkButton> mAdvancedEditingButton;
  std::unique_ptr<ak::Popover_t> mCreateObjectPopover;
  QPushButton* mCreateTextElementButton = nullptr;
  QPushButton* mCreateGraphicElementButton = nullptr;
  QPushButton* mCreateTrackLineElementButton = nullptr;
  QPushButton* mCreateIntervalsElementButton = nullptr;
  QPushButton* mCreateGraphElementButton = nullptr;
  QPushButton* mCancelCreateElementButton = nullptr;
  std::unique_ptr<ak::Popover_t> mErrorPopover;
  QWidget* mErrorPopoverView = nullptr;
  QLabel* mErrorPopoverTextField = nullptr;
  QMenu* mFileMenu = nullptr;
};
