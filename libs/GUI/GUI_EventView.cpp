/*
 * Translates Qt mouse events into ak::MouseEvent_t values and passes them to the delegate through
 * Forward(). The widget reports positions with y up and derives Entered and Exited itself by
 * comparing each position with the owner's tracking rectangle. Widget and owner share mInside,
 * which makes the two events alternate.
 */
#include "GUI_EventView.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

// The widget behind a GUIEventView: turns the toolkit's mouse events into the view's.
class GUIEventViewWidget : public QWidget {
 public:
  GUIEventViewWidget(GUIEventView& owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  ak::MouseEvent_t Make(ak::MouseEventType_t type, const QPointF& position, Qt::MouseButtons buttons, int clicks) const {
    ak::MouseEvent_t event;
    event.type = type;
    // Qt counts y downwards, so in a view 100 high a Qt y of 30 becomes 70.
    event.locationInView = ak::Point_t{position.x(), height() - position.y()};
    if (buttons & Qt::LeftButton) event.buttons |= 1;
    if (buttons & Qt::RightButton) event.buttons |= 2;
    if (buttons & Qt::MiddleButton) event.buttons |= 4;
    event.clickCount = clicks;
    return event;
  }

  // Entering and leaving the tracking rectangle, then the event itself.
  void Track(const QPointF& position, Qt::MouseButtons buttons) {
    const ak::Point_t p{position.x(), height() - position.y()};
    const ak::Rect_t& r = mOwner.mTrackingRect;
    // The y test includes the maximum and excludes the minimum because of the flip: Qt's top edge,
    // y 0, maps to the full height and must count as inside, just as x 0 does.
    const bool inside = p.x >= r.MinX() && p.x < r.MaxX() && p.y > r.MinY() && p.y <= r.MaxY();
    if (inside != mOwner.mInside) {
      mOwner.mInside = inside;
      mOwner.Forward(Make(inside ? ak::MouseEventType_t::Entered : ak::MouseEventType_t::Exited, position, buttons, 0));
    }
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    // Tracking comes first, so the delegate gets Entered before the first move inside.
    Track(e->position(), e->buttons());
    const bool dragging = e->buttons() != Qt::NoButton;
    mOwner.Forward(Make(dragging ? ak::MouseEventType_t::Dragged : ak::MouseEventType_t::Moved, e->position(),
                        e->buttons(), 0));
  }
  void mousePressEvent(QMouseEvent* e) override {
    mOwner.Forward(Make(ak::MouseEventType_t::Down, e->position(), e->buttons() | e->button(), 1));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Qt sends this in place of the second press, so a double click reaches the delegate as Down
    // 1, Up 1, Down 2, Up 1.
    mOwner.Forward(Make(ak::MouseEventType_t::Down, e->position(), e->buttons() | e->button(), 2));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // On release buttons() no longer holds the released button; adding button() tells the delegate
    // which one went up.
    mOwner.Forward(Make(ak::MouseEventType_t::Up, e->position(), e->buttons() | e->button(), 1));
  }
  void enterEvent(QEnterEvent* e) override { Track(e->position(), Qt::NoButton); }
  void leaveEvent(QEvent*) override {
    // A drag past the edge may already have reported Exited through Track(). A leave event carries
    // no position, so a point outside the view stands in.
    if (mOwner.mInside) {
      mOwner.mInside = false;
      mOwner.Forward(Make(ak::MouseEventType_t::Exited, QPointF(-1, -1), Qt::NoButton, 0));
    }
  }
  void resizeEvent(QResizeEvent*) override { mOwner.frameDidChange(); }

 private:
  GUIEventView& mOwner;
};

struct GUIEventView::Impl_t {
  QPointer<QWidget> view;
};

GUIEventView::GUIEventView(const ak::Rect_t& frame, QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->view = new GUIEventViewWidget(*this, parent);
  ak::SetFrame(mImpl->view, frame);
  // Qt holds back the resize event of a hidden widget until it is shown, so the rectangle is set
  // here directly.
  frameDidChange();
}

GUIEventView::~GUIEventView() { delete mImpl->view.data(); }

QWidget* GUIEventView::view() const { return mImpl->view.data(); }

void GUIEventView::frameDidChange() {
  // The bounds, so that a view placed anywhere in its superview tracks exactly itself.
  mTrackingRect = ak::Bounds(view());
}

// Without a delegate the event is dropped, though mInside has already changed: a delegate set
// while the mouse is inside gets no Entered until the mouse leaves and returns.
void GUIEventView::Forward(const ak::MouseEvent_t& event) {
  if (!mDelegate) return;
  switch (event.type) {
    case ak::MouseEventType_t::Moved: mDelegate->mouseMoved(event); break;
    case ak::MouseEventType_t::Down: mDelegate->mouseDown(event); break;
    case ak::MouseEventType_t::Dragged: mDelegate->mouseDragged(event); break;
    case ak::MouseEventType_t::Entered: mDelegate->mouseEntered(event); break;
    case ak::MouseEventType_t::Exited: mDelegate->mouseExited(event); break;
    case ak::MouseEventType_t::Up: mDelegate->mouseUp(event); break;
  }
}
