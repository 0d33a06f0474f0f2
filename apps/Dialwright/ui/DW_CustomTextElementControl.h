// The text element control with the text mode: a mode pop-up (automatic or custom), the
// custom text field and three check boxes choosing the parts (label, value, unit) of an
// automatic text. Keeps the element's row title ("text_xyz") up to date and refreshes
// from the component whenever the preview's simulated values change. Holds the component
// and the controls weakly. Main thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "DW_TextElementControl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CustomTextElementControl : public TextElementControl {
 public:
  // The nine controls of the text mode; any may be null.
  struct TextControls_t {
    QLabel* viewLabel = nullptr;
    QLabel* modeLabel = nullptr;
    QComboBox* modePopUpButton = nullptr;
    QLabel* textLabel = nullptr;
    QLineEdit* textValue = nullptr;
    QLabel* displayLabel = nullptr;
    QCheckBox* valueCheckBox = nullptr;
    QCheckBox* unitCheckBox = nullptr;
    QCheckBox* labelCheckBox = nullptr;
  };

  CustomTextElementControl(std::weak_ptr<hud::TextComponent_t> component, const Controls_t& controls,
                           const TextControls_t& textControls);
  ~CustomTextElementControl() override;

  // The base's filling, then captions, the mode pop-up, a refresh, and from then on a
  // refresh at every "RenderViewSimulatorDidChangeNotification".
  void initControls() override;
  void syncWithComponent() override;

  // Empties the mode pop-up and adds "auto" and "custom"; the first is selected.
  void setModePopUp();
  bool isAutoMode() const;
  void setViewLabel();

  // ---- Actions (the check box has already toggled) ----
  void setMode();
  void setValueCheckbox();
  void setUnitCheckbox();
  void setLabelCheckbox();
  void updateAutoTextType();
  // The custom text field's changes; other fields go to the base.
  void controlTextDidChange(QObject* field);

  // ---- Accessors ----
  QLabel* viewLabel() const;
  QComboBox* modePopUpButton() const;
  QLineEdit* textValue() const;
  QCheckBox* valueCheckBox() const;
  QCheckBox* unitCheckBox() const;
  QCheckBox* labelCheckBox() const;

 private:
  void checkboxChanged(QCheckBox* box);

  QPointer<QLabel> mViewLabel, mModeLabel, mTextLabel, mDisplayLabel;
  QPointer<QComboBox> mModePopUpButton;
  QPointer<QLineEdit> mTextValue;
  QPointer<QCheckBox> mValueCheckBox, mUnitCheckBox, mLabelCheckBox;
  // The context of the signal connections; dropped with the control.
  std::unique_ptr<QObject> mContext;
  bool mObserving = false;
};
