/*
 * Stores a symbol as a 32-bit number, substituting on output and refusing on input.
 */
#include "GDB_Symbol.h"

#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace gdb {

doc::Output_t& operator<<(doc::Output_t& out, Symbol_t const& symbol) {
  int32_t value = symbol;
  const unsigned short version = DataVersion(out);
  if (!IsValidSymbol(value)) value = gcWaypointSymbol;
  // At version 107, symbol 200 stays and 230 becomes 18; at 105 both become 18 here, which the
  // next test leaves alone.
  if (version < 106 && value >= 140) value = gcWaypointSymbol;
  if (version < 109 && value > 220) value = gcWaypointSymbol;
  out.Stream() << value;
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, Symbol_t& symbol) {
  int32_t value = 0;
  in.Stream() >> value;
  if (!in.Stream().good()) return in;
  if (IsValidSymbol(value)) {
    symbol = Symbol_t(value);
  } else {
    in.Stream().setstate(bin::ios::errorbit);
  }
  return in;
}

}  // namespace gdb
