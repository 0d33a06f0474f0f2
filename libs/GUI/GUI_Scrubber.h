// A horizontal slider drawn as a thin dark bar split at the knob, with an optional
// highlighted section of the bar (the video section), telling a delegate whenever its knob
// moves. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"

class GUIScrubber;
class QPainter;
class QWidget;

// A two-stop linear gradient.
struct GUIGradient_t {
  base::graphics::Color_t start;
  base::graphics::Color_t end;
};

// A shape of the bar: a rectangle, with rounded corners when the radius is above 0.
struct GUIBarShape_t {
  ak::Rect_t rect;
  double radius = 0;
};

class GUIScrubberCell {
 public:
  static constexpr double kBarHeight = 8;
  static constexpr double kBarRadius = 4;

  GUIScrubberCell();
  virtual ~GUIScrubberCell();

  // The knob rectangle drawn last.
  const ak::Rect_t& knobRect() const { return mKnobRect; }
  const GUIGradient_t& leftGradient() const { return mLeftGradient; }
  void setLeftGradient(const GUIGradient_t& gradient) { mLeftGradient = gradient; }
  const GUIGradient_t& rightGradient() const { return mRightGradient; }
  void setRightGradient(const GUIGradient_t& gradient) { mRightGradient = gradient; }
  const base::graphics::Color_t& outlineColor() const { return mOutlineColor; }
  void setOutlineColor(const base::graphics::Color_t& color) { mOutlineColor = color; }
  const GUIGradient_t& videoSectionGradient() const { return mVideoSectionGradient; }
  void setVideoSectionGradient(const GUIGradient_t& gradient) { mVideoSectionGradient = gradient; }
  bool willDrawVideoSection() const { return mWillDrawVideoSection; }
  double videoStartPoint() const { return mVideoStartPoint; }
  double videoEndPoint() const { return mVideoEndPoint; }

  // Stores the section's ends (fractions of the bar's width) and turns the section on.
  void setVideoSection(double start, double end);
  void removeVideoGradientSection() { mWillDrawVideoSection = false; }

  // The bar's rectangle inside the cell's rectangle (the knob's middle line).
  static ak::Rect_t BarRect(const ak::Rect_t& rect, bool flipped);
  // The bar's left and right parts, split at the knob's centre.
  std::vector<GUIBarShape_t> barParts(const ak::Rect_t& rect, bool flipped) const;
  // The shapes of the video section (empty while it is off).
  std::vector<GUIBarShape_t> videoSectionShapes(const ak::Rect_t& rect, bool flipped) const;

  // Stores the knob rectangle, draws the knob, and tells the scrubber when the knob moved.
  virtual void drawKnob(QPainter* painter, const ak::Rect_t& rect);
  // Draws the knob first (so that knobRect is current), then the bar and the section.
  virtual void drawBarInside(QPainter& painter, const ak::Rect_t& rect, bool flipped);

  // The scrubber the cell draws (set by the scrubber); it places the knob.
  GUIScrubber* controlView() const { return mControlView; }
  void setControlView(GUIScrubber* view) { mControlView = view; }

 private:
  ak::Rect_t mKnobRect;
  GUIGradient_t mLeftGradient;
  GUIGradient_t mRightGradient;
  base::graphics::Color_t mOutlineColor;
  GUIGradient_t mVideoSectionGradient;
  bool mWillDrawVideoSection = false;
  double mVideoStartPoint = 0;
  double mVideoEndPoint = 0;
  GUIScrubber* mControlView = nullptr;
};

class GUIScrubberDelegate {
 public:
  virtual ~GUIScrubberDelegate() = default;
  virtual void knobUpdated(GUIScrubber* scrubber) = 0;
};

class GUIScrubber {
 public:
  static constexpr double kKnobWidth = 15;

  // A scrubber drawn by `cell` (a plain scrubber cell when none is given).
  explicit GUIScrubber(QWidget* parent = nullptr, std::unique_ptr<GUIScrubberCell> cell = nullptr);
  virtual ~GUIScrubber();
  GUIScrubber(const GUIScrubber&) = delete;
  GUIScrubber& operator=(const GUIScrubber&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;
  GUIScrubberCell* cell() const { return mCell.get(); }

  double doubleValue() const { return mValue; }
  // Clamped to the range; redraws.
  void setDoubleValue(double value);
  double minValue() const { return mMinValue; }
  double maxValue() const { return mMaxValue; }
  void setMinValue(double value);
  void setMaxValue(double value);
  // The knob's rectangle for the current value, in the view's (top-down) space.
  ak::Rect_t knobRectForValue() const;

  // Called after each value the user sets with the mouse (not after setDoubleValue).
  void setAction(std::function<void()> action) { mAction = std::move(action); }
  void sendAction() {
    if (mAction) mAction();
  }
  void setScrubberDelegate(GUIScrubberDelegate* delegate) { mScrubberDelegate = delegate; }
  GUIScrubberDelegate* scrubberDelegate() const { return mScrubberDelegate; }
  void knobUpdated();
  // Always redraws the whole bar, whatever the rectangle.
  void setNeedsDisplayInRect(const ak::Rect_t& rect);

  // Highlights the bar from the value to value + length (the whole bar while the maximum is 0).
  void drawVideoGradient(double length);
  // Highlights from the value to `position` when that lies beyond the value.
  void drawVideoGradientFromCurrentValueToPosition(double position);
  void removeVideoGradientSection();

 private:
  friend class GUIScrubberWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::unique_ptr<GUIScrubberCell> mCell;
  GUIScrubberDelegate* mScrubberDelegate = nullptr;
  std::function<void()> mAction;
  double mValue = 0;
  double mMinValue = 0;
  double mMaxValue = 1;
};
