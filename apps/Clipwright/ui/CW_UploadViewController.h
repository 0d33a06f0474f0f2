// The base of the upload pages: one share of a project to a video site, from the share
// command through the sign-in, the export page's settings within the site's limits and its
// rendering, to the transfer by the site's service and the finish stage with retry, the
// link to the video online and saving a copy of the movie. The page owns its site's data
// source and service and the navigation frame of its stages, and takes part in the quit.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CW_ApplicationTermination.h"
#include "CW_UploadInterfaces.h"

class ExportUploadNavViewController;
class ExportViewControllerInterface;
class GUIContainerView;
class ProjectInfo;
class QAbstractButton;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
namespace ak {
class Alert_t;
struct Error_t;
}  // namespace ak

// What an upload page asks of the application (the application delegate in the program,
// a recording stand-in in tests).
class UploadPageHostIntf_t {
 public:
  virtual ~UploadPageHostIntf_t();
  // The main window, to which sheets and sign-in dialogs belong.
  virtual QWidget* window() = 0;
  virtual bool isConnectedToInternet() = 0;
  // Shows the error as an alert on the main window.
  virtual void displayError(const ak::Error_t& error) = 0;
  // Shows the view as the main window's top page with the title (nothing when it is the
  // top page already).
  virtual void setTopView(QWidget* view, const std::wstring& title) = 0;
  // Leaves the page (the page stack's pop).
  virtual void popPage() = 0;
  virtual void setAppIsModal(bool modal) = 0;
  // The action manager learns that the project changed, and saves it.
  virtual void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  // The quit negotiation the page registers with; null: none.
  virtual AppDelegateTermination* termination() = 0;
  // Asks the application to quit again.
  virtual void requestQuit() = 0;
  // Shows the alert as a sheet on the main window; `answer` gets the button's code.
  virtual void showAlert(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> answer) = 0;
  // The save panel as a sheet on the main window, allowed to create folders, for an "mp4"
  // file proposed under `proposedName`: the chosen path, or nothing when cancelled.
  virtual void chooseMovieSavePath(const std::wstring& proposedName,
                                   std::function<void(const std::optional<std::string>& path)> answer) = 0;
  // Opens the address in the default browser.
  virtual void openUrl(const std::string& url) = 0;
  // Shows the file selected in the desktop's file manager.
  virtual void revealFile(const std::string& path) = 0;
};

