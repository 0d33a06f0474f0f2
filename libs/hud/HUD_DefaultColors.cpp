/*
 * Function-local statics give other static initialisers a finished colour whatever the
 * initialisation order, and racing first calls still build each colour once.
 */
#include "HUD_DefaultColors.h"

#include "BASE_Geometry.h"

namespace hud {

const base::graphics::Color_t& DefaultBackgroundColor() {
  static const base::graphics::Color_t color(0, 0, 0, 255);
  return color;
}

const base::graphics::Color_t& DefaultAccentColor() {
  static const base::graphics::Color_t color(230, 15, 60, 255);
  return color;
}

const base::graphics::Color_t& DefaultAccent2Color() {
  static const base::graphics::Color_t color(17, 169, 237, 255);
  return color;
}

}  // namespace hud
