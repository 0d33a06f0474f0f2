// A mouse event as views hand it on: its kind, where it happened in the receiving view
// (y up, origin at the view's bottom-left corner), the buttons held and the click count.
#pragma once

#include "AK_Geometry.h"

namespace ak {

enum class MouseEventType_t { Moved, Down, Dragged, Entered, Exited, Up };

struct MouseEvent_t {
  MouseEventType_t type = MouseEventType_t::Moved;
  Point_t locationInView;
  // Bit 0 the left, bit 1 the right, bit 2 the middle button.
  unsigned buttons = 0;
  int clickCount = 0;
};

}  // namespace ak
