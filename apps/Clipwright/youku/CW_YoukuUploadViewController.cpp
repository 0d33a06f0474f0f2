/*
 * Builds the sign-in row and web view of the settings stage and lends that view to the upload
 * service through an adapter. The constructor stores the service first and then has the views
 * loaded: loadView makes the widgets and the adapter, awakeFromNib places them and tells the
 * service that the web view is ready. From there the service drives the page and reports back
 * through the delegate methods, which start the export, show errors or record the outcome. A
 * shared flag, held weakly by the retry callback, tells a late answer that the controller is gone.
 */
#include "CW_YoukuUploadViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "PROJECT_ProjectInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SystemInfo.h"
#include "WK_WebView.h"

// The web view as the Youku service asks for it.
class YoukuUploadViewController::WebViewAdapter_t : public UploadWebViewIntf_t {
 public:
  explicit WebViewAdapter_t(wk::WebView_t& view) : mView(view) {}

  void loadUrl(const std::string& url) override { mView.LoadURL(base::string::FromUtf8(url)); }
  std::string currentUrl() const override { return mView.URL(); }
  // Asks the topmost ancestor, not the web view itself, so a view on a hidden stage of a visible
  // window still counts as in a window. After construction alone, with no window shown, the answer
  // is false.
  bool isInWindow() const override {
    QWidget* widget = mView.Widget();
    return widget && widget->window() && widget->window()->isVisible();
  }
  void clearCache() override { mView.ClearHttpCache(); }
  void callFunction(const std::string& function, const std::string& argumentsJson) override {
    mView.CallFunction(function, argumentsJson);
  }
  void publishBridge(const std::string& name, const std::vector<std::string>& operations,
                     std::function<void(const std::string&, const std::string&)> handler,
                     std::function<bool(const std::string&)> pageFilter) override {
    // The address filter goes in before the bridge is published, so the bridge does not exist for
    // a moment without it.
    mView.SetBridgeAddressFilter(std::move(pageFilter));
    mView.PublishScriptBridge(
        name, operations,
        [handler = std::move(handler)](const std::string& operation, const std::string& arguments) {
          if (handler) handler(operation, arguments);
          return std::string();
        },
        true);
  }
  void setLoadFinishedHandler(std::function<void(bool)> handler) override {
    mView.SetLoadFinishedHandler(std::move(handler));
  }
  void setScriptAlertHandler(std::function<void(const std::string&)> handler) override {
    mView.SetScriptAlertHandler(std::move(handler));
  }
  void setFileChooser(std::function<std::vector<std::string>()> chooser) override {
    mView.SetFileChooser(std::move(chooser));
  }
  void trustCertificates(const std::string& pemFile) override { mView.SetExtraTrustedCertificates(pemFile); }

 private:
  wk::WebView_t& mView;
};

namespace cw_youku_upload_view_controller {

QString YoukuPageText(const char* key) {
  return QString::fromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__).c_str());
}

}  // namespace cw_youku_upload_view_controller

YoukuUploadViewController::YoukuUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                                                     ExportViewControllerInterface* exportController,
                                                     UploadPageHostIntf_t* host,
                                                     std::unique_ptr<UploadServiceInterface> service)
    : UploadViewController(std::move(dataSource), exportController, host), mAlive(std::make_shared<bool>(true)) {
  if (!service) service = UploadServiceFactory::sharedFactory().createForSharingService(app::kSharingServiceYouku, this);
  // A service passed in may have been built without a delegate, as the tests do, so it is set here
  // for both origins.
  if (service) service->setDelegate(this);
  // Must come before the views are loaded: awakeFromNib looks the service up to call webViewReady,
  // and without it the first load would not happen.
  setUploadService(std::move(service));
  mUnpackingViewsInProgress = false;
  // Page and hosted page exist from the start: the first load goes ahead off screen.
  loadViewIfNeeded();
}

YoukuUploadViewController::~YoukuUploadViewController() {
  *mAlive = false;
  // The service goes before the page and the web view it reports to and drives.
  setUploadService(nullptr);
  // awakeFromNib made the panel a child of the settings container, and a Qt parent deletes its
  // children. Taking it out leaves the unique_ptr as its one owner.
  if (mSettingsYoukuView) mSettingsYoukuView->setParent(nullptr);
  // Torn down from the inside out: the adapter refers to the web view, and the web view's widget
  // is a child of the panel.
  mAdapter.reset();
  mSettingsWebView.reset();
  mSettingsYoukuView.reset();
}

void YoukuUploadViewController::Install() {
  SetYoukuUploadPageMaker([](std::unique_ptr<UploadViewControllerDataSource> dataSource,
                             ExportViewControllerInterface* exportController,
                             UploadPageHostIntf_t* host) -> std::unique_ptr<UploadViewController> {
    return std::make_unique<YoukuUploadViewController>(std::move(dataSource), exportController, host);
  });
}

// Null when there is no service or when it is not a web upload service, so callers test the
// result.
WebUploadServiceInterface* YoukuUploadViewController::youkuUploadService() const {
  return dynamic_cast<WebUploadServiceInterface*>(uploadService());
}

// The comma makes the load run before the pointer is read; the other way round the first call
// would return null.
QWidget* YoukuUploadViewController::settingsYoukuView() { return loadViewIfNeeded(), mSettingsYoukuView.get(); }
wk::WebView_t* YoukuUploadViewController::settingsWebView() { return loadViewIfNeeded(), mSettingsWebView.get(); }
QLabel* YoukuUploadViewController::settingsYoukuUsernameField() { return loadViewIfNeeded(), mUsernameField; }
QPushButton* YoukuUploadViewController::settingsYoukuSignInButton() { return loadViewIfNeeded(), mSignInButton; }

