/*
 * Checks the conversions between UTF-8, the UTF-16 units that FIT text holds one per wide
 * character, and system text with one whole character per wide character. The first tests feed
 * literal bytes or units straight to the converters, with tables for malformed input. The last one
 * sends a name through a FIT string field, out to system text and back, so it depends on both
 * directions agreeing. The expected system strings need a wchar_t wide enough for code points
 * above U+FFFF.
 */
#include <gtest/gtest.h>

#include <string>

#include "FIT_BaseTypes.h"
#include "FIT_Field.h"
#include "FIT_Unicode.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace fit_unicode_tests {

using fit::Unicode;

// Takes ints so that values above 0x7F can be listed without a narrowing error; each is cut to one
// char, and a zero would be kept as an ordinary byte.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(FitUnicode, Utf8ToUtf16Units) {
  // The four-byte form is U+1F600: less 0x10000 it leaves 0xF600, whose upper ten bits 0x3D give
  // 0xD83D and lower ten bits 0x200 give 0xDE00.
  EXPECT_EQ((std::wstring{0x41, 0xE9, 0xD83D, 0xDE00}),
            Unicode::Encode_UTF8ToBase(Bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})));
  EXPECT_EQ(std::wstring(L"\u20AC"), Unicode::Encode_UTF8ToBase(Bytes({0xE2, 0x82, 0xAC})));
  EXPECT_EQ(std::wstring(), Unicode::Encode_UTF8ToBase(std::string()));
}

TEST(FitUnicode, MalformedUtf8IsDroppedPartByPart) {
  struct Case {
    const char* what;
    std::string input;
    std::wstring output;
  };
  // What follows the bad bytes shows how much was dropped. In C3 41 42 the 41 breaks the sequence
  // and goes with it, leaving B; in E0 80 80 41 the sequence is complete though overlong, so only
  // its three bytes go and A stays.
  const Case cases[] = {
      {"interrupted sequence and the interrupting byte", Bytes({0xC3, 0x41, 0x42}), L"B"},
      {"lone continuation byte", Bytes({0x80, 0x41}), L"A"},
      {"lead bytes C0 and C1", Bytes({0xC0, 0xC1, 0x41}), L"A"},
      {"lead byte F5", Bytes({0xF5, 0x41}), L"A"},
      {"lead byte FF", Bytes({0x41, 0xFF}), L"A"},
      {"cut off by the end", Bytes({0x41, 0xE2, 0x82}), L"A"},
      {"cut off four-byte form", Bytes({0x41, 0xF0, 0x9F, 0x98}), L"A"},
      {"interrupted before the end", Bytes({0xE2, 0x82, 0x41, 0x42}), L"B"},
      {"smallest two-byte form", Bytes({0xC2, 0x80, 0x41}), std::wstring{0x80, 0x41}},
      {"overlong three-byte form", Bytes({0xE0, 0x80, 0x80, 0x41}), L"A"},
      {"overlong four-byte form", Bytes({0xF0, 0x80, 0x80, 0x80, 0x41}), L"A"},
      {"surrogate code point", Bytes({0xED, 0xA0, 0x80, 0x41}), L"A"},
      {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80, 0x41}), L"A"},
      {"largest code point", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::wstring{0xDBFF, 0xDFFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.output, Unicode::Encode_UTF8ToBase(c.input)) << c.what;
  }
}

TEST(FitUnicode, Utf16UnitsToUtf8) {
  EXPECT_EQ(Bytes({0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}),
            Unicode::Encode_BaseToUTF8(std::wstring{0x41, 0xE9, 0xD83D, 0xDE00}));
  struct Case {
    const char* what;
    std::wstring input;
    std::string output;
  };
  // Without the cut to 16 bits, 0x10041 would count as a character above U+FFFF; with it, 0x41
  // remains.
  const Case cases[] = {
      {"lone low surrogate", std::wstring{0xDC00, 0x41}, "A"},
      {"high surrogate before a non-low unit: both dropped", std::wstring{0xD800, 0x41, 0x42}, "B"},
      {"high surrogate at the end", std::wstring{0x41, 0xD800}, "A"},
      {"only the low 16 bits count", std::wstring{static_cast<wchar_t>(0x10041)}, "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.output, Unicode::Encode_BaseToUTF8(c.input)) << c.what;
  }
  EXPECT_EQ("plain", Unicode::Copy_StdToUTF8("plain"));
  EXPECT_EQ("plain", Unicode::Copy_UTF8ToStd("plain"));
}

TEST(FitUnicode, ConvertStringEncodingReturnsOneAndReplacesTheDestination) {
  // Starts non-empty so that appending instead of replacing would fail the comparison.
  std::wstring wide = L"old";
  EXPECT_EQ(1, fit::ConvertStringEncoding(wide, fit::ENCODING_UTF32, Bytes({0xF0, 0x9F, 0x98, 0x80}),
                                          fit::ENCODING_UTF8));
  EXPECT_EQ(std::wstring(L"\U0001F600"), wide);
  std::string narrow = "old";
  EXPECT_EQ(1, fit::ConvertStringEncoding(narrow, fit::ENCODING_UTF8, std::wstring(L"\U0001F600"),
                                          fit::ENCODING_UTF32));
  EXPECT_EQ(Bytes({0xF0, 0x9F, 0x98, 0x80}), narrow);
}

// A name above U+FFFF read from a FIT string field reaches the rest of the system as one
// character and goes out as the same UTF-8 again, once it crosses the boundary conversion.
TEST(FitUnicode, CharactersAboveFFFFSurviveTheBoundary) {
  const std::string utf8 = "Caf\xC3\xA9 \xF0\x9F\x98\x80 \xF0\x90\x8D\x88";
  fit::Field name(29, 0);  // location name
  // The terminator is part of the stored size: 15 bytes of text plus one, well within the uint8_t
  // that Read takes.
  const std::string stored = utf8 + '\0';
  name.Read(stored.data(), static_cast<uint8_t>(stored.size()));
  const std::wstring base = name.GetSTRINGValue(0, fit::SUBFIELD_INDEX_MAIN_FIELD);
  EXPECT_EQ(10u, base.size());  // eight characters, two of them as surrogate pairs

  const std::wstring system = Unicode::Encode_BaseToSystem(base);
  EXPECT_EQ(std::wstring(L"Caf\u00E9 \U0001F600 \U00010348"), system);
  EXPECT_EQ(utf8, glo::string(system.c_str(), win::Utf8Encoding()));
  // Without the boundary conversion the surrogate pairs would not make valid UTF-8.
  EXPECT_NE(utf8, glo::string(base.c_str(), win::Utf8Encoding()));

  // And back: system text into a FIT string field.
  fit::Field out(29, 0);
  out.SetSTRINGValue(Unicode::Encode_SystemToBase(system), 0, fit::SUBFIELD_INDEX_MAIN_FIELD);
  EXPECT_EQ(base, out.GetSTRINGValue(0, fit::SUBFIELD_INDEX_MAIN_FIELD));
  // Both routes to FIT units, from UTF-8 and from system text, must give the same result.
  EXPECT_EQ(Unicode::Encode_UTF8ToBase(utf8), Unicode::Encode_SystemToBase(system));
  // Lone surrogates in system text are dropped, not written.
  EXPECT_EQ(std::wstring(L"AB"), Unicode::Encode_BaseToSystem(std::wstring{0x41, 0xDC00, 0x42}));
}

}  // namespace fit_unicode_tests