class UploadViewController : public virtual UploadServiceDelegate,
                             public ExportUploadPageIntf_t,
                             public ApplicationTerminationDelegate {
 public:
  // The steps a successful sign-in resumes.
  enum ActionAfterAuth_t : int32_t {
    eActionNone = 0,
    eActionShareProject = 1,
    eActionStartExport = 2,
    eActionStartUpload = 3,
  };

  // Registers the page with the host's quit negotiation.
  UploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                       ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host);
  ~UploadViewController() override;
  UploadViewController(const UploadViewController&) = delete;
  UploadViewController& operator=(const UploadViewController&) = delete;

  // The page's own view (`topView`), switching between the export view and the upload
  // view; the page's views are built on first use.
  QWidget* view();

  // ---- For other parts of the program ----
  // Starts a share of the project.
  virtual void shareProject(const std::shared_ptr<ProjectInfo>& project);
  // The no-network error as an alert.
  virtual void displayUploadConnectionAlert();
  // ExportUploadPageIntf_t: the wording of one movie restriction; the data source's name.
  std::wstring localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) override;
  std::wstring serviceName() override;
  // True when no file exists at the project's info path: the project was made for this
  // share and never saved.
  bool isTempProjectUpload() const;

  // ---- Button actions ----
  void signInClicked(QAbstractButton* sender);
  void settingsCancelClicked(QAbstractButton* sender);
  void doneClicked(QAbstractButton* sender);
  virtual void finishAltButtonClicked(QAbstractButton* sender);
  void saveVideoButtonClicked(QAbstractButton* sender);

  // ---- UploadServiceDelegate ----
  void authenticationSuccess() override;
  void authenticationFailedWithError(UploadError_t error) override;
  void uploadCompleteWithVideoId(const std::optional<std::string>& videoId) override;
  void uploadFailedWithError(UploadError_t error) override;
  void uploadCanceled() override;

  // ---- ApplicationTerminationDelegate ----
  bool applicationCanTerminate() override;
  bool readyForApplicationTerminate() override;

  // ---- Steps shared with the subclasses ----
  virtual void updateLoginStateUI();
  // Renders the movie through the export page and then hands it to the service.
  virtual void startExport();
  virtual void startUpload();
  void showUploadView();
  void showExportView();
  virtual void updateForUpload();
  void uploadFinishedCleanup();
  // Shows the error as an alert on the main window.
  void displayError(const ak::Error_t& error);
  void updateAppModalState();
  // Error 400 of the upload domain: the computer has no network connection.
  std::shared_ptr<ak::Error_t> notConnectedError();
  void switchUploadStageView(QWidget* view);
  void removeSaveButton();
  void restoreSaveVideoButton();
  // Deletes the folder of the exported movie, when it lies inside the application's
  // temporary folder.
  void cleanupExport();
  void showSaveProgressViewWindow();
  // Copies the exported movie to `path` on a background thread; the outcome is shown on
  // the main thread.
  void saveVideoToURL(const std::string& path);
  void terminateSaveVideoProgressViewWindow();

  // ---- Fields ----
  UploadViewControllerDataSource* uploadViewDataSource() const { return mDataSource.get(); }
  UploadServiceInterface* uploadService() const { return mUploadService.get(); }
  // The site page sets its service once, with itself as the service's delegate.
  void setUploadService(std::unique_ptr<UploadServiceInterface> service);
  ExportViewControllerInterface* exportViewController() const { return mExportController; }
  UploadPageHostIntf_t* host() const { return mHost; }
  ExportUploadNavViewController& navViewController();
  GUIContainerView& topView();
  // The settings stage: the form of the native sites or the hosted page.
  QWidget* settingsContainerView();
  // The sign-in button and account name of the settings stage, handed over by the site
  // page; the button then runs signInClicked.
  void setSettingsSignInButton(QAbstractButton* button);
  void setSettingsUsernameField(QLabel* field);
  QAbstractButton* settingsSignInButton() const { return mSettingsSignInButton; }
  QLabel* settingsUsernameField() const { return mSettingsUsernameField; }
  QWidget* finishView();
  QLabel* finishImageView();
  QLabel* finishTitleField();
  QLabel* finishMessageField();
  QWidget* finishButtonsView();
  QPushButton* finishDoneButton();
  QPushButton* finishAltButton();
  QPushButton* finishSaveVideoButton();
  QWidget* saveVideoWindow();
  QLabel* saveVideoMessageField();
  QProgressBar* saveVideoProgressIndicator();
  std::shared_ptr<ProjectInfo> project() const { return mProject; }
  const std::optional<std::string>& uploadFileUrl() const { return mUploadFileUrl; }
  const std::optional<std::wstring>& userName() const { return mUserName; }

  bool userCanceledUpload = false;
  bool uploadSucceeded = false;
  bool isUploading = false;
  bool isWaitingForAppTerminate = false;
  int32_t actionAfterAuth = eActionNone;

 protected:
  // Builds the page's views once; then runs awakeFromNib.
  void loadViewIfNeeded();
  virtual void loadView();
  virtual void awakeFromNib();
  // The export page's view (the settings and its progress), or null when the export page
  // has none.
  virtual QWidget* exportPageView();

 private:
  struct Views_t;
  void StartSignIn();

  std::unique_ptr<UploadViewControllerDataSource> mDataSource;
  std::unique_ptr<UploadServiceInterface> mUploadService;
  ExportViewControllerInterface* mExportController = nullptr;
  UploadPageHostIntf_t* mHost = nullptr;
  std::unique_ptr<ExportUploadNavViewController> mNav;
  std::unique_ptr<QWidget> mSettingsContainerView;
  std::unique_ptr<Views_t> mViews;
  QAbstractButton* mSettingsSignInButton = nullptr;
  QLabel* mSettingsUsernameField = nullptr;
  // Held for the whole share: a project made for the share has no other owner.
  std::shared_ptr<ProjectInfo> mProject;
  std::optional<std::string> mUploadFileUrl;
  std::optional<std::wstring> mUserName;
  // Handlers that arrive after the page went do nothing.
  std::shared_ptr<bool> mAlive;
  bool mViewLoaded = false;
};

// The save panel for a copy of the exported movie: a dialog over `parent` (none: over the
// application) in save mode, allowed to create folders, proposing `proposedName`. It takes
// movies of the type "mp4" and no other: a name given without that extension gets it
// before the panel accepts the name (and asks about replacing a file of that name). The
// caller owns the panel and opens it.
QFileDialog* MakeMovieSavePanel(QWidget* parent, const std::wstring& proposedName);

// The maker of the Youku page, whose hosted page needs the web engine: the program installs
// it at start-up (an empty function takes it away again); without it the factory makes no
// Youku page.
using YoukuUploadPageMaker_t = std::function<std::unique_ptr<UploadViewController>(
    std::unique_ptr<UploadViewControllerDataSource> dataSource, ExportViewControllerInterface* exportController,
    UploadPageHostIntf_t* host)>;
void SetYoukuUploadPageMaker(YoukuUploadPageMaker_t maker);

// The one factory of upload pages; it cannot be made or copied elsewhere.
class UploadViewControllerFactory {
 public:
  static UploadViewControllerFactory& sharedFactory();
  UploadViewControllerFactory(const UploadViewControllerFactory&) = delete;
  UploadViewControllerFactory& operator=(const UploadViewControllerFactory&) = delete;

  // The page of the type's site with a new data source of the site and the export page;
  // the caller owns it. Null, with a warning in the log, for a type outside 0 to 3 or a
  // site whose page this build does not have.
  std::unique_ptr<UploadViewController> createForSharingService(SharingServiceType type,
                                                                ExportViewControllerInterface* exportController,
                                                                UploadPageHostIntf_t* host);

 private:
  UploadViewControllerFactory() = default;
};