UploadWebViewIntf_t* YoukuUploadViewController::webView() { return mAdapter.get(); }

void YoukuUploadViewController::loadView() {
  // The accessors load the view on demand, so one called while the widgets are being made could
  // come back here; the flag ends that second pass.
  if (mUnpackingViewsInProgress) return;
  mUnpackingViewsInProgress = true;
  UploadViewController::loadView();
  // The Youku panel: the sign-in row above the hosted page.
  mSettingsYoukuView = std::make_unique<QWidget>();
  mSettingsYoukuView->setObjectName(QStringLiteral("settingsYoukuView"));
  auto* column = new QVBoxLayout(mSettingsYoukuView.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout();
  // The label and the button belong to the panel as Qt children, so the raw pointers are valid as
  // long as the panel is.
  mUsernameField = new QLabel(mSettingsYoukuView.get());
  mUsernameField->setObjectName(QStringLiteral("settingsYoukuUsernameField"));
  mSignInButton = new QPushButton(mSettingsYoukuView.get());
  mSignInButton->setObjectName(QStringLiteral("settingsYoukuSignInButton"));
  row->addWidget(mUsernameField, 1);
  row->addWidget(mSignInButton);
  column->addLayout(row);
  // Its cookies and cache stay apart from the program's other web views.
  mSettingsWebView = std::make_unique<wk::WebView_t>(mSettingsYoukuView.get(), "Youku");
  mSettingsWebView->SetPlain();
  mSettingsWebView->Widget()->setObjectName(QStringLiteral("settingsWebView"));
  mSettingsWebView->Widget()->setMinimumSize(480, 360);
  column->addWidget(mSettingsWebView->Widget(), 1);
  mAdapter = std::make_unique<WebViewAdapter_t>(*mSettingsWebView);
  mUnpackingViewsInProgress = false;
}

void YoukuUploadViewController::awakeFromNib() {
  // The base gets both widgets before its own awakeFromNib runs, so that they are already set
  // there.
  setSettingsSignInButton(mSignInButton);
  setSettingsUsernameField(mUsernameField);
  UploadViewController::awakeFromNib();
  finishImageView()->setHidden(true);
  // The panel fills the settings container.
  QWidget* container = settingsContainerView();
  // A QWidget takes one layout, so an existing one is reused.
  if (!container->layout()) {
    auto* fill = new QVBoxLayout(container);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  container->layout()->addWidget(mSettingsYoukuView.get());
  // Comes last because the service may use the web view at once, and by now the adapter exists and
  // the panel is in place.
  if (WebUploadServiceInterface* service = youkuUploadService()) service->webViewReady();
}

void YoukuUploadViewController::readyForExport() { startExport(); }

// A failed validation is shown but, unlike a failed upload, not recorded as usage.
void YoukuUploadViewController::uploadFailedValidationWithError(UploadError_t error) {
  if (error) displayError(*error);
}

void YoukuUploadViewController::uploadCompleteWithVideoId(const std::optional<std::string>& videoId) {
  // The id, or none, goes into the project before the base saves it.
  if (std::shared_ptr<ProjectInfo> shared = project()) {
    // Without an id the project's stored one is cleared, so an id from an earlier upload does not
    // survive.
    shared->setYoukuId(videoId ? std::optional<std::wstring>(base::string::FromUtf8(*videoId)) : std::nullopt);
  }
  UploadViewController::uploadCompleteWithVideoId(videoId);
  usg::AnalyticsCollector().RecordUsageData(L"youku_upload_success");
}

void YoukuUploadViewController::uploadFailedWithError(UploadError_t error) {
  UploadViewController::uploadFailedWithError(error);
  usg::AnalyticsCollector().RecordUsageData(L"youku_upload_failure",
                                            error ? error->localizedFailureReason
                                                  : std::wstring(L"Unknownd error. No error object."));
}

// One button with two jobs: after a success it opens the video, otherwise it tries the upload
// again.
void YoukuUploadViewController::finishAltButtonClicked(QAbstractButton* sender) {
  (void)sender;
  if (uploadSucceeded) {
    std::shared_ptr<ProjectInfo> shared = project();
    const std::optional<std::wstring> id = shared ? shared->youkuId() : std::nullopt;
    // If the id, the host or the data source is missing, the click does nothing.
    if (!id || id->empty() || !host() || !uploadViewDataSource()) return;
    const std::string url = uploadViewDataSource()->uploadServiceVideoUrl(base::string::ToUtf8(*id));
    if (!url.empty()) host()->openUrl(url);
    return;
  }
  userCanceledUpload = false;
  // A missing host counts as having no connection.
  if (!host() || !host()->isConnectedToInternet()) {
    displayUploadConnectionAlert();
    return;
  }
  switchUploadStageView(settingsContainerView());
  if (WebUploadServiceInterface* service = youkuUploadService()) {
    std::shared_ptr<ProjectInfo> shared = project();
    // The page holds the one shared_ptr to the flag, so this weak pointer expires with the page
    // and the callback then leaves `this` alone.
    std::weak_ptr<bool> alive = mAlive;
    // Without a project the title is empty, and without an exported movie so is the file address.
    service->loadSettingsViewWithTitle(shared ? shared->name() : std::wstring(), uploadFileUrl().value_or(""),
                                       [this, alive](UploadError_t error) {
                                         if (!alive.expired() && error) displayError(*error);
                                       });
  }
  updateLoginStateUI();
}
