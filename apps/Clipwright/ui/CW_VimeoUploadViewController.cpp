/*
 * Adds Vimeo's sign-in row, texts and result handling to the shared native upload page. The
 * constructor installs the service with this page as its delegate, so upload results come back
 * through the uploadComplete and uploadFailed overrides, which also lean on the base class. A
 * share first goes through an asynchronous check of the stored sign-in, and the base's share runs
 * from its completion handler. The video id stored in the project on completion later decides
 * which page the finish button opens. loadView must have run before awakeFromNib, which places the
 * panel that loadView creates.
 */
#include "CW_VimeoUploadViewController.h"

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
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"

namespace cw_vimeo_upload_view_controller {

using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";

std::wstring Text(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }
// Looks up a text with one value to fill in. Resource texts are UTF-8 and the page uses wide
// strings, so the value is converted on the way in and the result on the way out.
std::wstring Text(const char* key, const std::wstring& value) {
  return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__, ToUtf8(value)));
}

}  // namespace cw_vimeo_upload_view_controller

using namespace cw_vimeo_upload_view_controller;

VimeoUploadViewController::VimeoUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                                                     ExportViewControllerInterface* exportController,
                                                     UploadPageHostIntf_t* host,
                                                     std::unique_ptr<UploadServiceInterface> service)
    : NativeUploadViewController(std::move(dataSource), exportController, host),
      mAlive(std::make_shared<bool>(true)) {
  if (!service) service = UploadServiceFactory::sharedFactory().createForSharingService(app::kSharingServiceVimeo, this);
  // A service handed in by the caller gets this page as its delegate too. This must come before
  // the move below, which leaves the local pointer empty.
  if (service) service->setDelegate(this);
  setUploadService(std::move(service));
}

VimeoUploadViewController::~VimeoUploadViewController() {
  *mAlive = false;
  // The service goes before the page it reports to.
  setUploadService(nullptr);
  // awakeFromNib put the panel into the settings container, yet the unique_ptr owns it. Taking it
  // out leaves the unique_ptr as its only owner when the members are destroyed.
  if (mSettingsVimeoView) mSettingsVimeoView->setParent(nullptr);
}

// Null when there is no service or it is of another kind; callers must check.
VimeoUploadServiceInterface* VimeoUploadViewController::vimeoUploadService() const {
  return dynamic_cast<VimeoUploadServiceInterface*>(uploadService());
}

NativeUploadViewControllerDataSource* VimeoUploadViewController::vimeoUploadViewDataSource() const {
  return dynamic_cast<NativeUploadViewControllerDataSource*>(uploadViewDataSource());
}

// The widgets exist only after loadView, so each of these getters loads the view first and then
// reads the member.
QWidget* VimeoUploadViewController::settingsVimeoView() { return loadViewIfNeeded(), mSettingsVimeoView.get(); }
QLabel* VimeoUploadViewController::settingsVimeoUsernameField() {
  return loadViewIfNeeded(), mSettingsVimeoUsernameField;
}
QPushButton* VimeoUploadViewController::settingsVimeoSignInButton() {
  return loadViewIfNeeded(), mSettingsVimeoSignInButton;
}

void VimeoUploadViewController::loadView() {
  NativeUploadViewController::loadView();
  // The sign-in row: the account's name and the sign-in or switch-user button.
  mSettingsVimeoView = std::make_unique<QWidget>();
  mSettingsVimeoView->setObjectName(QStringLiteral("settingsVimeoView"));
  auto* row = new QHBoxLayout(mSettingsVimeoView.get());
  row->setContentsMargins(0, 0, 0, 0);
  // The panel owns the label and the button as their Qt parent; the members are plain pointers,
  // valid only as long as the panel lives.
  mSettingsVimeoUsernameField = new QLabel(mSettingsVimeoView.get());
  mSettingsVimeoUsernameField->setObjectName(QStringLiteral("settingsVimeoUsernameField"));
  mSettingsVimeoSignInButton = new QPushButton(mSettingsVimeoView.get());
  mSettingsVimeoSignInButton->setObjectName(QStringLiteral("settingsVimeoSignInButton"));
  // The stretch of 1 gives the name all spare width and keeps the button at its natural size.
  row->addWidget(mSettingsVimeoUsernameField, 1);
  row->addWidget(mSettingsVimeoSignInButton);
  // The form's own fields serve as Vimeo's title, description and privacy.
  setSettingsUsernameField(mSettingsVimeoUsernameField);
  setSettingsSignInButton(mSettingsVimeoSignInButton);
}

void VimeoUploadViewController::awakeFromNib() {
  NativeUploadViewController::awakeFromNib();
  if (const auto path = fnd::Bundle_t::Main().PathForResource("Vimeo_logo_blue", "png", "Images")) {
    finishImageView()->setPixmap(QPixmap(QString::fromStdString(*path)));
  } else {
    win::Log("WARNING awakeFromNib: the image \"Vimeo_logo_blue\" is missing");
  }
  // The panel lies in the settings container, under the form, as wide as the container.
  if (auto* grid = qobject_cast<QGridLayout*>(settingsContainerView()->layout())) {
    // rowCount() is the index just past the last row: a form with rows 0 to 3 gets the panel in
    // row 4, across all columns. Adding it to the grid also makes the container its Qt parent.
    grid->addWidget(mSettingsVimeoView.get(), grid->rowCount(), 0, 1, grid->columnCount());
  } else {
    mSettingsVimeoView->setParent(settingsContainerView());
  }
}

