/*
 * Draws a slider and moves its value with the mouse. A press or drag becomes a value in the
 * widget, which stores it in the scrubber, asks for a repaint and sends the action. The paint then
 * has the cell compute the knob rectangle from the value, store it and draw the bar split at that
 * place. The delegate's knobUpdated() comes out of this painting, when the stored rectangle
 * changes, and not directly from setting a value. The video section is kept in the cell as
 * fractions of the bar's width.
 */
#include "GUI_Scrubber.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace gui_scrubber {

QColor ToQColor(const base::graphics::Color_t& color) { return QColor(color.r, color.g, color.b, color.a); }

// Takes a level from 0 to 1 and rounds to the nearest byte: 0.05 gives 13.25, so 13.
base::graphics::Color_t White(double level) {
  const auto v = static_cast<uint8_t>(level * 255 + 0.5);
  return base::graphics::Color_t(v, v, v, 255);
}

QRectF ToQRect(const ak::Rect_t& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

QPainterPath PathOf(const GUIBarShape_t& shape) {
  QPainterPath path;
  if (shape.radius > 0) {
    path.addRoundedRect(ToQRect(shape.rect), shape.radius, shape.radius);
  } else {
    path.addRect(ToQRect(shape.rect));
  }
  return path;
}

// A gradient across the shape at 90 degrees: its first colour at the bar's top edge in the
// top-down space of the view.
QLinearGradient Vertical(const GUIGradient_t& gradient, const ak::Rect_t& rect) {
  QLinearGradient result(0, rect.MinY(), 0, rect.MaxY());
  result.setColorAt(0, ToQColor(gradient.start));
  result.setColorAt(1, ToQColor(gradient.end));
  return result;
}

}  // namespace gui_scrubber

// Both halves of the bar start with the same dark gradient. The video section's gradient runs from
// fully transparent at the top to opaque orange at the bottom, so the bar shows through its upper
// part.
GUIScrubberCell::GUIScrubberCell()
    : mLeftGradient{gui_scrubber::White(0.05), gui_scrubber::White(0.15)},
      mRightGradient{gui_scrubber::White(0.05), gui_scrubber::White(0.15)},
      mOutlineColor(gui_scrubber::White(0.05)),
      mVideoSectionGradient{base::graphics::Color_t(0, 0, 0, 0), base::graphics::Color_t(255, 128, 0, 255)} {}

GUIScrubberCell::~GUIScrubberCell() = default;

void GUIScrubberCell::setVideoSection(double start, double end) {
  mVideoStartPoint = start;
  mVideoEndPoint = end;
  mWillDrawVideoSection = true;
}

ak::Rect_t GUIScrubberCell::BarRect(const ak::Rect_t& rect, bool flipped) {
  const double shift = rect.size.height / 2 - kBarHeight / 2;
  return ak::MakeRect(0, flipped ? rect.origin.y + shift : rect.origin.y - shift, rect.size.width, kBarHeight);
}

std::vector<GUIBarShape_t> GUIScrubberCell::barParts(const ak::Rect_t& rect, bool flipped) const {
  const ak::Rect_t bar = BarRect(rect, flipped);
  // Uses the knob rectangle stored by the last drawKnob(), so that must be current. A knob at 92.5
  // and 15 wide splits a bar of 200 at 100.
  const double centre = mKnobRect.origin.x + mKnobRect.size.width / 2;
  return {GUIBarShape_t{ak::MakeRect(0, bar.origin.y, centre, kBarHeight), kBarRadius},
          GUIBarShape_t{ak::MakeRect(centre, bar.origin.y, rect.size.width - centre, kBarHeight), kBarRadius}};
}

