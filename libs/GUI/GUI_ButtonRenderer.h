// The shared painter of the dark user interface's button bezels: a gradient bezel, plain,
// rounded or shaped as a back arrow, with pressed and disabled shading. Main thread only.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "AK_Geometry.h"

class QPainter;
class QPainterPath;

// A colour as the bezels use it: grey (a white level) or RGB, each with alpha, channels
// 0 ... 1.
struct GUIColor_t {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool grey = false;

  static GUIColor_t White(double white, double alpha = 1) { return {white, white, white, alpha, true}; }
  static GUIColor_t RGB(double r, double g, double b, double a = 1) { return {r, g, b, a, false}; }
  double whiteLevel() const { return red; }
};

bool operator==(const GUIColor_t& a, const GUIColor_t& b);

class GUIButtonRenderer {
 public:
  using Stops_t = std::vector<std::pair<double, GUIColor_t>>;
  static constexpr double kBackArrowDepth = 12;
  static constexpr double kDefaultBackCornerRadius = 3;
  static constexpr double kPressedShade = 0.35;
  static constexpr double kDisabledShade = 0.3;

  const std::optional<GUIColor_t>& startColor() const { return mStartColor; }
  void setStartColor(const std::optional<GUIColor_t>& color) { mStartColor = color; }
  const std::optional<GUIColor_t>& endColor() const { return mEndColor; }
  void setEndColor(const std::optional<GUIColor_t>& color) { mEndColor = color; }
  const std::optional<double>& cornerRadius() const { return mCornerRadius; }
  void setCornerRadius(const std::optional<double>& radius) { mCornerRadius = radius; }
  const GUIColor_t& textColor() const { return mTextColor; }
  void setTextColor(const GUIColor_t& color) { mTextColor = color; }
  const std::optional<GUIColor_t>& borderColor() const { return mBorderColor; }
  void setBorderColor(const std::optional<GUIColor_t>& color) { mBorderColor = color; }
  bool isBackButton() const { return mIsBackButton; }
  void setIsBackButton(bool back) { mIsBackButton = back; }

  // The gradient's stops, built on the first call with a start colour and kept from then on
  // (later colour changes do not rebuild it); the light edge is at the top either way.
  const std::optional<Stops_t>& gradient(bool flipped);
  // The bezel's outline for the frame (inset by 0.5).
  QPainterPath bezelPath(const ak::Rect_t& frame) const;
  // The shading over the bezel: 0.35 black when pressed, 0.3 when disabled, else none.
  static double ShadeAlpha(bool enabled, bool highlighted);

  // Paints the bezel in the frame of a view drawn top-down (`flipped`) or bottom-up.
  void drawBezelWithFrame(QPainter& painter, const ak::Rect_t& frame, bool flipped, bool enabled, bool highlighted);

 private:
  std::optional<GUIColor_t> mStartColor;
  std::optional<GUIColor_t> mEndColor;
  std::optional<double> mCornerRadius;
  GUIColor_t mTextColor = GUIColor_t::White(0);
  std::optional<GUIColor_t> mBorderColor;
  bool mIsBackButton = false;
  std::optional<Stops_t> mGradient;
};
