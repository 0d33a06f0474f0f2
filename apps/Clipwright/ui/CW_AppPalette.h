// The application's two timeline colours: the fill of selected items on the timeline and in
// the clip strip, and the timeline's normal fill.
#pragma once

namespace cw {

struct PaletteColor_t {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

inline constexpr PaletteColor_t appSelectionColor() { return {0.08, 0.62, 0.60, 1.0}; }
inline constexpr PaletteColor_t timelineForegroundColor() { return {0.30, 0.30, 0.30, 1.0}; }

}  // namespace cw
