/*
 * Builds one map from symbol to name key out of numbered runs, a list of single symbols and the
 * custom range. Runs and list together cover 0 to 265 without overlap, so a symbol added to one
 * must not stand in the other.
 */
#include "GDB_SymbolImageMap.h"

namespace gdb {

namespace gdb_symbol_image_map {

// Symbols first..last take the keys "IDS_GDB_<symbol + offset>".
struct NumberedRun_t {
  int first;
  int last;
  int offset;
};

// Symbol 119 gives 119 + 249 = 368, hence "IDS_GDB_368". Symbol 122 is left out because its
// number, 377, falls between those of 128 (376) and 129 (378).
constexpr NumberedRun_t gcNumberedRuns[] = {
    {0, 118, 21},    {119, 121, 249}, {123, 128, 248}, {129, 139, 249}, {140, 154, 252},
    {155, 220, 256}, {221, 231, 291}, {232, 235, 292}, {236, 248, 293},
};

struct NamedSymbol_t {
  int symbol;
  const wchar_t* key;
};

constexpr NamedSymbol_t gcNamedSymbols[] = {
    {122, L"IDS_GDB_377"},
    {249, L"IDS_GDB_DOG_RUNNING"},
    {250, L"IDS_GDB_DOG_POINTING"},
    {251, L"IDS_GDB_DOG_TREED"},
    {252, L"IDS_GDB_DOG_SITTING"},
    {253, L"IDS_GDB_DOG_UNKNOWN"},
    {254, L"IDS_GDB_27"},
    {255, L"IDS_GDB_27"},
    {256, L"IDS_GDB_27"},
    {257, L"sad_face_symbol_name"},
    {258, L"favorite_symbol_name"},
    {259, L"ferry_symbol_name"},
    {260, L"funicular_symbol_name"},
    {261, L"railway_symbol_name"},
    {262, L"pay_parking_symbol_name"},
    {263, L"IDS_GDB_66"},
    {264, L"pay_parking_symbol_name"},
    {265, L"IDS_GDB_64"},
};

// Every custom symbol shares one name.
constexpr const wchar_t* gcCustomSymbolKey = L"IDS_GDB_511";

void Fill(SymbolImageMap_t& table) {
  for (const NumberedRun_t& run : gcNumberedRuns) {
    for (int symbol = run.first; symbol <= run.last; ++symbol) {
      table.emplace(Symbol_t(symbol), L"IDS_GDB_" + std::to_wstring(symbol + run.offset));
    }
  }
  // emplace keeps an existing entry, so a symbol already filed by a run would silently keep the
  // run's key.
  for (const NamedSymbol_t& named : gcNamedSymbols) table.emplace(Symbol_t(named.symbol), named.key);
  for (int symbol = gcFirstCustomSymbol; symbol <= gcLastCustomSymbol; ++symbol) {
    table.emplace(Symbol_t(symbol), gcCustomSymbolKey);
  }
}

}  // namespace gdb_symbol_image_map

const SymbolImageMap_t& SymbolImageMap() {
  static SymbolImageMap_t table;
  // The language guards the construction of the static, but not this test and fill.
  if (table.empty()) gdb_symbol_image_map::Fill(table);
  return table;
}

}  // namespace gdb
