// The colour palettes of templates: opacity labels, the places of the default colours in
// both palettes, and the palettes built once.
#include <gtest/gtest.h>

#include <iterator>

#include "HUD_ColorSwatch.h"
#include "HUD_DefaultColors.h"

namespace hud_colorswatch_tests {

using base::graphics::Color_t;

const hud::ColorSwatch_t& At(const hud::ColorSwatches_t& swatches, int number) {
  return *std::next(swatches.begin(), number - 1);
}

TEST(HudColorSwatch, LabelsTellTheOpacityInStepsOfFive) {
  const struct {
    uint8_t alpha;
    const wchar_t* label;
  } cases[] = {{255, L""}, {0, L"None"}, {127, L"50%"}, {1, L"0%"}, {254, L"100%"}, {64, L"25%"}, {6, L"0%"},
               {7, L"5%"}};
  for (const auto& c : cases) {
    EXPECT_EQ(hud::ColorSwatch_t(Color_t(9, 8, 7, c.alpha)).Label(), c.label) << int(c.alpha);
  }
  // The outline plays no part.
  EXPECT_EQ(hud::ColorSwatch_t(Color_t(0, 0, 0, 255), Color_t(1, 1, 1, 0)).Label(), L"");
}

TEST(HudColorSwatch, PalettesHoldTheDefaultsInTheirPlaces) {
  const hud::ColorSwatches_t& accents = hud::WidgetAccentColorSwatches();
  const hud::ColorSwatches_t& backgrounds = hud::WidgetBackgroundColorSwatches();
  EXPECT_EQ(&accents, &hud::WidgetAccentColorSwatches());
  EXPECT_EQ(&backgrounds, &hud::WidgetBackgroundColorSwatches());
  ASSERT_EQ(accents.size(), 21u);
  ASSERT_EQ(backgrounds.size(), 22u);

  EXPECT_EQ(hud::DefaultAccentColor().ARGB(), Color_t(230, 15, 60, 255).ARGB());
  EXPECT_EQ(hud::DefaultAccent2Color().ARGB(), Color_t(17, 169, 237, 255).ARGB());
  EXPECT_EQ(hud::DefaultBackgroundColor().ARGB(), Color_t(0, 0, 0, 255).ARGB());
  EXPECT_EQ(At(accents, 19).Color().ARGB(), hud::DefaultAccentColor().ARGB());
  EXPECT_EQ(At(accents, 4).Color().ARGB(), hud::DefaultAccent2Color().ARGB());
  EXPECT_EQ(At(backgrounds, 20).Color().ARGB(), hud::DefaultAccentColor().ARGB());
  EXPECT_EQ(At(backgrounds, 3).Color().ARGB(), hud::DefaultBackgroundColor().ARGB());

  // Channels from the packed form: alpha first, then red, green, blue.
  const Color_t violet = At(accents, 5).Color();
  EXPECT_EQ(violet.r, 61);
  EXPECT_EQ(violet.g, 31);
  EXPECT_EQ(violet.b, 255);
  EXPECT_EQ(violet.a, 255);

  // Only the darkest accent and the two clear backgrounds carry an outline.
  int outlined = 0;
  for (const auto* list : {&accents, &backgrounds}) {
    for (const auto& swatch : *list) outlined += swatch.OutlineColor() ? 1 : 0;
  }
  EXPECT_EQ(outlined, 3);
  EXPECT_EQ(At(accents, 1).OutlineColor().value().ARGB(), Color_t(128, 128, 128, 255).ARGB());
  for (int number : {1, 2}) {
    EXPECT_EQ(At(backgrounds, number).Label(), L"None");
    EXPECT_EQ(At(backgrounds, number).OutlineColor().value().ARGB(), Color_t(102, 102, 102, 255).ARGB());
  }
  EXPECT_EQ(At(backgrounds, 4).Label(), L"50%");
  EXPECT_EQ(At(backgrounds, 6).Label(), L"50%");
}

}  // namespace hud_colorswatch_tests
