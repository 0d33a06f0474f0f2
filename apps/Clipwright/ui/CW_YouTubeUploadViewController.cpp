/*
 * Builds the YouTube part of the upload form, checks the tags typed there, and hands tags and
 * category to the upload service, which it calls back through the delegate methods. The base class
 * runs first in the overrides that extend it, except that a finished upload's video id is stored
 * before the base is called. A failed tags check sets a flag and a message and starts a timer that
 * opens the error bubble; typing an acceptable text takes both back. The category menu is filled
 * by an asynchronous fetch, which is asked for when the page wakes or a project is shared while
 * signed in.
 */
#include "CW_YouTubeUploadViewController.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>

#include "AK_Error.h"
#include "AK_Popover.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GLO_WString.h"
#include "PROJECT_ProjectInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Encoding.h"
#include "WIN_SystemInfo.h"

namespace cw_youtube_upload_view_controller {

using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";
// The delay between the upload button and the tags bubble, as for the other fields.
constexpr std::chrono::milliseconds kPopupDelay(500);
// The whole tags text may have at most this many bytes of UTF-8.
constexpr uint32_t kMaxTagsTextBytes = 500;
// Without a comma this is a single tag of 11 bytes, not two.
constexpr wchar_t kDefaultTags[] = L"Talvex KAVO";

// The file and line passed on are those of this helper, not of its caller.
QString YouTubeQText(const char* key) { return QString::fromStdString(base::string::Resource(kTable, key, __FILE__, __LINE__)); }
QString YouTubeQText(const char* key, const char* value) {
  return QString::fromStdString(base::string::Resource(kTable, key, __FILE__, __LINE__, std::string(value)));
}
std::wstring YouTubeText(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }

// Blanks are just these four characters; other Unicode spaces stay part of a tag.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

}  // namespace cw_youtube_upload_view_controller

using namespace cw_youtube_upload_view_controller;

// The popover is made here and not in loadView(), because tagsErrorPopover() dereferences it
// without loading the view. If neither the caller nor the factory gives a service, the page runs
// with none, so users of uploadService() have to test for null.
YouTubeUploadViewController::YouTubeUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                                                         ExportViewControllerInterface* exportController,
                                                         UploadPageHostIntf_t* host,
                                                         std::unique_ptr<UploadServiceInterface> service)
    : NativeUploadViewController(std::move(dataSource), exportController, host),
      mTagsPopover(std::make_unique<ak::Popover_t>()),
      mAlive(std::make_shared<bool>(true)) {
  if (!service)
    service = UploadServiceFactory::sharedFactory().createForSharingService(app::kSharingServiceYouTube, this);
  // A service passed in does not know this page yet, so the delegate is set for both origins.
  if (service) service->setDelegate(this);
  setUploadService(std::move(service));
}

YouTubeUploadViewController::~YouTubeUploadViewController() {
  *mAlive = false;
  // The timer's callback holds a bare this, so a pending bubble must be cancelled before the page
  // goes.
  if (mTagsPopupTimer) mTagsPopupTimer->Invalidate();
  // The service goes before the page it reports to.
  setUploadService(nullptr);
  // The form's container may be the panel's Qt parent while mSettingsYouTubeView owns it;
  // detaching leaves the unique_ptr as the one owner.
  if (mSettingsYouTubeView) mSettingsYouTubeView->setParent(nullptr);
}

YouTubeUploadServiceInterface* YouTubeUploadViewController::youTubeUploadService() const {
  // Null when there is no service or it lacks the YouTube interface, so callers test the result.
  // The data source below follows the same rule.
  return dynamic_cast<YouTubeUploadServiceInterface*>(uploadService());
}

YouTubeUploadViewControllerDataSource* YouTubeUploadViewController::youTubeUploadViewDataSource() const {
  return dynamic_cast<YouTubeUploadViewControllerDataSource*>(uploadViewDataSource());
}

// The comma operator runs loadViewIfNeeded() before the member is read. The widget pointers are
// null until loadView() has set them, so code that may run earlier goes through these accessors.
QWidget* YouTubeUploadViewController::settingsYouTubeView() { return loadViewIfNeeded(), mSettingsYouTubeView.get(); }
QLabel* YouTubeUploadViewController::settingsYouTubeUsernameField() { return loadViewIfNeeded(), mUsernameField; }
QPushButton* YouTubeUploadViewController::settingsYouTubeSignInButton() { return loadViewIfNeeded(), mSignInButton; }
QLabel* YouTubeUploadViewController::settingsYouTubeTagField() { return loadViewIfNeeded(), mTagField; }
QLineEdit* YouTubeUploadViewController::settingsYouTubeInputTagsField() { return loadViewIfNeeded(), mInputTagsField; }
QLabel* YouTubeUploadViewController::settingsYouTubeCategoryField() { return loadViewIfNeeded(), mCategoryField; }
QComboBox* YouTubeUploadViewController::settingsYouTubeCategoryPopup() { return loadViewIfNeeded(), mCategoryPopup; }
ak::Popover_t& YouTubeUploadViewController::tagsErrorPopover() { return *mTagsPopover; }
QLabel* YouTubeUploadViewController::tagsErrorTextField() { return loadViewIfNeeded(), mTagsErrorText; }

