// The panel of one plain text element in the designer's elements list: collapsed, an icon
// and the element's title; expanded, the text mode, custom text, the parts of an automatic
// text, type, font, alignment, size, colour, transparency, position and a delete button.
// Every edit goes through one CustomTextElementControl made over the panel's controls.
// Holds the component weakly. Main thread only.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "DW_ElementViewControllers.h"

class ColorWell;
class CustomTextElementControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class SegmentedControl;
class Stepper;

namespace hud {
class TextComponent_t;
}

class TextElementViewController : public ElementViewController {
 public:
  // Lays out the view and makes the control (what a loaded layout's awakeFromNib does).
  TextElementViewController(std::weak_ptr<hud::TextComponent_t> component, long componentListIndex);
  ~TextElementViewController() override;

  QWidget* view() const override { return mView.get(); }
  std::weak_ptr<hud::Component_t> componentPtr() const override;
  void syncWithComponent() override;
  // Expanded: "Icn_Text.pdf" and the delete button; collapsed: "Icn_Text_Dark.pdf", no button.
  void updateViewIsExpanded(bool expanded) override;
  QPushButton* deleteButton() const override;

  // Observable properties.
  bool isAutoMode() const;
  // True while the colour style chosen is titled with the "crl" text of "custom".
  bool isCustomColorMode() const;
  // Told the key ("isAutoMode", "isCustomColorMode") before (false) and after (true) each
  // change of its value.
  void setKeyObserver(std::function<void(const std::string&, bool)> observer) { mKeyObserver = std::move(observer); }

  // ---- Actions passed on to the control ----
  void setMode();
  void setColorMode();

  CustomTextElementControl* customTextElement() const { return mCustomTextElement.get(); }
  // The resource name of the icon shown now.
  const std::wstring& iconName() const { return mIconName; }
  QLabel* viewImage() const;
  QLabel* viewLabel() const;
  QComboBox* modePopUpButton() const;
  QComboBox* colorModePopUpButton() const;
  QLineEdit* textValue() const;
  QCheckBox* valueCheckBox() const;
  QCheckBox* unitCheckBox() const;
  QCheckBox* labelCheckBox() const;

 private:
  void announce(const std::string& key, bool did);
  // Enables the controls of the mode shown: the boxes when automatic, the field when custom.
  void followMode();
  void buildView();

  std::weak_ptr<hud::TextComponent_t> mTextComponentPtr;
  std::unique_ptr<QWidget> mView;
  QPointer<QLabel> mViewImage, mViewLabel, mTypeLabel, mFontLabel, mAlignmentLabel, mFontSizeLabel, mColorModeLabel,
      mTransparencyLabel, mPositionLabel, mModeLabel, mTextLabel, mDisplayLabel;
  QPointer<QComboBox> mTypePopUpButton, mFontPopUpButton, mFontSizeComboBox, mColorModePopUpButton, mModePopUpButton;
  QPointer<SegmentedControl> mHorizontalAlignmentControl, mVerticalAlignmentControl;
  QPointer<ColorWell> mColorWell;
  QPointer<QSlider> mTransparencySlider;
  QPointer<QLineEdit> mTransparencyTextField, mXCoordinate, mYCoordinate, mTextValue;
  QPointer<QCheckBox> mValueCheckBox, mUnitCheckBox, mLabelCheckBox;
  QPointer<QPushButton> mDeleteButton;
  QPointer<Stepper> mXStepper, mYStepper;
  QPointer<QWidget> mDetails;
  std::unique_ptr<CustomTextElementControl> mCustomTextElement;
  std::function<void(const std::string&, bool)> mKeyObserver;
  std::wstring mIconName;
};
