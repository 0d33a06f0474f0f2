// The transitions panel's views (Qt), for its own source, its tests and screenshots.
#pragma once

#include <QLineEdit>
#include <QListWidget>

#include <functional>

#include "CW_TransitionOptionsViewController.h"

class QLabel;
class QSlider;

// The kind collection: a press reaches it only over an item, so a click on empty space
// cannot empty the selection.
class TransitionCollectionView : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The duration field: selects its whole text when it gets the focus; Return commits the
// value and hands the focus to the field's parent, which ends the editing.
class TransitionOptionsInputTextField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onCommit;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

struct TransitionOptionsViewController::Views_t {
  QWidget* view = nullptr;
  TransitionCollectionView* transitionTypeCollectionView = nullptr;
  QLabel* durationTitleLabel = nullptr;
  QLabel* minDurationLabel = nullptr;
  QLabel* midDurationLabel = nullptr;
  QLabel* maxDurationLabel = nullptr;
  TransitionOptionsInputTextField* durationInputTextField = nullptr;
  QLabel* actualDurationLabel = nullptr;
  QSlider* durationSlider = nullptr;
  QWidget* durationWarningView = nullptr;
};

// The slider's integer steps per unit of its -1..1 range.
inline constexpr int cTransitionSliderSteps = 1000;
