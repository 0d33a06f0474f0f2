/*
 * Turns packed ARGB constants into two fixed swatch lists and words a swatch's opacity as a label.
 * Each list is built by a lambda on the first call of its function, from literal and default
 * colours, and later calls return the same object by reference. The default colours are therefore
 * read once per list, and a default that changed afterwards would not reach a list already built.
 */
#include "HUD_ColorSwatch.h"

#include <cmath>
#include <cstdint>

#include "BASE_String.h"
#include "HUD_DefaultColors.h"

namespace hud {

namespace hud_colorswatch {

using base::graphics::Color_t;

// The cast keeps the bits: 0xFF222222 lies above the int32_t range and arrives as a negative
// number whose top byte is still the alpha.
Color_t FromARGB(uint32_t argb) { return Color_t(static_cast<int32_t>(argb)); }

ColorSwatch_t Plain(uint32_t argb) { return ColorSwatch_t(FromARGB(argb)); }

}  // namespace hud_colorswatch

std::wstring ColorSwatch_t::Label() const {
  const uint8_t alpha = mColor.a;
  if (alpha == 255) return std::wstring();
  if (alpha == 0) return base::string::Resource(L"hud", L"color_none", __FILE__, __LINE__);
  const float fraction = static_cast<float>(alpha) / 255.0f;
  // Counting in steps of 5 per cent before rounding gives the multiple of 5: alpha 127 is 0.498,
  // or 9.96 steps, hence 10 and "50%". Near the ends a translucent colour still reads "0%" (alpha
  // 1 to 6) or "100%" (alpha 249 to 254).
  const long steps = std::lround(fraction * 100.0f / 5.0f);
  return std::to_wstring(5 * steps) + L"%";
}

const ColorSwatches_t& WidgetAccentColorSwatches() {
  using namespace hud_colorswatch;
  // Thread-safe static initialisation: the editor builds the thumbnails on a background thread.
  static const ColorSwatches_t swatches = [] {
    return ColorSwatches_t{ColorSwatch_t(FromARGB(0xFF222222), FromARGB(0xFF808080)),
                           Plain(0xFF808080),
                           Plain(0xFFCCCCCC),
                           ColorSwatch_t(DefaultAccent2Color()),
                           Plain(0xFF3D1FFF),
                           Plain(0xFFABCFED),
                           Plain(0xFFD6FF32),
                           Plain(0xFFFFFF00),
                           Plain(0xFFE6FF84),
                           Plain(0xFFCF23B8),
                           Plain(0xFF5028A0),
                           Plain(0xFF7E6B71),
                           Plain(0xFFFF9E0D),
                           Plain(0xFFFF6400),
                           Plain(0xFFFFDD9E),
                           Plain(0xFF72EA24),
                           Plain(0xFF50B012),
                           Plain(0xFF737144),
                           ColorSwatch_t(DefaultAccentColor()),
                           Plain(0xFFF37764),
                           Plain(0xFFFBC5BA)};
  }();
  return swatches;
}

const ColorSwatches_t& WidgetBackgroundColorSwatches() {
  using namespace hud_colorswatch;
  static const ColorSwatches_t swatches = [] {
    // The first two entries both have alpha 0, so they share one label; they differ only in their
    // colour channels, black and white.
    return ColorSwatches_t{ColorSwatch_t(FromARGB(0x00000000), FromARGB(0xFF666666)),
                           ColorSwatch_t(FromARGB(0x00FFFFFF), FromARGB(0xFF666666)),
                           ColorSwatch_t(DefaultBackgroundColor()),
                           Plain(0x7F000000),
                           Plain(0xFFFFFFFF),
                           Plain(0x7FFFFFFF),
                           Plain(0xFF555555),
                           Plain(0xFF000050),
                           Plain(0xFF0C7CAD),
                           Plain(0xFF0000A0),
                           Plain(0xFFA4B600),
                           Plain(0xFF8F874B),
                           Plain(0xFF632D5C),
                           Plain(0xFF280078),
                           Plain(0xFFED7E00),
                           Plain(0xFFD73C00),
                           Plain(0xFF008C00),
                           Plain(0xFF004600),
                           Plain(0xFF302417),
                           ColorSwatch_t(DefaultAccentColor()),
                           Plain(0xFF600014),
                           Plain(0xFFBC948C)};
  }();
  return swatches;
}

}  // namespace hud