// The section has to follow the bar's rounded ends where it touches them and be straight
// elsewhere. On a bar 200 wide, 0.25 to 0.5 is one plain rectangle from 50 to 100. A section from
// 0 to 0.5 is a rectangle from 4 to 100 plus a round cap at the left edge, and one from 0.5 to 1
// is a rectangle from 100 to 196 plus a cap from 192 to 200. An end above 1 stops at the bar's
// end.
std::vector<GUIBarShape_t> GUIScrubberCell::videoSectionShapes(const ak::Rect_t& rect, bool flipped) const {
  if (!mWillDrawVideoSection) return {};
  const ak::Rect_t bar = BarRect(rect, flipped);
  const double w = rect.size.width;
  const double s = mVideoStartPoint;
  const double e = mVideoEndPoint;
  const double x0 = w * s;
  const double y = bar.origin.y;
  auto span = [&](double from, double to, double radius) {
    return GUIBarShape_t{ak::MakeRect(from, y, to - from, kBarHeight), radius};
  };
  auto cap = [&](double x) { return GUIBarShape_t{ak::MakeRect(x, y, kBarHeight, kBarHeight), kBarRadius}; };
  if (e < 1 && s > 0) return {span(x0, w * e, 0)};
  if (s == 0 && e >= 1) return {span(x0, w, kBarRadius)};
  if (s == 0 && e < 1) return {span(x0 + kBarRadius, w * e, 0), cap(rect.origin.x)};
  if (s != 0 && e >= 1) return {span(x0, w - kBarRadius, 0), cap(w - kBarHeight)};
  return {};  // a start below 0 with an end below 1 has no shape
}

void GUIScrubberCell::drawKnob(QPainter* painter, const ak::Rect_t& rect) {
  // Compared before the new rectangle is stored. Drawing again at the same place, as paintEvent()
  // does, therefore notifies no one.
  const bool moved = !(rect == mKnobRect);
  mKnobRect = rect;
  // Without a painter the rectangle is still stored and the move still reported.
  if (painter) {
    // A light round knob with a soft outline.
    const double side = std::min(rect.size.width, rect.size.height) - 1;
    const QRectF knob(rect.origin.x + (rect.size.width - side) / 2, rect.origin.y + (rect.size.height - side) / 2, side,
                      side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(90, 90, 90), 1));
    QLinearGradient fill(0, knob.top(), 0, knob.bottom());
    fill.setColorAt(0, QColor(250, 250, 250));
    fill.setColorAt(1, QColor(205, 205, 205));
    painter->setBrush(fill);
    painter->drawEllipse(knob);
    painter->restore();
  }
  // Last, so that the delegate already finds the new rectangle in knobRect().
  if (moved && mControlView) mControlView->knobUpdated();
}

void GUIScrubberCell::drawBarInside(QPainter& painter, const ak::Rect_t& rect, bool flipped) {
  using namespace gui_scrubber;
  // Must precede barParts(), which splits the bar at the stored knob. Without a scrubber the last
  // stored rectangle is used again. The bar is painted over this knob, so paintEvent() draws it a
  // second time on top.
  drawKnob(&painter, mControlView ? mControlView->knobRectForValue() : mKnobRect);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const auto parts = barParts(rect, flipped);
  // In the order of barParts(): left, then right.
  const GUIGradient_t* gradients[] = {&mLeftGradient, &mRightGradient};
  for (size_t i = 0; i < parts.size(); ++i) {
    const QPainterPath path = PathOf(parts[i]);
    // A part without width gets no fill, but its outline is still stroked.
    if (parts[i].rect.size.width > 0) painter.fillPath(path, Vertical(*gradients[i], parts[i].rect));
    painter.strokePath(path, QPen(ToQColor(mOutlineColor), 1));
  }
  for (const auto& shape : videoSectionShapes(rect, flipped)) {
    painter.fillPath(PathOf(shape), Vertical(mVideoSectionGradient, shape.rect));
  }
  painter.restore();
}

// ---- The scrubber ----

class GUIScrubberWidget : public QWidget {
 public:
  GUIScrubberWidget(GUIScrubber* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setMinimumHeight(16);
    resize(200, 21);
  }
  GUIScrubber* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    GUIScrubberCell* cell = mOwner->cell();
    cell->drawBarInside(painter, ak::MakeRect(0, 0, width(), height()), true);
    // The knob over the bar, where the bar drawing stored it.
    cell->drawKnob(&painter, cell->knobRect());
  }
  void mousePressEvent(QMouseEvent* event) override { Track(event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) Track(event);
  }

 private:
  // The reverse of knobRectForValue(): it puts the knob's centre under the mouse. In a view 200
  // wide the knob travels 185, so a press at x 100 gives (100 - 7.5) / 185 = 0.5. The lower limit
  // of 1 on the travel avoids dividing by 0 or less in a view no wider than the knob, and the
  // clamp holds drags beyond the ends at the minimum or maximum.
  void Track(QMouseEvent* event) {
    if (!mOwner) return;
    const double travel = std::max(1.0, width() - GUIScrubber::kKnobWidth);
    const double fraction = std::clamp((event->position().x() - GUIScrubber::kKnobWidth / 2) / travel, 0.0, 1.0);
    mOwner->setDoubleValue(mOwner->minValue() + fraction * (mOwner->maxValue() - mOwner->minValue()));
    mOwner->sendAction();
  }
};