// Without a Vimeo service there is nothing to check, and the base handles the share directly.
void VimeoUploadViewController::shareProject(const std::shared_ptr<ProjectInfo>& project) {
  VimeoUploadServiceInterface* service = vimeoUploadService();
  if (!service) {
    NativeUploadViewController::shareProject(project);
    return;
  }
  // The answer may arrive after the page is gone. The handler holds only a weak reference to the
  // flag, which expires with the page, and a strong one to the project, which keeps it alive until
  // then.
  std::weak_ptr<bool> alive = mAlive;
  // Always checked: a stored sign-in the site no longer accepts signs the service out, and
  // the base then asks for a new one.
  service->validateAuthenticationWithCompletionHandler([this, alive, project](bool valid, bool networkFailure) {
    (void)valid;
    if (alive.expired()) return;
    // With the site out of reach the sign-in could not be checked, so the user gets the connection
    // alert and the share ends here.
    if (networkFailure) {
      displayUploadConnectionAlert();
      return;
    }
    NativeUploadViewController::shareProject(project);
  });
}

std::wstring VimeoUploadViewController::localizedStringForPrivacyTag(PrivacyTag_t tag) {
  switch (tag) {
    case cPrivacyTagPublic:
      return Text("status_vimeo_anyone");
    case cPrivacyTagFriends:
      return Text("status_vimeo_only_people_i_follow");
    case cPrivacyTagPrivate:
      return Text("status_vimeo_only_me");
    default:
      return {};
  }
}

std::wstring VimeoUploadViewController::localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) {
  if (key == cMovieFileSizeRestriction) {
    // The signed reading makes a negative number stored as unsigned, such as -1, count as no space
    // left, just like 0. Otherwise it would be shown as an enormous limit.
    if (static_cast<int64_t>(value) <= 0) return Text("vimeo_movie_file_size_no_space_restriction", serviceName());
    return Text("vimeo_movie_file_size_restriction", win::FileSizeString(value, win::eFileSize1024));
  }
  if (key == cMovieResolutionRestriction) {
    // Two resolution limits have a text: 480 names the resolution, and 0 takes the text without a
    // number. Another value, say 720, is logged and gives an empty string.
    if (value == 480) return Text("vimeo_movie_resolution_restriction", Text("480p"));
    if (value == 0) return Text("vimeo_movie_resolution_all_restriction");
    win::Log("WARNING localizedStringForMovieRestrictionKey:value: value " + std::to_string(value) +
             " not handled for.");
    return {};
  }
  return NativeUploadViewController::localizedStringForMovieRestrictionKey(key, value);
}

// The base handles the click first. A web page is opened only after a successful upload: the
// video's own page when the project holds a non-empty id, else the video manager.
void VimeoUploadViewController::finishAltButtonClicked(QAbstractButton* sender) {
  NativeUploadViewController::finishAltButtonClicked(sender);
  if (!uploadSucceeded || !host()) return;
  NativeUploadViewControllerDataSource* source = vimeoUploadViewDataSource();
  if (!source) return;
  std::shared_ptr<ProjectInfo> shared = project();
  const std::optional<std::wstring> id = shared ? shared->vimeoId() : std::nullopt;
  if (id && !id->empty())
    host()->openUrl(source->uploadServiceVideoUrl(ToUtf8(*id)));
  else
    host()->openUrl(source->uploadServiceVideoManagerUrl());
}

void VimeoUploadViewController::uploadCompleteWithVideoId(const std::optional<std::string>& videoId) {
  // The id goes into the project before the base saves it.
  if (std::shared_ptr<ProjectInfo> shared = project()) {
    // An upload that reports no id clears the one stored by an earlier upload, so the finish
    // button does not lead to the old video.
    shared->setVimeoId(videoId ? std::optional<std::wstring>(FromUtf8(*videoId)) : std::nullopt);
  }
  NativeUploadViewController::uploadCompleteWithVideoId(videoId);
  usg::AnalyticsCollector().RecordUsageData(L"vimeo_upload_success");
}

// The video itself has arrived, so this runs the full completion first, storing the id and
// counting a success, and reports the later error on top of it.
void VimeoUploadViewController::uploadCompleteWithVideoIdPostUploadError(const std::optional<std::string>& videoId,
                                                                         UploadError_t postUploadError) {
  uploadCompleteWithVideoId(videoId);
  if (!postUploadError) return;
  if (!postUploadError->localizedDescription.empty()) {
    // Set after the completion, so that the error's description is what the finish message ends up
    // showing. An empty description leaves the message as it is.
    finishMessageField()->setText(QString::fromStdWString(postUploadError->localizedDescription));
  }
  // An error without an underlying cause appears only in the message field.
  if (postUploadError->underlyingError) displayError(*postUploadError);
}

// The usage record carries the error's failure reason, or a fixed text when the service reports a
// failure without an error object.
void VimeoUploadViewController::uploadFailedWithError(UploadError_t error) {
  NativeUploadViewController::uploadFailedWithError(error);
  usg::AnalyticsCollector().RecordUsageData(
      L"vimeo_upload_failure", error ? error->localizedFailureReason : std::wstring(L"Unknown error. No error object."));
}
