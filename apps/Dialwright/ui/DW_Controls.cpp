/*
 * Implements small Qt controls that keep their own state and report the user's input through one
 * action callback each. Input arrives as a Qt signal, is turned into the control's value, and then
 * the action runs. The plain setters change the value and the display without running the action,
 * so a window can fill its controls without hearing its own changes back. The slider needs a guard
 * flag for this, because Qt sends the same signal for a moved handle and for a position set in
 * code. Limits may be given in either order, and the code keeps them from reaching std::clamp
 * reversed.
 */
#include "DW_Controls.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "BASE_Geometry.h"

namespace dw_controls {

bool gShowsAlpha = false;

}  // namespace dw_controls

// ---- FloatSlider ----

FloatSlider::FloatSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, cSteps);
  connect(this, &QSlider::valueChanged, this, [this](int position) {
    // Set while showValue places the handle. Without this check a value of 0.12345 on a 0 to 1
    // scale would come back from step 123 as 0.123, and the action would run.
    if (mShowing) return;
    // With limits 10 and 20, position 250 gives 10 + 10 * 250 / 1000 = 12.5. The product is a
    // double, so the division loses nothing.
    mValue = mMinimum + (mMaximum - mMinimum) * position / cSteps;
    if (mAction) mAction();
  });
}

void FloatSlider::setDoubleValue(double value) {
  if (std::isnan(value)) value = mMinimum;
  // std::clamp is undefined when its lower bound exceeds the upper, hence the sorting: with
  // minimum 5 and maximum 2, a value of 9 becomes 5.
  mValue = std::clamp(value, std::min(mMinimum, mMaximum), std::max(mMinimum, mMaximum));
  showValue();
}

void FloatSlider::setMinValue(double minimum) {
  if (std::isnan(minimum)) return;
  mMinimum = minimum;
  // Limits the current value again, which can move it without an action. From the initial 0 to 1
  // with value 0, a minimum of 10 gives 1 and a maximum of 20 then gives 10, so set both limits
  // before the value.
  setDoubleValue(mValue);
}

void FloatSlider::setMaxValue(double maximum) {
  if (std::isnan(maximum)) return;
  mMaximum = maximum;
  setDoubleValue(mValue);
}

void FloatSlider::showValue() {
  const double span = mMaximum - mMinimum;
  // Equal limits would divide by zero; the handle then rests at the start. With reversed limits
  // both differences are negative and the fraction still runs from 0 to 1.
  const double fraction = span != 0 ? (mValue - mMinimum) / span : 0;
  mShowing = true;
  setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * cSteps)));
  mShowing = false;
}

// ---- ColorWell ----

base::graphics::Color_t WellColor(const ColorWell* well) {
  const QColor color = well ? well->color().toRgb() : QColor(Qt::black);
  return base::graphics::Color_t(static_cast<uint8_t>(color.redF() * 255), static_cast<uint8_t>(color.greenF() * 255),
                                 static_cast<uint8_t>(color.blueF() * 255), static_cast<uint8_t>(color.alphaF() * 255));
}

ColorWell::ColorWell(QWidget* parent) : QPushButton(parent) {
  setMinimumSize(44, 24);
  connect(this, &QPushButton::clicked, this, [this] { openDialog(); });
}

void ColorWell::setColor(const QColor& color) {
  mColor = color;
  update();
}

void ColorWell::chooseColor(const QColor& color) {
  setColor(color);
  if (mAction) mAction();
}

void ColorWell::setShowsAlpha(bool shows) { dw_controls::gShowsAlpha = shows; }
bool ColorWell::showsAlpha() { return dw_controls::gShowsAlpha; }

void ColorWell::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  const QRect swatch = rect().adjusted(6, 6, -6, -6);
  // A checkerboard under the colour shows its opacity.
  painter.fillRect(swatch, Qt::white);
  // Rows are 6 pixels high and odd ones start 6 pixels further right. At the minimum size of 44 by
  // 24 the swatch is 32 by 12: two rows, with squares at x 6, 18, 30 and at 12, 24, 36, the last
  // one cut to the swatch.
  for (int y = swatch.top(); y < swatch.bottom(); y += 6)
    for (int x = swatch.left() + ((y - swatch.top()) / 6 % 2) * 6; x < swatch.right(); x += 12)
      painter.fillRect(QRect(x, y, 6, 6).intersected(swatch), QColor(204, 204, 204));
  painter.fillRect(swatch, mColor);
  painter.setPen(QColor(64, 64, 64));
  // A one-pixel outline reaches one pixel past the rectangle at the right and bottom, so the
  // rectangle is made smaller by that much.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void ColorWell::openDialog() {
  QColorDialog::ColorDialogOptions options;
  if (showsAlpha()) options |= QColorDialog::ShowAlphaChannel;
  const QColor chosen = QColorDialog::getColor(mColor, this, QString(), options);
  // A cancelled dialog returns an invalid colour; the well then keeps its own and no action runs.
  if (chosen.isValid()) chooseColor(chosen);
}

// ---- Stepper ----

Stepper::Stepper(QWidget* parent) : QWidget(parent), mUp(new QToolButton(this)), mDown(new QToolButton(this)) {
  mUp->setArrowType(Qt::UpArrow);
  mDown->setArrowType(Qt::DownArrow);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(mUp);
  layout->addWidget(mDown);
  connect(mUp, &QToolButton::clicked, this, [this] { stepUp(); });
  connect(mDown, &QToolButton::clicked, this, [this] { stepDown(); });
}

void Stepper::stepUp() { step(1); }
void Stepper::stepDown() { step(-1); }

void Stepper::step(int by) {
  // Adding as double avoids integer overflow at the ends of int. setIntValue does not limit, so a
  // value of 500 with maximum 100 comes back to 100 on the next step. The action runs even when
  // the value was already at its limit.
  const double next = std::clamp(static_cast<double>(mValue) + by, mMinimum, std::max(mMinimum, mMaximum));
  mValue = static_cast<int>(next);
  if (mAction) mAction();
}

// ---- SegmentedControl ----

SegmentedControl::SegmentedControl(const std::vector<QString>& labels, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (size_t i = 0; i < labels.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(labels[i]);
    button->setCheckable(true);
    layout->addWidget(button);
    // Buttons and tags are added together, so one index serves both vectors.
    mSegments.push_back(button);
    mTags.push_back(static_cast<int>(i));
    connect(button, &QToolButton::clicked, this, [this, i] {
      // A click has already toggled the button, so clicking the selected segment has just
      // unchecked it; this checks it again. setChecked emits no clicked signal, so the handler
      // does not call itself.
      setSelectedSegment(static_cast<int>(i));
      if (mAction) mAction();
    });
  }
}

int SegmentedControl::selectedSegment() const {
  for (size_t i = 0; i < mSegments.size(); ++i)
    if (mSegments[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void SegmentedControl::setSelectedSegment(int index) {
  // An index that fits no segment, such as -1, clears the selection.
  for (size_t i = 0; i < mSegments.size(); ++i) mSegments[i]->setChecked(static_cast<int>(i) == index);
}

bool SegmentedControl::selectSegmentWithTag(int tag) {
  // If two segments carry the same tag, the first is selected.
  const auto found = std::find(mTags.begin(), mTags.end(), tag);
  if (found == mTags.end()) return false;
  setSelectedSegment(static_cast<int>(found - mTags.begin()));
  return true;
}
