/*
 * Builds the widgets of one text element's panel, hands them to a CustomTextElementControl that
 * does the editing, and puts a notice to the key observer before and after that control's handling
 * of the two mode pop-ups. The constructor fixes the order: widgets, "will" connections, control,
 * "did" connections, because Qt runs directly connected slots in the order of their connection. A
 * finished change of the text mode also passes through followMode, which enables either the check
 * boxes or the text field. The widgets live in the tree under mView and are referred to through
 * QPointer.
 */
#include "DW_TextElementViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "BASE_String.h"
#include "DW_Controls.h"
#include "DW_CustomTextElementControl.h"
#include "DW_ResourceIcons.h"
#include "HUD_TextComponent.h"

namespace dw_text_element_view_controller {

// Looks the key up in the "crl" table and converts the text for Qt. The file and line passed along
// are those of this helper, whoever calls it.
QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

}  // namespace dw_text_element_view_controller

TextElementViewController::TextElementViewController(std::weak_ptr<hud::TextComponent_t> component,
                                                     long componentListIndex)
    : ElementViewController(componentListIndex), mTextComponentPtr(std::move(component)), mView(new QWidget) {
  buildView();
  QWidget* view = mView.get();
  // The observable properties are announced around the control's own handling of the
  // pop-ups: the "will" notice is connected before the control, the "did" notice after.
  QObject::connect(mModePopUpButton, &QComboBox::activated, view, [this] { announce("isAutoMode", false); });
  // The activated signal comes from a user's choice, even of the item already shown, and not from
  // setCurrentIndex. Filling the pop-ups in code therefore announces nothing.
  QObject::connect(mColorModePopUpButton, &QComboBox::activated, view,
                   [this] { announce("isCustomColorMode", false); });

  // colorWellAction and connectActions keep their defaults, so the control connects the actions
  // itself and the colour well runs its setCustomColor.
  TextElementControl::Controls_t c;
  c.typeLabel = mTypeLabel;
  c.typePopUpButton = mTypePopUpButton;
  c.fontLabel = mFontLabel;
  c.fontPopUpButton = mFontPopUpButton;
  c.alignmentLabel = mAlignmentLabel;
  c.horizontalAlignmentControl = mHorizontalAlignmentControl;
  c.verticalAlignmentControl = mVerticalAlignmentControl;
  c.fontSizeLabel = mFontSizeLabel;
  c.fontSizeComboBox = mFontSizeComboBox;
  c.colorModeLabel = mColorModeLabel;
  c.colorModePopUpButton = mColorModePopUpButton;
  c.colorWell = mColorWell;
  c.transparencyLabel = mTransparencyLabel;
  c.transparencySlider = mTransparencySlider;
  c.transparencyTextField = mTransparencyTextField;
  c.positionLabel = mPositionLabel;
  c.xCoordinate = mXCoordinate;
  c.yCoordinate = mYCoordinate;
  c.deleteButton = mDeleteButton;
  c.xStepper = mXStepper;
  c.yStepper = mYStepper;
  CustomTextElementControl::TextControls_t t;
  t.viewLabel = mViewLabel;
  t.modeLabel = mModeLabel;
  t.modePopUpButton = mModePopUpButton;
  t.textLabel = mTextLabel;
  t.textValue = mTextValue;
  t.displayLabel = mDisplayLabel;
  t.valueCheckBox = mValueCheckBox;
  t.unitCheckBox = mUnitCheckBox;
  t.labelCheckBox = mLabelCheckBox;
  // isAutoMode, followMode and syncWithComponent use mCustomTextElement without a null check, so
  // none of them may run before this point.
  mCustomTextElement = std::make_unique<CustomTextElementControl>(mTextComponentPtr, c, t);
  mCustomTextElement->initControls();

  // By now the control has handled the choice, so followMode, run inside announce, reads the new
  // mode. Connected before the control, it would enable the widgets of the old mode.
  QObject::connect(mModePopUpButton, &QComboBox::activated, view, [this] { announce("isAutoMode", true); });
  QObject::connect(mColorModePopUpButton, &QComboBox::activated, view,
                   [this] { announce("isCustomColorMode", true); });
  QObject::connect(mDeleteButton, &QPushButton::clicked, view, [this] { deleteComponent(); });
  // No observer can be set until the constructor has returned, so these notices reach nobody.
  // Their effect is the followMode call of "isAutoMode" with true, which gives the boxes and the
  // field their first enabled state.
  for (const char* key : {"isAutoMode", "isCustomColorMode"}) {
    announce(key, false);
    announce(key, true);
  }
}

