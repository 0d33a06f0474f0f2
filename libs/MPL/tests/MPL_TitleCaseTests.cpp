#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "MPL_LabelCallbacks.h"
#include "MPL_TitleCase.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace mpl::titlecasetest {

TEST(MplTitleCase, Words) {
  struct Case {
    std::wstring in, out;
  };
  InitializeStringTables();
  for (Case const& c : {Case{L"", L""}, Case{L"last 7 days", L"Last 7 Days"}, Case{L"size is not micro", L"Size Is Not Micro"},
                        // The trivial words match upper-case words only (as the map's labels are written).
                        Case{L"the top of the hill", L"The Top Of The Hill"}, Case{L"visit USA now", L"Visit USA Now"},
                        Case{L"MCDONALD farm", L"McDonald Farm"}, Case{L"o'brien's", L"O'brien's"},
                        Case{L"terrain ≤ 2.5", L"Terrain ≤ 2.5"}, Case{L"MAIN ST", L"Main St"},
                        Case{L"LAKE OF THE WOODS", L"Lake of the Woods"}, Case{L"THE LAKE", L"The Lake"},
                        Case{L"MCDONALD RD", L"McDonald Rd"}, Case{L"MCAS MIRAMAR", L"MCAS Miramar"},
                        Case{L"N MAIN ST", L"N Main St"}, Case{L"n MAIN ST", L"n Main St"}, Case{L"MAIN ST N", L"Main St N"},
                        Case{L"ST A", L"St a"}, Case{L"1ST AVE NE", L"1st Ave NE"}, Case{L"O'NEIL", L"O'neil"},
                        Case{L"RUE DE LA PAIX", L"Rue de la Paix"}, Case{L"ÉCOLE ÉTÉ", L"École Été"},
                        Case{L"US-101 / KFC", L"US-101 / KFC"}, Case{L"MC", L"Mc"}}) {
    std::wstring text = c.in;
    TitleCase(text, 0x08000100u);
    EXPECT_EQ(text, c.out) << std::string(c.in.begin(), c.in.end());
  }
}

TEST(MplTitleCase, NarrowAndZeroTerminatedForms) {
  char latin[] = "\xC9" "COLE DE LA PAIX";  // code page 1252
  TitleCase(latin, win::gcEncodingWindowsLatin1);
  EXPECT_STREQ(latin, "\xC9" "cole de la Paix");
  char utf8[] = "\xC3\x89" "COLE ST";
  TitleCase(utf8, win::gcEncodingUtf8, 0);
  EXPECT_STREQ(utf8, "\xC3\x89" "cole St");
  // Other encodings, and text that does not decode, are left as they are.
  char sjis[] = "MAIN ST";
  TitleCase(sjis, win::gcEncodingDosJapanese);
  EXPECT_STREQ(sjis, "MAIN ST");
  char broken[] = "MAIN \xC3";
  TitleCase(broken, win::gcEncodingUtf8);
  EXPECT_STREQ(broken, "MAIN \xC3");
  wchar_t wide[] = L"OLD MILL RD";
  TitleCase(wide, 0);
  EXPECT_STREQ(wide, L"Old Mill Rd");
  char filter[] = "LAKE OF THE WOODS";
  mdb_case_fltr(1252, filter, sizeof filter);
  EXPECT_STREQ(filter, "Lake of the Woods");
}

// ASCII narrow texts are title-cased byte for byte in place, other texts through their wide
// form: generated ASCII texts (words of the lists, "MC" words, digits, apostrophes and
// separators) come out of the narrow forms of both encodings as out of the wide form, and
// longer than any fixed buffer as well.
TEST(MplTitleCase, NarrowAsciiTextsMatchTheWideForm) {
  InitializeStringTables();
  char const* const pieces[] = {"A",  "AND", "OF", "THE", "MCAS", "NE", "MCDONALD", "MC", "O'NEIL", "1ST",
                                "ST", "x",   "mAIN", "12", "'",   "-",  " ",  "  ",   "\t",     ".",
                                "ROAD", "usa", "USA", "LA", "ab3C", "Z",
                                // Every word of both lists, and words that differ from one
                                // by a character or its length.
                                "TO", "O", "AT", "DE", "LE", "AAA", "AMC", "KFC", "AFB", "AAF", "NAS", "NW", "SW",
                                "SE", "US", "AF", "EAFF", "NAWS", "TGI", "NAF", "EAF", "MCAGCC", "AA", "THEE",
                                "MCAGCCX", "KF", "Usa", "TGIF", "ABCDEFGHI", "NAWSNAWS"};
  uint32_t state = 7;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (uint32_t n = next() % (i % 50 == 0 ? 120 : 9); n > 0; --n) text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
    std::wstring wide(text.begin(), text.end());
    TitleCase(wide, win::gcEncodingUtf8);
    std::string const expected(wide.begin(), wide.end());
    for (unsigned encoding : {win::gcEncodingWindowsLatin1, win::gcEncodingUtf8}) {
      std::string narrow = text;
      TitleCase(narrow.data(), encoding);
      ASSERT_EQ(narrow, expected) << '"' << text << '"';
    }
  }
}

