/*
 * Checks the table from symbol number to text key, and the texts behind those keys. KeyOf turns a
 * symbol into its key, or into a marker when the table has no entry. The tests compare keys at
 * chosen numbers, then the size and both ends of the table, and last pass keys to
 * win::ResourceString to see that a real text comes back.
 */
#include <gtest/gtest.h>

#include "GDB_SymbolImageMap.h"
#include "WIN_ResourceString.h"

namespace {

using gdb::Symbol_t;

// The marker lets gaps in the table be listed as ordinary cases, and find adds no entry for a
// missing symbol.
std::wstring KeyOf(int symbol) {
  const auto& table = gdb::SymbolImageMap();
  auto it = table.find(Symbol_t(symbol));
  return it == table.end() ? L"<none>" : it->second;
}

TEST(GdbSymbolImageMap, KeysAtRunEdgesAndSharedKeys) {
  struct Case_t {
    int symbol;
    const wchar_t* key;
  };
  // Many cases sit where the distance from symbol to key number changes: 0 and 118 both lie 21
  // below their key, 119 jumps to 368, and 122 has 377 although its neighbours 121 and 123 have
  // 370 and 371.
  const Case_t cases[] = {
      {0, L"IDS_GDB_21"},     {63, L"IDS_GDB_84"},    {64, L"IDS_GDB_85"},    {118, L"IDS_GDB_139"},
      {119, L"IDS_GDB_368"},  {121, L"IDS_GDB_370"},  {122, L"IDS_GDB_377"},  {123, L"IDS_GDB_371"},
      {128, L"IDS_GDB_376"},  {129, L"IDS_GDB_378"},  {139, L"IDS_GDB_388"},  {140, L"IDS_GDB_392"},
      {141, L"IDS_GDB_393"},  {154, L"IDS_GDB_406"},  {155, L"IDS_GDB_411"},  {220, L"IDS_GDB_476"},
      {221, L"IDS_GDB_512"},  {231, L"IDS_GDB_522"},  {232, L"IDS_GDB_524"},  {235, L"IDS_GDB_527"},
      {236, L"IDS_GDB_529"},  {248, L"IDS_GDB_541"},  {249, L"IDS_GDB_DOG_RUNNING"},
      {250, L"IDS_GDB_DOG_POINTING"},                 {251, L"IDS_GDB_DOG_TREED"},
      {252, L"IDS_GDB_DOG_SITTING"},                  {253, L"IDS_GDB_DOG_UNKNOWN"},
      {6, L"IDS_GDB_27"},     {254, L"IDS_GDB_27"},   {255, L"IDS_GDB_27"},   {256, L"IDS_GDB_27"},
      {257, L"sad_face_symbol_name"},                 {258, L"favorite_symbol_name"},
      {259, L"ferry_symbol_name"},                    {260, L"funicular_symbol_name"},
      {261, L"railway_symbol_name"},                  {262, L"pay_parking_symbol_name"},
      {263, L"IDS_GDB_66"},   {264, L"pay_parking_symbol_name"},              {265, L"IDS_GDB_64"},
      {266, L"<none>"},       {499, L"<none>"},       {564, L"<none>"},       {-1, L"<none>"},
  };
  for (const Case_t& c : cases) EXPECT_EQ(KeyOf(c.symbol), c.key) << "symbol " << c.symbol;
  for (int symbol = 500; symbol <= 563; ++symbol) EXPECT_EQ(KeyOf(symbol), L"IDS_GDB_511") << symbol;
}

TEST(GdbSymbolImageMap, HoldsExactlyTheValidSymbolsAndIsBuiltOnce) {
  const auto& first = gdb::SymbolImageMap();
  const auto& second = gdb::SymbolImageMap();
  EXPECT_EQ(&first, &second);
  // Symbols 0 to 265 make 266 entries and 500 to 563 make 64, together 330. A wrong size ends the
  // test here, so the reads of the first and last entry below never meet an empty table.
  ASSERT_EQ(second.size(), 330u);
  for (const auto& [symbol, key] : second) {
    EXPECT_TRUE(gdb::IsValidSymbol(symbol)) << symbol;
  }
  EXPECT_EQ(second.begin()->first, 0);
  EXPECT_EQ(second.rbegin()->first, 563);
}

// Every key names a text of string table "gdb" (a missing text comes back as the key).
TEST(GdbSymbolImageMap, EveryKeyHasATextInStringTableGdb) {
  for (const auto& [symbol, key] : gdb::SymbolImageMap()) {
    EXPECT_NE(win::ResourceString(L"gdb", key), key) << "symbol " << symbol;
  }
  EXPECT_NE(win::ResourceString(L"gdb", L"IDS_GDB_510"), L"IDS_GDB_510");
}

// The tool tip of a symbol names what it shows; symbols that share a key share the name.
TEST(GdbSymbolImageMap, DisplayNamesNameTheSymbols) {
  struct Case_t {
    int symbol;
    const wchar_t* text;
  };
  // Symbol 254 has the key IDS_GDB_27, as do 6, 255 and 256, so "Bank" is the name of all four.
  const Case_t cases[] = {
      {0, L"Anchor"},        {18, L"Waypoint"},           {107, L"Map Point"},   {118, L"Geocache Found"},
      {122, L"Contact, Big Ears"}, {141, L"Flag, Blue"}, {248, L"Water Source"}, {254, L"Bank"},
      {263, L"Parking Area"}, {265, L"Medical Facility"}, {500, L"Custom Symbol"},
  };
  for (const Case_t& c : cases) {
    EXPECT_EQ(win::ResourceString(L"gdb", KeyOf(c.symbol)), c.text) << "symbol " << c.symbol;
  }
}

}  // namespace
