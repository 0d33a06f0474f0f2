// The record code tables: their sizes, the look-ups the protocol's tables give, the reading
// rules and the round trip of every listed code.
#include <gtest/gtest.h>

#include "BIN_StringStream.h"
#include "IOG_CodeTables.h"

namespace iog_codetablestest {

// Walks the table from code to value, then looks each value up in reverse and expects the code it
// started from. This holds only while no two codes in a table share a value: of two such codes, a
// reverse look-up could give back just one.
template <class Table_t>
void ExpectIdentity(const Table_t& table, const char* name) {
  for (const auto& [code, value] : table) {
    // The look-up may return end(), so the assertion has to come before back is dereferenced. A
    // failed ASSERT leaves this helper only; the calling test goes on with its next table.
    auto back = table.FindBySecond(value);
    ASSERT_NE(back, table.end()) << name;
    EXPECT_EQ(back->first, code) << name << " code " << code;
  }
}

// Reads a one-byte code from a stream that holds just that byte. The result says whether the
// stream stayed good, which is how a code type refuses a byte. The code is copied out in either
// case, so a caller can also see what a replaced byte became.
template <class Code_t>
bool ReadsByte(unsigned char byte, uint32_t& code) {
  bin::stringstream stream({byte});
  Code_t value;
  value.Read(stream);
  code = value.Code();
  return stream.good();
}

// The counts are literals on purpose: adding or dropping a table entry fails here until the number
// is changed as well. Neighbouring types differ by little, such as 17 colours for Color108_t and
// 18 for Color110_t, so a mixed-up table shows too.
TEST(IogCodeTablesTest, TablesHoldTheirListedSizes) {
  EXPECT_EQ(iog::Color107_t::mcTable.size(), 4u);
  EXPECT_EQ(iog::Color108_t::mcTable.size(), 17u);
  EXPECT_EQ(iog::Color110_t::mcTable.size(), 18u);
  EXPECT_EQ(iog::DsplColor109_t::mcColorTable.size(), 17u);
  EXPECT_EQ(iog::DsplColor110_t::mcColorTable.size(), 17u);
  EXPECT_EQ(iog::DsplColor110_t::mcDsplTable.size(), 3u);
  EXPECT_EQ(iog::Dspl103_t::mcTable.size(), 3u);
  EXPECT_EQ(iog::Dspl104_t::mcTable.size(), 3u);
  EXPECT_EQ(iog::Smbl103_t::mcTable.size(), 16u);
  EXPECT_EQ(iog::Smbl102_t::mcTable.size(), 313u);
  EXPECT_EQ(iog::Type108_t::mcTable.size(), 13u);
  EXPECT_EQ(iog::Type110_t::mcTable.size(), 14u);
  EXPECT_EQ(iog::Type150_t::mcTable.size(), 7u);
  EXPECT_EQ(iog::Type151_t::mcTable.size(), 3u);
  EXPECT_EQ(iog::Type152_t::mcTable.size(), 5u);
  EXPECT_EQ(iog::Type154_t::mcTable.size(), 8u);
  EXPECT_EQ(iog::Type210_t::mcTable.size(), 4u);
  EXPECT_EQ(iog::Direction210_t::mcTable.size(), 3u);
}

TEST(IogCodeTablesTest, EveryTableReadAndWrittenBackIsTheIdentity) {
  ExpectIdentity(iog::Color107_t::mcTable, "Color107");
  ExpectIdentity(iog::Color108_t::mcTable, "Color108");
  ExpectIdentity(iog::Color110_t::mcTable, "Color110");
  ExpectIdentity(iog::DsplColor109_t::mcColorTable, "DsplColor109");
  ExpectIdentity(iog::DsplColor110_t::mcColorTable, "DsplColor110");
  ExpectIdentity(iog::Dspl103_t::mcTable, "Dspl103");
  ExpectIdentity(iog::Dspl104_t::mcTable, "Dspl104");
  ExpectIdentity(iog::Smbl103_t::mcTable, "Smbl103");
  ExpectIdentity(iog::Smbl102_t::mcTable, "Smbl102");
  ExpectIdentity(iog::Type108_t::mcTable, "Type108");
  ExpectIdentity(iog::Type110_t::mcTable, "Type110");
  ExpectIdentity(iog::Type150_t::mcTable, "Type150");
  ExpectIdentity(iog::Type154_t::mcTable, "Type154");
  ExpectIdentity(iog::Type210_t::mcTable, "Type210");
  ExpectIdentity(iog::Direction210_t::mcTable, "Direction210");
  // On the wire too: every two-byte symbol code reads back as itself.
  for (const auto& [code, symbol] : iog::Smbl102_t::Pairs()) {
    bin::stringstream stream;
    iog::Smbl102_t(code).Write(stream);
    // Writing and reading share one stream, so reading has to be set back to the first byte.
    stream.seekg(0);
    iog::Smbl102_t back;
    back.Read(stream);
    EXPECT_EQ(back.Code(), code);
    EXPECT_EQ(back.Lookup(), symbol);
  }
}

TEST(IogCodeTablesTest, LookupsGiveTheProtocolsCodes) {
  // One colour has different codes in different records: 8 for Color108_t and Color110_t, but 0 in
  // the four-entry table of Color107_t. A code is therefore meaningful only together with its
  // record type.
  const gdb::Color_t darkGray = static_cast<gdb::Color_t>(9);
  EXPECT_EQ(iog::Color108_t::CodeOf(darkGray), 8u);
  EXPECT_EQ(iog::Color110_t::CodeOf(darkGray), 8u);
  EXPECT_EQ(iog::Color107_t::CodeOf(darkGray), 0u);
  EXPECT_EQ(iog::Dspl103_t::CodeOf(gdb::gcSymbolAndName), 0u);
  EXPECT_EQ(iog::Dspl104_t::CodeOf(gdb::gcSymbolAndName), 3u);
  EXPECT_EQ(iog::Smbl102_t::ValueOf(8313), static_cast<gdb::Symbol_t>(177));
  EXPECT_EQ(iog::Smbl102_t::ValueOf(8314), static_cast<gdb::Symbol_t>(183));
  EXPECT_EQ(iog::Smbl102_t::ValueOf(8335), static_cast<gdb::Symbol_t>(201));
  EXPECT_EQ(iog::Smbl102_t::ValueOf(7743), static_cast<gdb::Symbol_t>(563));
  EXPECT_EQ(iog::Smbl102_t::ValueOf(16402), static_cast<gdb::Symbol_t>(116));
  // A symbol without a code gives an empty optional and not a default code, so callers have to
  // check before they use the result.
  EXPECT_FALSE(iog::Smbl102_t::CodeOf(static_cast<gdb::Symbol_t>(250)).has_value());
  EXPECT_EQ(iog::Smbl103_t::ValueOf(15), static_cast<gdb::Symbol_t>(67));
  EXPECT_EQ(iog::Color110_t::ValueOf(255), static_cast<gdb::Color_t>(0));
  // Code 16 is where the two colour tables part: Color110_t gives colour 17, while Color108_t has
  // no entry for 16 and returns an empty optional.
  EXPECT_EQ(iog::Color110_t::ValueOf(16), static_cast<gdb::Color_t>(17));
  EXPECT_FALSE(iog::Color108_t::ValueOf(16).has_value());
}

TEST(IogCodeTablesTest, ReadingChecksOrReplacesCodes) {
  uint32_t code = 0;
  // The same byte 0x01 is a waypoint type for Type110_t and an error for Type108_t, so the two
  // readers cannot stand in for each other.
  EXPECT_TRUE(ReadsByte<iog::Type110_t>(0x01, code));
  EXPECT_EQ(iog::Type110_t::ValueOf(code), static_cast<iog::WaypointType_t>(13));
  EXPECT_FALSE(ReadsByte<iog::Type108_t>(0x01, code));
  EXPECT_TRUE(ReadsByte<iog::Type108_t>(0xFF, code));
  EXPECT_EQ(code, 0xFFu);
  // Two ways to treat an unlisted display code: Dspl104_t turns 0 into 3 and leaves the stream
  // good, while Dspl103_t refuses 3 and fails the stream.
  EXPECT_TRUE(ReadsByte<iog::Dspl104_t>(0, code));
  EXPECT_EQ(code, 3u);
  EXPECT_FALSE(ReadsByte<iog::Dspl103_t>(3, code));
  EXPECT_FALSE(ReadsByte<iog::Color108_t>(16, code));
  EXPECT_TRUE(ReadsByte<iog::Color108_t>(255, code));
  // The display and colour byte: D110 replaces, D109 refuses or keeps 31.
  {
    // The low five bits hold the colour and the two bits above them the display. 0x1F is thus
    // colour 31 with display 0.
    bin::stringstream stream({0x1F});
    iog::DsplColor110_t d110;
    d110.Read(stream);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(d110.ColorCode(), 0u);
  }
  {
    bin::stringstream stream({0x1F});
    iog::DsplColor109_t d109;
    d109.Read(stream);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(d109.ColorCode(), 31u);
    EXPECT_EQ(d109.Color(), static_cast<gdb::Color_t>(0));
  }
  {
    // 0x60 | 2 is display 3 with colour 2. D109 fails the stream over the display code; D110
    // resets only the display to 0 and keeps the colour.
    bin::stringstream stream({0x60 | 2});
    iog::DsplColor109_t d109;
    d109.Read(stream);
    EXPECT_FALSE(stream.good());
    bin::stringstream again({0x60 | 2});
    iog::DsplColor110_t d110;
    d110.Read(again);
    EXPECT_EQ(d110.DisplayCode(), 0u);
    EXPECT_EQ(d110.ColorCode(), 2u);
  }
  // An unknown two-byte symbol reads as 18; one byte of D101 writes 18 above 255.
  bin::stringstream symbol({0xFF, 0x7F});
  iog::Smbl102_t smbl;
  smbl.Read(symbol);
  EXPECT_EQ(smbl.Code(), 18u);
  bin::stringstream one;
  // 8313 is 0x2079, so merely dropping the high byte would send 0x79, or 121, which is a different
  // code. That is why a code too large for the byte goes as 18.
  iog::Smbl101_t(8313).Write(one);
  EXPECT_EQ(one.Buffer(), std::vector<unsigned char>{18});
}

TEST(IogCodeTablesTest, TheSymbolOnlyCodeOfD154AndItsReverseRule) {
  uint32_t code = 0;
  ASSERT_TRUE(ReadsByte<iog::Type154_t>(8, code));
  EXPECT_EQ(iog::Type154_t(8).Value(), static_cast<iog::WaypointType_t>(0));
  EXPECT_EQ(iog::Type154_t(1).Value(), static_cast<iog::WaypointType_t>(2));
  // Four waypoint types share code 4, so writing loses which of them it was. Each value starts
  // from code 0, so that a 4 can only come from the setter.
  for (int type : {5, 6, 7, 12}) {
    iog::Type154_t value(0);
    value.Value(gdb::WaypointType_t(static_cast<iog::WaypointType_t>(type)));
    EXPECT_EQ(value.Code(), 4u) << type;
  }
  iog::Type154_t vor(0);
  vor.Value(gdb::WaypointType_t(static_cast<iog::WaypointType_t>(4)));
  EXPECT_EQ(vor.Code(), 3u);
  // Type210_t takes two bytes, low byte first: 255, 0 reads as 255. ReadsByte supplies a single
  // byte and would be too short here.
  bin::stringstream link({255, 0});
  iog::Type210_t type210;
  type210.Read(link);
  EXPECT_TRUE(link.good());
  EXPECT_EQ(type210.Code(), 255u);
}

// The constructors are stricter than the readers. Color107_t ends the process on a bad code, while
// the other two throw an exception that can be caught. Color110_t is tried with 31 because 16 is a
// listed code there, and DsplColor110_t would have replaced a 31 read from the wire.
TEST(IogCodeTablesDeathTest, AColourCodeWithoutAnEntryIsRefused) {
  EXPECT_DEATH(iog::Color107_t(4), "");
  EXPECT_THROW(iog::Color108_t(16), base::except::OutOfRange_t);
  EXPECT_THROW(iog::Color110_t(31), base::except::OutOfRange_t);
}

}  // namespace iog_codetablestest