// Defined here because the header only declares CustomTextElementControl, and its unique_ptr needs
// the complete type to delete it.
TextElementViewController::~TextElementViewController() {
  // The control goes first: it observes notifications and refers to the view's controls.
  mCustomTextElement.reset();
}

void TextElementViewController::buildView() {
  QWidget* view = mView.get();
  // The icon, the title and the delete button come from this shared helper. The constructor uses
  // them right afterwards, so buildView has to run first.
  QVBoxLayout* column = BuildElementRowColumn(view, mViewImage, mViewLabel, mDeleteButton);

  mDetails = new QWidget(view);
  column->addWidget(mDetails);
  auto* grid = new QGridLayout(mDetails);
  grid->setContentsMargins(12, 0, 12, 6);
  int row = 0;
  const auto line = [&](QLabel*& label, std::initializer_list<QWidget*> widgets) {
    label = AddElementLine(grid, row, mDetails, widgets);
  };
  // The lambda takes a reference to a plain QLabel pointer, to which a QPointer member cannot
  // bind. Each row therefore goes through this variable and is copied to its member before the
  // next row overwrites it.
  QLabel* label = nullptr;

  mModePopUpButton = new QComboBox(mDetails);
  line(label, {mModePopUpButton});
  mModeLabel = label;
  mTextValue = new QLineEdit(mDetails);
  line(label, {mTextValue});
  mTextLabel = label;
  mValueCheckBox = new QCheckBox(mDetails);
  mUnitCheckBox = new QCheckBox(mDetails);
  mLabelCheckBox = new QCheckBox(mDetails);
  line(label, {mLabelCheckBox, mValueCheckBox, mUnitCheckBox});
  mDisplayLabel = label;
  mTypePopUpButton = new QComboBox(mDetails);
  line(label, {mTypePopUpButton});
  mTypeLabel = label;
  mFontPopUpButton = new QComboBox(mDetails);
  line(label, {mFontPopUpButton});
  mFontLabel = label;
  mHorizontalAlignmentControl = new SegmentedControl({"\u21e4", "\u2194", "\u21e5"}, mDetails);
  mVerticalAlignmentControl = new SegmentedControl({"\u2912", "\u2195", "\u2913"}, mDetails);
  line(label, {mHorizontalAlignmentControl, mVerticalAlignmentControl});
  mAlignmentLabel = label;
  mFontSizeComboBox = new QComboBox(mDetails);
  mFontSizeComboBox->setEditable(true);
  line(label, {mFontSizeComboBox});
  mFontSizeLabel = label;
  mColorModePopUpButton = new QComboBox(mDetails);
  mColorWell = new ColorWell(mDetails);
  line(label, {mColorModePopUpButton, mColorWell});
  mColorModeLabel = label;
  mTransparencySlider = new QSlider(Qt::Horizontal, mDetails);
  mTransparencySlider->setRange(0, 100);
  mTransparencyTextField = new QLineEdit(mDetails);
  mTransparencyTextField->setFixedWidth(44);
  line(label, {mTransparencySlider, mTransparencyTextField});
  mTransparencyLabel = label;
  mXCoordinate = new QLineEdit(mDetails);
  mXCoordinate->setFixedWidth(56);
  mXStepper = new Stepper(mDetails);
  mYCoordinate = new QLineEdit(mDetails);
  mYCoordinate->setFixedWidth(56);
  mYStepper = new Stepper(mDetails);
  line(label, {mXCoordinate, mXStepper, mYCoordinate, mYStepper});
  mPositionLabel = label;
}

