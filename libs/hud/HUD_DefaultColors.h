// The default colours of a template: opaque black background, red accent, blue second
// accent. New gauges and groups start with them.
#pragma once

#include "BASE_Geometry.h"

namespace hud {

inline base::graphics::Color_t DefaultBackgroundColor() { return base::graphics::Color_t(0, 0, 0, 255); }
inline base::graphics::Color_t DefaultAccentColor() { return base::graphics::Color_t(0xE6, 0x0F, 0x3C, 255); }
inline base::graphics::Color_t DefaultAccent2Color() { return base::graphics::Color_t(0x11, 0xA9, 0xED, 255); }

}  // namespace hud
