// Direction texts: compass keys at their bounds, the travelling verb, manoeuvre sentences
// by turn code, ramp link and skipped names, and the start budget over short first points.
#include <gtest/gtest.h>

#include "ART_Directions.h"
#include "ART_Maneuver.h"
#include "WIN_ResourceString.h"

namespace art::directionstest {

// Checks the choice of text resources for driving directions by comparing each produced sentence
// with the same resource looked up through `Key`. `Byte` packs a turn code in the low five bits
// with its extra bits above, and `ManeuverText` turns that byte, a road name and a ramp flag into
// a sentence. The last test covers plain arithmetic on link lengths and needs no resources.
Maneuver_t Byte(unsigned value) { return Maneuver_t(gdb::Maneuver_t(static_cast<uint8_t>(value))); }

std::wstring Key(wchar_t const* key, std::vector<std::wstring> const& values = {}) {
  // The choice rests on the list, not on its strings: {L""} still takes the call with values and
  // fills in an empty name, which the case of code 6 without a name relies on.
  return values.empty() ? win::ResourceString(L"mpl", key) : win::ResourceString(L"mpl", key, "", 0, values);
}

TEST(ArtDirections, CompassKeysAtTheirBounds) {
  // Each sector is 45 degrees wide and includes its upper bound: 22.5 still gives 223 and 22.6
  // gives 224. The first sector wraps round, so 337.6 and 359.9 give 223 again.
  struct Case {
    double degrees;
    wchar_t const* key;
  } const cases[] = {{0.0, L"IDS_MPL_223"},   {22.5, L"IDS_MPL_223"},  {22.6, L"IDS_MPL_224"},
                     {67.5, L"IDS_MPL_224"},  {90.0, L"IDS_MPL_225"},  {157.5, L"IDS_MPL_226"},
                     {180.0, L"IDS_MPL_227"}, {247.5, L"IDS_MPL_228"}, {270.0, L"IDS_MPL_229"},
                     {337.5, L"IDS_MPL_230"}, {337.6, L"IDS_MPL_223"}, {359.9, L"IDS_MPL_223"}};
  for (Case const& c : cases) EXPECT_STREQ(CompassKey(c.degrees), c.key) << c.degrees;

  EXPECT_STREQ(TravelVerbKey(10), L"autoroute_verb_motorcycle");
  EXPECT_STREQ(TravelVerbKey(11), L"autoroute_verb_motorcycle");
  EXPECT_STREQ(TravelVerbKey(5), L"IDS_MPL_494");
  EXPECT_STREQ(TravelVerbKey(4), L"IDS_MPL_493");
  EXPECT_STREQ(TravelVerbKey(0), L"IDS_MPL_492");
  EXPECT_STREQ(TravelVerbKey(6), L"IDS_MPL_492");
  // 91.0 lies between 67.5 and 112.5, hence key 225; its values are the road name first, then the
  // verb for 4.
  EXPECT_EQ(JoinRoadText(91.0, L"Elm Street", 4), Key(L"IDS_MPL_225", {L"Elm Street", Key(L"IDS_MPL_493")}));
  EXPECT_NE(JoinRoadText(91.0, L"Elm Street", 4).find(L"Elm Street"), std::wstring::npos);
}

TEST(ArtDirections, ManeuverSentences) {
  std::wstring const elm = L"Elm Street";
  // For code 1 on a ramp an empty name has a key of its own, 234 instead of 235. Code 10 picks by
  // both upper bits as well as by the name: 0xC0 without a name gives 250, 0x80 gives 252 and no
  // bits give 256.
  struct Case {
    unsigned maneuver;
    std::wstring name;
    bool ramp;
    std::wstring expected;
  } const cases[] = {
      {1, elm, false, Key(L"IDS_MPL_236", {elm})},
      {1, elm, true, Key(L"IDS_MPL_235", {elm})},
      {1, L"", true, Key(L"IDS_MPL_234")},
      {1 | 0x20, elm, true, Key(L"IDS_MPL_236", {elm})},  // name skipped: the road key
      {3, elm, false, Key(L"IDS_MPL_239", {elm})},
      {6, elm, false, Key(L"IDS_MPL_242", {elm})},
      {6, L"", false, Key(L"IDS_MPL_242", {L""})},
      {4, elm, false, Key(L"IDS_MPL_245", {elm})},
      {7, elm, false, Key(L"IDS_MPL_248", {elm})},
      {8, elm, false, Key(L"IDS_MPL_233", {elm})},
      {10 | 0xC0, elm, true, Key(L"IDS_MPL_249", {elm})},
      {10 | 0xC0, L"", true, Key(L"IDS_MPL_250")},
      {10 | 0x80, L"", true, Key(L"IDS_MPL_252")},
      {10 | 0x40, elm, true, Key(L"IDS_MPL_253", {elm})},
      {10, L"", true, Key(L"IDS_MPL_256")},
      {12, elm, false, Key(L"IDS_MPL_257", {elm})},
      {13, elm, false, Key(L"IDS_MPL_260", {elm})},
      {14, elm, false, Key(L"IDS_MPL_269", {elm})},
      {15 | 0xC0, elm, false, Key(L"IDS_MPL_287", {elm})},
      {16 | 0x40, elm, false, Key(L"IDS_MPL_293", {elm})},
      {18 | 0x80, elm, false, Key(L"IDS_MPL_350", {elm})},
      {19, elm, true, Key(L"IDS_MPL_340", {elm})},
      {17 | 0x40, elm, false, Key(L"IDS_MPL_272", {elm})},
      {17, elm, false, Key(L"IDS_MPL_275", {elm})},
      {23, elm, false, Key(L"IDS_MPL_262", {elm})},
      {24, elm, false, Key(L"IDS_MPL_265", {elm})},
      {25, elm, false, Key(L"IDS_MPL_268", {elm})},
  };
  for (Case const& c : cases) EXPECT_EQ(ManeuverText(Byte(c.maneuver), c.name, c.ramp), c.expected) << c.maneuver;
  for (unsigned silent : {0u, 9u, 11u, 20u, 21u, 22u, 26u, 31u})
    EXPECT_TRUE(ManeuverText(Byte(silent), elm, false).empty()) << silent;
  // Different keys read differently, and the name stands in the sentence.
  EXPECT_NE(Key(L"IDS_MPL_236", {elm}), Key(L"IDS_MPL_242", {elm}));
  // The table compares two lookups, which would also agree if each key gave the same text; these
  // checks rule that out.
  EXPECT_NE(ManeuverText(Byte(6), elm, false).find(elm), std::wstring::npos);
}

// Lengths add up from the start and a point is skipped while the sum is at most 214. For {107,
// 107, 0, 5} the sums are 107, 214, 214 and 219, so index 3 is the first beyond. If no sum passes
// 214 the result is the number of lengths, as for {0, 0, 0}.
TEST(ArtDirections, StartBudgetSkipsPointsWithin214Units) {
  struct Case {
    std::vector<uint32_t> lengths;
    std::size_t first;
  } const cases[] = {{{}, 0},           {{300}, 0},         {{214, 1}, 1},      {{100, 114, 1}, 2},
                     {{100, 115}, 1},   {{0, 0, 0}, 3},     {{107, 107, 0, 5}, 3}};
  for (Case const& c : cases) EXPECT_EQ(FirstPointBeyondStartBudget(c.lengths), c.first) << c.lengths.size();
}

}  // namespace art::directionstest
