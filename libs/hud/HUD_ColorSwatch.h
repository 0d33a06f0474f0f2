// The colour palettes a template's colours are chosen from: one for the accent colours,
// one for the background. Each swatch tells its opacity in a short label; swatches that
// would not stand out on their own (very dark or fully transparent) carry an outline
// colour for their thumbnail's border.
#pragma once

#include <list>
#include <string>

#include "BASE_Geometry.h"
#include "BASE_Optional.h"

namespace hud {

class ColorSwatch_t {
 public:
  explicit ColorSwatch_t(const base::graphics::Color_t& color,
                         const base::containers::optional<base::graphics::Color_t>& outline = {})
      : mColor(color), mOutlineColor(outline) {}

  const base::graphics::Color_t& Color() const { return mColor; }
  const base::containers::optional<base::graphics::Color_t>& OutlineColor() const { return mOutlineColor; }
  // Empty for an opaque colour, the "none" text for a fully transparent one, else the
  // opacity in per cent rounded to a multiple of 5 ("50%").
  std::wstring Label() const;

 private:
  base::graphics::Color_t mColor;
  base::containers::optional<base::graphics::Color_t> mOutlineColor;
};

using ColorSwatches_t = std::list<ColorSwatch_t>;

// The 21 accent swatches and the 22 background swatches, in the order they are offered;
// each list is filled once and lives for the whole run.
const ColorSwatches_t& WidgetAccentColorSwatches();
const ColorSwatches_t& WidgetBackgroundColorSwatches();

}  // namespace hud
