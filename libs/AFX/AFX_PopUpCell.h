// A pop-up button that draws its title and image in a frame 8 points narrower on the right
// than the platform's own, and the rest (the bezel and arrows) as the platform does. Main
// thread only.
#pragma once

#include "AK_Geometry.h"

class QComboBox;
class QWidget;

class AFX_PopUpCell {
 public:
  static constexpr double kTitleInset = 8;
  // The frame the title and image are drawn in, for the cell's frame.
  static ak::Rect_t InteriorFrame(const ak::Rect_t& frame);
  // A pop-up button drawn this way.
  static QComboBox* Make(QWidget* parent = nullptr);
};
