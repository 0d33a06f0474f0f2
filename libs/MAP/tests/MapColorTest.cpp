// Map colours: the palette's values, the day colour table, colours with another alpha, and
// the buoy and light replacement tables with the pixel rule that recolours symbol images.
#include <gtest/gtest.h>

#include "MAP_Color.h"

namespace map_color_test {

TEST(MapColor, PaletteValuesCarryTheirAlpha) {
  struct Case_t {
    gdi::Color_t const& color;
    // Alpha is the top byte, then red, green and blue, so gcTransparent and gcBlack differ in
    // alpha alone.
    uint32_t argb;
  };
  // The first element names Case_t so that the loop can deduce the list's element type; the bare
  // braces after it take no part in that deduction.
  for (Case_t c : {Case_t{map::gcTransparent, 0x00000000u}, {map::gcBlack, 0xFF000000u}, {map::gcBrown, 0xFF967346u},
                   {map::gcMarineMapGreen, 0xFF00C800u}, {map::gcG2IsoDepth3, 0xFFC0C0FFu},
                   {map::gcMarineBridgeNight, 0xFF3C341Cu}, {map::gcSelectionGray, 0x96000000u},
                   {map::gcSubselectionColor, 0xE1FF9000u}, {map::gcOverlayCoverageFill, 0x204A0000u},
                   {map::gcBubbleBackgroundFillColor, 0xC0FFC0FFu}, {map::gcNamedTrailColor, 0xFF2800AFu}}) {
    EXPECT_EQ(c.color.GetValue(), c.argb) << std::hex << c.argb;
  }
  // The iso-depth ramp steps red and green by 16 from 160.
  gdi::Color_t const* const ramp[] = {&map::gcG2IsoDepth1, &map::gcG2IsoDepth2, &map::gcG2IsoDepth3,
                                      &map::gcG2IsoDepth4, &map::gcG2IsoDepth5};
  for (int i = 0; i < 5; ++i) {
    // For i = 2 this is 192, or 0xC0, which agrees with the 0xFFC0C0FF expected of gcG2IsoDepth3
    // above.
    EXPECT_EQ(ramp[i]->GetRed(), 160 + 16 * i);
    EXPECT_EQ(ramp[i]->GetGreen(), 160 + 16 * i);
    EXPECT_EQ(ramp[i]->GetBlue(), 255);
  }
}

TEST(MapColor, DayColorTableCoversCodesZeroToTwenty) {
  struct Case_t {
    unsigned char code;
    uint32_t argb;
  };
  for (Case_t c : {Case_t{0, 0xFFC8C8C8u}, {1, 0xFF0090FCu}, {7, 0xFFFC6800u}, {8, 0xFF000000u}, {13, 0xFFFCB4FCu},
                   {16, 0xFF000000u}, {19, 0xFF0000FFu}, {20, 0xFFFFFFFFu}}) {
    // The cast makes a failure print the code as a number; an unsigned char would be streamed as a
    // character.
    EXPECT_EQ(map::LookupColor(c.code).GetValue(), c.argb) << int(c.code);
  }
}

TEST(MapColorDeathTest, CodeOutsideTheDayTableIsAFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 21 is the first code past the table and 255 the largest the parameter type holds. The empty
  // pattern accepts whatever message the assertion prints.
  EXPECT_DEATH(map::LookupColor(21), "");
  EXPECT_DEATH(map::LookupColor(255), "");
}

TEST(MapColor, AlphaColorKeepsTheColourAndSetsTheAlpha) {
  EXPECT_EQ(map::AlphaColor(128, map::gcRed).GetValue(), 0x80FF0000u);
  // The new alpha replaces the old one and is not multiplied with it: 0x96 becomes 0xFF.
  EXPECT_EQ(map::AlphaColor(255, map::gcSelectionGray).GetValue(), 0xFF000000u);
  // Red, green and blue stay at 0xFF even at alpha 0, so the colour is not premultiplied.
  EXPECT_EQ(map::AlphaColor(0, map::gcWhite).GetValue(), 0x00FFFFFFu);
  // The platform colour follows the new value.
  EXPECT_FLOAT_EQ(map::AlphaColor(51, map::gcRed).CGColor().a, 0.2f);
}

TEST(MapColor, LightCodesOutsideTheTableErase) {
  map::ColorReplacementTable_t const& table = map::ColorReplacementTable();
  // 0 and 9 are the neighbours of the valid codes 1 to 8.
  for (unsigned char code : {0, 9, 255}) {
    auto const& light = table.LightColors(code);
    EXPECT_EQ(light.mLight, 0u) << int(code);
    EXPECT_EQ(light.mBlue, 0u) << int(code);
    EXPECT_EQ(light.mDarkRed, 0u) << int(code);
  }
  struct Case_t {
    unsigned char code;
    uint32_t light;
  };
  for (Case_t c : {Case_t{1, 0xFFFF0000u}, {2, 0xFF00C800u}, {6, 0xFF8040C0u}, {7, 0xFFC09040u}, {8, 0xFFFF8000u}}) {
    auto const& light = table.LightColors(c.code);
    EXPECT_EQ(light.mLight, c.light) << int(c.code);
    // Within the table only mLight varies among the sampled codes; mBlue stays opaque black and
    // mDarkRed opaque white.
    EXPECT_EQ(light.mBlue, 0xFF000000u) << int(c.code);
    EXPECT_EQ(light.mDarkRed, 0xFFFFFFFFu) << int(c.code);
  }
}

TEST(MapColor, BuoyCodesGiveTheirFourColours) {
  constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, green = 0xFF00C800u, yellow = 0xFFFFFF00u,
                     orange = 0xFFFF8000u, black = 0xFF000000u, gray = 0xFFC0C0C0u;
  struct Case_t {
    // The fields are named after the placeholder colour that gets replaced, not after the result:
    // code 45 turns yellow into red and cyan into green.
    unsigned char code;
    uint32_t yellow, cyan, red, green;
  };
  // Codes 48 and 255 give opaque white in all four fields, whereas a light code outside its table
  // gives 0.
  for (Case_t c : {Case_t{47, orange, orange, yellow, yellow}, {48, white, white, white, white},
                   {255, white, white, white, white}, {45, red, green, green, yellow}, {13, black, yellow, yellow, black},
                   {17, green, red, red, green}, {46, gray, gray, gray, gray}, {29, 0xFF0000FFu, 0xFF0000FFu, white, white}}) {
    auto const& buoy = map::ColorReplacementTable().BouyColors(c.code);
    EXPECT_EQ(buoy.mYellow, c.yellow) << int(c.code);
    EXPECT_EQ(buoy.mCyan, c.cyan) << int(c.code);
    EXPECT_EQ(buoy.mRed, c.red) << int(c.code);
    EXPECT_EQ(buoy.mGreen, c.green) << int(c.code);
  }
}

TEST(MapColor, OnlyExactPlaceholderPixelsAreReplaced) {
  // The tests above read the table without this call, so in the default order it comes after the
  // first use, and the lookups below must still hold.
  map::InitializeColorReplacementTable();
  auto const& black = map::ColorReplacementTable().BouyColors(5);
  // The match looks at the low 24 bits, and the result brings its own alpha: 0x40 becomes 0xFF.
  EXPECT_EQ(black.Replace(0x40FFFF00u), 0xFF000000u);  // alpha of the placeholder does not matter
  EXPECT_EQ(black.Replace(0x40FFFF01u), 0x40FFFF01u);  // one bit off: unchanged
  EXPECT_EQ(black.Replace(0xFF00FF00u), 0xFF000000u);
  EXPECT_EQ(black.Replace(0xFFFF00FFu), 0xFFFF00FFu);  // a light placeholder is not a buoy one
  auto const& green = map::ColorReplacementTable().LightColors(2);
  // The light placeholders are 0xFF00FF for mLight, 0x0000FF for mBlue and 0x800000 for mDarkRed,
  // so code 2 turns the first into its green.
  EXPECT_EQ(green.Replace(0xFFFF00FFu), 0xFF00C800u);
  EXPECT_EQ(green.Replace(0xFF0000FFu), 0xFF000000u);
  EXPECT_EQ(green.Replace(0x80800000u), 0xFFFFFFFFu);
  EXPECT_EQ(green.Replace(0xFF800001u), 0xFF800001u);
  // Code 0 erases the light: the pixel becomes fully transparent.
  EXPECT_EQ(map::ColorReplacementTable().LightColors(0).Replace(0xFFFF00FFu), 0u);
}

}  // namespace map_color_test