void YouTubeUploadViewController::loadView() {
  NativeUploadViewController::loadView();
  mSettingsYouTubeView = std::make_unique<QWidget>();
  QWidget* panel = mSettingsYouTubeView.get();
  panel->setObjectName(QStringLiteral("settingsYouTubeView"));
  auto* grid = new QGridLayout(panel);
  // With no margins the panel's first column begins where the container's does; the label
  // alignment in awakeFromNib() relies on it.
  grid->setContentsMargins(0, 0, 0, 0);
  mTagField = new QLabel(panel);
  mInputTagsField = new QLineEdit(panel);
  mInputTagsField->setObjectName(QStringLiteral("settingsYouTubeInputTagsField"));
  mCategoryField = new QLabel(panel);
  mCategoryPopup = new QComboBox(panel);
  mCategoryPopup->setObjectName(QStringLiteral("settingsYouTubeCategoryPopup"));
  // Stays disabled until the category fetch has answered.
  mCategoryPopup->setEnabled(false);
  // The sign-in row: the account's e-mail address and the sign-in or switch-user button.
  auto* signIn = new QWidget(panel);
  auto* row = new QHBoxLayout(signIn);
  row->setContentsMargins(0, 0, 0, 0);
  mUsernameField = new QLabel(signIn);
  mUsernameField->setObjectName(QStringLiteral("settingsYouTubeUsernameField"));
  mSignInButton = new QPushButton(signIn);
  mSignInButton->setObjectName(QStringLiteral("settingsYouTubeSignInButton"));
  row->addWidget(mUsernameField, 1);
  row->addWidget(mSignInButton);
  grid->addWidget(mTagField, 0, 0);
  grid->addWidget(mInputTagsField, 0, 1);
  grid->addWidget(mCategoryField, 1, 0);
  grid->addWidget(mCategoryPopup, 1, 1, Qt::AlignLeft);
  grid->addWidget(signIn, 2, 0, 1, 2);

  mTagsErrorText = new QLabel();
  mTagsErrorText->setWordWrap(true);
  mTagsErrorText->setMargin(8);
  mTagsPopover->setContentView(mTagsErrorText);

  // Only what the user types counts as a change; texts the page sets itself do not.
  QObject::connect(mInputTagsField, &QLineEdit::textEdited, panel,
                   [this, field = mInputTagsField] { controlTextDidChange(field); });
  setSettingsSignInButton(mSignInButton);
  setSettingsUsernameField(mUsernameField);
}

void YouTubeUploadViewController::awakeFromNib() {
  NativeUploadViewController::awakeFromNib();
  // The texts must be set before the widths are measured below, since sizeHint() depends on them.
  mTagField->setText(YouTubeQText("tags"));
  mCategoryField->setText(YouTubeQText("category"));
  // The panel lies in the settings container under the common fields; the upload button
  // moves below it.
  if (auto* grid = qobject_cast<QGridLayout*>(settingsContainerView()->layout())) {
    QPushButton* upload = settingsUploadButton();
    grid->removeWidget(upload);
    // QGridLayout does not lower rowCount() when a widget is removed, so this is a new row below
    // all others. With 5 rows, the panel goes to row 5 and the button to row 6.
    const int panelRow = grid->rowCount();
    grid->addWidget(mSettingsYouTubeView.get(), panelRow, 0, 1, grid->columnCount());
    grid->addWidget(upload, panelRow + 1, 1, Qt::AlignRight);
    // The panel's labels share the width of the form's labels, so the entries line up.
    int labelWidth = 0;
    for (QLabel* label : {settingsTitleField(), settingsDescriptionField(), settingsVisibilityField(), mTagField,
                          mCategoryField})
      labelWidth = std::max(labelWidth, label->sizeHint().width());
    grid->setColumnMinimumWidth(0, labelWidth);
    if (auto* panelGrid = qobject_cast<QGridLayout*>(mSettingsYouTubeView->layout()))
      panelGrid->setColumnMinimumWidth(0, labelWidth);
  } else {
    // With no grid there is no row to put the panel in, so it just becomes a child of the
    // container.
    mSettingsYouTubeView->setParent(settingsContainerView());
  }
  if (UploadServiceInterface* service = uploadService(); service && service->isLoggedIn()) initCategoryMenu();
}

