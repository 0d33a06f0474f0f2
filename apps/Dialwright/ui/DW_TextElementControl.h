// Binds the controls of a text panel (type, font, alignment, size, colour mode,
// transparency, position) to one text component of the gauge being designed: fills them
// from the component and applies every edit to it at once, announcing each change with
// "GaugeValuesDidChangeNotification" so that the preview redraws while the user types.
// Holds the component and the controls weakly; every operation does nothing once the
// component is gone. The control connects the controls' signals to its actions and
// editing messages itself. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DW_InstalledFonts.h"

class ColorWell;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSlider;
class SegmentedControl;
class Stepper;

namespace hud {
class TextComponent_t;
}

class TextElementControl {
 public:
  // The controls a panel hands over; any may be null, and is then skipped.
  struct Controls_t {
    QLabel* typeLabel = nullptr;
    QComboBox* typePopUpButton = nullptr;
    QLabel* fontLabel = nullptr;
    QComboBox* fontPopUpButton = nullptr;
    QLabel* alignmentLabel = nullptr;
    SegmentedControl* horizontalAlignmentControl = nullptr;
    SegmentedControl* verticalAlignmentControl = nullptr;
    QLabel* fontSizeLabel = nullptr;
    QComboBox* fontSizeComboBox = nullptr;
    QLabel* colorModeLabel = nullptr;
    QComboBox* colorModePopUpButton = nullptr;
    ColorWell* colorWell = nullptr;
    // What the colour well runs instead of setCustomColor (the interval panel's own).
    std::function<void()> colorWellAction;
    QLabel* transparencyLabel = nullptr;
    QSlider* transparencySlider = nullptr;
    QLineEdit* transparencyTextField = nullptr;
    QLabel* positionLabel = nullptr;
    QLineEdit* xCoordinate = nullptr;
    QLineEdit* yCoordinate = nullptr;
    QPushButton* deleteButton = nullptr;
    Stepper* xStepper = nullptr;
    Stepper* yStepper = nullptr;
    // False: the panel connects the controls' actions (pop-ups, segments, slider, steppers)
    // to its own, which run the control's; the fields' editing messages stay the control's.
    bool connectActions = true;
  };

  // Keeps the component and the controls, aims the colour well, hides the delete button.
  TextElementControl(std::weak_ptr<hud::TextComponent_t> component, const Controls_t& controls);
  virtual ~TextElementControl();
  TextElementControl(const TextElementControl&) = delete;
  TextElementControl& operator=(const TextElementControl&) = delete;

  // Fills the controls; the creator calls it once.
  virtual void initControls();
  // Re-reads the whole component into the controls.
  virtual void syncWithComponent();

  // ---- Actions ----
  void setType();
  void setFont();
  void setHorizontalAlignment();
  void setVerticalAlignment();
  void setFontSize();
  void setColorMode();
  void setTransparency();
  void setX();
  void setY();
  void setCustomColor();

  // ---- Editing messages of the text fields (the field being edited) ----
  void controlTextDidBeginEditing(QObject* field);
  void controlTextDidChange(QObject* field);

  // ---- What a subclass builds on ----
  void syncType();
  void syncFont();
  void syncFontSize();
  void syncHorizontalAlignment();
  void syncVerticalAlignment();
  void syncColorMode();
  void syncTransparency();
  void syncPosition();
  void initTypePopUp();
  void initFontPopUp();
  void initColorModePopUp();
  // Adds one item to the font pop-up: titled with the display name (the name when that is
  // empty), representing the PostScript name.
  void menuItemForFontName(const QString& fontName, const QString& displayName);
  // Each name as the installed font of that name, or as itself when there is none.
  struct FontEntry_t {
    QString name;
    std::optional<app::InstalledFont_t> font;
    QString key() const;
  };
  static std::vector<FontEntry_t> fontsWithFontNames(const std::vector<std::wstring>& names);
  // By display name (a name by itself), ignoring case.
  static void sortFonts(std::vector<FontEntry_t>& fonts);
  void updateCoordinate(QLineEdit* field, Stepper* stepper, const QString& value);
  void updateTransparencyWithValue(const QString& value);

  // ---- Accessors ----
  std::shared_ptr<hud::TextComponent_t> component() const { return mTextComponent.lock(); }
  QComboBox* typePopUpButton() const;
  QComboBox* fontPopUpButton() const;
  SegmentedControl* horizontalAlignmentControl() const;
  SegmentedControl* verticalAlignmentControl() const;
  QComboBox* fontSizeComboBox() const;
  QComboBox* colorModePopUpButton() const;
  ColorWell* colorWell() const;
  QSlider* transparencySlider() const;
  QLineEdit* transparencyTextField() const;
  QLineEdit* xCoordinate() const;
  QLineEdit* yCoordinate() const;
  Stepper* xStepper() const;
  Stepper* yStepper() const;
  QPushButton* deleteButton() const;
  const QString& originalXCoordinate() const { return mOriginalXCoordinate; }
  const QString& originalYCoordinate() const { return mOriginalYCoordinate; }
  const QString& originalTransparency() const { return mOriginalTransparency; }
  const QString& originalFontSize() const { return mOriginalFontSize; }

 protected:
  void postChange();

 private:
  void moveTo(const std::shared_ptr<hud::TextComponent_t>& component);
  // Shows the anchor in the position fields; each stepper takes its field's whole value.
  void showPosition(double x, double y);
  void connectControls();
  void connectEditing();

  std::weak_ptr<hud::TextComponent_t> mTextComponent;
  QPointer<QLabel> mTypeLabel, mFontLabel, mAlignmentLabel, mFontSizeLabel, mColorModeLabel, mTransparencyLabel,
      mPositionLabel;
  QPointer<QComboBox> mTypePopUpButton, mFontPopUpButton, mFontSizeComboBox, mColorModePopUpButton;
  QPointer<SegmentedControl> mHorizontalAlignmentControl, mVerticalAlignmentControl;
  QPointer<ColorWell> mColorWell;
  QPointer<QSlider> mTransparencySlider;
  QPointer<QLineEdit> mTransparencyTextField, mXCoordinate, mYCoordinate;
  QPointer<QPushButton> mDeleteButton;
  QPointer<Stepper> mXStepper, mYStepper;
  std::function<void()> mColorWellAction;
  bool mConnectActions = true;
  QString mOriginalXCoordinate, mOriginalYCoordinate, mOriginalTransparency, mOriginalFontSize;
  // The watcher of the fields' focus, through which editing begins.
  std::unique_ptr<QObject> mFocusWatcher;
};
