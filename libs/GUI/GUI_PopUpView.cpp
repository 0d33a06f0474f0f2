/*
 * Draws a speech bubble in a translucent child widget. The setters store a value and ask for a
 * repaint; the paint event then asks the owner for a new outline, built from the trimmed edges,
 * the edge chosen for the tail and the tail's three points. The shape is not cached, so callers
 * who read the geometry and the painting work from the same fields. Owner and widget point at each
 * other and either may go first: the owner holds a QPointer that clears itself, and its destructor
 * nulls the widget's back pointer before deleting the widget.
 */
#include "GUI_PopUpView.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace gui_popup_view {

QColor ToQColor(const base::graphics::Color_t& color) { return QColor(color.r, color.g, color.b, color.a); }

// The trimmed edges of the bubble used by both the outline and the tail.
struct Edges_t {
  double left, right, bottom, top, midX, midY;
};

// The inset of 1 on each side leaves room for the 1-wide pen, which is centred on the path.
// Truncation puts the edges on whole units: a rect at (0, 20) of 101 × 60 with the inset gives
// left 1, right 100, bottom 21, top 79, midX 50 (from 50.5) and midY 50.
Edges_t EdgesOf(ak::Rect_t r, bool inset) {
  if (inset) r = ak::MakeRect(r.origin.x + 1, r.origin.y + 1, r.size.width - 2, r.size.height - 2);
  return Edges_t{std::trunc(r.MinX()), std::trunc(r.MaxX()), std::trunc(r.MinY()), std::trunc(r.MaxY()),
                 std::trunc(r.MinX() + r.size.width / 2), std::trunc(r.MinY() + r.size.height / 2)};
}

// A rounded corner at `corner`, coming from the path's current point and leaving toward
// `toward`: a line to the first tangent point and a quarter circle of the radius to the
// second (the radius shrinks to fit short sides).
void ArcToPoint(QPainterPath& path, QPointF corner, QPointF toward, double radius) {
  const QPointF from = path.currentPosition();
  const QPointF in = from - corner;
  const QPointF out = toward - corner;
  const double inLength = std::hypot(in.x(), in.y());
  const double outLength = std::hypot(out.x(), out.y());
  // A side of no length has no direction to divide by, and without a radius the corner is square;
  // both end at the corner itself.
  if (inLength <= 0 || outLength <= 0 || radius <= 0) {
    path.lineTo(corner);
    return;
  }
  // The tangent points lie r along each side, so r may not exceed either length. With a radius of
  // 6 and an incoming side of 4, r is 4 and the first tangent point is the path's current point.
  const double r = std::min({radius, inLength, outLength});
  const QPointF start = corner + in * (r / inLength);
  const QPointF end = corner + out * (r / outLength);
  // A cubic with these handles follows a quarter circle closely.
  constexpr double kHandle = 0.5522847498;
  path.lineTo(start);
  path.cubicTo(start + (corner - start) * kHandle, end + (corner - end) * kHandle, end);
}

}  // namespace gui_popup_view

class GUIPopUpViewWidget : public QWidget {
 public:
  GUIPopUpViewWidget(GUIPopUpView* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
  }
  // Null once the owner is being destroyed; painting then does nothing.
  GUIPopUpView* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is in the view's y-up space.
    painter.translate(0, height());
    // Moves the origin to the bottom, then flips: at height 80 an outline y of 20 lands on widget
    // y 60. Flipping first would turn the translation round too and push the shape out of the
    // widget.
    painter.scale(1, -1);
    const QPainterPath path = mOwner->outline();
    painter.fillPath(path, gui_popup_view::ToQColor(mOwner->backgroundColor()));
    // Drawn after the fill, so that the fill does not cover the inner half of the line.
    if (mOwner->shouldStroke()) {
      painter.setPen(QPen(gui_popup_view::ToQColor(mOwner->strokeColor()), 1));
      painter.drawPath(path);
    }
  }
};

struct GUIPopUpView::Impl_t {
  QPointer<GUIPopUpViewWidget> widget;
};

GUIPopUpView::GUIPopUpView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUIPopUpViewWidget(this, parent);
}

// Delegates first, so that the widget exists when its frame is set. A 200 × 100 frame gets a tail
// 20 high and 20 wide, a bubble of (0, 20, 200, 80) and a callout at (100, 0); from a height of
// 120 the tail stays at 24.
GUIPopUpView::GUIPopUpView(const ak::Rect_t& frame, QWidget* parent) : GUIPopUpView(parent) {
  ak::SetFrame(mImpl->widget, frame);
  const double tail = std::min(0.2 * frame.size.height, 24.0);
  mTailWidth = tail;
  mBubbleRect = ak::MakeRect(0, tail, frame.size.width, frame.size.height - tail);
  mCalloutPoint = ak::Point_t{frame.size.width / 2, 0};
}

GUIPopUpView::~GUIPopUpView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIPopUpView::view() const { return mImpl->widget.data(); }

