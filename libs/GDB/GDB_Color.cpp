/*
 * Holds the table of display colours and moves colour numbers to and from documents. Colors builds
 * the table once and ColorValue looks values up in it, while the two stream operators check
 * numbers against kHighestColor without touching the table. Out-of-range numbers are handled
 * differently by direction: writing replaces them, reading fails the stream.
 */
#include "GDB_Color.h"

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_color {

// Must match the last key of the table in Colors: with a higher limit, a number could be read
// without error and then make ColorValue throw.
constexpr int32_t kHighestColor = 17;
// The first data version that knows colour 17.
constexpr unsigned short kFirstTransparentVersion = 106;

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gdb", key, __FILE__, __LINE__); }

}  // namespace gdb_color

std::map<Color_t, ColorInfo_t> const& Colors() {
  using namespace gdb_color;
  // Built by the first call, even when several threads make it at once, and the names stay as they
  // were loaded then. Colours 1 and 17 share the value 0x000000, so a value does not identify its
  // colour.
  static const std::map<Color_t, ColorInfo_t> table = {
      {Color_t(1), ColorInfo_t(Text(L"IDS_GDB_2"), 0x000000)},
      {Color_t(2), ColorInfo_t(Text(L"IDS_GDB_3"), 0x600000)},
      {Color_t(3), ColorInfo_t(Text(L"IDS_GDB_4"), 0x006000)},
      {Color_t(4), ColorInfo_t(Text(L"IDS_GDB_5"), 0x808000)},
      {Color_t(5), ColorInfo_t(Text(L"IDS_GDB_6"), 0x000060)},
      {Color_t(6), ColorInfo_t(Text(L"IDS_GDB_7"), 0x600060)},
      {Color_t(7), ColorInfo_t(Text(L"IDS_GDB_8"), 0x008080)},
      {Color_t(8), ColorInfo_t(Text(L"IDS_GDB_9"), 0xC0C0C0)},
      {Color_t(9), ColorInfo_t(Text(L"IDS_GDB_10"), 0x606060)},
      {Color_t(10), ColorInfo_t(Text(L"IDS_GDB_11"), 0xFF0000)},
      {Color_t(11), ColorInfo_t(Text(L"IDS_GDB_12"), 0x00FF00)},
      {Color_t(12), ColorInfo_t(Text(L"IDS_GDB_13"), 0xF0F000)},
      {Color_t(13), ColorInfo_t(Text(L"IDS_GDB_14"), 0x4040FF)},
      {Color_t(14), ColorInfo_t(Text(L"IDS_GDB_15"), 0xFE01FE)},
      {Color_t(15), ColorInfo_t(Text(L"IDS_GDB_16"), 0x00FFFF)},
      {Color_t(16), ColorInfo_t(Text(L"IDS_GDB_17"), 0xFFFFFF)},
      {Color_t(17), ColorInfo_t(Text(L"IDS_GDB_410"), 0x000000)},
  };
  return table;
}

uint32_t ColorValue(Color_t color) {
  auto const& table = Colors();
  auto found = table.find(color);
  // Colour 0 has no row and ends here too, so it must be replaced by gcDefaultColor beforehand.
  if (found == table.end()) BASE_THROW(base::except::OutOfRange_t, L"No such colour.");
  return found->second.Value();
}

doc::Output_t& operator<<(doc::Output_t& out, Color_t const& color) {
  using namespace gdb_color;
  // Works on a copy, so the caller's colour keeps its number. For example, 0 and 18 are written as
  // 9, and 17 is written as 9 at version 105 but as 17 at 106.
  int32_t value = color;
  if (value <= 0 || value > kHighestColor) value = gcDefaultColor;
  if (value == gcTransparentColor && DataVersion(out) < kFirstTransparentVersion) value = gcDefaultColor;
  out.Stream() << value;
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, Color_t& color) {
  using namespace gdb_color;
  int32_t value = 0;
  in.Stream() >> value;
  // Leaves before the replacement of 0 below, so after a failed read even a colour of 0 stays as
  // it was.
  if (!in.Stream().good()) return in;
  if (value < 0 || value > kHighestColor) {
    in.Stream().setstate(bin::ios::errorbit);
  } else {
    color = Color_t(value);
  }
  if (color == 0) color = gcDefaultColor;
  return in;
}

}  // namespace gdb
