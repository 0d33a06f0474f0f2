// House numbers as text: typed texts and their interpretations, and stored numbers
// formatted back, as one table each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDB_HouseNumbers.h"

namespace unt_house_numbers_test {

// The class goes into the top three bits and the format into the low five, so Code(16, 1) is 1 <<
// 5 | 16 = 48. Formats up to 31 and classes up to 7 fit the byte.
uint8_t Code(unsigned format, unsigned cls) { return static_cast<uint8_t>(cls << 5 | format); }

// Needs a size of at least 1: with 0 no terminator is expected, and building the returned string
// would read past the buffer.
std::string Text(int32_t number, uint8_t code, uint32_t size = 64) {
  // One byte more than the formatter is told about; it must still hold 'x' afterwards.
  std::vector<char> buffer(size + 1, 'x');
  MDB_bld_adr_nmbr_str(buffer.data(), size, number, code);
  EXPECT_EQ('x', buffer[size]) << "wrote past the destination";
  return buffer.data();
}

// The text can differ from what was typed, since one input may be read with several digit widths:
// "12-34" also comes back as "12-034" and "12-0034".
struct Interpretation_t {
  uint8_t code;
  int32_t number;
  char const* text;  // what it formats back to
};

TEST(MdbHouseNumbers, DecodeAndFormatBack) {
  struct Case {
    char const* typed;
    std::vector<Interpretation_t> expected;
  };
  // Order within a row matters, as results are compared by index. Letters count from A = 0 in base
  // 26 and are scaled by 1000: "ABC" is (1 * 26 + 2) * 1000 = 28000, and "12B34" is (12 * 26 + 1)
  // * 1000 + 34.
  std::vector<Case> const cases = {
      {"123", {{Code(0, 0), 123, "123"}}},
      {"0123", {{Code(0, 0), 123, "123"}, {Code(14, 0), 123, "0123"}}},
      {"N12W345",
       {{Code(8, 0), 12 * 1000 + 345, "N12W345"},
        {Code(9, 0), 12 * 10000 + 345, "N12W0345"},
        {Code(10, 0), 12 * 100000 + 345, "N12W00345"}}},
      {"S4E07", {{Code(8, 3), 4007, "S4E007"}, {Code(9, 3), 40007, "S4E0007"}, {Code(10, 3), 400007, "S4E00007"}}},
      {"12-34", {{Code(11, 0), 1234, "12-34"}, {Code(12, 0), 12034, "12-034"}, {Code(13, 0), 120034, "12-0034"}}},
      {"12-034", {{Code(11, 0), 1234, "12-34"}, {Code(12, 0), 12034, "12-034"}, {Code(13, 0), 120034, "12-0034"}}},
      {"12-3456", {{Code(13, 0), 123456, "12-3456"}}},
      {"AB123", {{Code(16, 0), 1123, "AB123"}, {Code(16, 1), 1123, "AB-123"}}},
      {"AB-123", {{Code(16, 1), 1123, "AB-123"}, {Code(16, 0), 1123, "AB123"}}},
      {"ABC", {{Code(16, 2), 28000, "ABC0"}, {Code(16, 3), 28000, "ABC-0"}}},
      {"ABC-5", {{Code(16, 3), 28005, "ABC-5"}, {Code(16, 2), 28005, "ABC5"}}},
      {"12E", {{Code(6, 0), 12, "12E"}}},
      {"12W", {{Code(6, 1), 12, "12W"}}},
      {"12B34", {{Code(15, 0), 12 * 26000 + 1000 + 34, "12B34"}}},
      {"12N34", {{Code(15, 0), 12 * 26000 + 13000 + 34, "12N34"}, {Code(7, 0), 12034, "12N034"}}},
      {"C7", {{Code(1, 2), 7, "C7"}}},
      {"N7", {{Code(2, 5), 7, "N7"}, {Code(5, 0), 7, "N7"}}},
      {"W 9", {{Code(3, 6), 9, "W9"}, {Code(5, 3), 9, "W9"}}},
      {"", {{Code(0, 0), 0, "0"}}},
      {"12X", {{Code(0, 0), 12, "12"}}},  // a suffix letter other than E or W: only the number
  };
  for (auto const& c : cases) {
    mdb_adr_fmt_nmbr_type out[8];
    uint8_t const n = mdb_decode_address_number(c.typed, out, 8);
    // Must stop the test on a mismatch, because the loop below indexes the expected list up to n.
    ASSERT_EQ(c.expected.size(), n) << c.typed;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(c.expected[i].code, out[i].fmt) << c.typed << " #" << i;
      EXPECT_EQ(c.expected[i].number, out[i].nmbr) << c.typed << " #" << i;
      EXPECT_EQ(c.expected[i].text, Text(out[i].nmbr, out[i].fmt)) << c.typed << " #" << i;
    }
  }
}

