/*
 * Runs the row and detail panel of one image component: it shows the component's colour style,
 * colour, transparency, position and image file, and writes edits straight back to it. The widgets
 * are built first, then filled from the component, and the Qt signals are connected after that.
 * Each edit locks the weak component pointer, changes the component and posts a notification; once
 * the component is gone, edits do nothing. Typed text is checked first, and a refused entry falls
 * back to the text remembered for that field. A new image file is announced by a notification that
 * this controller also observes to refresh its own row.
 */
#include "DW_GraphicElementViewController.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_OpenPanel.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "DW_AppDelegateIntf.h"
#include "DW_AppUtilities.h"
#include "DW_Controls.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "DW_ResourceIcons.h"
#include "FND_RunLoop.h"
#include "GUI_SmartAlert.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "NOTIFICATION_Center.h"

namespace dw_graphic_element_view_controller {

QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// A whole number as the "#" formatters read it: any decimal number, its fraction dropped.
std::optional<double> ParseWhole(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return std::trunc(value);
}

// Rounds to the nearest whole number, where ParseWhole drops the fraction: a stored 12.7 is shown
// as "13".
QString WholeText(double value) { return QString::number(static_cast<long long>(std::nearbyint(value))); }

}  // namespace dw_graphic_element_view_controller

// mFocusWatcher is both the focus filter of the text fields and the context object of the signal
// connections. It is declared after mView, so it is destroyed first and takes those connections
// with it before the widgets go.
GraphicElementViewController::GraphicElementViewController(std::weak_ptr<hud::ImageComponent_t> component,
                                                           long componentListIndex)
    : ElementViewController(componentListIndex),
      mImageComponentPtr(std::move(component)),
      mView(new QWidget),
      mFocusWatcher(MakeFocusInWatcher([this](QObject* field) { controlTextDidBeginEditing(field); })) {
  using dw_graphic_element_view_controller::Crl;
  // Has to run first: the lines below write through widget pointers that are null until it has
  // created the widgets.
  buildView();
  mColorModeLabel->setText(Crl("color_mode"));
  mTransparencyLabel->setText(Crl("transparency"));
  mPositionLabel->setText(Crl("position"));
  mSourceLabel->setText(Crl("source"));
  mChooseButton->setText(Crl("choose_ellipsis"));
  mOpenButton->setText(Crl("IDS_CRL_135"));
  mTransparencySlider->setValue(0);
  mTransparencyTextField->setText("0");
  mColorWell->setAction([this] { setCustomColor(); });
  mDeleteButton->setHidden(true);
  // The pop-up needs its titles before syncWithComponent can find the current style's title among
  // them.
  setColorModePopUp();
  syncWithComponent();
  syncWithFile();
  announce(false);
  announce(true);

  // Connections made with this context end when the watcher is destroyed, so their lambdas, which
  // hold a raw this, are not called after that.
  QObject* context = mFocusWatcher.get();
  QObject::connect(mColorModePopUpButton, &QComboBox::activated, context, [this] { setColorMode(); });
  ConnectSliderMoves(mTransparencySlider, context, [this] { setTransparency(); });
  // textEdited reports only what the user types, not setText. The handlers can therefore rewrite a
  // field's text without calling themselves again.
  for (QLineEdit* field : {mTransparencyTextField.data(), mXCoordinate.data(), mYCoordinate.data()}) {
    QObject::connect(field, &QLineEdit::textEdited, context, [this, field] { controlTextDidChange(field); });
    // The filter is what leads to controlTextDidBeginEditing, which remembers the text a refused
    // entry goes back to.
    field->installEventFilter(context);
  }
  mXStepper->setAction([this] { xStepperClicked(); });
  mYStepper->setAction([this] { yStepperClicked(); });
  QObject::connect(mChooseButton, &QPushButton::clicked, context, [this] { chooseGraphic(); });
  QObject::connect(mOpenButton, &QPushButton::clicked, context, [this] { openGraphic(); });
  QObject::connect(mDeleteButton, &QPushButton::clicked, context, [this] { deleteComponent(); });
  // No sender is filtered out, so the notification this controller posts in useImageFile arrives
  // here too. That is how its own title, picture and open button get refreshed, since useImageFile
  // does not call syncWithFile.
  for (const char* name : {cGaugeImageDidChangeNotification, cGaugeImagePathDidChangeNotification}) {
    notification::DefaultCenter().AddObserver(name, this, [this](const auto&) { syncWithFile(); });
  }
}

