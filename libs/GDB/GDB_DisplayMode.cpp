/*
 * Gives display modes their localised names and their stored numbers. Writing and reading share
 * one version limit and one conversion, so an older document gets the same substitutes in both
 * directions.
 */
#include "GDB_DisplayMode.h"

#include "DOC_Document.h"
#include "GDB_Versioned.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_displaymode {

// The first data version that stores modes 3 and 4.
constexpr unsigned short kFirstNewModesVersion = 110;

// Modes 3 and 4 as an older document knows them.
int32_t OlderMode(int32_t mode) {
  if (mode == 3) return 0;
  if (mode == 4) return 1;
  return mode;
}

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gdb", key, __FILE__, __LINE__); }

}  // namespace gdb_displaymode

std::map<DisplayMode_t, std::wstring> const& DisplayModeTable() {
  using namespace gdb_displaymode;
  static const std::map<DisplayMode_t, std::wstring> table = {
      {DisplayMode_t(0), Text(L"IDS_GDB_18")},  {DisplayMode_t(1), Text(L"IDS_GDB_19")},
      {DisplayMode_t(2), Text(L"IDS_GDB_20")},  {DisplayMode_t(3), Text(L"IDS_GDB_543")},
      {DisplayMode_t(4), Text(L"IDS_GDB_544")}, {DisplayMode_t(5), Text(L"IDS_GDB_545")},
  };
  return table;
}

doc::Output_t& operator<<(doc::Output_t& out, DisplayMode_t const& mode) {
  using namespace gdb_displaymode;
  int32_t value = mode;
  // The range check runs before the version conversion: a mode of 7 becomes 1 here, and OlderMode
  // then leaves 1 alone.
  if (value < 0 || value > gcHighestDisplayMode) value = gcSymbolAndName;
  // Mode 5 has no substitute and goes out as 5 in older documents too.
  if (DataVersion(out) < kFirstNewModesVersion) value = OlderMode(value);
  out.Stream() << value;
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, DisplayMode_t& mode) {
  using namespace gdb_displaymode;
  int32_t value = 0;
  in.Stream() >> value;
  if (!in.Stream().good()) return in;
  // Tested before the range check, because 3 and 4 lie within 0 to 5 and would otherwise be taken
  // over unchanged.
  if (DataVersion(in) < kFirstNewModesVersion && (value == 3 || value == 4)) {
    mode = DisplayMode_t(OlderMode(value));
  } else if (value < 0 || value > gcHighestDisplayMode) {
    in.Stream().setstate(bin::ios::errorbit);
  } else {
    mode = DisplayMode_t(value);
  }
  return in;
}

}  // namespace gdb
