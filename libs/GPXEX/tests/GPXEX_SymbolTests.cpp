// The waypoint symbol names: the whole table, names both ways, unknown names and symbols.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BASE_Exception.h"
#include "GLO_WString.h"
#include "GPXEX_Symbol.h"

namespace gpxex_symboltests {

// The size is the sum of the two runs: 0 to 265 gives 266 symbols and 500 to 563 gives 64,
// together 330. As the loop finds all 330 inside its range, no entry can lie outside it.
TEST(GpxSymbols, TableHoldsTheTwoRunsAndNothingElse) {
  const gpxex::SymbolMap_t& symbols = gpxex::Symbols();
  EXPECT_EQ(symbols.size(), 330u);
  // Two calls must return the same object, not a table built anew each time.
  EXPECT_EQ(&symbols, &gpxex::Symbols());
  for (int32_t s = -1; s <= 600; ++s) {
    const bool listed = (s >= 0 && s <= 265) || (s >= 500 && s <= 563);
    EXPECT_EQ(symbols.count(gdb::Symbol_t(s)), listed ? 1u : 0u) << s;
  }
  // Every name is plain ASCII and unique even without regard to case.
  std::set<std::wstring> folded;
  for (const auto& [symbol, name] : symbols) {
    std::wstring lower;
    for (const wchar_t* c = name; *c; ++c) {
      // The cast matters where wchar_t is signed: a negative character would otherwise pass as
      // less than 128.
      EXPECT_LT(static_cast<unsigned>(*c), 128u) << symbol;
      lower += static_cast<wchar_t>(towlower(*c));
    }
    // Reading a name ignores case, so two names differing only in case could not both read back as
    // their own symbol.
    EXPECT_TRUE(folded.insert(lower).second) << symbol;
  }
}

TEST(GpxSymbols, NamesBothWays) {
  const struct {
    int32_t symbol;
    const wchar_t* name;
  } rows[] = {{0, L"Anchor"},          {18, L"Waypoint"},        {35, L"Dot, White"},
              {67, L"Wendfold Point"}, {72, L"City (Capitol)"},  {141, L"Flag, Blue"},
              {175, L"Square, Blue"},  {176, L"Letter A, Red"},  {187, L"Letter D, Blue"},
              {188, L"Number 0, Red"}, {217, L"Number 9, Blue"}, {218, L"Triangle, Blue"},
              {265, L"Hospital, Euro"}, {500, L"Custom 0"},      {510, L"Custom 10"},
              {563, L"Custom 63"}};
  for (const auto& row : rows) {
    EXPECT_EQ(gpxex::SymbolName(gdb::Symbol_t(row.symbol)), row.name) << row.symbol;
    EXPECT_EQ(gpxex::SymbolFromName(row.name), row.symbol) << row.symbol;
  }
  // Every name reads back as its own symbol.
  for (const auto& [symbol, name] : gpxex::Symbols()) EXPECT_EQ(gpxex::SymbolFromName(name), symbol);
}

// A name that is not found reads as 18, the symbol of "Waypoint". The rows expecting 6, 67 and 563
// therefore prove the case folding, since the fallback could not give those values. Spaces count:
// "Bank " and "Flag,Blue" both fall back.
TEST(GpxSymbols, ReadingIgnoresCaseButNothingElse) {
  const struct {
    const wchar_t* name;
    int32_t symbol;
  } rows[] = {{L"waypoint", 18},      {L"WAYPOINT", 18},     {L"wendfold point", 67}, {L"bank", 6},
              {L"BANK", 6},           {L"Bank ", 18},        {L"", 18},               {L"Flag,Blue", 18},
              {L" Flag, Blue", 18},   {L"custom 63", 563},   {L"Custom 64", 18},      {L"No such symbol", 18}};
  for (const auto& row : rows) EXPECT_EQ(gpxex::SymbolFromName(row.name), row.symbol) << std::wstring(row.name);
}

TEST(GpxSymbols, SymbolsWithoutNameAreOutOfRange) {
  // The values next to both ends of each run (-1, 266, 499, 564), one inside the gap and one far
  // above.
  for (int32_t s : {-1, 266, 300, 499, 564, 1000}) {
    try {
      gpxex::SymbolName(gdb::Symbol_t(s));
      // Reached only when nothing was thrown; the loop then goes on to the next symbol.
      ADD_FAILURE() << s;
    } catch (const base::except::OutOfRange_t& e) {
      EXPECT_EQ(e.File(), "libs/GPXEX/GPXEX_Symbol");
      // The place reported by the exception is pinned too, so a change to the reported line has to
      // be made here as well.
      EXPECT_EQ(e.Line(), 37);
      EXPECT_TRUE(e.Message().empty());
    }
  }
}

}  // namespace gpxex_symboltests
