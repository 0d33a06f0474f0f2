#include "IOG_Color110.h"

#include <string>

#include "BASE_Exception.h"

namespace iog {

namespace iog_color110 {

Color110_t::Table_t MakeTable() {
  Color110_t::Table_t::Pair_t pairs[18];
  for (uint32_t code = 0; code <= 16; ++code) pairs[code] = {code, gdb::Color_t(static_cast<int32_t>(code + 1))};
  pairs[17] = {255, gdb::Color_t(0)};
  return Color110_t::Table_t(pairs, 18);
}

}  // namespace iog_color110

const Color110_t::Table_t Color110_t::mcTable = iog_color110::MakeTable();

Color110_t::Color110_t(uint32_t code) : mCode(code) {
  if (mcTable.FindByFirst(code) == mcTable.end())
    throw base::except::OutOfRange_t("libs/IOG/IOG_Color110", 59, L"colour code " + std::to_wstring(code));
}

gdb::Color_t Color110_t::Value() const { return mcTable.FindByFirst(mCode)->second; }

}  // namespace iog
