/*
 * Ties a mode pop-up, three check boxes and a text field to one text component of a gauge. What
 * the user does is written to the component first; syncWithComponent then sets the controls from
 * the component, and postChange follows. An automatic text is described by a kind, which a table
 * translates to and from the set of checked boxes; a custom text is a component without a kind.
 * The component is fetched anew in each handler and may be gone, and controls may be null, so both
 * are tested before use. A change of the simulator also leads to a sync, through an observer that
 * lives from initControls to the destructor.
 */
#include "DW_CustomTextElementControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "BASE_Optional.h"
#include "BASE_String.h"
#include "DW_ElementViewControllers.h"
#include "DW_Notifications.h"
#include "HUD_TextComponent.h"
#include "NOTIFICATION_Center.h"

namespace dw_custom_text_element_control {

using Kind_t = hud::TextComponent_t::AutoTextType_t;

QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// The boxes (label, value, unit) of each kind, in the kinds' order.
struct Boxes_t {
  bool label, value, unit;
  Kind_t kind;
};
// Read in both directions: boxes to kind in updateAutoTextType, kind to boxes in
// syncWithComponent. Each of the seven combinations with at least one box occurs once; the empty
// one is missing, and checkboxChanged keeps the user from reaching it.
const Boxes_t cKinds[] = {
    {false, true, false, Kind_t::value},         {false, false, true, Kind_t::unit},
    {true, false, false, Kind_t::label},         {true, true, false, Kind_t::labelAndValue},
    {true, false, true, Kind_t::labelAndUnit},   {false, true, true, Kind_t::valueAndUnit},
    {true, true, true, Kind_t::labelValueUnit},
};

// A missing box counts as unchecked, so it can still be compared with the table.
bool Checked(const QCheckBox* box) { return box && box->isChecked(); }
void Check(QCheckBox* box, bool on) {
  if (box) box->setChecked(on);
}

}  // namespace dw_custom_text_element_control

CustomTextElementControl::CustomTextElementControl(std::weak_ptr<hud::TextComponent_t> component,
                                                   const Controls_t& controls, const TextControls_t& t)
    : TextElementControl(std::move(component), controls),
      mViewLabel(t.viewLabel),
      mModeLabel(t.modeLabel),
      mTextLabel(t.textLabel),
      mDisplayLabel(t.displayLabel),
      mModePopUpButton(t.modePopUpButton),
      mTextValue(t.textValue),
      mValueCheckBox(t.valueCheckBox),
      mUnitCheckBox(t.unitCheckBox),
      mLabelCheckBox(t.labelCheckBox),
      mContext(std::make_unique<QObject>()) {
  // The connections belong to this object and end when it is destroyed with the control, so
  // widgets that live longer cannot call into a deleted one.
  QObject* context = mContext.get();
  // activated, clicked and textEdited come only from the user, not from values set in code. That
  // lets syncWithComponent write to the controls without starting these handlers again.
  if (mModePopUpButton) QObject::connect(mModePopUpButton, &QComboBox::activated, context, [this] { setMode(); });
  if (mValueCheckBox) QObject::connect(mValueCheckBox, &QCheckBox::clicked, context, [this] { setValueCheckbox(); });
  if (mUnitCheckBox) QObject::connect(mUnitCheckBox, &QCheckBox::clicked, context, [this] { setUnitCheckbox(); });
  if (mLabelCheckBox) QObject::connect(mLabelCheckBox, &QCheckBox::clicked, context, [this] { setLabelCheckbox(); });
  if (mTextValue) {
    QObject::connect(mTextValue, &QLineEdit::textEdited, context, [this] { controlTextDidChange(mTextValue); });
  }
}

CustomTextElementControl::~CustomTextElementControl() {
  // The observer's lambda holds this, so it must be removed before the control is gone.
  if (mObserving) notification::DefaultCenter().RemoveObserver(this);
}

void CustomTextElementControl::initControls() {
  using dw_custom_text_element_control::Crl;
  TextElementControl::initControls();
  setViewLabel();
  const std::pair<QLabel*, const char*> labels[] = {
      {mModeLabel, "mode"}, {mTextLabel, "text"}, {mDisplayLabel, "display"}};
  for (const auto& [label, key] : labels) {
    if (label) label->setText(Crl(key));
  }
  if (mValueCheckBox) mValueCheckBox->setText(Crl("value"));
  if (mUnitCheckBox) mUnitCheckBox->setText(Crl("unit"));
  if (mLabelCheckBox) mLabelCheckBox->setText(Crl("label"));
  // The pop-up is filled before the sync, which looks for the custom entry by its text.
  setModePopUp();
  syncWithComponent();
  // Guards against a second registration when initControls is run again.
  if (!mObserving) {
    mObserving = true;
    notification::DefaultCenter().AddObserver(cRenderViewSimulatorDidChangeNotification, this,
                                              [this](const auto&) { syncWithComponent(); });
  }
}

void CustomTextElementControl::setModePopUp() {
  using dw_custom_text_element_control::Crl;
  if (!mModePopUpButton) return;
  mModePopUpButton->clear();
  mModePopUpButton->addItem(Crl("auto"));
  mModePopUpButton->addItem(Crl("custom"));
  // Starts on auto; the sync in initControls moves it to custom when the component has no kind.
  mModePopUpButton->setCurrentIndex(0);
}

