/*
 * Routes mouse, menu and wheel events for three kinds of view. GUIShowOnHoverView owns a widget
 * that reports enter, leave and resize back to it, and it answers by showing or hiding the child
 * widgets. Menu requests are re-sent to the parent widget, either by an event filter installed on
 * an existing view or by the hover widget itself. The scroll area simply declines wheel events so
 * that Qt offers them to its parent.
 */
#include "GUI_HoverViews.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWheelEvent>
#include <QWidget>

#include "AK_Geometry.h"
#include "GUI_ViewAdditions.h"

namespace gui_hover_views {

// Sends context-menu requests of the watched view to its container instead.
class MenuForwarder : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning false lets the view handle the event as usual, which also happens when it has no
  // parent. Returning true ends delivery to the view, whether or not the container did anything
  // with the request.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    auto* view = qobject_cast<QWidget*>(watched);
    QWidget* container = view ? view->parentWidget() : nullptr;
    if (!container) return false;
    auto* request = static_cast<QContextMenuEvent*>(event);
    // The local position is recomputed for the container while the global one stays, so a menu
    // opens under the pointer. sendEvent() delivers at once and takes no ownership, so a stack
    // object is enough.
    QContextMenuEvent forwarded(request->reason(), container->mapFromGlobal(request->globalPos()),
                                request->globalPos(), request->modifiers());
    QCoreApplication::sendEvent(container, &forwarded);
    return true;
  }
};

class PassThroughScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  // An ignored wheel event travels on to the parent widget; scrolling from code still works.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace gui_hover_views

class GUIShowOnHoverWidget : public QWidget {
 public:
  GUIShowOnHoverWidget(GUIShowOnHoverView* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setMouseTracking(true);
  }
  GUIShowOnHoverView* mOwner;

 protected:
  void enterEvent(QEnterEvent* event) override {
    if (mOwner) mOwner->mouseEntered();
    QWidget::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    if (mOwner) mOwner->mouseExited();
    QWidget::leaveEvent(event);
  }
  // A resize can move an edge past a resting pointer, so the pointer's position is checked again
  // here.
  void resizeEvent(QResizeEvent*) override {
    if (mOwner) mOwner->updateTrackingAreas();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // The container's menu, as for the other menu-forwarding views.
    if (QWidget* container = parentWidget()) {
      QContextMenuEvent forwarded(event->reason(), container->mapFromGlobal(event->globalPos()), event->globalPos(),
                                  event->modifiers());
      QCoreApplication::sendEvent(container, &forwarded);
    }
  }
};

struct GUIShowOnHoverView::Impl_t {
  QPointer<GUIShowOnHoverWidget> widget;
};

GUIShowOnHoverView::GUIShowOnHoverView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUIShowOnHoverWidget(this, parent);
}

// The link back is cut first, so events sent while the widget is being deleted do not reach this
// half-destroyed object.
GUIShowOnHoverView::~GUIShowOnHoverView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIShowOnHoverView::view() const { return mImpl->widget.data(); }

// Acts on the direct children present at the time of the call; a child added later keeps its own
// visibility until the next call. Non-widget children such as layouts are passed over, and so are
// separate windows that merely have this view as parent.
void GUIShowOnHoverView::setSubviewsHidden(bool hidden) {
  if (!view()) return;
  for (QObject* child : view()->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) widget->setVisible(!hidden);
  }
}

bool GUIShowOnHoverView::mouseIsInBounds() const {
  const QWidget* widget = view();
  if (!widget) return false;
  const ak::Rect_t bounds = NSViewTalvexAdditions::convertRectToScreen(widget, ak::Bounds(widget));
  const QPoint cursor = QCursor::pos();
  // Qt counts the cursor's y downward, so it is flipped to match the upward screen rectangle: on a
  // screen 1000 high, y = 300 becomes 700.
  const ak::Point_t mouse{static_cast<double>(cursor.x()), ak::PrimaryScreenHeight() - cursor.y()};
  return mouse.x >= bounds.MinX() && mouse.x <= bounds.MaxX() && mouse.y >= bounds.MinY() && mouse.y <= bounds.MaxY();
}

void GUIShowOnHoverView::updateTrackingAreas() { setSubviewsHidden(!mouseIsInBounds()); }

void GUIAllowsMenu(QWidget* view) {
  if (!view) return;
  // The view is the filter's parent, so the filter is deleted along with it.
  view->installEventFilter(new gui_hover_views::MenuForwarder(view));
}

QScrollArea* GUIMakePassThroughScrollView(QWidget* parent) {
  // The parent owns the result; without one the caller must delete it.
  return new gui_hover_views::PassThroughScrollArea(parent);
}
