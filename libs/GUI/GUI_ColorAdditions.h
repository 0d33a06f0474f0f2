// The toolkit colour of a gauge engine colour.
#pragma once

#include "BASE_Geometry.h"

class QColor;

struct NSColorTalvexAdditions {
  // The same red, green, blue and alpha, eight bits each.
  static QColor colorWithGraphicsColor(const base::graphics::Color_t& color);
};