bool CustomTextElementControl::isAutoMode() const {
  // The mode is recognised by the visible text, so the entry and this test must use the same
  // resource key.
  return mModePopUpButton && mModePopUpButton->currentText() == dw_custom_text_element_control::Crl("auto");
}

void CustomTextElementControl::setViewLabel() {
  const auto text = component();
  if (!mViewLabel || !text) return;
  mViewLabel->setText(QString::fromStdString(
      base::string::Resource("crl", "text_xyz", __FILE__, __LINE__, base::string::StringWithWString(text->TextValue()))));
}

void CustomTextElementControl::setMode() {
  if (isAutoMode()) {
    // The boxes decide the kind. Coming from custom text only the value box is checked, as the
    // sync left it, so the result is the value kind.
    updateAutoTextType();
    return;
  }
  const auto text = component();
  // A component without a kind is already custom; choosing the mode again changes nothing and
  // posts nothing.
  if (!text || !text->AutoTextType()) return;
  using dw_custom_text_element_control::Kind_t;
  text->AutoTextType(base::containers::optional<Kind_t>());
  text->Update();
  text->NeedsDisplay(true);
  // Set last, so the component ends up with the text of the field; without a field it becomes
  // empty.
  text->TextValue(mTextValue ? mTextValue->text().toStdWString() : std::wstring());
  syncWithComponent();
  postChange();
}

void CustomTextElementControl::checkboxChanged(QCheckBox* box) {
  using dw_custom_text_element_control::Checked;
  // The click has already changed the box, so three clear boxes mean that the last one was just
  // unchecked. It is checked again and the component stays untouched.
  if (!Checked(mLabelCheckBox) && !Checked(mValueCheckBox) && !Checked(mUnitCheckBox)) {
    dw_custom_text_element_control::Check(box, true);
    return;
  }
  updateAutoTextType();
}

void CustomTextElementControl::setValueCheckbox() { checkboxChanged(mValueCheckBox); }
void CustomTextElementControl::setUnitCheckbox() { checkboxChanged(mUnitCheckBox); }
void CustomTextElementControl::setLabelCheckbox() { checkboxChanged(mLabelCheckBox); }

void CustomTextElementControl::updateAutoTextType() {
  using namespace dw_custom_text_element_control;
  base::containers::optional<Kind_t> kind;
  // For example, label and unit checked with value clear match labelAndUnit. No match would leave
  // the kind empty, which means custom text.
  for (const Boxes_t& entry : cKinds) {
    if (entry.label == Checked(mLabelCheckBox) && entry.value == Checked(mValueCheckBox) &&
        entry.unit == Checked(mUnitCheckBox)) {
      kind = entry.kind;
    }
  }
  const auto text = component();
  if (!text) return;
  const auto& current = text->AutoTextType();
  // An unchanged kind, or none before and after, ends here, so no redraw and no change notice
  // follow.
  if (current.has_value() == kind.has_value() && (!kind || current.value() == kind.value())) return;
  text->AutoTextType(kind);
  text->Update();
  text->NeedsDisplay(true);
  syncWithComponent();
  postChange();
}

void CustomTextElementControl::controlTextDidChange(QObject* field) {
  // Fields other than the custom text belong to the base class, and a null field is passed on to
  // it too.
  if (!field || field != mTextValue) {
    TextElementControl::controlTextDidChange(field);
    return;
  }
  const auto text = component();
  if (!text) return;
  text->TextValue(mTextValue->text().toStdWString());
  syncWithComponent();
  postChange();
}

void CustomTextElementControl::syncWithComponent() {
  using namespace dw_custom_text_element_control;
  TextElementControl::syncWithComponent();
  const auto text = component();
  if (!text) return;
  // All boxes are cleared first, so those the kind does not name end up off.
  Check(mLabelCheckBox, false);
  Check(mValueCheckBox, false);
  Check(mUnitCheckBox, false);
  if (const auto& kind = text->AutoTextType()) {
    bool found = false;
    for (const Boxes_t& entry : cKinds) {
      if (entry.kind != kind.value()) continue;
      found = true;
      Check(mLabelCheckBox, entry.label);
      Check(mValueCheckBox, entry.value);
      Check(mUnitCheckBox, entry.unit);
    }
    // The interval marking (and any kind not in the table) shows as the value alone.
    if (!found) Check(mValueCheckBox, true);
  } else {
    if (mModePopUpButton) mModePopUpButton->setCurrentIndex(mModePopUpButton->findText(Crl("custom")));
    // Gives a later switch to auto a valid combination to start from.
    Check(mValueCheckBox, true);
    // Done for custom text only. With an automatic kind the field keeps what it held, and setMode
    // takes that text up again when the user returns to custom.
    ShowFieldText(mTextValue, QString::fromStdWString(text->TextValue()));
  }
  // Runs for both modes, since the title shows the component's current text.
  setViewLabel();
}

// ---- Accessors ----

QLabel* CustomTextElementControl::viewLabel() const { return mViewLabel; }
QComboBox* CustomTextElementControl::modePopUpButton() const { return mModePopUpButton; }
QLineEdit* CustomTextElementControl::textValue() const { return mTextValue; }
QCheckBox* CustomTextElementControl::valueCheckBox() const { return mValueCheckBox; }
QCheckBox* CustomTextElementControl::unitCheckBox() const { return mUnitCheckBox; }
QCheckBox* CustomTextElementControl::labelCheckBox() const { return mLabelCheckBox; }
