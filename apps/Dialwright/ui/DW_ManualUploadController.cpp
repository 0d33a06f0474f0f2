/*
 * Runs a two-page assistant that collects the details of one gauge or dock, shows a preview
 * thumbnail and exports an upload bundle. The builder keeps the values. Typing in a page writes
 * straight into the builder's fields, button clicks call its methods, and refreshPages() carries
 * changes made in the builder back to the widgets. showForHudView() is the entry point: it copies
 * the view, resets the fields when the file differs, and makes the window and its pages. Preview
 * and export share thumbnail(), but only the preview gets an outline.
 */
#include "DW_ManualUploadController.h"

#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AK_Alert.h"
#include "AK_Modal.h"
#include "AK_OpenPanel.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "DW_AppUtilities.h"
#include "DW_UploadBundle.h"
#include "DW_ZipProgressMonitor.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "HUD_ValueData.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"

namespace dw_manual_upload {

// Holds the output folder as UTF-8 text. The constructor reads it and only the browse button
// writes it, so a folder typed by hand is not remembered.
constexpr char cExportFolderUrlKey[] = "exportFolderUrlKey";
const wchar_t* const cDefaultOwner = L"Talvex";
// Keep the window centred horizontally and its lower edge in place when the height changes.
constexpr uint64_t cWindowResizeAlignment = 18;

QString Text(const char* key) {
  return QString::fromStdString(base::string::Resource("Dialwright", key, __FILE__, __LINE__));
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// A copy of the drawing layer's picture as a toolkit image.
QImage ToQImage(const cg::Image_t& image) {
  // This image only borrows the pixels of the drawing layer's picture; copy() gives the result its
  // own, so it can outlive the source.
  QImage wrapped(image.Data(), image.Width(), image.Height(), image.Stride(), QImage::Format_ARGB32_Premultiplied);
  return wrapped.copy();
}

}  // namespace dw_manual_upload

// ---- The pages ----

QWidget* ManualUploadInputViewController::loadView() {
  namespace here = dw_manual_upload;
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  auto* form = new QFormLayout;
  mName = new QLineEdit(view);
  mDescription = new QPlainTextEdit(view);
  mDescription->setFixedHeight(60);
  mTags = new QPlainTextEdit(view);
  mTags->setFixedHeight(44);
  mOwner = new QLineEdit(view);
  mGuid = new QLineEdit(view);
  mGuid->setReadOnly(true);
  mGuid->setMinimumWidth(300);
  mGenerate = new QPushButton(here::Text("manual_upload_generate"), view);
  mCopy = new QPushButton(here::Text("manual_upload_copy"), view);
  auto* guidRow = new QHBoxLayout;
  guidRow->addWidget(mGuid, 1);
  guidRow->addWidget(mGenerate);
  guidRow->addWidget(mCopy);
  mDataTypes = new QComboBox(view);
  mBackground = new QPushButton(here::Text("manual_upload_background"), view);
  form->addRow(here::Text("manual_upload_name"), mName);
  form->addRow(here::Text("manual_upload_description"), mDescription);
  form->addRow(here::Text("manual_upload_tags"), mTags);
  form->addRow(here::Text("manual_upload_owner"), mOwner);
  form->addRow(here::Text("manual_upload_identifier"), guidRow);
  form->addRow(here::Text("manual_upload_thumbnail"), mDataTypes);
  form->addRow(QString(), mBackground);
  column->addLayout(form);
  mPreview = new QLabel(view);
  mPreview->setAlignment(Qt::AlignCenter);
  mPreview->setMinimumSize(512, 288);
  column->addWidget(mPreview, 1);

  // The view is the context object of these connections, so they end when the view is destroyed.
  // The handlers store the text without refreshing, which leaves the cursor alone while the user
  // types.
  QObject::connect(mName, &QLineEdit::textChanged, view, [this](const QString& text) {
    if (!mRefreshing) mBuilder.mName = text.toStdWString();
  });
  QObject::connect(mDescription, &QPlainTextEdit::textChanged, view, [this] {
    if (!mRefreshing) mBuilder.mDescription = mDescription->toPlainText().toStdWString();
  });
  QObject::connect(mTags, &QPlainTextEdit::textChanged, view, [this] {
    // Without the guard, a refresh that blanks the field for unset tags would come back here and
    // turn them into a set but empty string.
    if (!mRefreshing) mBuilder.mTags = mTags->toPlainText().toStdWString();
  });
  QObject::connect(mOwner, &QLineEdit::textChanged, view, [this](const QString& text) {
    if (!mRefreshing) mBuilder.mOwner = text.toStdWString();
  });
  QObject::connect(mGenerate, &QPushButton::clicked, view, [this] { mBuilder.generateGuidButtonClicked(); });
  QObject::connect(mCopy, &QPushButton::clicked, view, [this] { mBuilder.copyGuidButtonClicked(); });
  QObject::connect(mBackground, &QPushButton::clicked, view, [this] { mBuilder.backgroundButtonClicked(); });
  // The activated signal comes only from a user's choice, not from the clear and refill in
  // refresh(). It also comes when the same entry is picked again.
  QObject::connect(mDataTypes, &QComboBox::activated, view, [this](int index) {
    if (mRefreshing || index < 0) return;
    // The title is copied out before the click handler runs, because that handler ends in
    // refresh(), which empties and refills this box.
    mBuilder.mSelectedValueTypeTitle = mDataTypes->itemText(index).toStdWString();
    mBuilder.valueTypePopUpButtonClicked();
  });
  // A new page starts out showing what the builder already holds.
  refresh();
  return view;
}

// Copies the builder's values into the widgets. mRefreshing is set throughout, so the change
// signals sent on the way do not write back into the builder.
void ManualUploadInputViewController::refresh() {
  // The builder may refresh before loadView() has made the widgets; there is nothing to fill then.
  if (!mName) return;
  namespace here = dw_manual_upload;
  mRefreshing = true;
  // Setting the text moves the cursor and drops the undo history, so a field that already matches
  // is left untouched.
  if (mName->text().toStdWString() != mBuilder.mName) mName->setText(here::Q(mBuilder.mName));
  if (mDescription->toPlainText().toStdWString() != mBuilder.mDescription) {
    mDescription->setPlainText(here::Q(mBuilder.mDescription));
  }
  const std::wstring tags = mBuilder.mTags.value_or(L"");
  if (mTags->toPlainText().toStdWString() != tags) mTags->setPlainText(here::Q(tags));
  if (mOwner->text().toStdWString() != mBuilder.mOwner) mOwner->setText(here::Q(mBuilder.mOwner));
  mGuid->setText(here::Q(mBuilder.mGuid));
  mDataTypes->clear();
  for (const auto& title : mBuilder.mSupportedValueTypeTitles) mDataTypes->addItem(here::Q(title));
  // A title that is not in the list gives index -1, which leaves the box with no selection.
  mDataTypes->setCurrentIndex(mDataTypes->findText(here::Q(mBuilder.mSelectedValueTypeTitle)));
  mDataTypes->setHidden(mBuilder.mValueTypePopUpHidden);
  mBackground->setHidden(mBuilder.mBackgroundButtonHidden);
  const QImage& image = mBuilder.mPreviewThumbnailImage;
  // An empty pixmap clears the picture shown before.
  mPreview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  mRefreshing = false;
}

QWidget* ManualUploadOutputViewController::loadView() {
  namespace here = dw_manual_upload;
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  auto* row = new QHBoxLayout;
  mFolder = new QLineEdit(view);
  mFolder->setMinimumWidth(360);
  mBrowse = new QPushButton(here::Text("manual_upload_browse"), view);
  row->addWidget(new QLabel(here::Text("manual_upload_output_folder"), view));
  row->addWidget(mFolder, 1);
  row->addWidget(mBrowse);
  column->addLayout(row);
  mExport = new QPushButton(here::Text("manual_upload_export"), view);
  column->addWidget(mExport, 0, Qt::AlignRight);
  column->addStretch(1);
  QObject::connect(mFolder, &QLineEdit::textChanged, view, [this](const QString& text) {
    if (!mRefreshing) mBuilder.mOutputFolderPath = text.toStdWString();
  });
  QObject::connect(mBrowse, &QPushButton::clicked, view, [this] { mBuilder.outputFolderBrowseButtonClicked(); });
  QObject::connect(mExport, &QPushButton::clicked, view, [this] { mBuilder.exportButtonClicked(); });
  refresh();
  return view;
}

// Follows the input page's pattern: nothing before loadView(), no write-back while mRefreshing is
// set, and no setText() when the path already matches.
void ManualUploadOutputViewController::refresh() {
  if (!mFolder) return;
  mRefreshing = true;
  if (mFolder->text().toStdWString() != mBuilder.mOutputFolderPath) {
    mFolder->setText(dw_manual_upload::Q(mBuilder.mOutputFolderPath));
  }
  mRefreshing = false;
}

// ---- The builder ----

ManualUploadController::ManualUploadController() : ManualUploadController(Settings_t()) {}

// mSettings is initialised before the body runs, which defaults() relies on. With no stored folder
// the path starts empty.
ManualUploadController::ManualUploadController(Settings_t settings) : mSettings(std::move(settings)) {
  mOutputFolderPath = base::string::FromUtf8(defaults().StringForKey(dw_manual_upload::cExportFolderUrlKey).value_or(""));
}

// The pages work on this builder's fields, so their window is closed while those fields still
// exist.
ManualUploadController::~ManualUploadController() {
  if (mAssistantWindowController) mAssistantWindowController->closeWithoutAnimation();
}

// A store given in the settings takes precedence over the standard one.
fnd::UserDefaults_t& ManualUploadController::defaults() const {
  return mSettings.defaults ? *mSettings.defaults : fnd::UserDefaults_t::Standard();
}

void ManualUploadController::refreshPages() {
  if (mInputViewController) mInputViewController->refresh();
  if (mOutputViewController) mOutputViewController->refresh();
}

// Draws first and refreshes second, because the input page only shows the stored image. Call it
// after any change to the view, the value type or the background.
void ManualUploadController::remakePreview() {
  mPreviewThumbnailImage = makePreviewThumbnailImage();
  refreshPages();
}

// A null image removes the background. Others are converted to premultiplied ARGB, since
// thumbnail() hands the raw pixels to the drawing layer, which uses that layout.
void ManualUploadController::setBgImage(const QImage& image) {
  mBgImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  remakePreview();
}

// Runs its body once. mViewsLoaded also switches on the preview: until it is set,
// makePreviewThumbnailImage() returns a null image.
void ManualUploadController::loadViewsIfNeeded() {
  if (mViewsLoaded) return;
  mViewsLoaded = true;
  mInputViewController = std::make_shared<ManualUploadInputViewController>(*this);
  mOutputViewController = std::make_shared<ManualUploadOutputViewController>(*this);
}

void ManualUploadController::makeAssistantWindowController() {
  loadViewsIfNeeded();
  // The pages go with the window they were shown in: a new window gets new pages, which
  // show the values kept here.
  mInputViewController = std::make_shared<ManualUploadInputViewController>(*this);
  mOutputViewController = std::make_shared<ManualUploadOutputViewController>(*this);
  QWidget* parent = mSettings.parentWindow ? mSettings.parentWindow() : nullptr;
  mAssistantWindowController = std::make_shared<TYAssistantWindowController>(parent, std::wstring(L"Done"));
  mAssistantWindowController->setWindowResizeAlignment(dw_manual_upload::cWindowResizeAlignment);
  mAssistantWindowController->addAssistantViewControllers({mInputViewController, mOutputViewController});
}

// Showing the same file again keeps what the user typed; another file resets the fields and makes
// a new window. For example, showing "a", "a", "b" resets on the first and third call.
// mViewFileUrlSet makes the first call count as a change even when fileUrl is empty, so the window
// exists by the time it is shown below.
void ManualUploadController::showForHudView(hud::View_t* view, const std::optional<std::string>& fileUrl) {
  loadViewsIfNeeded();
  // The assistant works on a clone, so the demo data fed below does not reach the caller's view.
  // It is set before resetFields(), which already draws from it.
  mHudView = view ? view->Clone() : nullptr;
  if (!mViewFileUrlSet || fileUrl != mViewFileUrl) {
    resetFields();
    if (mAssistantWindowController) mAssistantWindowController->closeWithoutAnimation();
    makeAssistantWindowController();
  }
  mViewFileUrl = fileUrl;
  mViewFileUrlSet = true;
  if (auto* gauge = dynamic_cast<hud::Widget_t*>(mHudView.get())) {
    mSupportedValueTypeTitles = AppUtilities::supportedValueTypeTitles(*gauge);
    // The choice goes back to the first title on each showing, also when the file is the same.
    if (!mSupportedValueTypeTitles.empty()) mSelectedValueTypeTitle = mSupportedValueTypeTitles.front();
    mValueTypePopUpHidden = false;
  } else if (mHudView && dynamic_cast<hud::WidgetDock_t*>(mHudView.get())) {
    app::FeedTemplateDemoData(*mHudView, app::BundleDemoData());
    mValueTypePopUpHidden = true;
  } else {
    mValueTypePopUpHidden = true;
  }
  // Only a dock offers a custom background; for a gauge, or with no view, the button stays hidden.
  mBackgroundButtonHidden = dynamic_cast<hud::WidgetDock_t*>(mHudView.get()) == nullptr;
  // Comes after the value type and the demo data are settled, as the thumbnail depends on both.
  remakePreview();
  mAssistantWindowController->showView(mInputViewController.get());
  mAssistantWindowController->runAndIsModal(false);
  refreshPages();
}

// Leaves the output folder, the background and the selected value type as they are. The identifier
// is made anew, so each reset gives a different one.
void ManualUploadController::resetFields() {
  mName.clear();
  mTags = std::wstring();
  mDescription.clear();
  mOwner = dw_manual_upload::cDefaultOwner;
  mPreviewThumbnailImage = makePreviewThumbnailImage();
  mSupportedValueTypeTitles.clear();
  mGuid = base::string::FromUtf8(base::system::CreateStringGUID());
  refreshPages();
}

void ManualUploadController::setName(const std::wstring& name) {
  mName = name;
  refreshPages();
}
void ManualUploadController::setDescription(const std::wstring& description) {
  mDescription = description;
  refreshPages();
}
void ManualUploadController::setTags(const std::optional<std::wstring>& tags) {
  mTags = tags;
  refreshPages();
}
void ManualUploadController::setOwner(const std::wstring& owner) {
  mOwner = owner;
  refreshPages();
}
// Changes the folder for this builder only; the stored default stays as it was.
void ManualUploadController::setOutputFolderPath(const std::wstring& path) {
  mOutputFolderPath = path;
  refreshPages();
}
// Does not redraw the preview. That takes valueTypePopUpButtonClicked() or another call that ends
// in remakePreview().
void ManualUploadController::setSelectedValueTypeTitle(const std::wstring& title) {
  mSelectedValueTypeTitle = title;
  refreshPages();
}

void ManualUploadController::generateGuidButtonClicked() {
  mGuid = base::string::FromUtf8(base::system::CreateStringGUID());
  refreshPages();
}

void ManualUploadController::copyGuidButtonClicked() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdWString(mGuid));
}

