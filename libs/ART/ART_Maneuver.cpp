/*
 * Reads the packed manoeuvre byte and words the instruction at a road sign. The low five bits hold
 * the turn code, and the meaning of the top two depends on that code, so the accessors assert the
 * code before they read them. RoadSignDirectionText collects the sign's texts from the map and
 * decides whether the manoeuvre counts as a ramp; SignSentence then sorts the texts into three
 * groups and chooses a key by which groups are filled, by ramp and by side.
 */
#include "ART_Maneuver.h"

#include "BASE_Exception.h"
#include "MDB_RoadSigns.h"
#include "MPL_Exception.h"
#include "MPL_Link.h"
#include "MPL_Map.h"
#include "MPL_MapReference.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace art {

namespace art_maneuver {

bool IsRoundabout(unsigned turn) { return turn == 15 || turn == 16 || turn == 18 || turn == 19; }

std::wstring Text(std::wstring const& key, std::vector<std::wstring> const& values) {
  return win::ResourceString(L"mpl", key, __FILE__, __LINE__, values);
}

// Joins the texts of the given kinds with "/" in the engine's order.
std::wstring Group(std::vector<SignText_t> const& texts, uint8_t kindA, uint8_t kindB) {
  std::wstring joined;
  for (SignText_t const& t : texts) {
    // Texts of other kinds are passed over. SignSentence asks for kinds 0 to 5 in pairs, so a text
    // of kind 6 or 7 appears in no sentence.
    if (t.kind != kindA && t.kind != kindB) continue;
    if (!joined.empty()) joined += L'/';
    joined += t.text;
  }
  return joined;
}

}  // namespace art_maneuver

// Bits above the low five are dropped: 0x45 becomes plain code 5. Codes whose meaning depends on
// those bits are therefore refused, and SkipName is false for every object made this way.
Maneuver_t::Maneuver_t(unsigned turn) : mValue(static_cast<uint8_t>(turn & 0x1Fu)) {
  unsigned const t = Turn();
  BASE_ASSERT(t != 10 && !art_maneuver::IsRoundabout(t) && t != 20 && t != 21);
}

bool Maneuver_t::SkipName() const {
  // Map-jump codes do not have a skip-name bit, so asking for it is a broken precondition.
  BASE_ASSERT(!IsMapJump());
  return (mValue & 0x20u) != 0;
}

bool Maneuver_t::IsBasemapTurnExit() const {
  BASE_ASSERT(Turn() == 17);
  return (mValue & 0x40u) != 0;
}

bool Maneuver_t::IsRoundaboutExit() const { return art_maneuver::IsRoundabout(Turn()); }

unsigned Maneuver_t::RoundaboutExitIndex() const {
  BASE_ASSERT(IsRoundaboutExit());
  // The two top bits give 0 to 3. The byte 0xD2 has turn code 18 and exit index 3.
  return mValue >> 6;
}

bool Maneuver_t::RampIsLeft() const {
  BASE_ASSERT(Turn() == 10);
  // The same 0x40 bit belongs to the exit index in roundabout codes, hence the assertion. The byte
  // 0xCA is code 10 with both the left and the exit bit set.
  return (mValue & 0x40u) != 0;
}

bool Maneuver_t::RampIsExit() const {
  BASE_ASSERT(Turn() == 10);
  return (mValue & 0x80u) != 0;
}

// Only code 10 needs more than the turn code to find its side. Codes not listed, such as 8 and 17,
// have no side, and callers must be ready for that.
ManeuverSide_t SideOf(Maneuver_t const& maneuver) {
  switch (maneuver.Turn()) {
    case 1: case 2: case 3: case 4: case 15: case 18: case 25: return ManeuverSide_t::Right;
    case 5: case 6: case 7: case 16: case 19: case 24: return ManeuverSide_t::Left;
    case 10: return maneuver.RampIsLeft() ? ManeuverSide_t::Left : ManeuverSide_t::Right;
    default: return ManeuverSide_t::None;
  }
}

std::wstring SidedText(std::wstring const& table, wchar_t const* const (&keys)[3], Maneuver_t const& maneuver,
                       std::vector<std::wstring> const& values) {
  // The side's enum value is the array index, so the order of the enum and the order of keys in
  // every call must stay the same: right, left, none.
  return win::ResourceString(table, keys[static_cast<int>(SideOf(maneuver))], __FILE__, __LINE__, values);
}

std::wstring FourKeyText(std::wstring const& table, wchar_t const* const (&keys)[4], Maneuver_t const& maneuver,
                         std::vector<std::wstring> const& values) {
  ManeuverSide_t const side = SideOf(maneuver);
  // Without this check a manoeuvre with no side would fall into the right-hand branch below.
  BASE_ASSERT(side != ManeuverSide_t::None);
  unsigned const turn = maneuver.Turn();
  wchar_t const* key = side == ManeuverSide_t::Left ? (turn == 24 ? keys[2] : keys[3])
                                                    : (turn == 25 ? keys[0] : keys[1]);
  return win::ResourceString(table, key, __FILE__, __LINE__, values);
}

