// Code-page text and wide text: conversions checked against the iconv program as an
// independent oracle (single- and double-byte code pages), buffer limits, character classes
// and the copying and search helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "MDB_Text.h"

namespace unt_text_test {

// What `iconv -f <code page> -t UTF-32LE` makes of the bytes; ok tells whether iconv succeeded.
std::wstring Iconv(std::string const& bytes, char const* from, bool* ok) {
  char const* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/unt_text_XXXXXX";
  char* path = name.data();
  int const fd = mkstemp(path);
  *ok = false;
  if (fd < 0) return {};
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    close(fd);
    return {};
  }
  close(fd);
  std::string const command = std::string("iconv -f ") + from + " -t UTF-32LE '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  for (std::size_t n; pipe && (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  int const status = pipe ? pclose(pipe) : -1;
  unlink(path);
  *ok = status == 0;
  std::wstring wide(out.size() / 4, L'\0');
  std::memcpy(wide.data(), out.data(), wide.size() * 4);
  return wide;
}

std::wstring ToSys(std::string const& bytes, uint16_t code_page) {
  std::vector<char> buffer(4 * bytes.size() + 8, 0);
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  mdb_cnvt_str_to_sys_frmt(buffer.data(), static_cast<uint32_t>(buffer.size()), code_page);
  return reinterpret_cast<wchar_t const*>(buffer.data());
}

TEST(UntText, CodePageTextEqualsIconv) {
  std::string latin;
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    latin += static_cast<char>(b);
  }
  struct Case {
    std::string bytes;
    uint16_t code_page;
    char const* iconv_name;
  };
  // Double-byte samples: Shift-JIS "Tokyo station" (with a trail byte in the lead range)
  // and Big5 "Chinese text", then ASCII.
  for (Case const& c : {Case{latin, 1252, "CP1252"}, Case{"\x93\x8c\x8b\x9e\x89\x77 ABC", 932, "CP932"},
                        Case{"\xa4\xa4\xa4\xe5 Road 5", 950, "CP950"}, Case{"\xb1\xb1\xbe\xa9", 936, "CP936"}}) {
    bool ok = false;
    std::wstring const want = Iconv(c.bytes, c.iconv_name, &ok);
    ASSERT_TRUE(ok) << c.iconv_name;
    EXPECT_EQ(ToSys(c.bytes, c.code_page), want) << c.code_page;
    // And back.
    std::vector<wchar_t> wide(want.size() + 1, 0);
    std::wmemcpy(wide.data(), want.data(), want.size());
    mdb_cnvt_str_from_sys_frmt(wide.data(), static_cast<uint32_t>(wide.size() * 4), c.code_page);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(wide.data())), c.bytes) << c.code_page;
  }
}

TEST(UntText, ConversionsStayInsideTheirBuffers) {
  char buffer[12] = "ABC";
  mdb_cnvt_str_to_sys_frmt(buffer, 12, 1252);
  EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t const*>(buffer)), L"AB");
  // A double-byte text cut after its lead byte converts up to the cut.
  char cut[16] = "AB\x82";
  mdb_cnvt_str_to_sys_frmt(cut, 16, 932);
  EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t const*>(cut)), L"AB");
  // The wide text is read only within the byte length.
  wchar_t wide[4] = {L'A', L'\x6771', L'\x4EAC', 0};
  mdb_cnvt_str_from_sys_frmt(wide, 8, 932);
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(wide)), "A\x93\x8c");
  char dest[16];
  std::memset(dest, 0x55, sizeof dest);
  int32_t written = 0;
  EXPECT_EQ(UNI_cnvrt_to_sys("XYZ", 1252, 8, dest, &written), 1u);
  EXPECT_EQ(written, 8);
  EXPECT_EQ(reinterpret_cast<wchar_t const*>(dest)[1], L'Y');
  EXPECT_EQ(static_cast<uint8_t>(dest[8]), 0x55);
  EXPECT_EQ(UNI_cnvrt_to_sys("XYZ", 1252, 0, dest, &written), 0u);
  EXPECT_EQ(UNI_cnvrt_to_sys(nullptr, 1252, 8, dest, &written), 0u);
  EXPECT_EQ(mdb_get_chr("\x93\x8c" "A", 1, 932), L'A');
}

