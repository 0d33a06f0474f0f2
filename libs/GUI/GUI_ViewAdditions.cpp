/*
 * Places, measures and enables views in y-up coordinates, leaving the reading and writing of
 * frames to the ak functions. Points travel as rectangles of no size, so they share one path to
 * the screen with rectangles, convertRectToScreen. The placing functions read a frame, change the
 * part they are about and write it back, which keeps the rest.
 */
#include "GUI_ViewAdditions.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "BASE_System.h"

namespace gui {

// With margin 40, minimum 100 and maximum 300, a width of 120 gives 0, 150 gives 210 and 500 gives
// 300. The maximum is applied last, so it wins over a larger minimum.
double WidthRelativeToView(double otherWidth, double margin, double minimum, double maximum) {
  if (margin + minimum > otherWidth) return 0;
  return std::min(maximum, std::max(minimum, otherWidth - (margin - minimum)));
}

bool PointInRect(const ak::Point_t& point, const ak::Rect_t& rect) {
  // The half-open ranges give a point on a shared edge to just one of two touching rectangles, and
  // an empty rectangle holds no point.
  return point.x >= rect.MinX() && point.x < rect.MaxX() && point.y >= rect.MinY() && point.y < rect.MaxY();
}

}  // namespace gui

namespace gui_view_additions {

// Qt makes the handle together with the native window, so a window that was never shown normally
// has none.
bool HasWindow(const QWidget* view) { return view && view->window()->windowHandle() != nullptr; }

bool IsTextField(const QWidget* widget) { return qobject_cast<const QLabel*>(widget) || qobject_cast<const QLineEdit*>(widget); }

bool IsControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

}  // namespace gui_view_additions

using namespace gui_view_additions;

ak::Rect_t NSViewTalvexAdditions::convertRectToScreen(const QWidget* view, const ak::Rect_t& rect) {
  const ak::Rect_t inWindow = ak::ConvertRectToWindow(view, rect);
  if (!HasWindow(view)) {
    base::system::Log(1,
                      "-[NSView convertRectToScreen:]: trying to get screen frame from view that has no window attached");
    return inWindow;
  }
  return ak::ConvertWindowRectToScreen(view->window(), inWindow);
}

ak::Rect_t NSViewTalvexAdditions::screenRect(const QWidget* view) { return convertRectToScreen(view, ak::Bounds(view)); }

ak::Point_t NSViewTalvexAdditions::convertPointToScreen(const QWidget* view, const ak::Point_t& point) {
  return convertRectToScreen(view, ak::Rect_t{point, {0, 0}}).origin;
}

ak::Point_t NSWindowTalvexAdditions::convertPointFromScreen(const QWidget* window, const ak::Point_t& point) {
  return ak::ConvertScreenRectToWindow(window ? window->window() : nullptr, ak::Rect_t{point, {0, 0}}).origin;
}

void NSViewTalvexAdditions::resizeWidthRelativeToView(QWidget* view, const QWidget* other, float margin, float minimum,
                                                      float maximum) {
  if (!view || !other) return;
  ak::Rect_t frame = ak::Frame(view);
  frame.size.width = gui::WidthRelativeToView(ak::Frame(other).size.width, margin, minimum, maximum);
  ak::SetFrame(view, frame);
}

void NSViewTalvexAdditions::centerSubview(QWidget* view, QWidget* subview) {
  // Each axis decides for itself: a subview that is too wide is still centred vertically when its
  // height fits.
  centerSubviewHorizontally(view, subview);
  centerSubviewVertically(view, subview);
}

void NSViewTalvexAdditions::centerSubviewHorizontally(QWidget* view, QWidget* subview) {
  if (!view || !subview) return;
  const ak::Rect_t outer = ak::Frame(view);
  ak::Rect_t frame = ak::Frame(subview);
  if (frame.size.width > outer.size.width) return;
  // A view 101 wide and a subview 50 wide give 25.5, cut to 25 so that the origin stays on a whole
  // point.
  frame.origin.x = std::trunc((outer.size.width - frame.size.width) / 2);
  ak::SetFrame(subview, frame);
}

void NSViewTalvexAdditions::centerSubviewVertically(QWidget* view, QWidget* subview) {
  if (!view || !subview) return;
  const ak::Rect_t outer = ak::Frame(view);
  ak::Rect_t frame = ak::Frame(subview);
  if (frame.size.height > outer.size.height) return;
  frame.origin.y = std::trunc((outer.size.height - frame.size.height) / 2);
  ak::SetFrame(subview, frame);
}

void NSViewTalvexAdditions::moveSubviewToTopLeft(QWidget* view, QWidget* subview) {
  if (!view || !subview) return;
  const ak::Rect_t outer = ak::Frame(view);
  ak::Rect_t frame = ak::Frame(subview);
  frame.origin.x = 0;
  // The top edge lies at the view's height: 300 less a subview of 80 gives y 220. A taller subview
  // keeps its y, though its x is still set to 0.
  if (frame.size.height <= outer.size.height) frame.origin.y = std::trunc(outer.size.height - frame.size.height);
  ak::SetFrame(subview, frame);
}

QImage NSViewTalvexAdditions::contentImage(QWidget* view) {
  if (!view) return QImage();
  return view->grab().toImage();
}

void NSViewTalvexAdditions::addSubviewBelowSiblingViews(QWidget* view, QWidget* subview) {
  if (!view || !subview) return;
  const double height = ak::Frame(subview).size.height;
  for (QObject* child : view->children()) {
    auto* sibling = qobject_cast<QWidget*>(child);
    // A subview that is already a child is skipped, so that it does not count as its own sibling.
    if (!sibling || sibling->isWindow() || sibling == subview) continue;
    ak::Rect_t frame = ak::Frame(sibling);
    frame.origin.y += height;
    ak::SetFrame(sibling, frame);
  }
  // Reparenting waits until the loop is over because it changes the list being walked. It comes
  // before the origin is set because Qt moves a widget that gets a new parent.
  subview->setParent(view);
  ak::SetFrameOrigin(subview, ak::Point_t{0, 0});
  ak::AddSubview(view, subview);
}

void NSViewTalvexAdditions::setSubviewsEnabled(QWidget* view, bool enabled) {
  if (!view) return;
  const QPalette standard = QApplication::palette();
  for (QObject* child : view->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    if (IsTextField(widget)) {
      QPalette palette = widget->palette();
      // The colour comes from the application palette, so a colour set on the field itself is
      // replaced.
      const QColor color = standard.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
      // Labels paint with WindowText and line edits with Text, so both roles are set.
      palette.setColor(QPalette::WindowText, color);
      palette.setColor(QPalette::Text, color);
      widget->setPalette(palette);
    } else if (IsControl(widget)) {
      // Subviews of other classes, plain containers included, stay as they are, and so does what
      // lies inside them.
      widget->setEnabled(enabled);
    }
  }
}

bool NSViewTalvexAdditions::isMouseInView(const QWidget* view) {
  // Without a window the rectangle would come back in window space, where the cursor cannot be
  // compared with it, and every call would be logged.
  if (!HasWindow(view)) return false;
  const QPoint cursor = QCursor::pos();
  const ak::Rect_t down = ak::FlipRect(ak::MakeRect(cursor.x(), cursor.y(), 0, 0), ak::PrimaryScreenHeight());
  return gui::PointInRect(down.origin, screenRect(view));
}
