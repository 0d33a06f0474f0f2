// A rectangle in pixels: left and top edge, width and height, all doubles. Y grows
// downwards, so the bottom edge is top + height.
#pragma once

namespace gdi {

class Rect_t {
 public:
  Rect_t() = default;
  Rect_t(double left, double top, double width, double height)
      : mLeft(left), mTop(top), mWidth(width), mHeight(height) {}

  double GetLeft() const { return mLeft; }
  double GetTop() const { return mTop; }
  double GetWidth() const { return mWidth; }
  double GetHeight() const { return mHeight; }
  double GetRight() const { return mLeft + mWidth; }
  double GetBottom() const { return mTop + mHeight; }

 private:
  double mLeft = 0;
  double mTop = 0;
  double mWidth = 0;
  double mHeight = 0;
};

}  // namespace gdi