struct GUIScrubber::Impl_t {
  QPointer<GUIScrubberWidget> widget;
};

// The cell points back to this scrubber without owning it. The widget belongs to its Qt parent if
// there is one; the QPointer notices when that parent deletes it.
GUIScrubber::GUIScrubber(QWidget* parent, std::unique_ptr<GUIScrubberCell> cell)
    : mImpl(std::make_unique<Impl_t>()), mCell(cell ? std::move(cell) : std::make_unique<GUIScrubberCell>()) {
  mCell->setControlView(this);
  mImpl->widget = new GUIScrubberWidget(this, parent);
}

GUIScrubber::~GUIScrubber() {
  if (mImpl->widget) {
    // Cut first, so that an event arriving during the deletion finds no owner.
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIScrubber::view() const { return mImpl->widget.data(); }

void GUIScrubber::setDoubleValue(double value) {
  // std::clamp needs a lower bound not above the upper one, which can fail while the two limits
  // are being set one after the other. With a minimum of 5 and a maximum still at 1, the value
  // becomes 5.
  mValue = std::clamp(value, mMinValue, std::max(mMinValue, mMaxValue));
  setNeedsDisplayInRect(ak::Rect_t{});
}

void GUIScrubber::setMinValue(double value) {
  mMinValue = value;
  // Setting the value again pulls it into the new range and redraws; the value is clamped, not
  // scaled.
  setDoubleValue(mValue);
}

void GUIScrubber::setMaxValue(double value) {
  mMaxValue = value;
  setDoubleValue(mValue);
}

// For the value 0.5 in a range of 0 to 1 and a view of 200 by 21, x is 0.5 * 185 = 92.5 and y is
// (21 - 15) / 2 = 3. An empty range puts the knob at the left end, and a view narrower than the
// knob keeps it at x 0.
ak::Rect_t GUIScrubber::knobRectForValue() const {
  const QWidget* widget = view();
  const double width = widget ? widget->width() : 0;
  const double height = widget ? widget->height() : 0;
  const double range = mMaxValue - mMinValue;
  const double fraction = range > 0 ? (mValue - mMinValue) / range : 0;
  const double side = std::min(kKnobWidth, height);
  return ak::MakeRect(fraction * std::max(0.0, width - kKnobWidth), (height - side) / 2, kKnobWidth, side);
}

// Reached from the cell while painting, so several value changes between two paints give one call.
// A resize that moves the knob and the first paint also count as moves.
void GUIScrubber::knobUpdated() {
  if (mScrubberDelegate) mScrubberDelegate->knobUpdated(this);
}

void GUIScrubber::setNeedsDisplayInRect(const ak::Rect_t&) {
  if (mImpl->widget) mImpl->widget->update();
}

void GUIScrubber::drawVideoGradient(double length) {
  if (mMaxValue == 0) {
    // An empty range: the value sits at the maximum, and a section from it covers the whole
    // bar (the fractions would be 0 / 0).
    mCell->setVideoSection(0, 1);
  } else {
    // With a maximum of 200, a value of 50 and a length of 50 this stores 0.25 and 0.5. They are
    // fixed at this moment: the section does not follow later changes of the value or the maximum
    // until it is set again.
    mCell->setVideoSection(mValue / mMaxValue, (mValue + length) / mMaxValue);
  }
  setNeedsDisplayInRect(ak::Rect_t{});
}

void GUIScrubber::drawVideoGradientFromCurrentValueToPosition(double position) {
  // A position at or before the value changes nothing, so a section shown earlier stays.
  if (position > mValue) drawVideoGradient(position - mValue);
}

void GUIScrubber::removeVideoGradientSection() {
  mCell->removeVideoGradientSection();
  // The cell only clears its flag; the redraw has to be asked for here.
  setNeedsDisplayInRect(ak::Rect_t{});
}
