/*
 * Ties a panel's controls to one text component of the gauge, which is held weakly, so methods
 * that use the component lock it first and do nothing once it is gone. The sync methods carry the
 * component's state into the controls; the set and update methods carry a control's state into the
 * component and end in postChange, which announces the edit. initControls must fill the pop-ups
 * before the first sync, because a sync selects entries by looking them up. Typed text is checked
 * as it is entered, and the mOriginal strings hold the last accepted text so that a refused entry
 * can be put back.
 */
#include "DW_TextElementControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

#include "BASE_String.h"
#include "DW_AppDelegateIntf.h"
#include "DW_Controls.h"
#include "DW_ElementViewControllers.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "HUD_EditableWidget.h"
#include "HUD_FontFamilies.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_ValueData.h"
#include "NOTIFICATION_Center.h"

namespace dw_text_element_control {

// The sizes offered in the drop-down list. A size outside it can still be typed, as setFontSize
// does not consult the list.
const int cFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The place handed to Resource is this function's own, whichever caller asked for the key.
QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The position formatter's text of a number: whole, rounded half to even.
QString PositionText(double value) { return QString::number(static_cast<long long>(std::nearbyint(value))); }

// A number the whole-number formatters accept (any decimal number; the limits are the
// callers').
std::optional<double> ParseNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The whole value of a field's text, as a control reads it: 0 for what is no number.
int IntValue(const QString& text) {
  // The fraction is cut off towards zero: "12.9" gives 12 and "-3.7" gives -3. The clamp comes
  // before the cast because converting a double outside the range of int is undefined.
  const auto number = ParseNumber(text);
  if (!number) return 0;
  return static_cast<int>(std::clamp(std::trunc(*number), -2147483647.0, 2147483647.0));
}

// Keeps the fraction, unlike IntValue; text that is no number gives 0, which setFontSize then
// refuses as too small.
float FloatValue(const QString& text) {
  const auto number = ParseNumber(text);
  return number ? static_cast<float>(*number) : 0.0f;
}

}  // namespace dw_text_element_control

// The text sortFonts orders by: the display name of an installed font, or the plain name of an
// entry that has none.
QString TextElementControl::FontEntry_t::key() const {
  return font ? dw_text_element_control::Q(font->displayName) : name;
}

// A panel need not supply all the controls, so a control is tested for null before use. The
// component may disappear while the panel still stands, hence the weak pointer.
TextElementControl::TextElementControl(std::weak_ptr<hud::TextComponent_t> component, const Controls_t& c)
    : mTextComponent(std::move(component)),
      mTypeLabel(c.typeLabel),
      mFontLabel(c.fontLabel),
      mAlignmentLabel(c.alignmentLabel),
      mFontSizeLabel(c.fontSizeLabel),
      mColorModeLabel(c.colorModeLabel),
      mTransparencyLabel(c.transparencyLabel),
      mPositionLabel(c.positionLabel),
      mTypePopUpButton(c.typePopUpButton),
      mFontPopUpButton(c.fontPopUpButton),
      mFontSizeComboBox(c.fontSizeComboBox),
      mColorModePopUpButton(c.colorModePopUpButton),
      mHorizontalAlignmentControl(c.horizontalAlignmentControl),
      mVerticalAlignmentControl(c.verticalAlignmentControl),
      mColorWell(c.colorWell),
      mTransparencySlider(c.transparencySlider),
      mTransparencyTextField(c.transparencyTextField),
      mXCoordinate(c.xCoordinate),
      mYCoordinate(c.yCoordinate),
      mDeleteButton(c.deleteButton),
      mXStepper(c.xStepper),
      mYStepper(c.yStepper),
      mColorWellAction(c.colorWellAction),
      mConnectActions(c.connectActions),
      mFocusWatcher(MakeFocusInWatcher([this](QObject* field) { controlTextDidBeginEditing(field); })) {
  // The well gets its action here and not in connectControls, so it works even when
  // mConnectActions is false. An action supplied by the panel replaces setCustomColor.
  if (mColorWell) {
    if (mColorWellAction) {
      mColorWell->setAction(mColorWellAction);
    } else {
      mColorWell->setAction([this] { setCustomColor(); });
    }
  }
  // The button starts hidden; whoever wants it shown gets it through deleteButton().
  if (mDeleteButton) mDeleteButton->setHidden(true);
  connectControls();
}

