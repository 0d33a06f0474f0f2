// A view painting a vertical gradient (start colour at the top) in an optionally rounded
// shape, with an optional outline and 1-point edge lines; colours given as colour values or
// as hexadecimal texts. Changing a colour, text, alpha or the radius of the gradient and the
// top and bottom lines redraws at once; the left and right lines and the outline show at the
// next redraw. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"

class QWidget;

class GUIGradientView {
 public:
  using Color_t = base::graphics::Color_t;
  using OptionalColor_t = std::optional<Color_t>;
  using OptionalText_t = std::optional<std::wstring>;

  explicit GUIGradientView(QWidget* parent = nullptr);
  virtual ~GUIGradientView();
  GUIGradientView(const GUIGradientView&) = delete;
  GUIGradientView& operator=(const GUIGradientView&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;

  // The keys whose change redraws the view.
  const std::vector<std::string>& propertiesForDisplay() const { return mPropertiesForDisplay; }

  void setStartColor(const OptionalColor_t& color) { Observed(mStartColor, color); }
  const OptionalColor_t& startColor() const { return mStartColor; }
  void setEndColor(const OptionalColor_t& color) { Observed(mEndColor, color); }
  const OptionalColor_t& endColor() const { return mEndColor; }
  void setStartColorString(const OptionalText_t& text) { Observed(mStartColorString, text); }
  void setEndColorString(const OptionalText_t& text) { Observed(mEndColorString, text); }
  void setStartColorAlpha(const std::optional<double>& alpha) { Observed(mStartColorAlpha, alpha); }
  void setEndColorAlpha(const std::optional<double>& alpha) { Observed(mEndColorAlpha, alpha); }
  void setCornerRadius(const std::optional<double>& radius) { Observed(mCornerRadius, radius); }
  void setTopLineColor(const OptionalColor_t& color) { Observed(mTopLineColor, color); }
  void setBottomLineColor(const OptionalColor_t& color) { Observed(mBottomLineColor, color); }
  void setTopLineColorString(const OptionalText_t& text) { Observed(mTopLineColorString, text); }
  void setBottomLineColorString(const OptionalText_t& text) { Observed(mBottomLineColorString, text); }
  // Not observed: seen at the next redraw.
  void setStrokeColor(const OptionalColor_t& color) { mStrokeColor = color; }
  void setLeftLineColor(const OptionalColor_t& color) { mLeftLineColor = color; }
  void setRightLineColor(const OptionalColor_t& color) { mRightLineColor = color; }
  void setLeftLineColorString(const OptionalText_t& text) { mLeftLineColorString = text; }
  void setRightLineColorString(const OptionalText_t& text) { mRightLineColorString = text; }
  // A flat fill: start and end colour the same.
  void setFillColor(const Color_t& color);

  // Drops the gradient (rebuilt at the next draw).
  void invalidateGradient() { mGradient.reset(); }
  // The gradient's start and end colours, built on first use and kept; none without colours.
  const std::optional<std::pair<Color_t, Color_t>>& gradient();
  // A redraw is pending (cleared by drawing).
  bool needsDisplay() const { return mNeedsDisplay; }

  // The edge lines for the view's bounds (y up): each line's band and colour, in the order
  // top, bottom, left, right, lines without a colour left out.
  std::vector<std::pair<ak::Rect_t, Color_t>> edgeLines() const;
  // The painted shape's rectangle: the bounds, inset by 0.5 with an outline.
  ak::Rect_t shapeRect() const;

 private:
  friend class GUIGradientWidget;
  template <typename T>
  void Observed(T& field, const T& value) {
    field = value;
    invalidateGradient();
    SetNeedsDisplay();
  }
  void SetNeedsDisplay();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::vector<std::string> mPropertiesForDisplay;
  OptionalColor_t mStartColor, mEndColor;
  OptionalText_t mStartColorString, mEndColorString;
  std::optional<double> mStartColorAlpha, mEndColorAlpha;
  std::optional<double> mCornerRadius;
  OptionalColor_t mStrokeColor;
  OptionalColor_t mTopLineColor, mBottomLineColor, mLeftLineColor, mRightLineColor;
  OptionalText_t mTopLineColorString, mBottomLineColorString, mLeftLineColorString, mRightLineColorString;
  std::optional<std::pair<Color_t, Color_t>> mGradient;
  bool mNeedsDisplay = false;
};
