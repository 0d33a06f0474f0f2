// The manoeuvre code of an auto-routed route node, one byte:
//   bits 0-4  the turn code (0..31) of the route guidance;
//   bits 5-7  the map-jump target, meaningful only for turn codes 20 and 21;
//   bit 6     the ramp is on the left, meaningful only for turn code 10;
//   bit 7     the ramp is an exit, meaningful only for turn code 10.
// Stored as the byte from data version 110 on; older documents store nothing (code 0).
#pragma once

#include <cstdint>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Maneuver_t {
 public:
  static constexpr unsigned gcRampTurn = 10;

  Maneuver_t() = default;
  explicit Maneuver_t(uint8_t value) : mValue(value) {}

  uint8_t Value() const { return mValue; }

  unsigned Turn() const { return mValue & 0x1Fu; }
  // Turn code 20 or 21.
  bool IsMapJump() const { return (mValue & 0x1Eu) == 0x14u; }
  // The map-jump target; asking a byte that is no map jump is a broken precondition.
  unsigned MapJump() const;
  // Ramp side and kind; asking a byte whose turn code is not 10 is a broken precondition.
  bool RampIsLeft() const;
  bool RampIsExit() const;

  bool operator==(Maneuver_t const& other) const = default;

  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  uint8_t mValue = 0;
};

}  // namespace gdb
