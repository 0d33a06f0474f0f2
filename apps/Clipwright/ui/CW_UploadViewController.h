// The base of the upload pages: one share of a project to a video site, from the share
// command through the export page's rendering to the transfer by the site's service. The
// page owns its site's data source and service and the navigation frame of its stages.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CW_UploadInterfaces.h"

class ExportUploadNavViewController;
class ExportViewControllerInterface;
class ProjectInfo;
class QWidget;
namespace ak {
struct Error_t;
}

// What an upload page asks of the application.
class UploadPageHostIntf_t {
 public:
  virtual ~UploadPageHostIntf_t();
  // The main window, to which sheets and sign-in dialogs belong.
  virtual QWidget* window() = 0;
  virtual bool isConnectedToInternet() = 0;
  // Shows the error as an alert on the main window.
  virtual void displayError(const ak::Error_t& error) = 0;
};

class UploadViewController : public virtual UploadServiceDelegate, public ExportUploadPageIntf_t {
 public:
  // The steps a successful sign-in resumes.
  enum ActionAfterAuth_t : int32_t {
    eActionNone = 0,
    eActionShareProject = 1,
    eActionStartExport = 2,
    eActionStartUpload = 3,
  };

  UploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                       ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host);
  ~UploadViewController() override;
  UploadViewController(const UploadViewController&) = delete;
  UploadViewController& operator=(const UploadViewController&) = delete;

  // The page's view; its views are built on first use.
  QWidget* view();

  // ExportUploadPageIntf_t: the data source's site name.
  std::wstring serviceName() override;

  // Starts a share of the project.
  virtual void shareProject(const std::shared_ptr<ProjectInfo>& project);
  // The no-network error as an alert.
  virtual void displayUploadConnectionAlert();
  // Error 400 of the upload domain: the computer has no network connection.
  std::shared_ptr<ak::Error_t> notConnectedError();
  // Renders the movie through the export page and then hands it to the service.
  virtual void startExport();
  virtual void startUpload();
  // Refreshes the settings stage's sign-in state.
  virtual void updateLoginStateUI() {}

  UploadViewControllerDataSource* uploadViewDataSource() const { return mDataSource.get(); }
  UploadServiceInterface* uploadService() const { return mUploadService.get(); }
  // The site page sets its service once, with itself as the service's delegate.
  void setUploadService(std::unique_ptr<UploadServiceInterface> service);
  ExportViewControllerInterface* exportViewController() const { return mExportController; }
  UploadPageHostIntf_t* host() const { return mHost; }
  ExportUploadNavViewController& navViewController();
  // The settings stage: the form of the native sites or the hosted page.
  QWidget* settingsContainerView();
  std::shared_ptr<ProjectInfo> project() const { return mProject.lock(); }
  const std::optional<std::string>& uploadFileUrl() const { return mUploadFileUrl; }

  bool userCanceledUpload = false;
  bool uploadSucceeded = false;
  bool isUploading = false;
  int32_t actionAfterAuth = eActionNone;

 protected:
  // Builds the page's views once; then runs awakeFromNib.
  void loadViewIfNeeded();
  virtual void loadView();
  virtual void awakeFromNib() {}

 private:
  std::unique_ptr<UploadViewControllerDataSource> mDataSource;
  std::unique_ptr<UploadServiceInterface> mUploadService;
  ExportViewControllerInterface* mExportController = nullptr;
  UploadPageHostIntf_t* mHost = nullptr;
  std::unique_ptr<ExportUploadNavViewController> mNav;
  std::unique_ptr<QWidget> mSettingsContainerView;
  std::weak_ptr<ProjectInfo> mProject;
  std::optional<std::string> mUploadFileUrl;
  bool mViewLoaded = false;
};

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
