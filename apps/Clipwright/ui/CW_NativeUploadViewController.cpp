/*
 * Builds the settings form of an upload page (title, description, privacy choice, upload button),
 * checks what the user enters and hands the values to the upload service. Widgets are made in
 * loadView and filled in awakeFromNib, and the accessors load the view on demand. A click on the
 * button passes the field checks, the connection check and the login check in that order before
 * the export starts. The service then reads title, description and privacy tag from the page and
 * reports its progress back to it. Edits and the button share the same validity checks, which also
 * leave the matching message in the error bubble's label.
 */
#include "CW_NativeUploadViewController.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>

#include "AK_Popover.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_ExportUploadNavViewController.h"
#include "FND_RunLoop.h"
#include "GLO_WString.h"
#include "NETWORK_RequestConstants.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_Encoding.h"
#include "WIN_SystemInfo.h"

namespace cw_native_upload_view_controller {

// The delay between the upload button and the bubbles of the fields it found invalid.
constexpr std::chrono::milliseconds kPopupDelay(500);
// The progress bar counts in steps of this fraction of the total, so that byte counts
// beyond the bar's integer range are shown as well.
constexpr int kProgressSteps = 1000000;

QString FormText(const char* key) {
  return QString::fromStdString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

std::wstring ToWide(const QString& text) { return text.toStdWString(); }

// A bubble's text field: the popover takes it over as its content view.
QLabel* MakeBubble(ak::Popover_t& popover) {
  auto* label = new QLabel();
  label->setWordWrap(true);
  label->setMargin(8);
  popover.setContentView(label);
  return label;
}

// The message must already be in the label, because the bubble's size is measured from its current
// text. The rectangle is in the coordinates of the field itself, hence the origin of 0, 0.
void ShowBubble(ak::Popover_t& popover, QLabel* text, QWidget* beside) {
  text->adjustSize();
  const QSize size = text->sizeHint();
  popover.setContentSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
  // Beside the right edge of the field's bounds.
  const ak::Rect_t bounds{{0, 0}, {static_cast<double>(beside->width()), static_cast<double>(beside->height())}};
  popover.showRelativeToRect(bounds, beside, ak::RectEdge_t::MaxX);
}

}  // namespace cw_native_upload_view_controller

using namespace cw_native_upload_view_controller;

// The widget pointers stay null until loadView has run; the form widgets belong to the container
// by Qt parentage. The popovers exist from construction on, so they can be asked or closed before
// the view is loaded.
struct NativeUploadViewController::Form_t {
  QLabel* titleLabel = nullptr;
  QLabel* descriptionLabel = nullptr;
  QLabel* visibilityLabel = nullptr;
  QLineEdit* titleEntry = nullptr;
  QPlainTextEdit* descriptionView = nullptr;
  QComboBox* privacyPopup = nullptr;
  QPushButton* uploadButton = nullptr;
  std::unique_ptr<ak::Popover_t> titlePopover = std::make_unique<ak::Popover_t>();
  std::unique_ptr<ak::Popover_t> descriptionPopover = std::make_unique<ak::Popover_t>();
  QLabel* titleErrorText = nullptr;
  QLabel* descriptionErrorText = nullptr;
};

NativeUploadViewController::NativeUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                                                       ExportViewControllerInterface* exportController,
                                                       UploadPageHostIntf_t* host)
    : UploadViewController(std::move(dataSource), exportController, host), mForm(std::make_unique<Form_t>()) {
  // The progress view's cancel button reaches this page.
  navViewController().setDelegate(this);
}

NativeUploadViewController::~NativeUploadViewController() {
  // The timer callbacks hold a bare pointer to this page, so a bubble still pending must be
  // stopped before the page goes away.
  if (mTitlePopupTimer) mTitlePopupTimer->Invalidate();
  if (mDescriptionPopupTimer) mDescriptionPopupTimer->Invalidate();
}

// Null when the page has no service or one of another kind, so callers test the result before they
// use it.
NativeUploadServiceInterface* NativeUploadViewController::nativeUploadService() const {
  return dynamic_cast<NativeUploadServiceInterface*>(uploadService());
}

NativeUploadViewControllerDataSource* NativeUploadViewController::nativeUploadViewDataSource() const {
  return dynamic_cast<NativeUploadViewControllerDataSource*>(uploadViewDataSource());
}

