// Geometry helpers for every view and window: screen rectangles and points, centring and
// placing subviews, sizing a view's width after another view, enabling the controls in a
// view, a picture of a view and a mouse-inside test. Frames have y up (AK_Geometry.h).
// Main thread only.
#pragma once

#include "AK_Geometry.h"

class QImage;
class QWidget;

struct NSViewTalvexAdditions {
  // The view's bounds on the screen.
  static ak::Rect_t screenRect(const QWidget* view);
  // A rectangle of the view's space on the screen. A view whose window was never shown is
  // logged and gives the rectangle in its window's space.
  static ak::Rect_t convertRectToScreen(const QWidget* view, const ak::Rect_t& rect);
  static ak::Point_t convertPointToScreen(const QWidget* view, const ak::Point_t& point);

  // The width of the view after the other view's width V: 0 when margin + minimum > V,
  // else V - margin + minimum kept between minimum and maximum. The height stays.
  static void resizeWidthRelativeToView(QWidget* view, const QWidget* other, float margin, float minimum,
                                        float maximum);
  static void centerSubview(QWidget* view, QWidget* subview);
  // Only when the subview is no wider (no higher) than the view.
  static void centerSubviewHorizontally(QWidget* view, QWidget* subview);
  static void centerSubviewVertically(QWidget* view, QWidget* subview);
  // x 0; the top edge at the view's top when the subview is no higher than the view.
  static void moveSubviewToTopLeft(QWidget* view, QWidget* subview);
  // A picture of the view's bounds.
  static QImage contentImage(QWidget* view);
  // Adds the subview at the bottom-left corner and moves the existing subviews up by its
  // height.
  static void addSubviewBelowSiblingViews(QWidget* view, QWidget* subview);
  // Enables or disables the direct subviews that are controls; text fields stay enabled
  // and take the normal or the disabled text colour instead.
  static void setSubviewsEnabled(QWidget* view, bool enabled);
  // Whether the mouse pointer is over the view (left and bottom edges inside, right and top
  // edges outside); false for a view whose window was never shown.
  static bool isMouseInView(const QWidget* view);
};

struct NSWindowTalvexAdditions {
  // A screen point in the window's space.
  static ak::Point_t convertPointFromScreen(const QWidget* window, const ak::Point_t& point);
};

namespace gui {

// The arithmetic behind the additions, in y-up frames.
// The width after another view's width (see resizeWidthRelativeToView).
double WidthRelativeToView(double otherWidth, double margin, double minimum, double maximum);
// Whether the point lies in the rectangle, left and bottom edges inside, right and top outside.
bool PointInRect(const ak::Point_t& point, const ak::Rect_t& rect);

}  // namespace gui
