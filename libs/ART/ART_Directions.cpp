/*
 * Picks string-resource keys for driving directions and fills them with street names. ManeuverText
 * switches on the turn code; most codes name three keys and leave the choice between them to
 * ManeuverString, which looks at the ramp flag, the skip-name bit and whether the name is empty.
 * JoinRoadText builds the start instruction from a compass key and a travel verb. Nothing is kept
 * between calls.
 */
#include "ART_Directions.h"

#include "ART_Maneuver.h"
#include "BASE_Exception.h"
#include "WIN_ResourceString.h"

namespace art {

namespace art_directions {

using Keys_t = wchar_t const* const[3];

std::wstring Text(wchar_t const* key, std::vector<std::wstring> const& values) {
  return win::ResourceString(L"mpl", key, __FILE__, __LINE__, values);
}

// Roundabout keys by turn code 15, 16, 18, 19 and exit index 0 to 3.
constexpr wchar_t const* kRoundabout[4][4][3] = {
    {{L"IDS_MPL_276", L"IDS_MPL_277", L"IDS_MPL_278"}, {L"IDS_MPL_279", L"IDS_MPL_280", L"IDS_MPL_281"},
     {L"IDS_MPL_282", L"IDS_MPL_283", L"IDS_MPL_284"}, {L"IDS_MPL_285", L"IDS_MPL_286", L"IDS_MPL_287"}},
    {{L"IDS_MPL_288", L"IDS_MPL_289", L"IDS_MPL_290"}, {L"IDS_MPL_291", L"IDS_MPL_292", L"IDS_MPL_293"},
     {L"IDS_MPL_294", L"IDS_MPL_295", L"IDS_MPL_296"}, {L"IDS_MPL_297", L"IDS_MPL_298", L"IDS_MPL_299"}},
    {{L"IDS_MPL_336", L"IDS_MPL_337", L"IDS_MPL_338"}, {L"IDS_MPL_342", L"IDS_MPL_343", L"IDS_MPL_344"},
     {L"IDS_MPL_348", L"IDS_MPL_349", L"IDS_MPL_350"}, {L"IDS_MPL_354", L"IDS_MPL_355", L"IDS_MPL_356"}},
    {{L"IDS_MPL_339", L"IDS_MPL_340", L"IDS_MPL_341"}, {L"IDS_MPL_345", L"IDS_MPL_346", L"IDS_MPL_347"},
     {L"IDS_MPL_351", L"IDS_MPL_352", L"IDS_MPL_353"}, {L"IDS_MPL_357", L"IDS_MPL_358", L"IDS_MPL_359"}},
};

// Code 17 lies between the roundabout codes but is not one, so the row cannot be had by
// subtraction. Every other value falls into row 3, so callers must pass only 15, 16, 18 or 19.
int RoundaboutRow(unsigned turn) { return turn == 15 ? 0 : turn == 16 ? 1 : turn == 18 ? 2 : 3; }

}  // namespace art_directions

wchar_t const* CompassKey(double degrees) {
  static constexpr double kBounds[8] = {22.5, 67.5, 112.5, 157.5, 202.5, 247.5, 292.5, 337.5};
  static constexpr wchar_t const* kKeys[8] = {L"IDS_MPL_223", L"IDS_MPL_224", L"IDS_MPL_225", L"IDS_MPL_226",
                                              L"IDS_MPL_227", L"IDS_MPL_228", L"IDS_MPL_229", L"IDS_MPL_230"};
  // The first bound not exceeded wins, so the bounds must stay in ascending order: 67.5 still
  // gives IDS_MPL_224, while 67.6 gives IDS_MPL_225.
  for (int i = 0; i < 8; ++i)
    if (degrees <= kBounds[i]) return kKeys[i];
  // A heading such as 350 exceeds all eight bounds and wraps round to the same key as 0 degrees.
  return L"IDS_MPL_223";
}

wchar_t const* TravelVerbKey(uint8_t vehicleKind) {
  switch (vehicleKind) {
    case 10: case 11: return L"autoroute_verb_motorcycle";
    case 5: return L"IDS_MPL_494";
    case 4: return L"IDS_MPL_493";
    default: return L"IDS_MPL_492";
  }
}

std::wstring JoinRoadText(double degrees, std::wstring const& roadLabel, uint8_t vehicleKind) {
  std::wstring const verb = win::ResourceString(L"mpl", TravelVerbKey(vehicleKind), __FILE__, __LINE__);
  // The order of the values matters, as they fill the placeholders of the compass text: road label
  // first, verb second.
  return art_directions::Text(CompassKey(degrees), {roadLabel, verb});
}

std::wstring ManeuverString(Maneuver_t const& maneuver, std::wstring const& name, bool rampLink,
                            wchar_t const* const (&keys)[3]) {
  // The ramp flag is tested first, so SkipName, which asserts that the manoeuvre is no map jump,
  // is asked only for ramp links.
  if (rampLink && !maneuver.SkipName()) {
    if (name.empty()) return win::ResourceString(L"mpl", keys[0], __FILE__, __LINE__);
    return art_directions::Text(keys[1], {name});
  }
  return art_directions::Text(keys[2], {name});
}

std::wstring ManeuverText(Maneuver_t const& m, std::wstring const& name, bool rampLink) {
  return ManeuverText(m, name, [rampLink] { return rampLink; });
}

// The callback runs at most once, inside `three`. Codes 10, 12, 14 and 23 and the codes without
// text never call it, which spares the caller a link lookup there.
std::wstring ManeuverText(Maneuver_t const& m, std::wstring const& name, std::function<bool()> const& rampLink) {
  using art_directions::Text;
  auto three = [&](wchar_t const* a, wchar_t const* b, wchar_t const* c) {
    // ManeuverString takes a reference to an array of exactly three keys, so they are gathered in
    // a named array first.
    art_directions::Keys_t keys = {a, b, c};
    return ManeuverString(m, name, rampLink(), keys);
  };
  unsigned const turn = m.Turn();
  switch (turn) {
    case 1: return three(L"IDS_MPL_234", L"IDS_MPL_235", L"IDS_MPL_236");
    case 2: case 3: return three(L"IDS_MPL_237", L"IDS_MPL_238", L"IDS_MPL_239");
    case 4: return three(L"IDS_MPL_243", L"IDS_MPL_244", L"IDS_MPL_245");
    case 5: case 6: return three(L"IDS_MPL_240", L"IDS_MPL_241", L"IDS_MPL_242");
    case 7: return three(L"IDS_MPL_246", L"IDS_MPL_247", L"IDS_MPL_248");
    case 8: return three(L"IDS_MPL_231", L"IDS_MPL_232", L"IDS_MPL_233");
    // Code 10 brings its own side and exit bits, so it needs no link type. Each combination has
    // one key with a name and one without: an exit that is not left uses IDS_MPL_251 with a street
    // name and IDS_MPL_252 when the name is empty.
    case 10: {
      bool const exit = m.RampIsExit();
      bool const left = m.RampIsLeft();
      wchar_t const* named = exit ? (left ? L"IDS_MPL_249" : L"IDS_MPL_251") : (left ? L"IDS_MPL_253" : L"IDS_MPL_255");
      wchar_t const* bare = exit ? (left ? L"IDS_MPL_250" : L"IDS_MPL_252") : (left ? L"IDS_MPL_254" : L"IDS_MPL_256");
      return name.empty() ? win::ResourceString(L"mpl", bare, __FILE__, __LINE__) : Text(named, {name});
    }
    case 12: return Text(L"IDS_MPL_257", {name});
    case 13: return three(L"IDS_MPL_258", L"IDS_MPL_259", L"IDS_MPL_260");
    case 14: return Text(L"IDS_MPL_269", {name});
    case 15: case 16: case 18: case 19: {
      unsigned const index = m.RoundaboutExitIndex();
      // The index comes from the top two bits of a byte, so it fits the table's four columns.
      BASE_ASSERT(index <= 3);
      // Turn code 18 with index 2 leads to row 2, column 2: IDS_MPL_348, IDS_MPL_349 and
      // IDS_MPL_350.
      auto const& k = art_directions::kRoundabout[art_directions::RoundaboutRow(turn)][index];
      return three(k[0], k[1], k[2]);
    }
    case 17:
      // For code 17 the 0x40 bit selects the set of keys; roundabout codes use that same bit as
      // part of their exit index.
      return m.IsBasemapTurnExit() ? three(L"IDS_MPL_270", L"IDS_MPL_271", L"IDS_MPL_272")
                                   : three(L"IDS_MPL_273", L"IDS_MPL_274", L"IDS_MPL_275");
    case 23: return Text(L"IDS_MPL_262", {name});
    case 24: return three(L"IDS_MPL_263", L"IDS_MPL_264", L"IDS_MPL_265");
    case 25: return three(L"IDS_MPL_266", L"IDS_MPL_267", L"IDS_MPL_268");
    default: return std::wstring();
  }
}

// With lengths 100, 100 and 50 the budget falls from 214 to 114 and then 14; 50 is more than 14,
// so the answer is 2. When every length fits, or the list is empty, the answer equals the list's
// size, so callers must check it before using it as an index.
std::size_t FirstPointBeyondStartBudget(std::vector<uint32_t> const& sublinkLengths) {
  uint32_t budget = 214;
  std::size_t i = 0;
  while (i < sublinkLengths.size() && sublinkLengths[i] <= budget) budget -= sublinkLengths[i++];
  return i;
}

}  // namespace art
