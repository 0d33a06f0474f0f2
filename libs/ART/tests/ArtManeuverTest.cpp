// Manoeuvre bytes and their extra bits; the road-sign sentence chosen from a sign's text
// groups, the ramp test and the manoeuvre's side.
#include <gtest/gtest.h>

#include "ART_Maneuver.h"
#include "WIN_ResourceString.h"

namespace art::maneuvertest {

// Checks how one manoeuvre byte is read and how it steers the wording of a road sign. The low five
// bits hold the turn code, and that code decides what the upper three mean, so each accessor is
// valid for certain codes only. `SignSentence` combines the byte with the sign's texts, the ramp
// flag and the street name, and its result is compared with the resource that `Key` fills with the
// expected values.
Maneuver_t Byte(unsigned value) { return Maneuver_t(gdb::Maneuver_t(static_cast<uint8_t>(value))); }

std::wstring Key(wchar_t const* key, std::vector<std::wstring> const& values) {
  return win::ResourceString(L"mpl", key, "", 0, values);
}

TEST(ArtManeuver, ExtraBitsByTurnCode) {
  // For a roundabout code the top two bits are a number: 15 | 0xC0 is 207, and 207 >> 6 is 3. For
  // code 10 the same bits are two flags, 0x40 for left and 0x80 for exit.
  EXPECT_EQ(Byte(15 | 0xC0).RoundaboutExitIndex(), 3u);
  EXPECT_EQ(Byte(19 | 0x40).RoundaboutExitIndex(), 1u);
  EXPECT_TRUE(Byte(16).IsRoundaboutExit());
  EXPECT_FALSE(Byte(17).IsRoundaboutExit());
  EXPECT_TRUE(Byte(10 | 0xC0).RampIsLeft());
  EXPECT_TRUE(Byte(10 | 0xC0).RampIsExit());
  EXPECT_FALSE(Byte(10 | 0x40).RampIsExit());
  EXPECT_TRUE(Byte(17 | 0x40).IsBasemapTurnExit());
  EXPECT_TRUE(Byte(6 | 0x20).SkipName());
  EXPECT_FALSE(Byte(6).SkipName());

  // A bit the turn code does not have is a broken precondition (which aborts).
  EXPECT_DEATH(Byte(20 | 0x20).SkipName(), "");
  EXPECT_DEATH(Byte(1).RoundaboutExitIndex(), "");
  EXPECT_DEATH(Byte(15).RampIsLeft(), "");
  EXPECT_DEATH(Byte(10).IsBasemapTurnExit(), "");
  // Built from a plain number, a manoeuvre has no extra bits, and codes 10, 15 and 21 are refused;
  // `Byte` goes through `gdb::Maneuver_t`, which keeps the bits and accepts 10 and 15.
  for (unsigned code : {10u, 15u, 21u}) EXPECT_DEATH(Maneuver_t{code}, "") << code;
  EXPECT_EQ(Maneuver_t(6u | 0x40u).Value(), 6);  // only the low five bits

  // Code 10 counts as right unless its 0x40 bit is set, so the side can't be told from the turn
  // code alone.
  struct Case {
    unsigned value;
    ManeuverSide_t side;
  } const sides[] = {{0, ManeuverSide_t::None},   {1, ManeuverSide_t::Right}, {4, ManeuverSide_t::Right},
                     {5, ManeuverSide_t::Left},   {7, ManeuverSide_t::Left},  {8, ManeuverSide_t::None},
                     {10, ManeuverSide_t::Right}, {10 | 0x40, ManeuverSide_t::Left}, {15, ManeuverSide_t::Right},
                     {19, ManeuverSide_t::Left},  {17, ManeuverSide_t::None}, {23, ManeuverSide_t::None},
                     {24, ManeuverSide_t::Left},  {25, ManeuverSide_t::Right}, {26, ManeuverSide_t::None}};
  for (Case const& c : sides) EXPECT_EQ(SideOf(Byte(c.value)), c.side) << c.value;
}

TEST(ArtManeuver, SignSentenceByGroups) {
  // Kinds pair up into three groups: 0 with 1, 2 with 3, 4 with 5. Texts of a group are joined by
  // a slash in list order even when others stand between them, so `all` gives A1/B2, North and
  // Town; kind 7 is left out.
  std::vector<SignText_t> const kind4{{L"Alpha", 4}, {L"Beta", 5}};
  std::vector<SignText_t> const kind2{{L"North", 2}, {L"East", 3}};
  std::vector<SignText_t> const all{{L"A1", 0}, {L"North", 2}, {L"Town", 4}, {L"Odd", 7}, {L"B2", 1}};
  // Which groups are present picks the family of keys, then ramp and turn code pick within it:
  // kind 4 alone off a ramp gives 318 for code 1, 317 for 25 and 314 for 0. The street fills in
  // beside A1 only while there is no kind 4 text; once Town is there, Elm is dropped.
  struct Case {
    std::vector<SignText_t> texts;
    bool ramp;
    unsigned maneuver;
    std::wstring street;
    wchar_t const* key;
    std::vector<std::wstring> values;
  } const cases[] = {
      {kind4, false, 1, L"", L"IDS_MPL_318", {L"Alpha/Beta"}},
      {kind4, false, 25, L"", L"IDS_MPL_317", {L"Alpha/Beta"}},
      {kind4, false, 0, L"", L"IDS_MPL_314", {L"Alpha/Beta"}},
      {kind4, true, 1, L"", L"IDS_MPL_302", {L"Alpha/Beta"}},
      {kind4, true, 6, L"", L"IDS_MPL_303", {L"Alpha/Beta"}},
      {kind4, true, 0, L"", L"IDS_MPL_330", {L"Alpha/Beta"}},
      {kind2, false, 1, L"Main", L"IDS_MPL_322", {L"North/East"}},
      {kind2, false, 25, L"Main", L"IDS_MPL_321", {L"North/East"}},
      {kind2, true, 0, L"", L"IDS_MPL_332", {L"North/East"}},
      {{}, false, 6, L"Elm Street", L"IDS_MPL_324", {L"Elm Street"}},
      {{}, false, 24, L"Elm Street", L"IDS_MPL_323", {L"Elm Street"}},
      {{}, false, 0, L"Elm Street", L"IDS_MPL_315", {L"Elm Street"}},
      {{}, false, 6, L"", L"IDS_MPL_301", {L""}},
      {{{L"A1", 0}}, false, 0, L"Elm", L"IDS_MPL_334", {L"A1", L"Elm"}},
      {{{L"A1", 0}, {L"Town", 4}}, false, 2, L"Elm", L"IDS_MPL_304", {L"A1", L"Town"}},
      {all, false, 7, L"", L"IDS_MPL_313", {L"A1/B2", L"North", L"Town"}},
      {{{L"North", 2}, {L"Town", 4}}, false, 24, L"", L"IDS_MPL_327", {L"North", L"Town"}},
      {{{L"North", 2}, {L"Town", 4}}, false, 3, L"", L"IDS_MPL_326", {L"North", L"Town"}},
      {{{L"North", 2}, {L"Town", 4}}, true, 3, L"", L"IDS_MPL_308", {L"North", L"Town"}},
      {{{L"North", 2}, {L"Town", 4}}, false, 0, L"", L"IDS_MPL_316", {L"North", L"Town"}},
      {{{L"A1", 0}, {L"North", 3}}, false, 1, L"", L"IDS_MPL_310", {L"A1", L"North"}},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(SignSentence(c.texts, c.ramp, Byte(c.maneuver), c.street), Key(c.key, c.values)) << c.key;
  }
  // The sentence has its texts in place, and different keys read differently.
  EXPECT_NE(Key(L"IDS_MPL_322", {L"x"}), Key(L"IDS_MPL_321", {L"x"}));
  // Looks for the joined text itself, since comparing two lookups can't show that the resource has
  // a place for it.
  EXPECT_NE(SignSentence(kind4, false, Byte(1), L"").find(L"Alpha/Beta"), std::wstring::npos);
}

}  // namespace art::maneuvertest
