#include "TY_CustomScroller.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ty_custom_scroller {

// The system's dark grey (a third of full white) and light grey (two thirds).
const QColor kDarkGray = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
const QColor kLightGray = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
// The shortest knob that can still be grabbed.
constexpr double kMinimumKnobLength = 20;

void FillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  painter.fillPath(path, color);
}

}  // namespace ty_custom_scroller

TYCustomScroller::TYCustomScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent),
      mForegroundColor(ty_custom_scroller::kDarkGray),
      mBackgroundColor(Qt::white) {
  setObjectName(QStringLiteral("TYCustomScroller"));
}

void TYCustomScroller::setOnScrollArea(QAbstractScrollArea* area) {
  if (!area) return;
  area->setVerticalScrollBar(new TYCustomScroller(Qt::Vertical));
  area->setHorizontalScrollBar(new TYCustomScroller(Qt::Horizontal));
}

void TYCustomScroller::setForegroundColor(const QColor& color) {
  mForegroundColor = color;
  update();
}

void TYCustomScroller::setBackgroundColor(const QColor& color) {
  mBackgroundColor = color;
  update();
}

void TYCustomScroller::drawArrow(QPainter&, bool) {}

void TYCustomScroller::drawKnobSlotInRect(QPainter& painter, const QRectF& slotRect, bool) {
  const QRectF bounds(rect());
  painter.fillRect(bounds, mBackgroundColor);
  // Wider than high: a horizontal line at half the height minus 1; otherwise a vertical one
  // at half the width minus 1, 2 points thick.
  const QRectF line = bounds.width() > bounds.height()
                          ? QRectF(0, bounds.height() / 2 - 1, bounds.width(), 2)
                          : QRectF(bounds.width() / 2 - 1, 0, 2, bounds.height());
  ty_custom_scroller::FillRounded(painter, line, 2, ty_custom_scroller::kLightGray);
  if (contentFits()) drawKnobForRect(painter, slotRect);
}

void TYCustomScroller::drawKnob(QPainter& painter) { drawKnobForRect(painter, knobRect()); }

void TYCustomScroller::drawKnobForRect(QPainter& painter, const QRectF& rect) {
  ty_custom_scroller::FillRounded(painter, rect.adjusted(3, 3, -3, -3), 5, mForegroundColor);
}

double TYCustomScroller::SlotLength() const { return orientation() == Qt::Vertical ? height() : width(); }

double TYCustomScroller::KnobLength() const {
  const double slot = SlotLength();
  const double range = static_cast<double>(maximum()) - minimum();
  if (range <= 0) return slot;
  const double page = std::max(1, pageStep());
  return std::min(slot, std::max(ty_custom_scroller::kMinimumKnobLength, slot * page / (range + page)));
}

QRectF TYCustomScroller::knobRect() const {
  if (contentFits()) return QRectF(rect());
  const double range = static_cast<double>(maximum()) - minimum();
  const double length = KnobLength();
  const double start = (SlotLength() - length) * (value() - minimum()) / range;
  return orientation() == Qt::Vertical ? QRectF(0, start, width(), length) : QRectF(start, 0, length, height());
}

int TYCustomScroller::ValueForKnobStart(double start) const {
  const double travel = SlotLength() - KnobLength();
  if (travel <= 0) return minimum();
  const double fraction = std::clamp(start / travel, 0.0, 1.0);
  return minimum() + static_cast<int>(std::lround(fraction * (static_cast<double>(maximum()) - minimum())));
}

void TYCustomScroller::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  drawArrow(painter, false);
  drawKnobSlotInRect(painter, QRectF(rect()), false);
  if (!contentFits()) drawKnob(painter);
}

void TYCustomScroller::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || contentFits()) return QScrollBar::mousePressEvent(event);
  const QRectF knob = knobRect();
  const double at = orientation() == Qt::Vertical ? event->position().y() : event->position().x();
  const double knobStart = orientation() == Qt::Vertical ? knob.top() : knob.left();
  const double knobEnd = orientation() == Qt::Vertical ? knob.bottom() : knob.right();
  if (at >= knobStart && at <= knobEnd) {
    mDragOffset = at - knobStart;
    setSliderDown(true);
  } else {
    triggerAction(at < knobStart ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
  }
  event->accept();
}

void TYCustomScroller::mouseMoveEvent(QMouseEvent* event) {
  if (mDragOffset < 0) return QScrollBar::mouseMoveEvent(event);
  const double at = orientation() == Qt::Vertical ? event->position().y() : event->position().x();
  setSliderPosition(ValueForKnobStart(at - mDragOffset));
  event->accept();
}

void TYCustomScroller::mouseReleaseEvent(QMouseEvent* event) {
  if (mDragOffset < 0) return QScrollBar::mouseReleaseEvent(event);
  mDragOffset = -1;
  setSliderDown(false);
  event->accept();
}
