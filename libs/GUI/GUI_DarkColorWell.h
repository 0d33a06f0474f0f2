// A colour well of the dark user interface: a grey field (darker while pressed) with a black
// edge and the colour swatch inset by 4 points with a dark outline. Main thread only.
#pragma once

#include <memory>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"

class QWidget;

class GUIDarkColorWell {
 public:
  explicit GUIDarkColorWell(QWidget* parent = nullptr);
  ~GUIDarkColorWell();
  GUIDarkColorWell(const GUIDarkColorWell&) = delete;
  GUIDarkColorWell& operator=(const GUIDarkColorWell&) = delete;

  QWidget* view() const;
  const base::graphics::Color_t& color() const { return mColor; }
  void setColor(const base::graphics::Color_t& color);
  // Pressed: exactly the primary button is down and the mouse is inside the view.
  bool isPressed() const;
  // The swatch's rectangle: the bounds inset by 4.
  ak::Rect_t swatchRect() const;

 private:
  friend class GUIDarkColorWellWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  base::graphics::Color_t mColor{255, 255, 255, 255};
};
