// How a waypoint is shown on a map: 0 symbol only, 1 symbol and name (the default of a
// new waypoint), 2 symbol and description, 3 to 5 newer modes. Stored as a signed
// 32-bit number; documents below data version 110 know modes 3 and 4 as 0 and 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

enum DisplayMode_t : int32_t {};

inline constexpr DisplayMode_t gcSymbolOnly = DisplayMode_t(0);
inline constexpr DisplayMode_t gcSymbolAndName = DisplayMode_t(1);
inline constexpr DisplayMode_t gcSymbolAndDescription = DisplayMode_t(2);
inline constexpr int32_t gcHighestDisplayMode = 5;

// The display names of modes 0 to 5, looked up once.
std::map<DisplayMode_t, std::wstring> const& DisplayModeTable();

// Below data version 110 mode 3 is written as 0 and mode 4 as 1. A number outside 0 to
// 5 (which no reader accepts) is written as 1, so a saved document stays readable.
doc::Output_t& operator<<(doc::Output_t& out, DisplayMode_t const& mode);
// Below data version 110 a stored 3 gives 0 and a stored 4 gives 1; a number outside 0
// to 5 marks the stream failed and leaves the mode as it was.
doc::Input_t& operator>>(doc::Input_t& in, DisplayMode_t& mode);

}  // namespace gdb