void NativeUploadViewController::loadView() {
  // The base class goes first, since the form is laid out inside the settings container asked for
  // right after.
  UploadViewController::loadView();
  Form_t& f = *mForm;
  QWidget* container = settingsContainerView();
  auto* layout = new QGridLayout(container);
  f.titleLabel = new QLabel(container);
  f.descriptionLabel = new QLabel(container);
  f.visibilityLabel = new QLabel(container);
  f.titleEntry = new QLineEdit(container);
  f.descriptionView = new QPlainTextEdit(container);
  f.privacyPopup = new QComboBox(container);
  // Stays disabled until initPrivacyMenu has filled it.
  f.privacyPopup->setEnabled(false);
  f.uploadButton = new QPushButton(container);
  layout->addWidget(f.titleLabel, 0, 0);
  layout->addWidget(f.titleEntry, 0, 1);
  layout->addWidget(f.descriptionLabel, 1, 0, Qt::AlignTop);
  layout->addWidget(f.descriptionView, 1, 1);
  layout->addWidget(f.visibilityLabel, 2, 0);
  layout->addWidget(f.privacyPopup, 2, 1, Qt::AlignLeft);
  layout->addWidget(f.uploadButton, 3, 1, Qt::AlignRight);
  f.titleErrorText = MakeBubble(*f.titlePopover);
  f.descriptionErrorText = MakeBubble(*f.descriptionPopover);

  // Only what the user types counts as a change, as with the platform's text-did-change
  // notifications; texts the page sets itself do not.
  QObject::connect(f.titleEntry, &QLineEdit::textEdited, container,
                   [this, entry = f.titleEntry] { controlTextDidChange(entry); });
  // Unlike the title's textEdited, textChanged also fires for text set by the program, which is
  // why resetFields blocks the view's signals while it writes.
  QObject::connect(f.descriptionView, &QPlainTextEdit::textChanged, container, [this, view = f.descriptionView] {
    if (!view->signalsBlocked()) textDidChange(view);
  });
  QObject::connect(f.uploadButton, &QPushButton::clicked, container,
                   [this, button = f.uploadButton] { uploadClicked(button); });
}

// Reads the form pointers directly, so loadView must have run before.
void NativeUploadViewController::awakeFromNib() {
  UploadViewController::awakeFromNib();
  Form_t& f = *mForm;
  f.titleLabel->setText(FormText("title"));
  f.descriptionLabel->setText(FormText("description"));
  f.visibilityLabel->setText(FormText("visibility"));
  f.uploadButton->setText(FormText("upload"));
  updateLoginStateUI();
  // The description's text is white, on the dark field it was drawn for.
  QPalette palette = f.descriptionView->palette();
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Base, QColor(0x3a, 0x3a, 0x3a));
  f.descriptionView->setPalette(palette);
  initPrivacyMenu();
  resetFields();
}

// The comma operator loads the view first and reads the pointer afterwards; in the other order the
// first call would return null. The same holds for the other widget accessors here, while the
// popover accessors need no loading.
QLabel* NativeUploadViewController::settingsTitleField() { return loadViewIfNeeded(), mForm->titleLabel; }
QLabel* NativeUploadViewController::settingsDescriptionField() { return loadViewIfNeeded(), mForm->descriptionLabel; }
QLabel* NativeUploadViewController::settingsVisibilityField() { return loadViewIfNeeded(), mForm->visibilityLabel; }
QLineEdit* NativeUploadViewController::settingsInputTitleField() { return loadViewIfNeeded(), mForm->titleEntry; }
QPlainTextEdit* NativeUploadViewController::settingsInputDescriptionView() {
  return loadViewIfNeeded(), mForm->descriptionView;
}
QComboBox* NativeUploadViewController::settingsPrivacyPopup() { return loadViewIfNeeded(), mForm->privacyPopup; }
QPushButton* NativeUploadViewController::settingsUploadButton() { return loadViewIfNeeded(), mForm->uploadButton; }
ak::Popover_t& NativeUploadViewController::titleErrorPopover() { return *mForm->titlePopover; }
ak::Popover_t& NativeUploadViewController::descriptionErrorPopover() { return *mForm->descriptionPopover; }
QLabel* NativeUploadViewController::titleErrorTextField() { return loadViewIfNeeded(), mForm->titleErrorText; }
QLabel* NativeUploadViewController::descriptionErrorTextField() {
  return loadViewIfNeeded(), mForm->descriptionErrorText;
}

// Proposes the project's name as the title; without a project the present title stays. setText
// does not emit textEdited, so the proposed title is not checked until the user edits it or clicks
// upload.
void NativeUploadViewController::shareProject(const std::shared_ptr<ProjectInfo>& project) {
  UploadViewController::shareProject(project);
  if (project) settingsInputTitleField()->setText(QString::fromStdWString(project->name()));
}