void YouTubeUploadViewController::shareProject(const std::shared_ptr<ProjectInfo>& project) {
  NativeUploadViewController::shareProject(project);
  if (UploadServiceInterface* service = uploadService(); service && service->isLoggedIn()) initCategoryMenu();
}

void YouTubeUploadViewController::resetFields() {
  NativeUploadViewController::resetFields();
  // setText() does not emit textEdited, so this does not run controlTextDidChange().
  settingsYouTubeInputTagsField()->setText(QString::fromWCharArray(kDefaultTags));
}

std::vector<std::wstring> YouTubeUploadViewController::tagTokens() {
  // The tags are the comma-separated pieces of the text without their surrounding blanks;
  // empty pieces are no tags.
  std::vector<std::wstring> tokens;
  const std::wstring text = fileTags();
  size_t start = 0;
  // The <= lets the end of the text count as a last, possibly empty piece. For "a, ,b c" (7
  // characters) the pieces start at 0, 2 and 4 and give "a", nothing and "b c"; start then becomes
  // 8 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(L',', start);
    // Without this, npos + 1 would wrap to 0 and the loop would begin again from the front.
    if (end == std::wstring::npos) end = text.size();
    size_t first = start, last = end;
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    if (last > first) tokens.push_back(text.substr(first, last - first));
    start = end + 1;
  }
  return tokens;
}

void YouTubeUploadViewController::scheduleTagsPopup() {
  // A newer error replaces the waiting one, so one failed check that finds two errors opens a
  // single bubble.
  if (mTagsPopupTimer) mTagsPopupTimer->Invalidate();
  mTagsPopupTimer = fnd::RunLoop_t::Main().AddTimer(kPopupDelay, false, [this] { showTagsPopup(); });
}

bool YouTubeUploadViewController::verifyAllFields() {
  // Title and description first: while one of them is wrong the tags are not looked at.
  if (!NativeUploadViewController::verifyAllFields()) return false;
  // Drops the bubble of the previous check, shown or still waiting, so an old message does not
  // outlive a corrected text.
  tagsErrorPopover().close();
  if (mTagsPopupTimer) mTagsPopupTimer->Invalidate();
  bool result = true;
  if (!isValidUploadSettingsField(fileTags(), kMaxTagsTextBytes)) {
    tagsError = true;
    tagsErrorTextField()->setText(YouTubeQText("tags_cannot_be_too_long_or_have_one_of_these_characters", "<>"));
    scheduleTagsPopup();
    // The check goes on to the single tags, so a tag error found there replaces this message
    // before the bubble opens.
    result = false;
  }
  YouTubeUploadViewControllerDataSource* source = youTubeUploadViewDataSource();
  // Despite their names, these limits are compared with the UTF-8 size of one tag, not with the
  // number of tags. The constants serve when the data source is not a YouTube one.
  const uint64_t maxBytes = source ? source->maxTagsTokenCount() : cMaxTagsTokenCount;
  const uint64_t minBytes = source ? source->minTagsTokenCount() : cMinTagsTokenCount;
  for (const std::wstring& tag : tagTokens()) {
    // Bytes are counted, not characters: "é" takes 2.
    const uint64_t bytes = glo::SizeInBytes(tag, win::Utf8Encoding());
    if (bytes > maxBytes) {
      tagsError = true;
      tagsErrorTextField()->setText(YouTubeQText("a_tag_is_too_long"));
      scheduleTagsPopup();
      return false;
    }
    // The minimum itself is refused: with a limit of 1, "a" fails while "ab" passes. The upper
    // limit is inclusive, so a tag of exactly maxBytes passes.
    if (bytes <= minBytes) {
      tagsError = true;
      tagsErrorTextField()->setText(YouTubeQText("tags_character_min_limit", "2"));
      scheduleTagsPopup();
      return false;
    }
  }
  return result;
}

void YouTubeUploadViewController::controlTextDidChange(QObject* sender) {
  NativeUploadViewController::controlTextDidChange(sender);
  if (sender != settingsYouTubeInputTagsField()) return;
  YouTubeUploadViewControllerDataSource* source = youTubeUploadViewDataSource();
  // Looks at the text as a whole; the size of single tags is judged again at the next
  // verifyAllFields().
  const bool valid = isValidUploadSettingsField(fileTags(), source ? source->maxTagsSize() : cMaxTagsSize);
  if (valid && tagsError) {
    tagsErrorPopover().close();
    tagsError = false;
  }
}

