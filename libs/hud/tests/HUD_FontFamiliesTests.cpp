// Generic font families and the fonts that stand for them.
#include <gtest/gtest.h>

#include "HUD_FontFamilies.h"

namespace hud_fontfamilies_tests {

using Names_t = std::list<std::wstring>;

// Generic names are matched with their exact case, so "Sans-Serif" is taken as a font's own name.
// A name that is not generic, even the empty one, gives a list of just itself. The lists are
// compared in order, so the order of the fonts counts.
TEST(HudFontFamilies, GenericFamiliesMapToFontsAndOtherNamesStandAlone) {
  EXPECT_EQ(hud::GenericFontFamilyNames(), (Names_t{L"serif", L"sans-serif", L"cursive", L"monospace"}));
  const std::pair<std::wstring, Names_t> cases[] = {
      {L"serif", {L"Georgia", L"Times New Roman", L"Times"}},
      {L"sans-serif", {L"Arial", L"Helvetica"}},
      {L"cursive", {L"Brush Script MT Italic", L"Lucida Handwriting Italic"}},
      {L"monospace", {L"Courier", L"Menlo"}},
      {L"Sans-Serif", {L"Sans-Serif"}},
      {L"Furore", {L"Furore"}},
      {L"", {L""}},
  };
  for (const auto& [family, names] : cases) EXPECT_EQ(hud::FontNamesForFamily(family), names) << family;
  EXPECT_EQ(hud::BundledOverlayFonts(), (Names_t{L"Furore"}));
}

}  // namespace hud_fontfamilies_tests