std::wstring SignSentence(std::vector<SignText_t> const& texts, bool ramp, Maneuver_t const& maneuver,
                          std::wstring const& streetName) {
  using art_maneuver::Text;
  std::wstring const g1 = art_maneuver::Group(texts, 0, 1);
  std::wstring g2 = art_maneuver::Group(texts, 2, 3);
  std::wstring const g3 = art_maneuver::Group(texts, 4, 5);
  // The street name stands in for the second group only when the sign gives neither a second nor a
  // third. A sign with just first-group texts on a named street thus gets the two-value sentence
  // of IDS_MPL_310, IDS_MPL_311 or IDS_MPL_334.
  if (g2.empty() && g3.empty() && !streetName.empty()) g2 = streetName;
  bool const noSide = SideOf(maneuver) == ManeuverSide_t::None;
  std::wstring const mpl = L"mpl";

  if (g2.empty()) {
    if (g3.empty()) return SidedText(mpl, {L"IDS_MPL_300", L"IDS_MPL_301", L"IDS_MPL_329"}, maneuver, {g1});
    if (!g1.empty()) return SidedText(mpl, {L"IDS_MPL_304", L"IDS_MPL_305", L"IDS_MPL_331"}, maneuver, {g1, g3});
    // Ramp is tested before side because the ramp texts include one for no side. Past the next
    // test a side is certain, as FourKeyText requires. The branches further down keep the same
    // order.
    if (ramp) return SidedText(mpl, {L"IDS_MPL_302", L"IDS_MPL_303", L"IDS_MPL_330"}, maneuver, {g3});
    if (noSide) return Text(L"IDS_MPL_314", {g3});
    return FourKeyText(mpl, {L"IDS_MPL_317", L"IDS_MPL_318", L"IDS_MPL_319", L"IDS_MPL_320"}, maneuver, {g3});
  }
  // Once the first group has text, the ramp flag no longer matters; only the side and the third
  // group decide.
  if (!g1.empty()) {
    if (!g3.empty())
      return SidedText(mpl, {L"IDS_MPL_312", L"IDS_MPL_313", L"IDS_MPL_335"}, maneuver, {g1, g2, g3});
    return SidedText(mpl, {L"IDS_MPL_310", L"IDS_MPL_311", L"IDS_MPL_334"}, maneuver, {g1, g2});
  }
  if (!g3.empty()) {
    if (ramp) return SidedText(mpl, {L"IDS_MPL_308", L"IDS_MPL_309", L"IDS_MPL_333"}, maneuver, {g2, g3});
    if (noSide) return Text(L"IDS_MPL_316", {g2, g3});
    return FourKeyText(mpl, {L"IDS_MPL_325", L"IDS_MPL_326", L"IDS_MPL_327", L"IDS_MPL_328"}, maneuver, {g2, g3});
  }
  // Here the second group alone is filled, either from the sign or by the street name.
  if (ramp) return SidedText(mpl, {L"IDS_MPL_306", L"IDS_MPL_307", L"IDS_MPL_332"}, maneuver, {g2});
  if (noSide) return Text(L"IDS_MPL_315", {g2});
  return FourKeyText(mpl, {L"IDS_MPL_321", L"IDS_MPL_322", L"IDS_MPL_323", L"IDS_MPL_324"}, maneuver, {g2});
}

std::wstring RoadSignDirectionText(mpl::MapReference_t const& map, MDB_rte_sign_loc_type const& location,
                                   Maneuver_t const& maneuver, std::wstring const& streetName) {
  mpl::Map_t const& m = map.Map();
  MDB_work_area_tag_type* wa = &m.WorkArea();
  std::vector<SignText_t> texts;
  uint32_t ids[20] = {};
  uint8_t count = 0;
  // A failure here is not an error: the list stays empty and the sentence rests on the street
  // name. A label that cannot be read, by contrast, throws.
  if (MDB_get_road_sign_text(wa, &location, ids, 20, &count) == 0) {
    // The count is held to 20 as well, the size of `ids`, so the loop cannot run past the array.
    for (uint8_t i = 0; i < count && i < 20; ++i) {
      char label[151] = {};
      unsigned const status = MDB_get_road_sign_label(wa, ids[i], label, sizeof label, 0, 0);
      mpl::MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOnly,
                     map.MapId());
      // Ends the text within the array even if the engine filled all 151 bytes, as the conversion
      // below takes a C string.
      label[sizeof label - 1] = '\0';
      // Labels are in the map's own encoding, so they are widened with it. Appending in the order
      // of the ids keeps the engine's order within each group.
      texts.push_back({win::ToWide(label, m.Encoding()), mdb_sign_txt_kind(ids[i])});
    }
  }
  mpl::Link_t const link(map, location.dest_lnk_id, 24, mpl::Link_t::eAsStored);
  unsigned const type = link.Type();
  // Either the type of the destination link or turn code 10 is enough to make the manoeuvre a
  // ramp.
  bool const ramp = type == 8 || type == 9 || maneuver.Turn() == 10;
  return SignSentence(texts, ramp, maneuver, streetName);
}

}  // namespace art
