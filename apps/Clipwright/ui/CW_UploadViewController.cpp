#include "CW_UploadViewController.h"

#include <QWidget>

#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_ExportUploadNavViewController.h"
#include "CW_ExportViewControllerInterface.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_SystemInfo.h"

namespace cw_upload_view_controller {

std::wstring PageText(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

std::wstring PageText(const char* key, const std::wstring& value) {
  return base::string::FromUtf8(
      base::string::Resource("Clipwright", key, __FILE__, __LINE__, base::string::ToUtf8(value)));
}

}  // namespace cw_upload_view_controller

using namespace cw_upload_view_controller;

UploadPageHostIntf_t::~UploadPageHostIntf_t() = default;

UploadViewController::UploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                                           ExportViewControllerInterface* exportController,
                                           UploadPageHostIntf_t* host)
    : mDataSource(std::move(dataSource)),
      mExportController(exportController),
      mHost(host),
      mNav(std::make_unique<ExportUploadNavViewController>()),
      mSettingsContainerView(std::make_unique<QWidget>()) {}

UploadViewController::~UploadViewController() = default;

QWidget* UploadViewController::view() {
  loadViewIfNeeded();
  return mNav->view();
}

void UploadViewController::loadViewIfNeeded() {
  if (mViewLoaded) return;
  mViewLoaded = true;
  loadView();
  awakeFromNib();
}

void UploadViewController::loadView() {}

ExportUploadNavViewController& UploadViewController::navViewController() { return *mNav; }

QWidget* UploadViewController::settingsContainerView() {
  loadViewIfNeeded();
  return mSettingsContainerView.get();
}

void UploadViewController::setUploadService(std::unique_ptr<UploadServiceInterface> service) {
  mUploadService = std::move(service);
}

std::wstring UploadViewController::serviceName() {
  return mDataSource ? mDataSource->uploadServiceName() : std::wstring();
}

void UploadViewController::shareProject(const std::shared_ptr<ProjectInfo>& project) {
  loadViewIfNeeded();
  mProject = project;
}

std::shared_ptr<ak::Error_t> UploadViewController::notConnectedError() {
  auto error = std::make_shared<ak::Error_t>();
  error->domain = base::string::FromUtf8(cUploadErrorDomain);
  error->code = cUploadNetworkConnectionError;
  error->localizedDescription = PageText("cannot_upload_to_service", serviceName());
  error->localizedFailureReason = PageText("there_is_no_network_connection");
  return error;
}

void UploadViewController::displayUploadConnectionAlert() {
  if (mHost) mHost->displayError(*notConnectedError());
}

void UploadViewController::startExport() {
  if (!mHost || !mHost->isConnectedToInternet()) {
    displayUploadConnectionAlert();
    return;
  }
  if (!mExportController) {
    win::Log("WARNING startExport the upload page has no export page");
    return;
  }
  mExportController->startExportWithUploadServiceName(
      serviceName(), [this](const std::string& movieUrl, std::shared_ptr<const ak::Error_t> error) {
        if (error) {
          if (mHost) mHost->displayError(*error);
          return;
        }
        mUploadFileUrl = movieUrl;
        if (mHost && mHost->isConnectedToInternet())
          startUpload();
        else
          uploadFailedWithError(notConnectedError());
      });
}

void UploadViewController::startUpload() {
  if (!mUploadService || !mUploadFileUrl) return;
  isUploading = true;
  mUploadService->uploadFileAtUrl(*mUploadFileUrl);
}

// ---- The page factory ----

UploadViewControllerFactory& UploadViewControllerFactory::sharedFactory() {
  // A function-local static is created once even when the first calls race.
  static UploadViewControllerFactory factory;
  return factory;
}

std::unique_ptr<UploadViewController> UploadViewControllerFactory::createForSharingService(
    SharingServiceType type, ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host) {
  (void)exportController;
  (void)host;
  switch (type) {
    case app::kSharingServiceYouTube:
    case app::kSharingServiceYouku:
    case app::kSharingServiceFacebook:
    case app::kSharingServiceVimeo:
      // The sites' pages (YouTubeUploadViewController, YoukuUploadViewController,
      // FacebookUploadViewController, VimeoUploadViewController) are created here with a
      // new data source of the site (CreateUploadViewControllerData) once they are part
      // of the program; until then the site has no page.
      break;
    default:
      break;
  }
  win::Log("WARNING createForSharingService:exportViewController: Sharing service type not supported");
  return nullptr;
}