TextElementControl::~TextElementControl() = default;

// The focus watcher serves as context object of the Qt connections. Qt drops a connection when its
// context is destroyed, so these lambdas, which capture this, are not called after the watcher is
// gone even if the controls live on.
void TextElementControl::connectControls() {
  // The controls' actions and the fields' editing messages, as a panel's layout wires them.
  QObject* context = mFocusWatcher.get();
  // A panel that handles the actions itself still gets the checking of typed text and the focus
  // watching; the pop-ups, alignment controls, slider and steppers are then left unconnected here.
  if (!mConnectActions) {
    connectEditing();
    return;
  }
  // activated is sent for a choice by the user and not for setCurrentIndex, so syncType and its
  // siblings can select entries without setting off the setters.
  if (mTypePopUpButton) QObject::connect(mTypePopUpButton, &QComboBox::activated, context, [this] { setType(); });
  if (mFontPopUpButton) QObject::connect(mFontPopUpButton, &QComboBox::activated, context, [this] { setFont(); });
  if (mHorizontalAlignmentControl) mHorizontalAlignmentControl->setAction([this] { setHorizontalAlignment(); });
  if (mVerticalAlignmentControl) mVerticalAlignmentControl->setAction([this] { setVerticalAlignment(); });
  if (mFontSizeComboBox) {
    // Return, leaving the box and a choice from the list can report the same size more than once.
    // setFontSize compares with the component's size, so the repeats post nothing.
    QObject::connect(mFontSizeComboBox, &QComboBox::activated, context, [this] { setFontSize(); });
    // A typed size is confirmed by Return and by leaving the box, as a text field ends
    // its editing; otherwise the box would keep showing a size the text does not have.
    if (QLineEdit* edit = mFontSizeComboBox->lineEdit()) {
      QObject::connect(edit, &QLineEdit::editingFinished, context, [this] { setFontSize(); });
    }
  }
  if (mColorModePopUpButton) {
    QObject::connect(mColorModePopUpButton, &QComboBox::activated, context, [this] { setColorMode(); });
  }
  ConnectSliderMoves(mTransparencySlider, context, [this] { setTransparency(); });
  if (mXStepper) mXStepper->setAction([this] { setX(); });
  if (mYStepper) mYStepper->setAction([this] { setY(); });
  connectEditing();
}

// Wires the typing itself, as opposed to the finished actions: each keystroke goes to
// controlTextDidChange, and gaining the focus goes to controlTextDidBeginEditing through the
// watcher.
void TextElementControl::connectEditing() {
  QObject* context = mFocusWatcher.get();
  if (mFontSizeComboBox) {
    if (QLineEdit* edit = mFontSizeComboBox->lineEdit()) {
      // textEdited is sent for typing and not for setText, so controlTextDidChange can rewrite the
      // text without being called again by its own change.
      QObject::connect(edit, &QLineEdit::textEdited, context, [this] { controlTextDidChange(mFontSizeComboBox); });
      // The filter sits on the inner line edit because that is where the text is typed. The
      // handlers therefore accept either the box or its line edit as the field.
      edit->installEventFilter(mFocusWatcher.get());
    }
  }
  for (QLineEdit* field : {mTransparencyTextField.data(), mXCoordinate.data(), mYCoordinate.data()}) {
    if (!field) continue;
    QObject::connect(field, &QLineEdit::textEdited, context, [this, field] { controlTextDidChange(field); });
    field->installEventFilter(mFocusWatcher.get());
  }
}

