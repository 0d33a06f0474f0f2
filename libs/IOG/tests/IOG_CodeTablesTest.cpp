// The symbol and colour code tables against the counts and sample pairs of the protocol.
#include <gtest/gtest.h>

#include <set>

#include "BASE_Exception.h"
#include "IOG_Color110.h"
#include "IOG_Smbl102.h"

namespace iog_code_tables_test {

TEST(IogSmbl102Test, TableHoldsTheProtocolPairs) {
  const auto& table = iog::Smbl102_t::mcTable;
  EXPECT_EQ(table.size(), 313u);
  struct Case_t {
    uint32_t code;
    int32_t symbol;
  };
  for (const Case_t& c : {Case_t{18, 18}, Case_t{36, 35}, Case_t{8309, 176}, Case_t{8313, 177}, Case_t{8315, 180},
                          Case_t{8314, 183}, Case_t{8320, 187}, Case_t{8321, 188}, Case_t{8331, 189},
                          Case_t{8350, 217}, Case_t{16402, 116}, Case_t{7743, 563}}) {
    SCOPED_TRACE(c.code);
    auto it = table.FindByFirst(c.code);
    ASSERT_NE(it, table.end());
    EXPECT_EQ(it->second, gdb::Symbol_t(c.symbol));
  }
  // Symbols 249 to 265 have no code.
  EXPECT_EQ(table.FindBySecond(gdb::Symbol_t(250)), table.end());
}

TEST(IogSmbl102Test, UnknownCodeReadsAsWaypointDot) {
  iog::Smbl102_t symbol(5);
  symbol.Read(999);
  EXPECT_EQ(symbol.Code(), 18u);
  symbol.Read(8257);
  EXPECT_EQ(symbol.Code(), 8257u);
}

TEST(IogColor110Test, CodesAndColours) {
  EXPECT_EQ(iog::Color110_t::mcTable.size(), 18u);
  EXPECT_EQ(iog::Color110_t(0).Value(), gdb::Color_t(1));
  EXPECT_EQ(iog::Color110_t(16).Value(), gdb::Color_t(17));
  EXPECT_EQ(iog::Color110_t(255).Value(), gdb::Color_t(0));
  EXPECT_THROW(iog::Color110_t(17), base::except::OutOfRange_t);
  EXPECT_THROW(iog::Color110_t(200), base::except::OutOfRange_t);
}

}  // namespace iog_code_tables_test
