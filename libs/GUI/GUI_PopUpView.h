// The bubble of a pop-up window: a rounded rectangle with a triangular tail whose tip
// touches a callout point, filled and optionally outlined. Coordinates are the view's own,
// y up. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"

class QPainterPath;
class QWidget;

class GUIPopUpView {
 public:
  // The edge of the bubble that carries the tail.
  enum class CalloutEdge_t { None, Bottom, Right, Top, Left };

  // A bubble with the defaults of a laid-out window: zero bubble and callout, radius 6,
  // tail width 24.
  explicit GUIPopUpView(QWidget* parent = nullptr);
  // A bubble filling the frame above a tail of t = min(0.2 × height, 24) at the bottom
  // middle.
  explicit GUIPopUpView(const ak::Rect_t& frame, QWidget* parent = nullptr);
  ~GUIPopUpView();
  GUIPopUpView(const GUIPopUpView&) = delete;
  GUIPopUpView& operator=(const GUIPopUpView&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;

  const ak::Rect_t& bubbleRect() const { return mBubbleRect; }
  void setBubbleRect(const ak::Rect_t& rect);
  const ak::Point_t& calloutPoint() const { return mCalloutPoint; }
  void setCalloutPoint(const ak::Point_t& point);
  double cornerRadius() const { return mCornerRadius; }
  void setCornerRadius(double radius);
  double tailWidth() const { return mTailWidth; }
  void setTailWidth(double width);
  const base::graphics::Color_t& backgroundColor() const { return mBackgroundColor; }
  void setBackgroundColor(const base::graphics::Color_t& color);
  const base::graphics::Color_t& strokeColor() const { return mStrokeColor; }
  void setStrokeColor(const base::graphics::Color_t& color);
  bool drawCallout() const { return mDrawCallout; }
  void setDrawCallout(bool draw);
  bool shouldStroke() const { return mShouldStroke; }
  void setShouldStroke(bool stroke);

  // The edge the tail is drawn on (None when the callout point lies inside the bubble, on an
  // edge line or in a corner region, or no tail is drawn).
  CalloutEdge_t calloutEdge() const;
  // The tail's first foot, tip and second foot in the outline's order, or nothing.
  std::vector<ak::Point_t> tailPoints() const;
  // The outline: counter-clockwise from the middle of the left edge, with the tail as a
  // notch.
  QPainterPath outline() const;

 private:
  friend class GUIPopUpViewWidget;
  void Redraw();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  ak::Rect_t mBubbleRect;
  ak::Point_t mCalloutPoint;
  double mCornerRadius = 6;
  double mTailWidth = 24;
  base::graphics::Color_t mBackgroundColor{255, 255, 255, 255};
  base::graphics::Color_t mStrokeColor{255, 255, 255, 255};
  bool mDrawCallout = true;
  bool mShouldStroke = false;
};