// The setters call this last, when the component already has its new state, so an observer that
// reads the component sees the edit. The notification carries this control as its sender
// information.
void TextElementControl::postChange() {
  notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

// ---- Filling the controls ----

void TextElementControl::initControls() {
  using dw_text_element_control::Crl;
  // The resource key for each label; a label the panel does not have is skipped.
  const std::pair<QLabel*, const char*> labels[] = {
      {mTypeLabel, "type"},           {mFontLabel, "font"},
      {mAlignmentLabel, "alignment"}, {mFontSizeLabel, "font_size"},
      {mColorModeLabel, "color_mode"}, {mTransparencyLabel, "transparency"},
      {mPositionLabel, "position"}};
  for (const auto& [label, key] : labels)
    if (label) label->setText(Crl(key));
  if (mFontSizeComboBox) {
    mFontSizeComboBox->clear();
    // Only an editable box has a line edit, and setEditText in syncFontSize has an effect only on
    // such a box.
    mFontSizeComboBox->setEditable(true);
    // A size typed and confirmed is applied to the text; it is no new entry of the list.
    mFontSizeComboBox->setInsertPolicy(QComboBox::NoInsert);
    for (const int size : dw_text_element_control::cFontSizes) mFontSizeComboBox->addItem(QString::number(size));
    // Makes room for the whole list, so it opens without scrolling.
    mFontSizeComboBox->setMaxVisibleItems(static_cast<int>(std::size(dw_text_element_control::cFontSizes)));
  }
  if (mTransparencySlider) {
    // The slider works in whole percent, while the component holds a fraction: 35 here is 0.35
    // there. The range must be set before a sync, since a slider clamps its value to its range.
    mTransparencySlider->setRange(0, 100);
    mTransparencySlider->setValue(0);
  }
  if (mTransparencyTextField) mTransparencyTextField->setText("0");
  // The three lists are filled before syncWithComponent, which finds the current type and font
  // among their entries and would otherwise select nothing.
  initTypePopUp();
  initFontPopUp();
  initColorModePopUp();
  syncWithComponent();
}

// The first entry stands for no type of the text's own; the titles after it come from the preview.
// Without a preview the first entry is the only one.
void TextElementControl::initTypePopUp() {
  if (!mTypePopUpButton) return;
  mTypePopUpButton->clear();
  mTypePopUpButton->addItem(dw_text_element_control::Crl("use_gauge_settings"));
  if (RenderView* view = app::AppDelegate().renderView()) {
    for (const auto& title : view->supportedValueTypeTitles())
      mTypePopUpButton->addItem(dw_text_element_control::Q(title));
  }
}

// Builds two sections, each under a disabled heading: the shareable fonts, then the computer's
// fonts in sorted order. A font entry carries its font name as item data, which syncFont and
// setFont use, since the text shown may be a different display name.
void TextElementControl::initFontPopUp() {
  using dw_text_element_control::Q;
  if (!mFontPopUpButton) return;
  mFontPopUpButton->clear();
  auto* model = qobject_cast<QStandardItemModel*>(mFontPopUpButton->model());
  const auto addHeader = [&](const QString& text) {
    mFontPopUpButton->addItem(text);
    // A heading has no item data, so even where the model is of another kind and the heading stays
    // selectable, setFont reads an empty name from it and changes nothing.
    if (model) model->item(mFontPopUpButton->count() - 1)->setEnabled(false);
  };
  addHeader(dw_text_element_control::Crl("shareable_fonts"));
  // For these fonts the name serves as both the text shown and the data.
  for (const auto* list : {&hud::GenericFontFamilyNames(), &hud::BundledOverlayFonts()})
    for (const auto& name : *list) mFontPopUpButton->addItem(Q(name), Q(name));

  std::vector<std::wstring> names;
  for (const auto& font : app::AvailableFonts()) names.push_back(font.postScriptName);
  std::vector<FontEntry_t> fonts = fontsWithFontNames(names);
  // A gauge may use a font that is neither shareable nor installed. It gets an entry of its own so
  // that syncFont can find and show it. It is added before the sort, so it takes its place among
  // the installed ones.
  if (const auto component = mTextComponent.lock()) {
    const QString family = Q(component->FontFamily());
    // Looks through the shareable section only, as the computer's fonts are not in the pop-up yet;
    // those are covered by the search in names.
    const bool listed = mFontPopUpButton->findText(family) >= 0;
    const bool installed = std::find(names.begin(), names.end(), component->FontFamily()) != names.end();
    if (!family.isEmpty() && !listed && !installed) fonts.push_back({family, std::nullopt});
  }
  sortFonts(fonts);
  // Inserting at the present count puts the separator at the end, between the two sections.
  mFontPopUpButton->insertSeparator(mFontPopUpButton->count());
  addHeader(dw_text_element_control::Crl("fonts_on_your_computer"));
  for (const auto& entry : fonts) {
    if (entry.font) {
      menuItemForFontName(Q(entry.font->postScriptName), Q(entry.font->displayName));
    } else {
      menuItemForFontName(entry.name, entry.name);
    }
  }
}

// Adds one entry with fontName as its data. An empty display name falls back to the font name, so
// no blank entry appears.
void TextElementControl::menuItemForFontName(const QString& fontName, const QString& displayName) {
  if (!mFontPopUpButton) return;
  mFontPopUpButton->addItem(displayName.isEmpty() ? fontName : displayName, fontName);
}

// Gives one entry per name in the order given, repeats included. A name with no installed match
// keeps an empty font, and its key() is then the name itself.
std::vector<TextElementControl::FontEntry_t> TextElementControl::fontsWithFontNames(
    const std::vector<std::wstring>& names) {
  std::vector<FontEntry_t> fonts;
  // Fetched once, ahead of the loop, rather than again for each name.
  const auto installed = app::AvailableFonts();
  for (const auto& name : names) {
    const auto found = std::find_if(installed.begin(), installed.end(),
                                    [&](const app::InstalledFont_t& font) { return font.postScriptName == name; });
    FontEntry_t entry{dw_text_element_control::Q(name), std::nullopt};
    if (found != installed.end()) entry.font = *found;
    fonts.push_back(std::move(entry));
  }
  return fonts;
}

// Ignores case, so "arial" and "Arial" rank as equal; the stable sort leaves such entries in the
// order they came.
void TextElementControl::sortFonts(std::vector<FontEntry_t>& fonts) {
  std::stable_sort(fonts.begin(), fonts.end(), [](const FontEntry_t& a, const FontEntry_t& b) {
    return QString::compare(a.key(), b.key(), Qt::CaseInsensitive) < 0;
  });
}

// The style none is left out and so cannot be chosen; syncColorMode shows a component in that
// style as no selection.
void TextElementControl::initColorModePopUp() {
  if (!mColorModePopUpButton) return;
  mColorModePopUpButton->clear();
  for (const auto& [style, text] : hud::Component_t::ColorStyleToLocalizedStringMap()) {
    if (style != hud::Component_t::ColorStyle_t::none) mColorModePopUpButton->addItem(dw_text_element_control::Q(text));
  }
}

// ---- Reading the component ----

void TextElementControl::syncWithComponent() {
  // Tests only that the component still exists. Each sync step takes its own lock, so it can also
  // be called alone.
  if (!mTextComponent.lock()) return;
  syncType();
  syncFont();
  syncFontSize();
  syncHorizontalAlignment();
  syncVerticalAlignment();
  syncColorMode();
  syncTransparency();
  syncPosition();
}

void TextElementControl::syncType() {
  const auto component = mTextComponent.lock();
  if (!component || !mTypePopUpButton) return;
  // A type without a title is shown as the gauge's own setting, the first entry. A title the list
  // does not hold leaves the selection as it was.
  QString title = dw_text_element_control::Q(hud::ValueData_t::TitleStringForType(component->ValueDataType()));
  if (title.isEmpty()) title = dw_text_element_control::Crl("use_gauge_settings");
  const int index = mTypePopUpButton->findText(title);
  if (index >= 0) mTypePopUpButton->setCurrentIndex(index);
}

void TextElementControl::syncFont() {
  const auto component = mTextComponent.lock();
  if (!component || !mFontPopUpButton) return;
  // Searches the item data rather than the text, because an installed font is listed under its
  // display name. If the font is missing from the list, the selection stays as it was.
  const int index = mFontPopUpButton->findData(dw_text_element_control::Q(component->FontFamily()));
  if (index >= 0) mFontPopUpButton->setCurrentIndex(index);
}

void TextElementControl::syncFontSize() {
  const auto component = mTextComponent.lock();
  if (!component || !mFontSizeComboBox) return;
  const double size = component->FontSize();
  // A size of zero or less counts as not set and leaves the box empty. Otherwise the 'g' format
  // drops needless zeros: 14.0 shows "14" and 12.5 shows "12.5".
  if (size < 0 || std::fabs(size) < 0.001) {
    mFontSizeComboBox->setEditText(QString());
  } else {
    mFontSizeComboBox->setEditText(QString::number(size, 'g', 12));
  }
}

void TextElementControl::syncHorizontalAlignment() {
  const auto component = mTextComponent.lock();
  if (!component || !mHorizontalAlignmentControl) return;
  // The enum's number doubles as the segment's tag. A value outside 0 to 2, or one with no such
  // segment, clears the selection instead of leaving an old one showing.
  const int alignment = static_cast<int>(component->HorizontalAlignment());
  if (alignment < 0 || alignment > 2 || !mHorizontalAlignmentControl->selectSegmentWithTag(alignment)) {
    mHorizontalAlignmentControl->setSelectedSegment(-1);
  }
}

void TextElementControl::syncVerticalAlignment() {
  const auto component = mTextComponent.lock();
  if (!component || !mVerticalAlignmentControl) return;
  // Works as for the horizontal control: an unknown value or missing tag leaves no segment
  // selected.
  const int alignment = static_cast<int>(component->VerticalAlignment());
  if (alignment < 0 || alignment > 2 || !mVerticalAlignmentControl->selectSegmentWithTag(alignment)) {
    mVerticalAlignmentControl->setSelectedSegment(-1);
  }
}

void TextElementControl::syncColorMode() {
  const auto component = mTextComponent.lock();
  if (!component) return;
  if (mColorModePopUpButton) {
    const auto& map = hud::Component_t::ColorStyleToLocalizedStringMap();
    const auto found = map.find(component->ColorStyle());
    // Index -1 empties the selection, for the style none as well as for a style that has no text.
    // findText gives -1 too if the entry is not in the list.
    const int index = component->ColorStyle() == hud::Component_t::ColorStyle_t::none || found == map.end()
                          ? -1
                          : mColorModePopUpButton->findText(dw_text_element_control::Q(found->second));
    mColorModePopUpButton->setCurrentIndex(index);
  }
  if (mColorWell) {
    const auto color = component->Color();
    // The component's channels run from 0 to 255, Qt's from 0 to 1; the float divisor keeps the
    // division from being done in whole numbers.
    mColorWell->setColor(QColor::fromRgbF(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f));
  }
}

void TextElementControl::syncTransparency() {
  const auto component = mTextComponent.lock();
  if (!component) return;
  const double t = component->Transparency();
  // At zero or below, the slider goes to 0 but the field is left empty rather than showing "0".
  if (t > 0) {
    const int percent = static_cast<int>(t * 100);
    if (mTransparencySlider) mTransparencySlider->setValue(percent);
    if (mTransparencyTextField) mTransparencyTextField->setText(QString::number(percent));
  } else {
    if (mTransparencySlider) mTransparencySlider->setValue(0);
    if (mTransparencyTextField) mTransparencyTextField->setText(QString());
  }
}

void TextElementControl::syncPosition() {
  const auto component = mTextComponent.lock();
  if (!component) return;
  const auto frame = component->Frame();
  base::graphics::Rect_t gauge;
  // The gauge's size limits how far the text can be moved.
  if (const auto* widget = PreviewGauge()) gauge = widget->Frame();
  if (mXStepper) {
    // Lets the text go one own width beyond either side: a text 40 wide on a gauge 200 wide gets
    // the limits -40 and 240. controlTextDidChange holds typed coordinates to the same limits, so
    // they must be renewed when either size changes.
    mXStepper->setMinValue(std::trunc(-frame.width));
    mXStepper->setMaxValue(std::trunc(gauge.width + frame.width));
  }
  if (mYStepper) {
    mYStepper->setMinValue(std::trunc(-frame.height));
    mYStepper->setMaxValue(std::trunc(gauge.height + frame.height));
  }
  showPosition(frame.x, frame.y);
}

// Changes the controls and not the component. The steppers are set from the fields' text, so both
// agree on the rounded number: 2.5 shows as "2" and 3.5 as "4".
void TextElementControl::showPosition(double x, double y) {
  if (mXCoordinate) mXCoordinate->setText(dw_text_element_control::PositionText(x));
  if (mYCoordinate) mYCoordinate->setText(dw_text_element_control::PositionText(y));
  if (mXStepper && mXCoordinate) mXStepper->setIntValue(dw_text_element_control::IntValue(mXCoordinate->text()));
  if (mYStepper && mYCoordinate) mYStepper->setIntValue(dw_text_element_control::IntValue(mYCoordinate->text()));
}

// ---- Applying edits ----

void TextElementControl::setType() {
  const auto component = mTextComponent.lock();
  if (!component || !mTypePopUpButton) return;
  auto type = hud::ValueData_t::TypeFromLocalizedTitle(mTypePopUpButton->currentText().toStdWString());
  // "use_gauge_settings" stands for the gauge's own value, the generic kind: the kind the
  // gauge file gives a text without one, so the choice survives a save and reopening.
  if (type == hud::ValueDataType_t::none) type = hud::ValueDataType_t::generic;
  // Choosing the present type again ends here, so it posts no change.
  if (type == component->ValueDataType()) return;
  component->ValueDataType(type);
  postChange();
}

void TextElementControl::setFont() {
  const auto component = mTextComponent.lock();
  if (!component || !mFontPopUpButton) return;
  // Reads the stored font name, not the text shown. It is empty for a heading or when nothing is
  // selected, and the font then stays as it is.
  const QString name = mFontPopUpButton->currentData().toString();
  if (name.isEmpty() || name.toStdWString() == component->FontFamily()) return;
  component->FontFamily(name.toStdWString());
  postChange();
}

void TextElementControl::setHorizontalAlignment() {
  const auto component = mTextComponent.lock();
  if (!component || !mHorizontalAlignmentControl) return;
  const int segment = mHorizontalAlignmentControl->selectedSegment();
  // The segment's number is read as the enum value, so the segments must stand in the enum's
  // order. With no segment selected the value 1 is used; the vertical control uses 0.
  const auto alignment = static_cast<base::graphics::HorizontalAlignment_t>(segment < 0 ? 1 : segment);
  if (alignment == component->HorizontalAlignment()) return;
  auto frame = component->Frame();
  // The new x is asked for while the component still has its old alignment, and the frame is moved
  // before the alignment is stored further down. Keep this order when changing either step.
  frame.x = component->PositionForHorizontalAlignment(alignment);
  component->Frame(frame);
  component->NeedsDisplay(true);
  // The steppers go on from the new anchor, or their next step would move the text back.
  showPosition(frame.x, frame.y);
  component->HorizontalAlignment(alignment);
  component->NeedsDisplay(true);
  postChange();
}

void TextElementControl::setVerticalAlignment() {
  const auto component = mTextComponent.lock();
  if (!component || !mVerticalAlignmentControl) return;
  const int segment = mVerticalAlignmentControl->selectedSegment();
  // With no segment selected this falls back to 0, not to 1 as in the horizontal case.
  const auto alignment = static_cast<base::graphics::VerticalAlignment_t>(segment < 0 ? 0 : segment);
  if (alignment == component->VerticalAlignment()) return;
  auto frame = component->Frame();
  // As with x, the new y is taken before the new alignment is stored.
  frame.y = component->PositionForVerticalAlignment(alignment);
  component->Frame(frame);
  component->NeedsDisplay(true);
  // The steppers go on from the new anchor, or their next step would move the text back.
  showPosition(frame.x, frame.y);
  component->VerticalAlignment(alignment);
  component->NeedsDisplay(true);
  postChange();
}

void TextElementControl::setFontSize() {
  const auto component = mTextComponent.lock();
  if (!component || !mFontSizeComboBox) return;
  const float size = dw_text_element_control::FloatValue(mFontSizeComboBox->currentText());
  // The size formatter takes nothing below 1 (a cleared box shows "0"): a text of no size
  // would vanish from the gauge. The box shows the text's size again.
  if (size < 1) {
    syncFontSize();
    return;
  }
  // Differences up to 0.01 count as no change, which absorbs rounding between the text and the
  // stored size and stops repeated reports from posting.
  if (std::fabs(size - component->FontSize()) <= 0.01) return;
  component->FontSize(size);
  postChange();
}

void TextElementControl::setColorMode() {
  const auto component = mTextComponent.lock();
  if (!component || !mColorModePopUpButton) return;
  using Style = hud::Component_t::ColorStyle_t;
  const Style style = hud::Component_t::ColorStyleFromLocalizedString(mColorModePopUpButton->currentText().toStdWString());
  if (style == component->ColorStyle()) return;
  // The style is stored first, so TakeStyleColor already finds the component in its new style when
  // it deals with the component and the well.
  component->ColorStyle(style);
  TakeStyleColor(*component, mColorWell);
  postChange();
}

// The well's action unless the panel supplied its own. The colour is not compared with the old
// one, so each call with a component and a well posts a change.
void TextElementControl::setCustomColor() {
  const auto component = mTextComponent.lock();
  if (!component || !mColorWell) return;
  component->CustomColor(WellColor(mColorWell));
  postChange();
}

// The slider leads here: its percent goes to the field and, divided by 100, to the component.
void TextElementControl::setTransparency() {
  const auto component = mTextComponent.lock();
  if (!component || !mTransparencySlider) return;
  const int percent = mTransparencySlider->value();
  if (mTransparencyTextField) mTransparencyTextField->setText(QString::number(percent));
  component->Transparency(static_cast<double>(static_cast<float>(percent) / 100.0f));
  postChange();
}

// The counterpart of setTransparency for typed text. "45.7" gives 45 for the slider and 0.45 for
// the component, while the remembered original stays "45.7". The caller checks the range.
void TextElementControl::updateTransparencyWithValue(const QString& value) {
  const auto component = mTextComponent.lock();
  if (!component) return;
  const int percent = dw_text_element_control::IntValue(value);
  if (mTransparencySlider) mTransparencySlider->setValue(percent);
  ShowFieldText(mTransparencyTextField, QString::number(percent));
  // value may be a reference to mOriginalTransparency itself, when a refused entry is put back;
  // the assignment then changes nothing.
  mOriginalTransparency = value;
  component->Transparency(static_cast<double>(static_cast<float>(percent) / 100.0f));
  postChange();
}

// Takes the position from the fields, so they must show the wanted numbers before the call. Where
// a field is missing, the component keeps its own coordinate.
void TextElementControl::moveTo(const std::shared_ptr<hud::TextComponent_t>& component) {
  auto frame = component->Frame();
  if (mXCoordinate) frame.x = dw_text_element_control::FloatValue(mXCoordinate->text());
  if (mYCoordinate) frame.y = dw_text_element_control::FloatValue(mYCoordinate->text());
  component->Frame(frame);
  component->NeedsDisplay(true);
}

void TextElementControl::setX() {
  const auto component = mTextComponent.lock();
  if (!component || !mXStepper) return;
  const QString text = dw_text_element_control::PositionText(mXStepper->intValue());
  if (mXCoordinate) mXCoordinate->setText(text);
  // The stepped position becomes the text to return to, so an entry refused later does not bring
  // back the position from before the step.
  mOriginalXCoordinate = text;
  moveTo(component);
  postChange();
}

void TextElementControl::setY() {
  const auto component = mTextComponent.lock();
  if (!component || !mYStepper) return;
  const QString text = dw_text_element_control::PositionText(mYStepper->intValue());
  // The field is written before moveTo, which reads it.
  if (mYCoordinate) mYCoordinate->setText(text);
  mOriginalYCoordinate = text;
  moveTo(component);
  postChange();
}

// Applies a coordinate that the caller has already checked. With "12.7" in the field the stepper
// takes 12, but moveTo reads 12.7. A field other than the x field is taken to be the y field.
void TextElementControl::updateCoordinate(QLineEdit* field, Stepper* stepper, const QString& value) {
  const auto component = mTextComponent.lock();
  if (!component || !field) return;
  ShowFieldText(field, value);
  if (stepper) stepper->setIntValue(dw_text_element_control::IntValue(field->text()));
  moveTo(component);
  if (field == mXCoordinate) {
    mOriginalXCoordinate = value;
  } else {
    mOriginalYCoordinate = value;
  }
  postChange();
}

// ---- Editing ----

void TextElementControl::controlTextDidBeginEditing(QObject* field) {
  // Remembers the text as it stands when the focus arrives, so that the first refused keystroke
  // has something to go back to.
  if (!mTextComponent.lock()) return;
  if (field == mXCoordinate) mOriginalXCoordinate = mXCoordinate->text();
  if (field == mYCoordinate) mOriginalYCoordinate = mYCoordinate->text();
  if (field == mTransparencyTextField) mOriginalTransparency = mTransparencyTextField->text();
  if (mFontSizeComboBox && (field == mFontSizeComboBox || field == mFontSizeComboBox->lineEdit())) {
    mOriginalFontSize = mFontSizeComboBox->currentText();
  }
}

// Runs on each keystroke. Coordinates and transparency are applied to the component at once; a
// font size is only tidied in its box and waits for setFontSize.
void TextElementControl::controlTextDidChange(QObject* field) {
  using dw_text_element_control::ParseNumber;
  if (!mTextComponent.lock() || !field) return;
  if (field == mXCoordinate || field == mYCoordinate) {
    QLineEdit* edit = field == mXCoordinate ? mXCoordinate.data() : mYCoordinate.data();
    Stepper* stepper = field == mXCoordinate ? mXStepper.data() : mYStepper.data();
    const QString& original = field == mXCoordinate ? mOriginalXCoordinate : mOriginalYCoordinate;
    const QString text = edit->text();
    // A cleared field counts as 0 and moves the text there, without a test against the stepper's
    // limits.
    if (text.isEmpty()) {
      updateCoordinate(edit, stepper, "0");
      return;
    }
    const auto number = ParseNumber(text);
    if (number) {
      const double whole = std::trunc(*number);
      // The whole part is what is tested: with the limits -40 and 240, "240.9" passes and "241"
      // does not. Without a stepper there are no limits.
      const bool inRange = !stepper || (whole >= stepper->minValue() && whole <= stepper->maxValue());
      if (inRange) {
        updateCoordinate(edit, stepper, text);
        return;
      }
    }
    // Puts back the last accepted text. The component has not moved, so nothing is posted.
    edit->setText(original);
    return;
  }
  if (field == mTransparencyTextField) {
    const QString text = mTransparencyTextField->text();
    if (text.isEmpty()) {
      updateTransparencyWithValue("0");
      return;
    }
    const auto number = ParseNumber(text);
    // Tested before the fraction is cut: "99.9" is accepted and becomes 99, while "100.5" is
    // refused.
    if (number && *number >= 0 && *number <= 100) {
      updateTransparencyWithValue(text);
    } else {
      // The old value is applied again, not just shown, so a refused entry also posts a change. An
      // original left empty by syncTransparency reads as 0.
      updateTransparencyWithValue(mOriginalTransparency);
    }
    return;
  }
  if (mFontSizeComboBox && (field == mFontSizeComboBox || field == mFontSizeComboBox->lineEdit())) {
    const QString text = mFontSizeComboBox->currentText();
    if (text.isEmpty()) {
      mFontSizeComboBox->setEditText("0");
      mOriginalFontSize = "0";
      return;
    }
    const auto number = ParseNumber(text);
    if (number && *number >= 1) {
      // Typed sizes are cut to whole numbers, so "12.7" becomes "12". An entry below 1 or one that
      // is no number brings back the last accepted text.
      const QString whole = QString::number(static_cast<long long>(std::trunc(*number)));
      ShowFieldText(mFontSizeComboBox->lineEdit(), whole);
      mOriginalFontSize = whole;
    } else {
      mFontSizeComboBox->setEditText(mOriginalFontSize);
    }
  }
}

// ---- Accessors ----

QComboBox* TextElementControl::typePopUpButton() const { return mTypePopUpButton; }
// Like its neighbours, returns null when the panel supplied no such control, so callers must test
// the result.
QComboBox* TextElementControl::fontPopUpButton() const { return mFontPopUpButton; }
SegmentedControl* TextElementControl::horizontalAlignmentControl() const { return mHorizontalAlignmentControl; }
SegmentedControl* TextElementControl::verticalAlignmentControl() const { return mVerticalAlignmentControl; }
QComboBox* TextElementControl::fontSizeComboBox() const { return mFontSizeComboBox; }
QComboBox* TextElementControl::colorModePopUpButton() const { return mColorModePopUpButton; }
ColorWell* TextElementControl::colorWell() const { return mColorWell; }
QSlider* TextElementControl::transparencySlider() const { return mTransparencySlider; }
QLineEdit* TextElementControl::transparencyTextField() const { return mTransparencyTextField; }
QLineEdit* TextElementControl::xCoordinate() const { return mXCoordinate; }
QLineEdit* TextElementControl::yCoordinate() const { return mYCoordinate; }
Stepper* TextElementControl::xStepper() const { return mXStepper; }
Stepper* TextElementControl::yStepper() const { return mYStepper; }
// No action is connected to this button here; the caller that shows it must connect it too.
QPushButton* TextElementControl::deleteButton() const { return mDeleteButton; }
