// A plain view that hands every mouse event it receives to a delegate, so that a controller
// can handle the mouse over an area without a view of its own. Main thread only.
#pragma once

#include <memory>

#include "AK_Event.h"
#include "AK_Geometry.h"

class QWidget;

class GUIEventViewProtocol {
 public:
  virtual ~GUIEventViewProtocol() = default;
  virtual void mouseMoved(const ak::MouseEvent_t& event) = 0;
  virtual void mouseDown(const ak::MouseEvent_t& event) = 0;
  virtual void mouseDragged(const ak::MouseEvent_t& event) = 0;
  virtual void mouseEntered(const ak::MouseEvent_t& event) = 0;
  virtual void mouseExited(const ak::MouseEvent_t& event) = 0;
  virtual void mouseUp(const ak::MouseEvent_t& event) = 0;
};

class GUIEventView {
 public:
  // The view (a child of `parent`) with the frame, tracking the mouse over its bounds.
  GUIEventView(const ak::Rect_t& frame, QWidget* parent = nullptr);
  ~GUIEventView();
  GUIEventView(const GUIEventView&) = delete;
  GUIEventView& operator=(const GUIEventView&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;
  // Not owned.
  void setDelegate(GUIEventViewProtocol* delegate) { mDelegate = delegate; }
  GUIEventViewProtocol* delegate() const { return mDelegate; }
  bool acceptsFirstResponder() const { return true; }

  // The rectangle in which the mouse counts as inside (y up, the view's own space): set
  // again from the view's size whenever its frame changes.
  const ak::Rect_t& trackingRect() const { return mTrackingRect; }
  void frameDidChange();

 private:
  friend class GUIEventViewWidget;
  void Forward(const ak::MouseEvent_t& event);

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  GUIEventViewProtocol* mDelegate = nullptr;
  ak::Rect_t mTrackingRect;
  bool mInside = false;
};
