// The display colour of waypoints, routes and tracks: a number from 1 to 17; 0 means no
// colour was given and becomes 9 (dark grey) wherever a colour is read or written.
// Stored as a signed 32-bit number; documents below data version 106 do not know
// colour 17 (transparent) and get 9 in its place.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

enum Color_t : int32_t {};

// Colour 0 stands for "no colour" and is replaced by this one.
inline constexpr Color_t gcDefaultColor = Color_t(9);
inline constexpr Color_t gcTransparentColor = Color_t(17);

// The display name of a colour (localised when the table was built) and its value
// 0xRRGGBB.
class ColorInfo_t {
 public:
  ColorInfo_t(std::wstring const& name, uint32_t value) : mName(name), mValue(value) {}
  std::wstring const& Name() const { return mName; }
  uint32_t Value() const { return mValue; }

 private:
  std::wstring mName;
  uint32_t mValue;
};

// Colours 1 to 17, built on first use.
std::map<Color_t, ColorInfo_t> const& Colors();

// The 0xRRGGBB value; a colour without a table entry throws base::except::OutOfRange_t.
uint32_t ColorValue(Color_t color);

// Writes the colour for the document's data version. A number outside 0 to 17 (which
// no reader accepts) is written as 9, so a saved document stays readable.
doc::Output_t& operator<<(doc::Output_t& out, Color_t const& color);
// A stored number outside 0 to 17 marks the stream failed and leaves the colour as it
// was; a colour that is 0 afterwards becomes 9.
doc::Input_t& operator>>(doc::Input_t& in, Color_t& color);

}  // namespace gdb