// ASCII text of a known length widens as the conversion widens it: the same wide text, cut to
// the buffer, and the same cleared rest, for texts of every length up to 200 in buffers of
// many byte lengths (not all of them whole characters), whatever the buffer held past the text.
TEST(UntText, KnownAsciiTextsWidenAsTheConversion) {
  uint32_t state = 114;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  for (uint32_t byte_length : {1u, 2u, 4u, 5u, 7u, 8u, 17u, 63u, 64u, 65u, 67u, 80u, 81u, 152u, 155u, 256u, 259u, 608u}) {
    for (uint32_t length = 0; length < byte_length && length <= 200; ++length) {
      std::vector<char> text(byte_length);
      for (char& c : text) c = static_cast<char>(1 + next() % 0x7F);
      text[length] = 0;
      for (uint16_t code_page : {uint16_t{1252}, uint16_t{65001}}) {
        std::vector<char> expected = text, widened = text;
        mdb_cnvt_str_to_sys_frmt(expected.data(), byte_length, code_page);
        mdb_widen_ascii(widened.data(), length, byte_length);
        ASSERT_EQ(std::memcmp(widened.data(), expected.data(), byte_length), 0)
            << length << " in " << byte_length << ", code page " << code_page;
      }
    }
  }
}

TEST(UntText, CharacterClassesAndUpperCase) {
  EXPECT_TRUE(UNI_isalpha_cp(0xC9, 1252));  // E acute
  EXPECT_FALSE(UNI_isalpha_cp('7', 1252));
  EXPECT_TRUE(UNI_isdigit_cp('7', 1252));
  EXPECT_TRUE(UNI_isalnum_cp(0x938C, 932));
  EXPECT_FALSE(UNI_isalnum_cp('-', 1252));
  EXPECT_EQ(UNI_toupper_cp(0xE9, 1252), 0xC9);
  EXPECT_EQ(UNI_toupper_cp('q', 1252), 'Q');
  EXPECT_EQ(UNI_toupper_cp(0xDF, 1252), 'S');  // sharp s maps to "SS": the first character
  EXPECT_TRUE(UNI_isascii_cp(127, 1252));
  EXPECT_FALSE(UNI_isascii_cp(128, 1252));
  EXPECT_TRUE(mdb_is_dbcs_lead(932, 0x82));
  EXPECT_FALSE(mdb_is_dbcs_lead(932, 0xA0));
  EXPECT_TRUE(mdb_is_dbcs_lead(950, 0xA0));
  EXPECT_FALSE(mdb_is_dbcs_lead(1252, 0x82));
}

TEST(UntText, CopiesSearchAndDirections) {
  char dst[4] = {'x', 'x', 'x', 'x'};
  mdb_sys_strncpy(dst, "ABC", 1);
  EXPECT_EQ(dst[0], 'A');
  EXPECT_EQ(dst[1], 'x');
  mdb_sys_strncpy(dst, "ABCDEF", 4);
  EXPECT_STREQ(dst, "ABC");
  wchar_t const* text = L"Old Mill road";
  EXPECT_EQ(ustrstr_ignorecase(text, L"ROAD"), text + 9);
  EXPECT_EQ(ustrstr_ignorecase(text, L"street"), nullptr);
  void* block = nullptr;
  char const* out = nullptr;
  ASSERT_EQ(mdb_setup_str_cnv_buf("ABCDEFGH", &block, 6, &out), 1u);
  EXPECT_STREQ(out, "ABCD");
  std::free(block);
  EXPECT_EQ(mdb_setup_str_cnv_buf(nullptr, &block, 6, &out), 1u);
  EXPECT_STREQ(out, "");
  EXPECT_STREQ(mdb_drctn_str()[7], "O");
  EXPECT_EQ(mdb_get_inv_cpage(), 65003);
}

}  // namespace unt_text_test
