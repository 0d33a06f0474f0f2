// The waypoint symbol: 0 to 265 are the built-in symbols, 500 to 563 the user's custom
// symbols. Stored as a signed 32-bit number; symbols that an older data version does
// not know are written as 18, the plain waypoint symbol.
#pragma once

#include <cstdint>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

enum Symbol_t : int32_t {};

// The plain waypoint symbol, in place of symbols a document version does not know.
inline constexpr Symbol_t gcWaypointSymbol = Symbol_t(18);
// The symbol of a new waypoint.
inline constexpr Symbol_t gcNewWaypointSymbol = Symbol_t(141);
inline constexpr int32_t gcLastBuiltInSymbol = 265;
inline constexpr int32_t gcFirstCustomSymbol = 500;
inline constexpr int32_t gcLastCustomSymbol = 563;

// 0 to 265 or 500 to 563.
constexpr bool IsValidSymbol(int32_t value) {
  return (value >= 0 && value <= gcLastBuiltInSymbol) || (value >= gcFirstCustomSymbol && value <= gcLastCustomSymbol);
}

// Writes the symbol for the document's data version: below 106 symbols from 140 on, and
// below 109 symbols above 220, become 18. A number that is no symbol (which no reader
// accepts) is written as 18 too, so a saved document stays readable.
doc::Output_t& operator<<(doc::Output_t& out, Symbol_t const& symbol);
// A stored number that is no symbol marks the stream failed and leaves the symbol as
// it was.
doc::Input_t& operator>>(doc::Input_t& in, Symbol_t& symbol);

}  // namespace gdb
