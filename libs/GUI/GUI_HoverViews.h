// Event-routing views: a view whose subviews show only while the mouse is over it, views
// that hand their context-menu request to their container, and a scroll view that passes
// scroll-wheel events on instead of scrolling. Main thread only.
#pragma once

#include <memory>

class QScrollArea;
class QWidget;

class GUIShowOnHoverView {
 public:
  explicit GUIShowOnHoverView(QWidget* parent = nullptr);
  ~GUIShowOnHoverView();
  GUIShowOnHoverView(const GUIShowOnHoverView&) = delete;
  GUIShowOnHoverView& operator=(const GUIShowOnHoverView&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;
  // Hides all subviews (as the view does when it is set up).
  void awakeFromNib() { setSubviewsHidden(true); }
  void setSubviewsHidden(bool hidden);
  // Whether the mouse pointer lies in the view's bounds on the screen, edges included.
  bool mouseIsInBounds() const;
  // Tracks the bounds anew and shows the subviews only when the mouse is inside.
  void updateTrackingAreas();
  void mouseEntered() { setSubviewsHidden(false); }
  void mouseExited() { setSubviewsHidden(true); }

 private:
  friend class GUIShowOnHoverWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

// Makes the view (a plain view, image view, button or text field) hand its context-menu
// requests to its container, which shows its own menu.
void GUIAllowsMenu(QWidget* view);

// A scroll view that never scrolls by the wheel and hands wheel events to its container.
QScrollArea* GUIMakePassThroughScrollView(QWidget* parent = nullptr);
