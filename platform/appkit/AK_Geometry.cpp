/*
 * Converts between y-up rectangles and Qt's y-down geometry. Reads and writes of a frame flip it
 * against the height of its container, taken at the time of the call, so a y-up frame stored
 * earlier no longer fits once the container's height changes. Changes of origin or size all pass
 * through SetFrame, which also lets the subviews follow.
 */
#include "AK_Geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

#include "AK_Autoresizing.h"

namespace ak {
namespace ak_geometry {

int Round(double value) { return static_cast<int>(std::lround(value)); }

QRect ToQRect(const Rect_t& rect) {
  // Position and size are rounded separately, halves away from zero, so a frame read back can
  // differ slightly from the one set.
  return QRect(Round(rect.origin.x), Round(rect.origin.y), Round(rect.size.width), Round(rect.size.height));
}

Rect_t FromQRect(const QRect& rect) { return MakeRect(rect.x(), rect.y(), rect.width(), rect.height()); }

// The height of the space a view's frame lives in.
double ContainerHeight(const QWidget* view) {
  if (view->isWindow()) return PrimaryScreenHeight();
  return view->parentWidget() ? view->parentWidget()->height() : 0;
}

}  // namespace ak_geometry

using namespace ak_geometry;

double PrimaryScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

Rect_t Frame(const QWidget* view) {
  if (!view) return {};
  // In a parent 100 high, a widget at y 20 and 40 high gets the y-up origin 100 - 20 - 40 = 40.
  return FlipRect(FromQRect(view->geometry()), ContainerHeight(view));
}

void SetFrame(QWidget* view, const Rect_t& frame) {
  if (!view) return;
  view->setGeometry(ToQRect(FlipRect(frame, ContainerHeight(view))));
  // Must follow setGeometry, so that the view already has its new size.
  SubviewsFollowSize(view);
}

void SetFrameOrigin(QWidget* view, const Point_t& origin) {
  if (!view) return;
  Rect_t frame = Frame(view);
  frame.origin = origin;
  SetFrame(view, frame);
}

void SetFrameSize(QWidget* view, const Size_t& size) {
  if (!view) return;
  Rect_t frame = Frame(view);
  // The bottom edge stays and the top moves: growing that widget from 40 to 50 puts its Qt y at
  // 100 - 40 - 50 = 10.
  frame.size = size;
  SetFrame(view, frame);
}

Rect_t Bounds(const QWidget* view) { return view ? MakeRect(0, 0, view->width(), view->height()) : Rect_t{}; }

Rect_t ConvertRectToWindow(const QWidget* view, const Rect_t& rect) {
  if (!view) return rect;
  const QWidget* window = view->window();
  const Rect_t down = FlipRect(rect, view->height());
  // Qt maps points only, so the top-left corner is mapped, rounded to whole units, and the size is
  // carried over unchanged.
  const QPoint topLeft = view->mapTo(window, QPoint(Round(down.origin.x), Round(down.origin.y)));
  return FlipRect(MakeRect(topLeft.x(), topLeft.y(), rect.size.width, rect.size.height), window->height());
}

Rect_t ConvertWindowRectToScreen(const QWidget* window, const Rect_t& rect) {
  if (!window) return rect;
  const Rect_t down = FlipRect(rect, window->height());
  const QPoint topLeft = window->mapToGlobal(QPoint(Round(down.origin.x), Round(down.origin.y)));
  // The primary screen is the reference for every window, so a rectangle below its bottom edge
  // gets a negative y.
  return FlipRect(MakeRect(topLeft.x(), topLeft.y(), rect.size.width, rect.size.height), PrimaryScreenHeight());
}

Rect_t ConvertScreenRectToWindow(const QWidget* window, const Rect_t& rect) {
  if (!window) return rect;
  const Rect_t down = FlipRect(rect, PrimaryScreenHeight());
  const QPoint topLeft = window->mapFromGlobal(QPoint(Round(down.origin.x), Round(down.origin.y)));
  return FlipRect(MakeRect(topLeft.x(), topLeft.y(), rect.size.width, rect.size.height), window->height());
}

void AddSubview(QWidget* parent, QWidget* view) {
  if (!parent || !view) return;
  const QRect geometry = view->geometry();
  view->setParent(parent);
  view->setGeometry(geometry);
  view->raise();
  // Needed because setParent hides the widget, even one that was visible before.
  view->show();
  // A subview follows its superview's size by its mask (none: it keeps its distance to the
  // bottom-left corner).
  SetAutoresizingMask(view, AutoresizingMask(view));
}

void RemoveFromSuperview(QWidget* view) {
  // A view without a parent is left as it is, and not hidden either.
  if (!view || !view->parentWidget()) return;
  view->hide();
  const QRect geometry = view->geometry();
  view->setParent(nullptr);
  view->setGeometry(geometry);
}

}  // namespace ak