// The observer callbacks hold a raw this, so they must be removed before the object is gone.
GraphicElementViewController::~GraphicElementViewController() { notification::DefaultCenter().RemoveObserver(this); }

// Creates the widgets without texts or handlers; the constructor adds both. The detail widgets are
// children of the details widget, which belongs to the view, so mView owns them and the QPointer
// members merely refer to them.
void GraphicElementViewController::buildView() {
  QWidget* view = mView.get();
  QVBoxLayout* column = BuildElementRowColumn(view, mViewImage, mViewLabel, mDeleteButton);

  auto* details = new QWidget(view);
  column->addWidget(details);
  auto* grid = new QGridLayout(details);
  grid->setContentsMargins(12, 0, 12, 6);
  int row = 0;
  const auto line = [&](QPointer<QLabel>& label, std::initializer_list<QWidget*> widgets) {
    label = AddElementLine(grid, row, details, widgets);
  };
  mColorModePopUpButton = new QComboBox(details);
  mColorWell = new ColorWell(details);
  line(mColorModeLabel, {mColorModePopUpButton, mColorWell});
  mTransparencySlider = new QSlider(Qt::Horizontal, details);
  // The slider counts whole percent, while the component stores a fraction from 0 to 1. The
  // setters below divide by 100 on the way in.
  mTransparencySlider->setRange(0, 100);
  mTransparencyTextField = new QLineEdit(details);
  mTransparencyTextField->setFixedWidth(44);
  line(mTransparencyLabel, {mTransparencySlider, mTransparencyTextField});
  mXCoordinate = new QLineEdit(details);
  mXCoordinate->setFixedWidth(56);
  mXStepper = new Stepper(details);
  mYCoordinate = new QLineEdit(details);
  mYCoordinate->setFixedWidth(56);
  mYStepper = new Stepper(details);
  line(mPositionLabel, {mXCoordinate, mXStepper, mYCoordinate, mYStepper});
  mChooseButton = new QPushButton(details);
  mOpenButton = new QPushButton(details);
  line(mSourceLabel, {mChooseButton, mOpenButton});
}

// The result is empty once the component has been destroyed, so callers have to lock it and check.
std::weak_ptr<hud::Component_t> GraphicElementViewController::componentPtr() const {
  return mImageComponentPtr.lock();
}

