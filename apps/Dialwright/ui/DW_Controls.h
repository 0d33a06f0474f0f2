// Small controls of the gauge designer's windows that Qt lacks in the form the designer
// uses: a slider over floating-point values, a colour well that opens the colour dialog,
// a stepper (up and down arrows over a whole-number value with limits) and a segmented
// control of three segments of which none or one is selected. Main thread only.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;
namespace base::graphics {
class Color_t;
}  // namespace base::graphics

// A horizontal slider whose value, minimum and maximum are doubles. The limits are kept as
// set (a minimum above the maximum too); the value is kept limited to the range between
// them, and the handle shows it on a scale of 1000 steps.
class FloatSlider : public QSlider {
 public:
  explicit FloatSlider(QWidget* parent = nullptr);
  double doubleValue() const { return mValue; }
  // Limited to the range, as the slider can show no other value.
  void setDoubleValue(double value);
  double minValue() const { return mMinimum; }
  double maxValue() const { return mMaximum; }
  void setMinValue(double minimum);
  void setMaxValue(double maximum);
  // Run when the user moves the slider (not when the value is set in code).
  void setAction(std::function<void()> action) { mAction = std::move(action); }

 private:
  static constexpr int cSteps = 1000;
  void showValue();
  double mValue = 0;
  double mMinimum = 0;
  double mMaximum = 1;
  bool mShowing = false;
  std::function<void()> mAction;
};

// A button showing a colour; a click opens the colour dialog on it, and a chosen colour
// runs the action.
class ColorWell : public QPushButton {
 public:
  explicit ColorWell(QWidget* parent = nullptr);
  QColor color() const { return mColor; }
  // Shows the colour; runs no action.
  void setColor(const QColor& color);
  void setAction(std::function<void()> action) { mAction = std::move(action); }
  // Sets the colour as the dialog does and runs the action.
  void chooseColor(const QColor& color);
  // Whether the colour dialog offers the opacity: shared by every well, as one colour
  // panel serves them all; off until the designer first loads a file.
  static void setShowsAlpha(bool shows);
  static bool showsAlpha();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openDialog();
  QColor mColor = Qt::white;
  std::function<void()> mAction;
};

// A well's colour as 8-bit channels, each truncated toward zero; black without a well.
base::graphics::Color_t WellColor(const ColorWell* well);

// Two arrow buttons over a whole-number value with limits; each click moves the value by
// the increment (1) within the limits and runs the action.
class Stepper : public QWidget {
 public:
  explicit Stepper(QWidget* parent = nullptr);
  double minValue() const { return mMinimum; }
  double maxValue() const { return mMaximum; }
  void setMinValue(double minimum) { mMinimum = minimum; }
  void setMaxValue(double maximum) { mMaximum = maximum; }
  int intValue() const { return mValue; }
  void setIntValue(int value) { mValue = value; }
  void setAction(std::function<void()> action) { mAction = std::move(action); }
  // What a click on an arrow does.
  void stepUp();
  void stepDown();
  QToolButton* upButton() const { return mUp; }
  QToolButton* downButton() const { return mDown; }

 private:
  void step(int by);
  double mMinimum = 0;
  double mMaximum = 100;
  int mValue = 0;
  QToolButton* mUp;
  QToolButton* mDown;
  std::function<void()> mAction;
};

// Three (or more) checkable segments, each with a tag; at most one is selected.
class SegmentedControl : public QWidget {
 public:
  // One segment per label; segment i has the tag i.
  explicit SegmentedControl(const std::vector<QString>& labels, QWidget* parent = nullptr);
  int segmentCount() const { return static_cast<int>(mSegments.size()); }
  // The selected segment's index; -1 when none is.
  int selectedSegment() const;
  void setSelectedSegment(int index);
  // Selects the segment with the tag; returns false (changing nothing) when none has it.
  bool selectSegmentWithTag(int tag);
  int tagForSegment(int index) const { return mTags.at(static_cast<size_t>(index)); }
  void setTagForSegment(int index, int tag) { mTags.at(static_cast<size_t>(index)) = tag; }
  QToolButton* segment(int index) const { return mSegments.at(static_cast<size_t>(index)); }
  // Run when the user selects a segment.
  void setAction(std::function<void()> action) { mAction = std::move(action); }

 private:
  std::vector<QToolButton*> mSegments;
  std::vector<int> mTags;
  std::function<void()> mAction;
};