void GUIPopUpView::Redraw() {
  // Only queues a paint event, so a run of setters normally costs one repaint.
  if (mImpl->widget) mImpl->widget->update();
}

void GUIPopUpView::setBubbleRect(const ak::Rect_t& rect) { mBubbleRect = rect, Redraw(); }
void GUIPopUpView::setCalloutPoint(const ak::Point_t& point) { mCalloutPoint = point, Redraw(); }
void GUIPopUpView::setCornerRadius(double radius) { mCornerRadius = radius, Redraw(); }
void GUIPopUpView::setTailWidth(double width) { mTailWidth = width, Redraw(); }
void GUIPopUpView::setBackgroundColor(const base::graphics::Color_t& color) { mBackgroundColor = color, Redraw(); }
void GUIPopUpView::setStrokeColor(const base::graphics::Color_t& color) { mStrokeColor = color, Redraw(); }
void GUIPopUpView::setDrawCallout(bool draw) { mDrawCallout = draw, Redraw(); }
void GUIPopUpView::setShouldStroke(bool stroke) { mShouldStroke = stroke, Redraw(); }

// The comparisons are strict and the four cases exclude each other, so their order does not
// matter. With a bubble of (0, 20, 200, 80), a callout at (100, 0) gives Bottom, while (-5, 0) is
// outside both spans and gives None.
GUIPopUpView::CalloutEdge_t GUIPopUpView::calloutEdge() const {
  if (!mDrawCallout) return CalloutEdge_t::None;
  const auto e = gui_popup_view::EdgesOf(mBubbleRect, mShouldStroke);
  const auto& c = mCalloutPoint;
  const bool inX = e.left < c.x && c.x < e.right;
  const bool inY = e.bottom < c.y && c.y < e.top;
  if (inX && c.y < e.bottom) return CalloutEdge_t::Bottom;
  if (inY && c.x > e.right) return CalloutEdge_t::Right;
  if (inX && c.y > e.top) return CalloutEdge_t::Top;
  if (inY && c.x < e.left) return CalloutEdge_t::Left;
  return CalloutEdge_t::None;
}

// The feet lie half the tail width to either side of the callout's own coordinate, in the
// direction the outline travels along that edge; swapped feet would make the outline cross itself.
// A callout at (100, 0), width 20 and bottom 20 give (90, 20), (100, 0), (110, 20).
std::vector<ak::Point_t> GUIPopUpView::tailPoints() const {
  const auto e = gui_popup_view::EdgesOf(mBubbleRect, mShouldStroke);
  const auto& c = mCalloutPoint;
  const double h = mTailWidth / 2;
  switch (calloutEdge()) {
    case CalloutEdge_t::Bottom:  // travelling right
      return {{c.x - h, e.bottom}, c, {c.x + h, e.bottom}};
    case CalloutEdge_t::Right:  // travelling up
      return {{e.right, c.y - h}, c, {e.right, c.y + h}};
    case CalloutEdge_t::Top:  // travelling left
      return {{c.x + h, e.top}, c, {c.x - h, e.top}};
    case CalloutEdge_t::Left:  // travelling down
      return {{e.left, c.y + h}, c, {e.left, c.y - h}};
    case CalloutEdge_t::None:
      break;
  }
  return {};
}

QPainterPath GUIPopUpView::outline() const {
  using gui_popup_view::ArcToPoint;
  const auto e = gui_popup_view::EdgesOf(mBubbleRect, mShouldStroke);
  const double t = mTailWidth;
  const double radius = mCornerRadius;
  const CalloutEdge_t edge = calloutEdge();
  // Derived from the same fields as `edge`, so for Left it holds three points and tail[2] below
  // exists.
  const std::vector<ak::Point_t> tail = tailPoints();
  auto notch = [&](CalloutEdge_t at, QPainterPath& path) {
    if (edge != at) return;
    for (const auto& p : tail) path.lineTo(p.x, p.y);
  };
  QPainterPath path;
  // The outline starts in the middle of the left edge, or below a tail on that edge, so that
  // the closing line never runs across the tail's base.
  const double startY = edge == CalloutEdge_t::Left ? std::min(e.midY, tail[2].y) : e.midY;
  path.moveTo(e.left, startY);
  // Each step continues from the point where the last one left the path, so corners and notches
  // must stay in this order. The second point gives the direction of the leaving side and also
  // caps the radius, here at the stretch left of a centred tail.
  ArcToPoint(path, {e.left, e.bottom}, {e.midX - t / 2, e.bottom}, radius);
  notch(CalloutEdge_t::Bottom, path);
  ArcToPoint(path, {e.right, e.bottom}, {e.right, e.midY}, radius);
  notch(CalloutEdge_t::Right, path);
  ArcToPoint(path, {e.right, e.top}, {e.midX - t / 2, e.top}, radius);
  notch(CalloutEdge_t::Top, path);
  ArcToPoint(path, {e.left, e.top}, {e.left, startY}, radius);
  notch(CalloutEdge_t::Left, path);
  path.closeSubpath();
  return path;
}