void GraphicElementViewController::postChange() {
  notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

// Called in pairs around a change, false before it and true after it. Without an observer the call
// does nothing.
void GraphicElementViewController::announce(bool did) {
  if (mKeyObserver) mKeyObserver("isCustomColorMode", did);
}

// Reads the pop-up, not the component, and compares titles. It therefore depends on the style map
// using the same localised text for the custom style as the "custom" resource.
bool GraphicElementViewController::isCustomColorMode() const {
  return mColorModePopUpButton &&
         mColorModePopUpButton->currentText() == dw_graphic_element_view_controller::Crl("custom");
}

// The two parts are joined without a separator, so the base folder has to end in one: "/g/" and
// "images/a.png" give "/g/images/a.png". The result is empty when the component is gone.
std::wstring GraphicElementViewController::imageFilePath() const {
  const auto image = mImageComponentPtr.lock();
  return image ? image->BaseFolder() + image->ImagePath() : std::wstring();
}

// ---- Refreshing ----

void GraphicElementViewController::setColorModePopUp() {
  // Clearing first lets the method be called again without doubling the entries. With the
  // component gone the pop-up stays empty.
  mColorModePopUpButton->clear();
  if (!mImageComponentPtr.lock()) return;
  for (const auto& [style, title] : hud::Component_t::ColorStyleToLocalizedStringMap()) {
    mColorModePopUpButton->addItem(QString::fromStdWString(title));
  }
}

// Copies the component's values into the controls and posts nothing. When the component is gone,
// the controls keep what they last showed.
void GraphicElementViewController::syncWithComponent() {
  using dw_graphic_element_view_controller::WholeText;
  const auto image = mImageComponentPtr.lock();
  if (!image) return;
  const auto& styles = hud::Component_t::ColorStyleToLocalizedStringMap();
  const auto found = styles.find(image->ColorStyle());
  // A style without a title in the map, or a title missing from the pop-up, leaves the selection
  // as it is. setCurrentIndex does not emit activated, so selecting here does not run
  // setColorMode.
  if (found != styles.end()) {
    const int index = mColorModePopUpButton->findText(QString::fromStdWString(found->second));
    if (index >= 0) mColorModePopUpButton->setCurrentIndex(index);
  }
  const base::graphics::Color_t color = image->Color();
  mColorWell->setColor(QColor(color.r, color.g, color.b, color.a));
  const int percent = static_cast<int>(std::trunc(image->Transparency() * 100));
  mTransparencySlider->setValue(percent);
  mTransparencyTextField->setText(QString::number(percent));
  const base::graphics::Rect_t frame = image->Frame();
  mXCoordinate->setText(WholeText(frame.x));
  mYCoordinate->setText(WholeText(frame.y));
  // The limits let the image move beyond the gauge by its own size. For an image 50 wide in a
  // gauge 200 wide, x runs from -50 to 250. controlTextDidChange checks typed coordinates against
  // these limits; without a preview gauge the earlier ones stay.
  if (const auto* gauge = PreviewGauge()) {
    const base::graphics::Rect_t bounds = gauge->Frame();
    mXStepper->setMinValue(std::trunc(-frame.width));
    mXStepper->setMaxValue(std::trunc(bounds.width + frame.width));
    mYStepper->setMinValue(std::trunc(-frame.height));
    mYStepper->setMaxValue(std::trunc(bounds.height + frame.height));
  }
  // The steppers start from the numbers shown, not from the frame: an x of 12.6 is shown as "13",
  // and the next step counts from 13.
  mXStepper->setIntValue(static_cast<int>(dw_graphic_element_view_controller::ParseWhole(mXCoordinate->text()).value_or(0)));
  mYStepper->setIntValue(static_cast<int>(dw_graphic_element_view_controller::ParseWhole(mYCoordinate->text()).value_or(0)));
}

// A file that cannot be loaded gives a null pixmap, which clears the picture instead of being
// scaled. Other pictures are fitted into 20 by 20 with their proportions kept: 100 by 50 becomes
// 20 by 10.
void GraphicElementViewController::showIcon(const QString& path) {
  const QPixmap icon(path);
  mViewImage->setPixmap(icon.isNull() ? QPixmap() : icon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void GraphicElementViewController::setViewLabel() {
  using dw_graphic_element_view_controller::Crl;
  if (!mImageComponentPtr.lock()) return;
  // isFile is stricter than a test for existence: with an empty image path the joined path is just
  // the base folder, which exists but is no image.
  const QFileInfo file(QString::fromStdWString(imageFilePath()));
  if (file.isFile()) {
    // mHasImage tells updateViewIsExpanded to leave the picture alone, and the empty icon name
    // goes with it: a name is kept only while a built-in icon is shown.
    mHasImage = true;
    mIconName.clear();
    mViewLabel->setText(QString::fromStdString(
        base::string::Resource("crl", "graphic_xyz", __FILE__, __LINE__, file.fileName().toStdString())));
    showIcon(file.filePath());
  } else {
    mHasImage = false;
    mViewLabel->setText(Crl("graphic"));
    // This is the icon of a collapsed row; updateViewIsExpanded swaps it for the other one when
    // the row opens.
    mIconName = L"Icn_Image_Dark.pdf";
    showIcon(QString::fromStdWString(app::IconResourcePath(mIconName)));
  }
}

// The open button is usable only while the image file exists on disk. The file is looked up anew
// on each call, so a file that has since appeared or vanished is noticed at the next image
// notification.
void GraphicElementViewController::syncWithFile() {
  setViewLabel();
  mOpenButton->setEnabled(false);
  if (mImageComponentPtr.lock() && QFileInfo(QString::fromStdWString(imageFilePath())).isFile()) {
    mOpenButton->setEnabled(true);
  }
}

// The delete button shows only in the expanded row. The icon follows the expansion only when no
// image file is shown; otherwise the row keeps the picture that setViewLabel loaded.
void GraphicElementViewController::updateViewIsExpanded(bool expanded) {
  mDeleteButton->setHidden(!expanded);
  if (mHasImage) return;
  mIconName = expanded ? L"Icn_Image.pdf" : L"Icn_Image_Dark.pdf";
  showIcon(QString::fromStdWString(app::IconResourcePath(mIconName)));
}

// ---- Editing ----

void GraphicElementViewController::setColorMode() {
  // Runs when the user picks an entry in the pop-up. The title is translated back into a style, so
  // the entries have to be titles from the component's own map.
  const auto image = mImageComponentPtr.lock();
  if (!image) return;
  using Style = hud::Component_t::ColorStyle_t;
  const Style style =
      hud::Component_t::ColorStyleFromLocalizedString(mColorModePopUpButton->currentText().toStdWString());
  // Picking the style already in use ends here: the colour is left alone, and neither the observer
  // nor the notification centre hears of it.
  if (style == image->ColorStyle()) return;
  announce(false);
  image->ColorStyle(style);
  TakeStyleColor(*image, mColorWell);
  postChange();
  announce(true);
}

void GraphicElementViewController::setCustomColor() {
  const auto image = mImageComponentPtr.lock();
  if (!image) return;
  image->CustomColor(WellColor(mColorWell));
  postChange();
}

// The slider leads here: its value goes to the text field and, divided by 100, to the component,
// so 50 is stored as 0.5. Writing the field with setText does not come back through
// controlTextDidChange.
void GraphicElementViewController::setTransparency() {
  const auto image = mImageComponentPtr.lock();
  if (!image) return;
  const int percent = mTransparencySlider->value();
  mTransparencyTextField->setText(QString::number(percent));
  image->Transparency(static_cast<double>(static_cast<float>(percent) / 100.0f));
  postChange();
}

// Takes text from controlTextDidChange: "0", a number already checked to lie from 0 to 100, or the
// remembered text. Text that holds no number counts as 0.
void GraphicElementViewController::updateTransparencyWithValue(const QString& value) {
  const auto image = mImageComponentPtr.lock();
  if (!image) return;
  const int percent = static_cast<int>(dw_graphic_element_view_controller::ParseWhole(value).value_or(0));
  mTransparencySlider->setValue(percent);
  ShowFieldText(mTransparencyTextField, QString::number(percent));
  // The accepted text becomes the one a later refusal returns to. The argument may be a reference
  // to mOriginalTransparency itself, so that member must not be cleared or changed earlier in this
  // method.
  mOriginalTransparency = value;
  image->Transparency(static_cast<double>(static_cast<float>(percent) / 100.0f));
  postChange();
}

// The common path of typed coordinates and stepper clicks. It does no range check of its own;
// controlTextDidChange does that for typed text before calling.
void GraphicElementViewController::updateCoordinate(QLineEdit* field, Stepper* stepper, const QString& value) {
  using dw_graphic_element_view_controller::ParseWhole;
  const auto image = mImageComponentPtr.lock();
  if (!image || !field) return;
  ShowFieldText(field, value);
  // The stepper takes whole numbers while the frame below keeps a fraction: typing "12.5" sets the
  // stepper to 12 and the coordinate to 12.5.
  if (stepper) stepper->setIntValue(static_cast<int>(ParseWhole(field->text()).value_or(0)));
  // Starting from the present frame keeps the width and height; only the position is replaced.
  // toFloat gives 0 for text that is no number.
  base::graphics::Rect_t frame = image->Frame();
  frame.x = static_cast<double>(mXCoordinate->text().trimmed().toFloat());
  frame.y = static_cast<double>(mYCoordinate->text().trimmed().toFloat());
  image->Frame(frame);
  image->NeedsDisplay(true);
  if (field == mXCoordinate) {
    mOriginalXCoordinate = value;
  } else {
    mOriginalYCoordinate = value;
  }
  postChange();
}

// The stepper has already changed its value when this runs, so the value is read from it and then
// applied like a typed one.
void GraphicElementViewController::xStepperClicked() {
  updateCoordinate(mXCoordinate, mXStepper, QString::number(mXStepper->intValue()));
}

void GraphicElementViewController::yStepperClicked() {
  updateCoordinate(mYCoordinate, mYStepper, QString::number(mYStepper->intValue()));
}

// Remembers a field's text as it gains the focus. Without this, a refusal right after the first
// keystroke would have no text to go back to, because syncWithComponent does not set these
// members.
void GraphicElementViewController::controlTextDidBeginEditing(QObject* field) {
  if (field == mXCoordinate) mOriginalXCoordinate = mXCoordinate->text();
  if (field == mYCoordinate) mOriginalYCoordinate = mYCoordinate->text();
  if (field == mTransparencyTextField) mOriginalTransparency = mTransparencyTextField->text();
}

// Runs on each keystroke, not at the end of the editing, so the component follows the typing and
// every intermediate text has to pass the checks.
void GraphicElementViewController::controlTextDidChange(QObject* field) {
  using dw_graphic_element_view_controller::ParseWhole;
  if (!field) return;
  if (field == mXCoordinate || field == mYCoordinate) {
    QLineEdit* edit = field == mXCoordinate ? mXCoordinate.data() : mYCoordinate.data();
    Stepper* stepper = field == mXCoordinate ? mXStepper.data() : mYStepper.data();
    const QString text = edit->text();
    // An emptied field counts as 0 at once and shows "0" rather than staying blank.
    if (text.isEmpty()) {
      updateCoordinate(edit, stepper, "0");
      return;
    }
    // Each accepted text becomes the new fallback. Typing "12x" accepts "1" and "12", then refuses
    // "12x" and shows "12" again.
    const auto whole = ParseWhole(text);
    if (whole && *whole >= stepper->minValue() && *whole <= stepper->maxValue()) {
      updateCoordinate(edit, stepper, text);
    } else {
      // Only the text is put back: the stepper and the component still hold the last accepted
      // value, so there is nothing to apply or to post.
      edit->setText(field == mXCoordinate ? mOriginalXCoordinate : mOriginalYCoordinate);
    }
    return;
  }
  if (field == mTransparencyTextField) {
    const QString text = mTransparencyTextField->text();
    if (text.isEmpty()) {
      updateTransparencyWithValue("0");
      return;
    }
    // The fraction is dropped before the value is used: "45.8" becomes "45". A refused text such
    // as "150" goes back through updateTransparencyWithValue, so unlike a refused coordinate it
    // applies the remembered value again and posts a change.
    const auto whole = ParseWhole(text);
    if (whole && *whole >= 0 && *whole <= 100) {
      updateTransparencyWithValue(dw_graphic_element_view_controller::WholeText(*whole));
    } else {
      updateTransparencyWithValue(mOriginalTransparency);
    }
  }
}

// ---- The image file ----

void GraphicElementViewController::chooseGraphic() {
  const auto image = mImageComponentPtr.lock();
  if (!image) return;
  auto panel = ak::OpenPanel_t::Make();
  panel->setTitle(base::string::Resource(L"Dialwright", L"select_an_image", __FILE__, __LINE__));
  panel->setPrompt(base::string::Resource(L"crl", L"import", __FILE__, __LINE__));
  panel->setAllowedFileTypes({L"png"});
  // The panel opens in the "images" folder beside the gauge file, or else in the gauge's own
  // folder. If there is no gauge file, or neither folder exists, no starting folder is set.
  if (const auto gauge = app::AppDelegate().currentFileUrl()) {
    const QString folder = QFileInfo(QString::fromStdString(*gauge)).absolutePath();
    if (QFileInfo(folder + "/images").isDir()) {
      panel->setDirectoryUrl((folder + "/images").toStdWString());
    } else if (QFileInfo(folder).isDir()) {
      panel->setDirectoryUrl(folder.toStdWString());
    }
  }
  // The captured image is a strong reference that keeps the component alive while the callback is
  // held, so useImageFile can still lock its weak pointer when the user answers.
  panel->beginSheetModalForWidget(mView.get(), [this, panel, image](long response) {
    if (response != ak::kModalResponseOK || panel->URLs().empty()) return;
    useImageFile(base::string::ToUtf8(panel->URLs().front()));
  });
}

// The image is copied first and the component changed only after that has worked, so a failure
// leaves the old picture in place. A missing gauge file and a failed copy both leave relative
// unset and end in the same alert.
bool GraphicElementViewController::useImageFile(const std::string& path) {
  const auto image = mImageComponentPtr.lock();
  if (!image) return false;
  const auto gauge = app::AppDelegate().currentFileUrl();
  std::string error;
  std::optional<std::string> relative;
  std::string folder;
  if (gauge) {
    folder = QFileInfo(QString::fromStdString(*gauge)).absolutePath().toStdString();
    relative = AppUtilities::copyImageFromUrl(path, folder, &error);
  } else {
    // No gauge file yet: there is no folder to place the image in.
    error = base::string::Resource("Dialwright", "the_gauge_has_no_folder_yet", __FILE__, __LINE__);
  }
  if (!relative) {
    ak::Error_t alertError;
    alertError.domain = L"Dialwright";
    alertError.localizedDescription = base::string::FromUtf8(error);
    auto alert = NSAlertGUIAdditions::gui_alertWithError(&alertError);
    // The alert is posted to the run loop and opens after this method has returned, which matters
    // because chooseGraphic calls it from within the open panel's own callback. The QPointer
    // becomes null if the view is destroyed in between.
    QPointer<QWidget> window = mView.get();
    fnd::RunLoop_t::Main().Post([alert, window] { alert->beginSheetModalForWidget(window, nullptr); });
    return false;
  }
  // The slash is added because absolutePath returns the folder without one and imageFilePath adds
  // no separator. Folder and path are both set before the notification, as its observers read the
  // two together.
  image->BaseImagePath(base::string::FromUtf8(folder + "/"));
  image->ImagePath(base::string::FromUtf8(*relative));
  image->NeedsDisplay(true);
  notification::DefaultCenter().PostNotification(cGaugeImagePathDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(this));
  return true;
}

// Does not look whether the file exists; syncWithFile keeps the button disabled when it does not.
void GraphicElementViewController::openGraphic() {
  if (!mImageComponentPtr.lock()) return;
  app::AppDelegate().openGraphicsEditorWithFileUrl(base::string::ToUtf8(imageFilePath()));
}

// ---- Accessors ----

QPushButton* GraphicElementViewController::deleteButton() const { return mDeleteButton; }
// The accessors lend widgets that the view owns. The members are QPointers, so an accessor returns
// null once its widget has been destroyed.
QLabel* GraphicElementViewController::viewLabel() const { return mViewLabel; }
QLabel* GraphicElementViewController::viewImage() const { return mViewImage; }
QComboBox* GraphicElementViewController::colorModePopUpButton() const { return mColorModePopUpButton; }
ColorWell* GraphicElementViewController::colorWell() const { return mColorWell; }
QSlider* GraphicElementViewController::transparencySlider() const { return mTransparencySlider; }
QLineEdit* GraphicElementViewController::transparencyTextField() const { return mTransparencyTextField; }
QLineEdit* GraphicElementViewController::xCoordinate() const { return mXCoordinate; }
QLineEdit* GraphicElementViewController::yCoordinate() const { return mYCoordinate; }
Stepper* GraphicElementViewController::xStepper() const { return mXStepper; }
Stepper* GraphicElementViewController::yStepper() const { return mYStepper; }
QPushButton* GraphicElementViewController::chooseButton() const { return mChooseButton; }
QPushButton* GraphicElementViewController::openButton() const { return mOpenButton; }
