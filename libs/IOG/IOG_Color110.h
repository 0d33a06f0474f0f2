// The device track colour code: 0 to 16 are the geodata colours 1 to 17, 255 the default
// colour 0.
#pragma once

#include <cstdint>

#include "GDB_Color.h"
#include "GLO_LookupTables.h"

namespace iog {

class Color110_t {
 public:
  using Table_t = glo::TwoWayLookupTable_t<uint32_t, gdb::Color_t>;

  // A code that the table does not hold throws base::except::OutOfRange_t.
  explicit Color110_t(uint32_t code);

  uint32_t Code() const { return mCode; }
  // The geodata colour of the code.
  gdb::Color_t Value() const;

  // The 18 pairs (code, geodata colour), built when the program starts.
  static const Table_t mcTable;

 private:
  uint32_t mCode;
};

}  // namespace iog