TEST(MdbHouseNumbers, CapacityBoundsTheInterpretations) {
  mdb_adr_fmt_nmbr_type out[3] = {};
  // The same text gives three interpretations when there is room; here only the first is stored
  // and the zeroed second entry stays as it was.
  EXPECT_EQ(1u, mdb_decode_address_number("N12W345", out, 1));
  EXPECT_EQ(Code(8, 0), out[0].fmt);
  EXPECT_EQ(0, out[1].nmbr);
  EXPECT_EQ(0u, mdb_decode_address_number("123", out, 0));
}

TEST(MdbHouseNumbers, FormatsWithoutText) {
  struct Case {
    int32_t number;
    uint8_t code;
    char const* text;
  };
  // Code(17, 4) splits off a base-26 letter: 53 = 2 * 26 + 1 gives "2B", while class 5 prints the
  // plain number.
  Case const cases[] = {
      {5, Code(14, 0), "005"},   {1234, Code(14, 0), "01234"}, {7, Code(5, 5), " 7"},   {7, Code(6, 4), "7 "},
      {9, Code(18, 0), ""},      {9, Code(31, 7), ""},         {9, Code(16, 4), ""},    {9, Code(17, 1), ""},
      {9, Code(17, 7), ""},      {53, Code(17, 4), "2B"},      {53, Code(17, 5), "53"}, {-3, Code(0, 0), "-3"},
  };
  // The code is cast to int because a uint8_t would be streamed as a character.
  for (auto const& c : cases) EXPECT_EQ(c.text, Text(c.number, c.code)) << c.number << " " << int(c.code);
}

TEST(MdbHouseNumbers, FractionAndSuffixForms) {
  char buffer[200];
  MDB_bld_adr_nmbr_str_ex(buffer, sizeof buffer, 12, Code(17, 0), 27, Code(17, 3), nullptr);
  EXPECT_STREQ("12/1B", buffer);
  MDB_bld_adr_nmbr_str_ex(buffer, sizeof buffer, 12, Code(17, 0), 2, Code(17, 1), nullptr);
  EXPECT_STREQ("12/2", buffer);
  // A second part whose format is not 17 empties the whole result, not just the fraction.
  MDB_bld_adr_nmbr_str_ex(buffer, sizeof buffer, 12, Code(17, 0), 2, Code(0, 0), nullptr);
  EXPECT_STREQ("", buffer);
  MDB_bld_adr_nmbr_str_ex(buffer, sizeof buffer, 12, Code(17, 6), 0, 0, " Rear");
  EXPECT_STREQ("12 Rear", buffer);
  std::string const longSuffix(300, 'z');
  MDB_bld_adr_nmbr_str_ex(buffer, sizeof buffer, 12, Code(17, 6), 0, 0, longSuffix.c_str());
  // The buffer could hold 199 characters, so this cut does not come from the destination size.
  EXPECT_EQ(151u, std::string(buffer).size());
}

TEST(MdbHouseNumbers, SmallDestinationKeepsThreeCharacters) {
  // The size includes the terminator: 4 leaves three characters of "N12W345", and 1 leaves an
  // empty string.
  EXPECT_EQ("N12", Text(12345, Code(8, 0), 4));
  EXPECT_EQ("", Text(12345, Code(8, 0), 1));
  char untouched = 'q';
  // With size 0 not even a terminator may be written.
  MDB_bld_adr_nmbr_str(&untouched, 0, 5, 0);
  EXPECT_EQ('q', untouched);
}

}  // namespace unt_house_numbers_test
