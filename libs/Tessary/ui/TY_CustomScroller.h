// A flat scroll bar without arrows, drawn in two colours: the slot in the background colour
// with a thin track line through its middle, and a rounded knob in the foreground colour.
// Scroll areas that want it set it as their scroll bar (setOnScrollArea). Main thread only.
//
// Included only by the source files of the user-interface code that set it (it brings the
// toolkit's scroll bar with it).
#pragma once

#include <QColor>
#include <QRectF>
#include <QScrollBar>

class QAbstractScrollArea;
class QPainter;

class TYCustomScroller : public QScrollBar {
 public:
  explicit TYCustomScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Gives the scroll area custom scrollers for both directions.
  static void setOnScrollArea(QAbstractScrollArea* area);

  // The knob's colour (the system's dark grey at first) and the slot's (white at first).
  QColor foregroundColor() const { return mForegroundColor; }
  void setForegroundColor(const QColor& color);
  QColor backgroundColor() const { return mBackgroundColor; }
  void setBackgroundColor(const QColor& color);

  // The drawing steps, in the scroller's own coordinates (y down).
  // Arrows: none are drawn.
  void drawArrow(QPainter& painter, bool highlight);
  // The whole bounds in the background colour with the light grey track line through the
  // middle; the knob over the whole slot when the content fits.
  void drawKnobSlotInRect(QPainter& painter, const QRectF& slotRect, bool highlight);
  // The knob in its rectangle.
  void drawKnob(QPainter& painter);
  // The rectangle inset by 3 on every side, corner radius 5, in the foreground colour.
  void drawKnobForRect(QPainter& painter, const QRectF& rect);

  // The knob's rectangle for the current value, range and page; the whole slot when the
  // content fits.
  QRectF knobRect() const;
  // True when the content fits: nothing to scroll.
  bool contentFits() const { return maximum() <= minimum(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double SlotLength() const;
  double KnobLength() const;
  int ValueForKnobStart(double start) const;

  QColor mForegroundColor;
  QColor mBackgroundColor;
  // While the knob is dragged: the distance from the knob's start to the pointer.
  double mDragOffset = -1;
};
