/*
 * Runs the upload page for Facebook on top of the base page's form and share flow. The constructor
 * connects an upload service, loadView builds the sign-in row, and awakeFromNib places it in the
 * settings container. A share made while signed in first waits for the permission answer, then
 * goes on to the base in either case. When the upload ends, the video id goes into the project,
 * and the finish page's second button later reads it from there to choose the link to open.
 */
#include "CW_FacebookUploadViewController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "PROJECT_ProjectInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SystemInfo.h"

namespace cw_facebook_upload_view_controller {

std::wstring FacebookText(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

}  // namespace cw_facebook_upload_view_controller

using namespace cw_facebook_upload_view_controller;

FacebookUploadViewController::FacebookUploadViewController(
    std::unique_ptr<UploadViewControllerDataSource> dataSource, ExportViewControllerInterface* exportController,
    UploadPageHostIntf_t* host, std::unique_ptr<UploadServiceInterface> service)
    : NativeUploadViewController(std::move(dataSource), exportController, host),
      mAlive(std::make_shared<bool>(true)) {
  // A service passed in wins over the factory, which is asked only when none was given and may
  // leave the page without one.
  if (!service)
    service = UploadServiceFactory::sharedFactory().createForSharingService(app::kSharingServiceFacebook, this);
  // Set here for both origins, since a service passed in does not know this page yet. It must come
  // before the move below, which empties the local pointer.
  if (service) service->setDelegate(this);
  setUploadService(std::move(service));
}

FacebookUploadViewController::~FacebookUploadViewController() {
  *mAlive = false;
  // The service goes before the page it reports to.
  setUploadService(nullptr);
  // The panel is held by the unique_ptr and, after awakeFromNib, also has a Qt parent. Detaching
  // it leaves the unique_ptr as its one owner.
  if (mSettingsFacebookView) mSettingsFacebookView->setParent(nullptr);
}

FacebookUploadServiceInterface* FacebookUploadViewController::facebookUploadService() const {
  // Null when there is no service or it is of another kind, so callers test the result before use.
  return dynamic_cast<FacebookUploadServiceInterface*>(uploadService());
}

FacebookUploadViewControllerDataSource* FacebookUploadViewController::facebookUploadViewDataSource() const {
  return dynamic_cast<FacebookUploadViewControllerDataSource*>(uploadViewDataSource());
}

// The views are built on first use. The comma expression loads them before the pointer is read,
// which would otherwise still be null.
QWidget* FacebookUploadViewController::settingsFacebookView() {
  return loadViewIfNeeded(), mSettingsFacebookView.get();
}
QLabel* FacebookUploadViewController::settingsFacebookUsernameField() { return loadViewIfNeeded(), mUsernameField; }
QPushButton* FacebookUploadViewController::settingsFacebookSignInButton() {
  return loadViewIfNeeded(), mSignInButton;
}

// The base builds its own views first. The new panel stays without a parent until awakeFromNib
// puts it into the settings container.
void FacebookUploadViewController::loadView() {
  NativeUploadViewController::loadView();
  // The sign-in row: the account's name and the sign-in or switch-user button.
  mSettingsFacebookView = std::make_unique<QWidget>();
  mSettingsFacebookView->setObjectName(QStringLiteral("settingsFacebookView"));
  auto* row = new QHBoxLayout(mSettingsFacebookView.get());
  row->setContentsMargins(0, 0, 0, 0);
  mUsernameField = new QLabel(mSettingsFacebookView.get());
  mUsernameField->setObjectName(QStringLiteral("settingsFacebookUsernameField"));
  mSignInButton = new QPushButton(mSettingsFacebookView.get());
  mSignInButton->setObjectName(QStringLiteral("settingsFacebookSignInButton"));
  row->addWidget(mUsernameField, 1);
  row->addWidget(mSignInButton);
  setSettingsUsernameField(mUsernameField);
  setSettingsSignInButton(mSignInButton);
}

void FacebookUploadViewController::awakeFromNib() {
  NativeUploadViewController::awakeFromNib();
  if (const auto path = fnd::Bundle_t::Main().PathForResource("FB-f-Logo__white_58", "png", "Images")) {
    finishImageView()->setPixmap(QPixmap(QString::fromStdString(*path)));
  } else {
    win::Log("WARNING awakeFromNib: the image \"FB-f-Logo__white_58\" is missing");
  }
  // The row goes below the existing ones and spans the full width: in a grid of 4 rows and 2
  // columns it lands in row 4, counted from 0, across both columns. Without a grid layout the
  // panel only becomes a child of the container.
  if (auto* grid = qobject_cast<QGridLayout*>(settingsContainerView()->layout())) {
    grid->addWidget(mSettingsFacebookView.get(), grid->rowCount(), 0, 1, grid->columnCount());
  } else {
    mSettingsFacebookView->setParent(settingsContainerView());
  }
}

void FacebookUploadViewController::shareProject(const std::shared_ptr<ProjectInfo>& project) {
  FacebookUploadServiceInterface* service = facebookUploadService();
  if (!service || !service->isLoggedIn()) {
    NativeUploadViewController::shareProject(project);
    return;
  }
  // The answer may come after the page is gone. The weak pointer expires with the page, and the
  // handler then returns before it touches any member.
  std::weak_ptr<bool> alive = mAlive;
  service->checkRequiredPermissionsWithCompletionHandler([this, alive, project](bool granted) {
    if (alive.expired()) return;
    // Missing permissions are no error: signed out, the base asks for a new sign-in.
    if (!granted) {
      // The service is fetched again rather than captured, because it may have been replaced or
      // removed while the answer was pending.
      if (UploadServiceInterface* current = uploadService()) current->releaseAuthentication();
    }
    NativeUploadViewController::shareProject(project);
  });
}

// Tags other than 0, 2 and 3 have no text here and give an empty string; tag 1 is one of them.
std::wstring FacebookUploadViewController::localizedStringForPrivacyTag(PrivacyTag_t tag) {
  switch (tag) {
    case 0:
      return FacebookText("status_public");
    case 3:
      return FacebookText("status_friends");
    case 2:
      return FacebookText("status_only_me");
    default:
      return {};
  }
}

void FacebookUploadViewController::finishAltButtonClicked(QAbstractButton* sender) {
  NativeUploadViewController::finishAltButtonClicked(sender);
  // The link is opened only after a successful upload and with a host to open it; the base has
  // handled the click by then in any case.
  if (!uploadSucceeded || !host()) return;
  FacebookUploadViewControllerDataSource* source = facebookUploadViewDataSource();
  if (!source) return;
  std::shared_ptr<ProjectInfo> shared = project();
  const std::optional<std::wstring> id = shared ? shared->facebookId() : std::nullopt;
  // An empty id counts as none, and the video manager page is opened instead of a single video's
  // page.
  if (id && !id->empty())
    host()->openUrl(source->uploadServiceVideoUrl(base::string::ToUtf8(*id)));
  else
    host()->openUrl(source->uploadServiceVideoManagerUrl());
}

void FacebookUploadViewController::uploadCompleteWithVideoId(const std::optional<std::string>& videoId) {
  // The id, or none, goes into the project before the base saves it.
  if (std::shared_ptr<ProjectInfo> shared = project()) {
    // An upload without an id clears the one an earlier upload left in the project, so the finish
    // page cannot link to the old video.
    shared->setFacebookId(videoId ? std::optional<std::wstring>(base::string::FromUtf8(*videoId)) : std::nullopt);
  }
  NativeUploadViewController::uploadCompleteWithVideoId(videoId);
  // Written after the base's handling, so that this text is the last one put into the field. The
  // upload still counts as a success below.
  if (!videoId) {
    finishMessageField()->setText(QString::fromStdWString(FacebookText("facebook_missing_videoid_message_status")));
  }
  usg::AnalyticsCollector().RecordUsageData(L"facebook_upload_success");
}

// The error may be null; the usage record then carries a fixed text instead of the failure reason.
void FacebookUploadViewController::uploadFailedWithError(UploadError_t error) {
  NativeUploadViewController::uploadFailedWithError(error);
  usg::AnalyticsCollector().RecordUsageData(L"facebook_upload_failure",
                                            error ? error->localizedFailureReason
                                                  : std::wstring(L"Unknownd error. No error object."));
}