// The hook is optional and its result is not used here; a new background enters through
// setBgImage().
void ManualUploadController::backgroundButtonClicked() {
  if (mSettings.chooseCustomBackground) mSettings.chooseCustomBackground();
}

void ManualUploadController::outputFolderBrowseButtonClicked() {
  auto panel = ak::OpenPanel_t::Make();
  panel->setCanChooseDirectories(true);
  panel->setCanChooseFiles(false);
  if (!mOutputFolderPath.empty()) panel->setDirectoryUrl(mOutputFolderPath);
  const long response = ak::RunSheetUntilAnswered(
      [&](auto answered) { panel->beginSheetModalForWidget(nullptr, std::move(answered)); }, ak::kModalResponseCancel);
  // Cancelling, or an answer without a folder, leaves both the current path and the stored one
  // unchanged.
  if (response != ak::kModalResponseOK || panel->URLs().empty()) return;
  mOutputFolderPath = panel->URLs().front();
  // Stored at once, so the next builder on the same defaults starts with this folder, even if
  // nothing is exported.
  defaults().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(mOutputFolderPath)),
                       dw_manual_upload::cExportFolderUrlKey);
  refreshPages();
}

void ManualUploadController::valueTypePopUpButtonClicked() { remakePreview(); }

// The selection is kept as the localized title shown in the box and turned into a type at each
// use, so it has to be one of the titles the value data knows.
hud::ValueDataType_t ManualUploadController::selectedValueType() const {
  return hud::ValueData_t::TypeFromLocalizedTitle(mSelectedValueTypeTitle);
}