// Resets the description only; the title is left alone. The earlier blocking state is put back
// rather than simply cleared, so a caller that had already blocked the signals keeps them blocked.
void NativeUploadViewController::resetFields() {
  QPlainTextEdit* view = settingsInputDescriptionView();
  const bool blocked = view->blockSignals(true);
  // The description starts with, and returns to on every reset, the program's hashtag.
  view->setPlainText(QString::fromStdWString(network::cKavoAdventuresHashtag));
  view->blockSignals(blocked);
}

// Fallback that logs and returns an empty text; a menu built with it would have blank entries that
// still carry their tags.
std::wstring NativeUploadViewController::localizedStringForPrivacyTag(PrivacyTag_t tag) {
  (void)tag;
  win::Log("WARNING localizedStringForPrivacyTag: needs to be implemented in the subclass");
  return {};
}

void NativeUploadViewController::initPrivacyMenu() {
  QComboBox* popup = settingsPrivacyPopup();
  // The menu is built once.
  if (popup->count() > 0) return;
  NativeUploadServiceInterface* service = nativeUploadService();
  const std::vector<PrivacyTag_t> tags = service ? service->privacyTags() : std::vector<PrivacyTag_t>();
  // The tag travels as the item's data and filePrivacyTag reads it from there, so neither the
  // wording nor the position of an entry matters. Without a service no entry is added, and a later
  // call tries again because the count is still 0.
  for (PrivacyTag_t tag : tags) popup->addItem(QString::fromStdWString(localizedStringForPrivacyTag(tag)), tag);
  popup->setEnabled(true);
}

// ---- Checks ----

bool NativeUploadViewController::isValidUploadSettingsField(const std::wstring& text, uint32_t maxBytes) {
  // The limit counts UTF-8 bytes, not characters, and is inclusive: with a limit of 100, fifty "é"
  // at two bytes each pass and fifty-one, at 102 bytes, fail.
  if (glo::SizeInBytes(text, win::Utf8Encoding()) > maxBytes) return false;
  NativeUploadViewControllerDataSource* source = nativeUploadViewDataSource();
  // No set means that no character is forbidden; otherwise a single character from the set makes
  // the text invalid.
  const std::optional<std::wstring> invalid = source ? source->invalidMetadataCharacterSet() : std::nullopt;
  return !invalid || text.find_first_of(*invalid) == std::wstring::npos;
}

// Puts the reason into the bubble's label but does not show the bubble; that is left to the
// caller. An empty title has its own message, so it is tested before length and characters.
bool NativeUploadViewController::isTitleFieldValid() {
  const std::wstring title = fileTitle();
  if (title.empty()) {
    titleErrorTextField()->setText(FormText("youtube_no_title_validation_error"));
    return false;
  }
  NativeUploadViewControllerDataSource* source = nativeUploadViewDataSource();
  // Without a data source the limit is 0, so every title that gets this far is refused.
  if (!isValidUploadSettingsField(title, source ? source->maxTitleLength() : 0)) {
    titleErrorTextField()->setText(FormText("youtube_title_validation_error"));
    return false;
  }
  return true;
}

// Unlike the title, an empty description is valid, even with the limit of 0 that applies without a
// data source.
bool NativeUploadViewController::isDescriptionFieldValid() {
  NativeUploadViewControllerDataSource* source = nativeUploadViewDataSource();
  if (!isValidUploadSettingsField(fileDescription(), source ? source->maxDescriptionLength() : 0)) {
    descriptionErrorTextField()->setText(FormText("youtube_description_validation_error"));
    return false;
  }
  return true;
}

void NativeUploadViewController::showTitlePopup() {
  ShowBubble(*mForm->titlePopover, titleErrorTextField(), settingsInputTitleField());
}

void NativeUploadViewController::showDescriptionPopup() {
  ShowBubble(*mForm->descriptionPopover, descriptionErrorTextField(), settingsInputDescriptionView());
}

// Acts only when validity and bubble disagree: the bubble opens at the first invalid edit, stays
// up while edits remain invalid and closes at the first valid one. Further invalid edits therefore
// do not move the caret again.
void NativeUploadViewController::controlTextDidChange(QObject* sender) {
  QLineEdit* entry = settingsInputTitleField();
  if (sender != entry) return;
  const bool valid = isTitleFieldValid();
  if (!valid && !titleErrorPopover().isShown()) {
    showTitlePopup();
    // The focus stays in the title with the caret after its last character.
    entry->setFocus();
    entry->deselect();
    entry->setCursorPosition(static_cast<int>(entry->text().size()));
    titleError = true;
  } else if (valid && titleErrorPopover().isShown()) {
    titleErrorPopover().close();
    titleError = false;
  }
}

