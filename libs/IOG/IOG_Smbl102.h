// The two-byte device symbol code and its table of 313 pairs with the geodata symbols.
#pragma once

#include <cstdint>

#include "GDB_Symbol.h"
#include "GLO_LookupTables.h"

namespace iog {

class Smbl102_t {
 public:
  using Table_t = glo::TwoWayLookupTable_t<uint32_t, gdb::Symbol_t>;

  // The waypoint dot.
  static constexpr uint32_t gcDefaultCode = 18;

  explicit Smbl102_t(uint32_t code = gcDefaultCode) : mCode(code) {}

  uint32_t Code() const { return mCode; }
  // Takes a code read from a device or file: a code that the table does not hold
  // becomes 18.
  void Read(uint16_t code);

  // The pairs (code, geodata symbol), built when the program starts.
  static const Table_t mcTable;

 private:
  uint32_t mCode;
};

}  // namespace iog
