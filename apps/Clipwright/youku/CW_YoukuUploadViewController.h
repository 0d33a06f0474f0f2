// The Youku upload page: its settings stage shows the site's hosted upload page in a web
// view of its own (its own web profile), which the Youku service drives. The hosted page's
// upload button starts the export, the page uploads the movie itself, and its reports end
// in the common finish stage; retry reloads the hosted page with the movie already
// exported. The video's id is kept in the project. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CW_UploadViewController.h"

class QLabel;
class QPushButton;
class QWidget;
namespace wk {
class WebView_t;
}

class YoukuUploadViewController : public UploadViewController, public WebUploadServiceDelegate {
 public:
  // The service comes from the shared service factory unless one is given (tests). The
  // views are built at once, which loads the hosted page for the first time.
  YoukuUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                            ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host,
                            std::unique_ptr<UploadServiceInterface> service = nullptr);
  ~YoukuUploadViewController() override;

  // Installs the page's maker in the page factory.
  static void Install();

  void finishAltButtonClicked(QAbstractButton* sender) override;
  void uploadCompleteWithVideoId(const std::optional<std::string>& videoId) override;
  void uploadFailedWithError(UploadError_t error) override;

  // ---- WebUploadServiceDelegate ----
  void readyForExport() override;
  void uploadFailedValidationWithError(UploadError_t error) override;
  UploadWebViewIntf_t* webView() override;

  WebUploadServiceInterface* youkuUploadService() const;
  QWidget* settingsYoukuView();
  wk::WebView_t* settingsWebView();
  QLabel* settingsYoukuUsernameField();
  QPushButton* settingsYoukuSignInButton();

 protected:
  void loadView() override;
  void awakeFromNib() override;

 private:
  class WebViewAdapter_t;
  std::unique_ptr<QWidget> mSettingsYoukuView;
  std::unique_ptr<wk::WebView_t> mSettingsWebView;
  std::unique_ptr<WebViewAdapter_t> mAdapter;
  QLabel* mUsernameField = nullptr;
  QPushButton* mSignInButton = nullptr;
  bool mUnpackingViewsInProgress = false;
  std::shared_ptr<bool> mAlive;
};