// Follows the same open and close rule as the title, but leaves the caret where the user is
// typing.
void NativeUploadViewController::textDidChange(QObject* sender) {
  QPlainTextEdit* view = settingsInputDescriptionView();
  if (sender != view) return;
  const bool valid = isDescriptionFieldValid();
  if (!valid && !descriptionErrorPopover().isShown()) {
    showDescriptionPopup();
    view->setFocus();
    descriptionError = true;
  } else if (valid && descriptionErrorPopover().isShown()) {
    descriptionErrorPopover().close();
    descriptionError = false;
  }
}

bool NativeUploadViewController::verifyAllFields() {
  // Both checks run, so both bubbles can show.
  titleErrorPopover().close();
  // A second click within the delay replaces the pending bubble; otherwise the first click's timer
  // could still show one for a title corrected in between.
  if (mTitlePopupTimer) mTitlePopupTimer->Invalidate();
  const bool titleValid = isTitleFieldValid();
  if (!titleValid) {
    titleError = true;
    mTitlePopupTimer = fnd::RunLoop_t::Main().AddTimer(kPopupDelay, false, [this] { showTitlePopup(); });
  }
  descriptionErrorPopover().close();
  if (mDescriptionPopupTimer) mDescriptionPopupTimer->Invalidate();
  const bool descriptionValid = isDescriptionFieldValid();
  if (!descriptionValid) {
    descriptionError = true;
    mDescriptionPopupTimer =
        fnd::RunLoop_t::Main().AddTimer(kPopupDelay, false, [this] { showDescriptionPopup(); });
  }
  return titleValid && descriptionValid;
}

// ---- Upload ----

void NativeUploadViewController::uploadClicked(QAbstractButton* sender) {
  (void)sender;
  // Both results of an earlier run are cleared at each click, even when the checks below stop this
  // one.
  uploadSucceeded = false;
  userCanceledUpload = false;
  if (!verifyAllFields()) return;
  // A missing host counts as no connection, so host() can be used without a test further down.
  if (!host() || !host()->isConnectedToInternet()) {
    displayUploadConnectionAlert();
    return;
  }
  NativeUploadServiceInterface* service = nativeUploadService();
  if (!service || !service->isLoggedIn()) {
    if (!service) {
      win::Log("WARNING uploadClicked: the page has no native upload service");
      return;
    }
    // Recorded before the login starts, so that the wish to export is already in place whenever
    // the answer comes. This click ends here without exporting.
    actionAfterAuth = eActionStartExport;
    service->authenticateForWindow(host()->window());
    return;
  }
  startExport();
}

void NativeUploadViewController::progressCancelButtonClicked(QAbstractButton* sender) {
  (void)sender;
  // Only asks the service to cancel; the page's own flags are not touched here.
  if (NativeUploadServiceInterface* service = nativeUploadService()) service->cancelUpload();
}

// ---- Answers to the service ----

std::wstring NativeUploadViewController::fileTitle() { return ToWide(settingsInputTitleField()->text()); }

std::wstring NativeUploadViewController::fileDescription() {
  return ToWide(settingsInputDescriptionView()->toPlainText());
}

PrivacyTag_t NativeUploadViewController::filePrivacyTag() {
  QComboBox* popup = settingsPrivacyPopup();
  // With nothing selected, as in an empty menu, the tag is 0.
  return popup->currentIndex() < 0 ? 0 : static_cast<PrivacyTag_t>(popup->currentData().toInt());
}

void NativeUploadViewController::progressUpdateBytesRead(uint64_t bytesRead, uint64_t totalDataLength) {
  QProgressBar* bar = navViewController().progressViewIndicator();
  // A total of 0 gives an empty bar instead of a division by zero. For example, 3,000,000,000 of
  // 4,000,000,000 bytes is 0.75 and sets the bar to 750,000, although neither count fits its int
  // range.
  const double fraction =
      totalDataLength == 0 ? 0.0 : static_cast<double>(bytesRead) / static_cast<double>(totalDataLength);
  // The range is set before the value because QProgressBar ignores values outside its range; this
  // also ends the indeterminate state.
  bar->setRange(0, kProgressSteps);
  // The fraction is capped at 1, so a count above the total shows a full bar.
  bar->setValue(static_cast<int>(std::min(1.0, fraction) * kProgressSteps));
}

// Switching off restores the range only if the bar is indeterminate, so a bar already showing
// progress is left as it is.
void NativeUploadViewController::setProgressIndeterminate(bool indeterminate) {
  QProgressBar* bar = navViewController().progressViewIndicator();
  // A bar without range is the toolkit's indeterminate, animated bar.
  if (indeterminate)
    bar->setRange(0, 0);
  else if (bar->maximum() == 0)
    bar->setRange(0, kProgressSteps);
}