std::vector<std::wstring> ManualUploadController::parsedTags() const { return app::ParseTags(mTags); }

// The validator decides and words the message; the callback only shows it as an alert.
bool ManualUploadController::validateInputData() {
  return app::ValidateInputData(mName, [this](const std::wstring& message, const std::optional<std::wstring>& info) {
    showAlertWithMessage(message, info);
  });
}

bool ManualUploadController::validateOutputFolder() {
  return app::ValidateOutputFolder(mOutputFolderPath,
                                   [this](const std::wstring& message, const std::optional<std::wstring>& info) {
                                     showAlertWithMessage(message, info);
                                   });
}

void ManualUploadController::showAlertWithMessage(const std::wstring& message, const std::optional<std::wstring>& infoText) {
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(message);
  if (infoText) alert->setInformativeText(*infoText);
  alert->addButtonWithTitle(std::wstring());
  alert->runModal();
}

// Draws the view afresh on each call, without the outline. The background borrows mBgImage's
// pixels, so it must not be kept beyond this call.
std::optional<cg::Image_t> ManualUploadController::thumbnail() {
  std::optional<cg::Image_t> background;
  if (!mBgImage.isNull()) {
    // Wrapped, not copied: nothing writes to the picture.
    background = cg::Image_t::Wrap(const_cast<uchar*>(mBgImage.constBits()), mBgImage.width(), mBgImage.height(),
                                   static_cast<int>(mBgImage.bytesPerLine()));
  }
  return app::MakeThumbnailImage(mHudView.get(), selectedValueType(), background ? &*background : nullptr,
                                 app::BundleDemoData());
}

