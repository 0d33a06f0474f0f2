/*
 * Builds the QColor channel by channel, passing alpha through unscaled.
 */
#include "GUI_ColorAdditions.h"

#include <QColor>

QColor NSColorTalvexAdditions::colorWithGraphicsColor(const base::graphics::Color_t& color) {
  return QColor(color.r, color.g, color.b, color.a);
}
