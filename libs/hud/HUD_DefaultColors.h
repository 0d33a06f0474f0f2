// The default colours of a template: opaque black background, red accent, blue second
// accent. New gauges and groups start with them, and the colour palettes offer them.
#pragma once

namespace base::graphics {
class Color_t;
}

namespace hud {

// Each a constant built on first use; the reference stays valid for the whole run.
const base::graphics::Color_t& DefaultBackgroundColor();
const base::graphics::Color_t& DefaultAccentColor();
const base::graphics::Color_t& DefaultAccent2Color();

}  // namespace hud