// Going through lock turns an expired component into an empty pointer, so the caller's own lock
// gives null as well.
std::weak_ptr<hud::Component_t> TextElementViewController::componentPtr() const { return mTextComponentPtr.lock(); }

// Re-reading the component can change the mode shown without an activated signal, so the enabled
// state is brought up to date by hand. The key observer is not told of such a change.
void TextElementViewController::syncWithComponent() {
  mCustomTextElement->syncWithComponent();
  followMode();
}

void TextElementViewController::updateViewIsExpanded(bool expanded) {
  mIconName = expanded ? L"Icn_Text.pdf" : L"Icn_Text_Dark.pdf";
  if (mViewImage) {
    // An icon that cannot be loaded clears the picture instead of leaving that of the other state.
    // Others are fitted into 20 by 20 with their proportions kept: 40 by 20 becomes 20 by 10.
    const QPixmap icon(QString::fromStdWString(app::IconResourcePath(mIconName)));
    mViewImage->setPixmap(icon.isNull() ? QPixmap()
                                        : icon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  if (mDeleteButton) mDeleteButton->setHidden(!expanded);
}

bool TextElementViewController::isAutoMode() const { return mCustomTextElement->isAutoMode(); }

// Compares titles, not indexes, so the pop-up's item must carry the text of the same key. It is
// false once the pop-up is gone.
bool TextElementViewController::isCustomColorMode() const {
  return mColorModePopUpButton &&
         mColorModePopUpButton->currentText() == dw_text_element_view_controller::Crl("custom");
}

// Gives a call from code the same pair of notices that the connections give a user's choice.
void TextElementViewController::setMode() {
  announce("isAutoMode", false);
  mCustomTextElement->setMode();
  announce("isAutoMode", true);
}

void TextElementViewController::setColorMode() {
  announce("isCustomColorMode", false);
  mCustomTextElement->setColorMode();
  announce("isCustomColorMode", true);
}

// On the "did" notice of the text mode the widgets are switched before the observer runs, so an
// observer finds them already matching the new mode.
void TextElementViewController::announce(const std::string& key, bool did) {
  if (did && key == "isAutoMode") followMode();
  if (mKeyObserver) mKeyObserver(key, did);
}

void TextElementViewController::followMode() {
  // The boxes choose the parts of an automatic text, the field holds the custom text: a box
  // clicked in the custom mode would make the text automatic while the mode says custom.
  const bool automatic = isAutoMode();
  for (QCheckBox* box : {mLabelCheckBox.data(), mValueCheckBox.data(), mUnitCheckBox.data()}) {
    if (box) box->setEnabled(automatic);
  }
  if (mTextValue) mTextValue->setEnabled(!automatic);
}

// ---- Accessors ----

QPushButton* TextElementViewController::deleteButton() const { return mDeleteButton; }
QLabel* TextElementViewController::viewImage() const { return mViewImage; }
QLabel* TextElementViewController::viewLabel() const { return mViewLabel; }
QComboBox* TextElementViewController::modePopUpButton() const { return mModePopUpButton; }
QComboBox* TextElementViewController::colorModePopUpButton() const { return mColorModePopUpButton; }
QLineEdit* TextElementViewController::textValue() const { return mTextValue; }
QCheckBox* TextElementViewController::valueCheckBox() const { return mValueCheckBox; }
QCheckBox* TextElementViewController::unitCheckBox() const { return mUnitCheckBox; }
QCheckBox* TextElementViewController::labelCheckBox() const { return mLabelCheckBox; }