void YouTubeUploadViewController::showTagsPopup() {
  QLabel* text = tagsErrorTextField();
  QLineEdit* field = settingsYouTubeInputTagsField();
  text->adjustSize();
  const QSize size = text->sizeHint();
  mTagsPopover->setContentSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
  // The rectangle is in the field's own coordinates, hence the origin 0, 0; MaxX puts the bubble
  // at its right edge.
  const ak::Rect_t bounds{{0, 0}, {static_cast<double>(field->width()), static_cast<double>(field->height())}};
  mTagsPopover->showRelativeToRect(bounds, field, ak::RectEdge_t::MaxX);
}

void YouTubeUploadViewController::initCategoryMenu() {
  QComboBox* popup = settingsYouTubeCategoryPopup();
  // Fetched once per run: a filled menu stays.
  if (popup->count() > 0) return;
  YouTubeUploadServiceInterface* service = youTubeUploadService();
  if (!service) return;
  // The answer may come after the page is gone. The handler holds a weak pointer so that it does
  // not keep the token alive, and it leaves before touching this once the token has expired.
  std::weak_ptr<bool> alive = mAlive;
  service->fetchCategoriesWithHandler(
      [this, alive](const std::optional<std::vector<VideoCategory_t>>& categories, UploadError_t) {
        if (alive.expired()) return;
        QComboBox* menu = settingsYouTubeCategoryPopup();
        // The menu comes as the service built it; a failed fetch leaves it empty.
        menu->clear();
        if (categories) {
          // The title is shown and the id travels as item data, where fileCategory() reads it. Qt
          // selects the first item added to an empty combo box, so the first category is the
          // default.
          for (const VideoCategory_t& category : *categories)
            menu->addItem(QString::fromStdWString(category.title), QString::fromStdString(category.id));
        }
        // Also reached after a failed fetch. The menu then has no items, so the next
        // initCategoryMenu() asks again.
        menu->setEnabled(true);
      });
}

std::wstring YouTubeUploadViewController::fileTags() { return settingsYouTubeInputTagsField()->text().toStdWString(); }

std::string YouTubeUploadViewController::fileCategory() {
  QComboBox* popup = settingsYouTubeCategoryPopup();
  // The index is -1 while the menu is empty.
  if (popup->currentIndex() < 0) return {};
  return popup->currentData().toString().toStdString();
}

std::wstring YouTubeUploadViewController::localizedStringForPrivacyTag(PrivacyTag_t tag) {
  switch (tag) {
    case 0:
      return YouTubeText("status_public");
    case 1:
      return YouTubeText("status_unlisted");
    case 2:
      return YouTubeText("status_private");
    default:
      return {};
  }
}

void YouTubeUploadViewController::finishAltButtonClicked(QAbstractButton* sender) {
  NativeUploadViewController::finishAltButtonClicked(sender);
  if (!uploadSucceeded || !host()) return;
  YouTubeUploadViewControllerDataSource* source = youTubeUploadViewDataSource();
  if (!source) return;
  std::shared_ptr<ProjectInfo> shared = project();
  // A missing project, a missing id and an empty id all lead to the video manager's page instead
  // of a video's.
  const std::optional<std::wstring> id = shared ? shared->youTubeId() : std::nullopt;
  if (id && !id->empty())
    host()->openUrl(source->uploadServiceVideoUrl(ToUtf8(*id)));
  else
    host()->openUrl(source->uploadServiceVideoManagerUrl());
}

void YouTubeUploadViewController::uploadCompleteWithVideoId(const std::optional<std::string>& videoId) {
  // The id goes into the project before the base saves it.
  if (std::shared_ptr<ProjectInfo> shared = project()) {
    // An upload that reports no id clears the one stored by an earlier upload, so
    // finishAltButtonClicked() does not open the old video.
    shared->setYouTubeId(videoId ? std::optional<std::wstring>(FromUtf8(*videoId)) : std::nullopt);
  }
  NativeUploadViewController::uploadCompleteWithVideoId(videoId);
  usg::AnalyticsCollector().RecordUsageData(L"youtube_upload_success");
}

void YouTubeUploadViewController::uploadFailedWithError(UploadError_t error) {
  NativeUploadViewController::uploadFailedWithError(error);
  // The error may be null; a fixed text then stands in for the reason.
  usg::AnalyticsCollector().RecordUsageData(
      L"youtube_upload_failure", error ? error->localizedFailureReason : std::wstring(L"Unknownd error. No error object."));
}