QImage ManualUploadController::makeThumbnailImage() {
  const std::optional<cg::Image_t> image = thumbnail();
  // No drawing becomes a null image, which the preview label shows as blank.
  return image ? dw_manual_upload::ToQImage(*image) : QImage();
}

QImage ManualUploadController::makePreviewThumbnailImage() {
  if (!mViewsLoaded) return QImage();
  QImage image = makeThumbnailImage();
  if (image.isNull()) return image;
  // Wraps the pixels of the image returned below, so the outline is drawn straight into it. The
  // image is a copy of its own, so the exported thumbnail is not affected.
  cg::Image_t wrapped = cg::Image_t::Wrap(image.bits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
  app::OutlineThumbnail(wrapped);
  return image;
}

// Takes the fields as they stand in the builder, which the pages keep up to date with each
// keystroke. The tags go along as typed, not parsed.
void ManualUploadController::exportButtonClicked() {
  app::UploadBundleFields_t fields;
  fields.name = mName;
  fields.description = mDescription;
  fields.tags = mTags;
  fields.owner = mOwner;
  fields.guid = mGuid;
  fields.outputFolderPath = mOutputFolderPath;
  const auto alert = [this](const std::wstring& message, const std::optional<std::wstring>& info) {
    showAlertWithMessage(message, info);
  };
  // The checks come first, so a thumbnail is drawn only for an export that can go ahead.
  if (!app::ValidateInputData(fields.name, alert) || !app::ValidateOutputFolder(fields.outputFolderPath, alert)) return;
  // The thumbnail is drawn again here instead of reusing the preview, which carries the outline.
  // The progress monitor is a member, so it lives on after this call returns.
  app::ExportUploadBundle(fields, mHudView.get(), thumbnail(), alert, mZipProgressMonitor);
}
