#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GLO_HexValueDump.h"

namespace glo_hex_value_dump_test {

std::wstring Dump(const std::vector<unsigned char>& bytes, bool withText) {
  std::wostringstream out;
  glo::HexValueDump(bytes.data(), bytes.data() + bytes.size(), out, withText);
  return out.str();
}

std::vector<unsigned char> Bytes(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

TEST(HexValueDump, RowsPaddingAndTextColumn) {
  // 16 bytes: letters, a blank, control and high bytes and a symbol ("~"), which are not
  // printable in ASCII and show as ".", punctuation and digits; then one byte more on a
  // second line.
  const std::string sixteen("Ab \x01\x7f\xc3!9xyz{}~.,", 16);
  const std::wstring fullRow = L"0000: 41 62 20 01 7f c3 21 39 78 79 7a 7b 7d 7e 2e 2c   ";
  const struct {
    std::string bytes;
    bool withText;
    std::wstring expected;
  } cases[] = {
      {"", false, L""},
      {"", true, L"  \n"},
      {"abc", false, L"0000: 61 62 63 " + std::wstring(13 * 3, L' ') + L"  \n"},
      {"abc", true, L"0000: 61 62 63 " + std::wstring(13 * 3, L' ') + L"  abc\n"},
      {sixteen, false, fullRow + L"\n"},
      {sixteen, true, fullRow + L"Ab....!9xyz{}..,\n  \n"},
      {sixteen + "Z", false, fullRow + L"\n0010: 5a " + std::wstring(15 * 3, L' ') + L"  \n"},
      {sixteen + "Z", true,
       fullRow + L"Ab....!9xyz{}..,\n0010: 5a " + std::wstring(15 * 3, L' ') + L"  Z\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dump(Bytes(c.bytes), c.withText), c.expected) << c.bytes.size() << " bytes, text " << c.withText;
}

TEST(HexValueDump, OffsetsKeepCountingBeyondFourDigits) {
  const std::vector<unsigned char> bytes(0x10011, 0xAB);
  const std::wstring dump = Dump(bytes, false);
  EXPECT_NE(dump.find(L"\nfff0: ab "), std::wstring::npos);
  EXPECT_NE(dump.find(L"\n10000: ab "), std::wstring::npos);
  EXPECT_NE(dump.find(L"\n10010: ab "), std::wstring::npos) << "no line for the last byte";
}

}  // namespace glo_hex_value_dump_test