// The title case of a text known to be ASCII, with its length, gives the text the plain narrow
// title case gives it, in buffers of any size (loads straight from the buffer where it holds
// enough bytes), and leaves every byte past the text as it was (here letters and word
// characters, which must not count as part of the last word).
TEST(MplTitleCase, KnownAsciiTextsMatchTheNarrowForm) {
  InitializeStringTables();
  char const* const pieces[] = {"A",    "AND",  "OF", "THE",  "MCAS", "NE",   "MCDONALD", "MC",   "O'NEIL", "1ST",
                                "ST",   "x",    "12", "'",    "-",    " ",    "ROAD",     "USA",  "LA",     "THEE",
                                "NAWS", "MCAGCC", "KF", "TGIF", "ABCDEFGHI", "mAIN", "Z",  "AT",   "1",      "'S"};
  uint32_t state = 1108;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (uint32_t n = next() % (i % 40 == 0 ? 40 : 9); n > 0; --n) text += pieces[next() % (sizeof pieces / sizeof pieces[0])];
    if (text.empty()) continue;
    std::string expected = text;
    TitleCase(expected.data(), win::gcEncodingWindowsLatin1);
    std::size_t const n = text.size();
    for (std::size_t readable : {n + 1, std::size_t{64}, std::size_t{79}, std::size_t{80}, n + 80}) {
      if (readable < n + 1) continue;
      std::string buffer = text + '\0';
      while (buffer.size() < readable) buffer.push_back("AZ'9m"[next() % 5]);
      std::string const after = buffer.substr(n);
      TitleCaseAscii(buffer.data(), n, readable);
      ASSERT_EQ(buffer.substr(0, n), expected) << '"' << text << "\" in " << readable;
      ASSERT_EQ(buffer.substr(n), after) << '"' << text << "\" in " << readable;
    }
  }
}

TEST(MplLabelCallbacks, GenericLabelKeys) {
  struct Case {
    char kind;
    uint16_t type;
    uint8_t subtype;
    char const* key;
  };
  for (Case const& c : {Case{'a', 0x89, 5, "IDS_MPL_6"}, Case{'a', 0x89, 0, "IDS_MPL_43"}, Case{'a', 0x89, 99, "IDS_MPL_43"},
                        Case{'a', 0x04, 7, "IDS_MPL_2"}, Case{'a', 0x8A, 2, "IDS_MPL_13"}, Case{'a', 0x8C, 0, "IDS_MPL_24"},
                        Case{'a', 0x8E, 1, "IDS_MPL_ARPT_TAXI_INTRSCT"}, Case{'l', 0x22, 0, ""}, Case{'l', 0x49, 4, ""},
                        Case{'l', 0x48, 7, "IDS_MPL_185"}, Case{'l', 0x48, 10, "IDS_MPL_183"}, Case{'l', 0x99, 0, "IDS_MPL_35"},
                        Case{'p', 0x16, 30, "IDS_MPL_90"}, Case{'p', 0x16, 8, "IDS_MPL_88"}, Case{'p', 0x1D, 6, "IDS_MPL_465"},
                        Case{'p', 0x1D, 7, "IDS_MPL_506"}, Case{'p', 0x13B, 1, "IDS_MPL_505"}, Case{'p', 0x200, 0, "IDS_MPL_35"}}) {
    char const* key = c.kind == 'a' ? GenericAreaLabelKey(c.type, c.subtype)
                      : c.kind == 'l' ? GenericLineLabelKey(c.type, c.subtype)
                                      : GenericPointLabelKey(c.type, c.subtype);
    EXPECT_STREQ(key, c.key) << c.kind << std::hex << " 0x" << c.type << "/" << std::dec << int{c.subtype};
  }
}

TEST(MplLabelCallbacks, TextsAndBuffers) {
  auto text = [](char const* key) { return win::ToNarrow(win::ResourceString(L"mpl", std::wstring(key, key + std::strlen(key))), win::AppEncoding()); };
  EXPECT_EQ(std::string(mdb_get_generic_area_lbl(0x89, 5)), text("IDS_MPL_6"));
  EXPECT_EQ(std::string(mdb_get_generic_line_lbl(0x22, 0)), "");
  void const* image = &image;
  EXPECT_EQ(std::string(mdb_get_generic_pnt_lbl(0x16, 30, &image)), text("IDS_MPL_90"));
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(std::string(mdb_get_icon_txt(5, 1)), " ");
  EXPECT_EQ(std::string(mdb_get_icon_txt(5, 0)), text("IDS_MPL_222"));
  EXPECT_EQ(std::string(mdb_get_icon_txt(1, 0)), text("IDS_MPL_219"));
  EXPECT_EQ(std::string(mdb_get_icon_txt(7, 0)), "");
  EXPECT_NE(text("IDS_MPL_219"), "IDS_MPL_219");  // the table has the key
  char buffer[6];
  std::memset(buffer, 'x', sizeof buffer);
  mdb_typ_get_generic_lbl(nullptr, 1, 0, 0, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), text("IDS_MPL_35").substr(0, 5));
  mdb_typ_get_generic_lbl(nullptr, 0, 0x89, 5, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), text("IDS_MPL_6").substr(0, 5));
}

TEST(MplLabelCallbacks, CityResults) {
  for (unsigned short t : {1, 13, 276}) EXPECT_TRUE(IsMapResultACity(t)) << t;
  for (unsigned short t : {0, 14, 275}) EXPECT_FALSE(IsMapResultACity(t)) << t;
}

}  // namespace mpl::titlecasetest
