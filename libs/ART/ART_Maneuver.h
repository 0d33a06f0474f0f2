// The manoeuvre byte of a calculated route point, with the extra bits that only some turn
// codes carry, and the direction sentence at a manoeuvre where the map has a road sign.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Maneuver.h"

struct MDB_rte_sign_loc_type;

namespace mpl {
class MapReference_t;
}

namespace art {

class Maneuver_t {
 public:
  // The byte of a route point as the guidance wrote it.
  explicit Maneuver_t(gdb::Maneuver_t const& maneuver) : mValue(maneuver.Value()) {}
  // A bare turn code (its low five bits); codes that need extra bits (ramps, roundabouts,
  // map jumps) are a broken precondition.
  explicit Maneuver_t(unsigned turn);

  uint8_t Value() const { return mValue; }
  unsigned Turn() const { return mValue & 0x1Fu; }
  bool IsMapJump() const { return Turn() == 20 || Turn() == 21; }

  bool SkipName() const;
  bool IsBasemapTurnExit() const;  // code 17 only
  bool IsRoundaboutExit() const;   // codes 15, 16, 18, 19
  unsigned RoundaboutExitIndex() const;  // roundabout codes only
  bool RampIsLeft() const;  // code 10 only
  bool RampIsExit() const;  // code 10 only

 private:
  uint8_t mValue = 0;
};

// The side of a manoeuvre: right, left or none.
enum class ManeuverSide_t { Right = 0, Left = 1, None = 2 };
ManeuverSide_t SideOf(Maneuver_t const& maneuver);

// The text of three keys (right, left, none) by the manoeuvre's side, filled with `values`.
std::wstring SidedText(std::wstring const& table, wchar_t const* const (&keys)[3], Maneuver_t const& maneuver,
                       std::vector<std::wstring> const& values);
// The text of four keys for a manoeuvre that has a side: left k3 at code 24, else k4;
// right k1 at code 25, else k2. A manoeuvre without side is a broken precondition.
std::wstring FourKeyText(std::wstring const& table, wchar_t const* const (&keys)[4], Maneuver_t const& maneuver,
                         std::vector<std::wstring> const& values);

// One text of a road sign with its kind (bits 23 to 25 of its text id).
struct SignText_t {
  std::wstring text;
  uint8_t kind = 0;
};

// The direction sentence of table "mpl" from a sign's texts in the engine's order, whether
// the manoeuvre counts as a ramp, the manoeuvre and the street name.
std::wstring SignSentence(std::vector<SignText_t> const& texts, bool ramp, Maneuver_t const& maneuver,
                          std::wstring const& streetName);

// Reads the texts of the sign location from the map, and whether its first link is a ramp,
// then writes the sentence as SignSentence does. A label the engine cannot read raises
// mpl::MdbException_t.
std::wstring RoadSignDirectionText(mpl::MapReference_t const& map, MDB_rte_sign_loc_type const& location,
                                   Maneuver_t const& maneuver, std::wstring const& streetName);

}  // namespace art
