// The panel of one image element in the designer's elements list: collapsed, the picture
// (or the image icon) and a title; expanded, the colour style and custom colour,
// transparency, position, the image file with choose and open buttons, and a delete
// button. Every edit is applied to the component at once and announced with
// "GaugeValuesDidChangeNotification"; another image file with
// "GaugeImagePathDidChangeNotification". Holds the component weakly. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "DW_ElementViewControllers.h"

class ColorWell;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class Stepper;

namespace hud {
class ImageComponent_t;
}

class GraphicElementViewController : public ElementViewController {
 public:
  GraphicElementViewController(std::weak_ptr<hud::ImageComponent_t> component, long componentListIndex);
  ~GraphicElementViewController() override;

  QWidget* view() const override { return mView.get(); }
  std::weak_ptr<hud::Component_t> componentPtr() const override;
  // Colour style, colour, transparency, position and the steppers' ranges.
  void syncWithComponent() override;
  void updateViewIsExpanded(bool expanded) override;
  QPushButton* deleteButton() const override;

  bool isCustomColorMode() const;
  // Told "isCustomColorMode" before (false) and after (true) each change.
  void setKeyObserver(std::function<void(const std::string&, bool)> observer) { mKeyObserver = std::move(observer); }

  // Row title, picture and the open button from the image file.
  void syncWithFile();
  void setColorModePopUp();
  void setViewLabel();

  // ---- Actions ----
  void setColorMode();
  void setCustomColor();
  void setTransparency();
  void updateTransparencyWithValue(const QString& value);
  void updateCoordinate(QLineEdit* field, Stepper* stepper, const QString& value);
  void xStepperClicked();
  void yStepperClicked();
  void controlTextDidBeginEditing(QObject* field);
  void controlTextDidChange(QObject* field);
  // Lets the user pick a PNG file and uses it (useImageFile).
  void chooseGraphic();
  // Places the image (UTF-8 path) in the gauge's "images" folder and shows it; an error is
  // shown in an alert and leaves the element as it was. False on failure.
  bool useImageFile(const std::string& path);
  void openGraphic();

  // ---- Accessors ----
  bool hasImage() const { return mHasImage; }
  const std::wstring& iconName() const { return mIconName; }
  QLabel* viewLabel() const;
  QLabel* viewImage() const;
  QComboBox* colorModePopUpButton() const;
  ColorWell* colorWell() const;
  QSlider* transparencySlider() const;
  QLineEdit* transparencyTextField() const;
  QLineEdit* xCoordinate() const;
  QLineEdit* yCoordinate() const;
  Stepper* xStepper() const;
  Stepper* yStepper() const;
  QPushButton* chooseButton() const;
  QPushButton* openButton() const;
  const QString& originalTransparency() const { return mOriginalTransparency; }

 private:
  void buildView();
  void postChange();
  void announce(bool did);
  void showIcon(const QString& path);
  // The element's image file: base folder and image path.
  std::wstring imageFilePath() const;

  std::weak_ptr<hud::ImageComponent_t> mImageComponentPtr;
  bool mHasImage = false;
  std::unique_ptr<QWidget> mView;
  QPointer<QLabel> mViewLabel, mViewImage, mColorModeLabel, mTransparencyLabel, mPositionLabel, mSourceLabel;
  QPointer<QComboBox> mColorModePopUpButton;
  QPointer<ColorWell> mColorWell;
  QPointer<QSlider> mTransparencySlider;
  QPointer<QLineEdit> mTransparencyTextField, mXCoordinate, mYCoordinate;
  QPointer<Stepper> mXStepper, mYStepper;
  QPointer<QPushButton> mChooseButton, mOpenButton, mDeleteButton;
  QString mOriginalXCoordinate, mOriginalYCoordinate, mOriginalTransparency;
  std::unique_ptr<QObject> mFocusWatcher;
  std::function<void(const std::string&, bool)> mKeyObserver;
  std::wstring mIconName;
};
