// The titles panel's views (Qt), for its own source, its tests and screenshots.
#pragma once

#include <QColor>
#include <QTableWidget>

#include <functional>

#include "CW_TitleOptionsViewController.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;

// The titles table: its context menu selects the row under the mouse and offers to remove
// that title from the video.
class TitlesTableView : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // A new menu titled "Contextual Menu".
  static QMenu* defaultMenu(QWidget* parent);
  // The menu for a press at that point: the row under it selected (none outside the rows)
  // and, with a row selected, the remove command.
  QMenu* menuForEvent(const QPoint& position);
  std::function<void()> onRemoveFromVideo;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// The colour well: a button filled with its colour; a click opens the colour chooser.
class TitleColorWell : public QWidget {
 public:
  explicit TitleColorWell(QWidget* parent);
  QColor color() const { return mColor; }
  void setColor(const QColor& color);
  std::function<void()> onChange;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor mColor{Qt::white};
};

struct TitleOptionsViewController::Views_t {
  QWidget* view = nullptr;
  TitlesTableView* mTitlesTable = nullptr;
  QPushButton* mAddTitleButton = nullptr;
  QLabel* mTextLabel = nullptr;
  QLineEdit* mTextField = nullptr;
  QLabel* mStartTimeLabel = nullptr;
  QSlider* mStartTimeSlider = nullptr;
  QPushButton* mStartTimeDecButton = nullptr;
  QPushButton* mStartTimeIncButton = nullptr;
  QLabel* mFontLabel = nullptr;
  QComboBox* mFontsPopUp = nullptr;
  QComboBox* mFontSizeComboBox = nullptr;
  TitleColorWell* mFontColorWell = nullptr;
  QWidget* mAlignmentControls = nullptr;
  QButtonGroup* mAlignmentGroup = nullptr;
  QLabel* mDurationLabel = nullptr;
  QComboBox* mDurationComboBox = nullptr;
  QLabel* mFadeLengthLabel = nullptr;
  QComboBox* mFadeLengthComboBox = nullptr;
  QWidget* mDisabledOverlayBox = nullptr;
  QWidget* controls = nullptr;
};

// The start slider's integer steps per second.
inline constexpr int cTitleStartSliderSteps = 1000;
