/*
 * Checks the glo text helpers against literal results: conversion between wide and narrow text,
 * case mapping, character classes, trimming, splitting, edit distance and caseless comparison. The
 * tests share only two encoding constants, so they can run in any order. Many cases fix what
 * happens to input that does not decode or does not fit, since callers get a fallback value there
 * and no error. Characters above U+FFFF are written as one wchar_t, so the expected values need a
 * 32-bit wchar_t.
 */
#include "GLO_WString.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace wstring_test {

using win::AsciiEncoding;
using win::Utf8Encoding;
const win::StringEncoding_t kLatin1 = win::gcEncodingIsoLatin1;
const win::StringEncoding_t kCp1252 = win::gcEncodingWindowsLatin1;

TEST(WStringTest, ConversionKeepsCharactersOutsideTheBasicPlane) {
  const std::wstring text = L"Gr\u00fc\u00dfe \U0001F600 \U00010400!";
  const std::string utf8 = glo::string(text.c_str(), Utf8Encoding());
  EXPECT_EQ(utf8, "Grüße 😀 𐐀!");
  EXPECT_EQ(glo::wstring(utf8, Utf8Encoding()), text);
  EXPECT_EQ(glo::wstring(utf8.c_str(), Utf8Encoding(), true), text);
  // Lossy: one substitute per character, the one outside the plane included.
  EXPECT_EQ(glo::string(text.c_str(), kCp1252), "Gr\xFC\xDF" "e ? ?!");
  // ASCII lacks the two German letters as well, so four characters turn into "?" here against two
  // in the line above.
  EXPECT_EQ(glo::string(text.c_str(), AsciiEncoding()), "Gr??e ? ?!");
}

TEST(WStringTest, ConversionFailuresGiveEmptyText) {
  // One bad byte discards the whole text, the readable "ab" before it included. The literal is
  // split because a hex escape would otherwise take the "c" and "d" as further digits.
  EXPECT_EQ(glo::wstring("ab\xFF" "cd", Utf8Encoding()), L"");
  EXPECT_EQ(glo::wstring(std::string("ab\0cd", 5), Utf8Encoding()), L"ab");  // ends at NUL
  const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xDC00), 0};
  EXPECT_EQ(glo::string(bad, Utf8Encoding()), "");
  EXPECT_EQ(glo::string(L"abc", 0x4711u + 0), "");
  EXPECT_EQ(glo::string(nullptr, Utf8Encoding()), "");
  EXPECT_EQ(glo::wstring(static_cast<const char*>(nullptr), Utf8Encoding()), L"");
}

TEST(WStringTest, CaseMappingIsUnicodeAndLanguageIndependent) {
  // Lower and upper form are both derived from the input, and the length may change: the six
  // characters of the first row become seven in upper case.
  struct {
    std::wstring in, lower, upper;
  } cases[] = {
      {L"Stra\u00dfe", L"stra\u00dfe", L"STRASSE"},
      {L"istanbul I", L"istanbul i", L"ISTANBUL I"},  // no Turkish dotless forms
      {L"\U00010428\U00010400", L"\U00010428\U00010428", L"\U00010400\U00010400"},
      {L"\u0391\u03b2\u0393", L"\u03b1\u03b2\u03b3", L"\u0391\u0392\u0393"},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glo::tolowerstr(c.in, Utf8Encoding()), c.lower);
    EXPECT_EQ(glo::toupperstr(c.in, Utf8Encoding()), c.upper);
  }
  // The narrow form works on decoded characters and not on bytes: C3 A9 becomes C3 89, and the
  // four-byte U+10428 becomes U+10400.
  EXPECT_EQ(glo::toupperstr(std::string("caf\xC3\xA9 \xF0\x90\x90\xA8"), Utf8Encoding()),
            "CAF\xC3\x89 \xF0\x90\x90\x80");
  EXPECT_EQ(glo::tolowerstr(std::string("CAF\xC9"), kLatin1), "caf\xE9");
  // Upper case that the encoding lacks: the lossy form.
  EXPECT_EQ(glo::toupperstr(std::string("\xFF"), kLatin1), "?");
  // Text that does not decode is returned unchanged.
  EXPECT_EQ(glo::toupperstr(std::string("ab\xFF"), Utf8Encoding()), "ab\xFF");
}

TEST(WStringTest, AsciiUpperCaseAgreesWithTheUnicodeMapping) {
  // ASCII text takes a short way; each character must map as the case tables map it.
  std::wstring all;
  // Built one character at a time as the reference. The loop starts at 0, so the text begins with
  // a NUL, and toupperstr must carry it through for the 128 characters to match.
  std::wstring expected;
  for (wchar_t c = 0; c < 0x80; ++c) {
    all += c;
    expected += glo::to_upper(c, Utf8Encoding());
  }
  EXPECT_EQ(glo::toupperstr(all, Utf8Encoding()), expected);
  // One character outside ASCII at the end must not keep the ASCII letters before it from being
  // mapped.
  EXPECT_EQ(glo::toupperstr(std::wstring(L"wp 12 \u00e9"), Utf8Encoding()), L"WP 12 \u00c9");
}

TEST(WStringTest, SingleCharacterCaseMapping) {
  EXPECT_EQ(glo::to_upper('a', AsciiEncoding()), 'A');
  EXPECT_EQ(glo::to_upper('\xE9', kLatin1), '\xC9');
  EXPECT_EQ(glo::to_upper('\xFF', kLatin1), '\xFF');  // no capital y with diaeresis in Latin-1
  EXPECT_EQ(glo::to_upper('\xFF', kCp1252), '\x9F');  // but Windows Latin 1 has one
  // In UTF-8 the byte E9 only starts a longer sequence, so it does not decode alone and comes back
  // unchanged.
  EXPECT_EQ(glo::to_upper('\xE9', Utf8Encoding()), '\xE9');  // no character on its own
  EXPECT_EQ(glo::to_lower('Q', AsciiEncoding()), 'q');
  // A single character has room for one result only, so this differs from toupperstr, which gives
  // both letters.
  EXPECT_EQ(glo::to_upper(L'\u00df', Utf8Encoding()), L'S');  // first of "SS"
  EXPECT_EQ(glo::to_lower(static_cast<wchar_t>(0x10400), Utf8Encoding()), static_cast<wchar_t>(0x10428));
  EXPECT_EQ(glo::to_upper(L'1', Utf8Encoding()), L'1');
}

TEST(WStringTest, RangeLowerCasingCopiesWhatFits) {
  std::wstring wide = L"AB\u0130X";  // capital I with dot lowers to two characters
  // Only the last two characters are in the range, so "AB" stays. Their lower case needs three
  // places, "i", U+0307 and "x"; the range has two, so the "x" is dropped and nothing is written
  // past the end.
  glo::to_lower(wide.data() + 2, wide.data() + 4, Utf8Encoding());
  EXPECT_EQ(wide, L"ABi\u0307");
  wide = L"HeLLo";
  glo::to_lower(wide.data(), wide.data() + wide.size(), Utf8Encoding());
  EXPECT_EQ(wide, L"hello");
  // Kelvin sign (three bytes) lowers to "k" (one byte): the rest keeps its old bytes.
  std::string narrow = "\xE2\x84\xAA!";
  // The four bytes lower to the two bytes "k!", which overwrite the first two; bytes 2 and 3 keep
  // AA and "!". The range has no way to report the shorter length.
  glo::to_lower(narrow.data(), narrow.data() + narrow.size(), Utf8Encoding());
  EXPECT_EQ(narrow, "k!\xAA!");
}

TEST(WStringTest, UpperCasingUnconvertibleWideTextLogsAndKeepsIt) {
  const std::wstring bad = {L'\u00e9', static_cast<wchar_t>(0xD800)};
  testing::internal::CaptureStderr();
  EXPECT_EQ(glo::toupperstr(bad, Utf8Encoding()), bad);
  // Reading the captured text also ends the capture, so whatever tolowerstr may print below is not
  // checked.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "glo::toupperstr failed to convert: 0x000000e9 0x0000d800 \n");
  EXPECT_EQ(glo::tolowerstr(bad, Utf8Encoding()), bad);
}

TEST(WStringTest, CharacterClasses) {
  EXPECT_TRUE(glo::IsWhitespace(L'\u00a0'));
  EXPECT_TRUE(glo::IsWhitespace(L'\n'));
  EXPECT_TRUE(glo::IsWhitespace(L'\u2029'));
  EXPECT_FALSE(glo::IsWhitespace(L'x'));
  // Unlike isprint of the C library, the blank does not count as printable.
  EXPECT_FALSE(glo::IsPrintable(L' '));
  EXPECT_TRUE(glo::IsPrintable(L'!'));
  EXPECT_TRUE(glo::IsPrintable(L'\u00e9'));
  EXPECT_FALSE(glo::IsPrintable(L'+'));  // a symbol, neither alphanumeric nor punctuation
  EXPECT_TRUE(glo::IsAlpha(L'\u00df'));
  EXPECT_FALSE(glo::IsAlpha(L'7'));
  EXPECT_TRUE(glo::IsNumeric(L'\u0663'));  // Arabic-Indic three
  EXPECT_FALSE(glo::IsNumeric(L'\u00bd'));  // a number, not a decimal digit
  EXPECT_TRUE(glo::IsAlphaNumeric(L'\u00bd'));
  // Characters above U+FFFF are classified as themselves.
  EXPECT_TRUE(glo::IsAlpha(static_cast<wchar_t>(0x10400)));
  EXPECT_TRUE(glo::IsNumeric(static_cast<wchar_t>(0x1D7CE)));  // mathematical bold zero
  // D801 is the first half of the UTF-16 pair for U+10400, but alone it is no letter.
  EXPECT_FALSE(glo::IsAlpha(static_cast<wchar_t>(0xD801)));
  // Narrow forms decode in the encoding first.
  EXPECT_TRUE(glo::IsWhitespace('\xA0', kLatin1));
  // In UTF-8 the byte A0 can only continue a sequence, so alone it decodes to nothing and belongs
  // to no class.
  EXPECT_FALSE(glo::IsWhitespace('\xA0', Utf8Encoding()));
  EXPECT_TRUE(glo::IsAlpha('\xE9', kLatin1));
  EXPECT_FALSE(glo::IsAlpha('\xE9', AsciiEncoding()));
  EXPECT_TRUE(glo::IsNumeric('5', AsciiEncoding()));
  EXPECT_TRUE(glo::IsWhitespace(' ', AsciiEncoding()));
}

TEST(WStringTest, TrimAndTokenize) {
  // The second argument is a set of characters, not a prefix or suffix: "xx" goes in front and
  // "xyx" behind.
  EXPECT_EQ(glo::Trim(L"xxabcxyx", L"xy"), L"abc");
  EXPECT_EQ(glo::Trim(L"xyyx", L"xy"), L"");
  EXPECT_EQ(glo::Trim(L"", L"xy"), L"");
  EXPECT_EQ(glo::TrimWhiteSpace(L" \t a b \r\n"), L"a b");
  const std::vector<std::wstring> ab = {L"a", L"b"};
  // Empty pieces are dropped, so leading, doubled and trailing delimiters leave two tokens and not
  // five.
  EXPECT_EQ(glo::StrTokenize(L",a,,b,", L","), ab);
  EXPECT_EQ(glo::StrMultiDelimiterTokenize(L",a,,b,", L","), ab);
  EXPECT_EQ(glo::StrMultiDelimiterTokenize(L"a;b c", L"; "), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_TRUE(glo::StrTokenize(L"", L",").empty());
  // Without a delimiter the whole text is the single token.
  EXPECT_EQ(glo::StrTokenize(L"a,b", L""), std::vector<std::wstring>{L"a,b"});
  // Positions count only the characters left once blanks and tabs are gone: 1 and 2 pick "bc" out
  // of "abcde". A start beyond the end, as in the next check, gives empty text.
  EXPECT_EQ(glo::SubStrNoSpaces("a b\tc d e", 1, 2, AsciiEncoding()), "bc");
  EXPECT_EQ(glo::SubStrNoSpaces("a b", 3, 5, AsciiEncoding()), "");
}

TEST(WStringTest, ReplaceLevenshteinAndByteLengths) {
  // Inserted text is not searched again; otherwise this replacement would never end.
  EXPECT_EQ(glo::StrReplaceOccurrences(L"aaa", L"a", L"aa"), L"aaaaaa");
  EXPECT_EQ(glo::StrReplaceOccurrences(L"a-b-c", L"-", L""), L"abc");
  EXPECT_EQ(glo::StrReplaceOccurrences(L"abab", L"ab", L"b"), L"bb");

  EXPECT_EQ(glo::LevenshteinDistance(L"kitten", L"sitting"), 3u);
  EXPECT_EQ(glo::LevenshteinDistance(L"", L"abc"), 3u);
  EXPECT_EQ(glo::LevenshteinDistance(L"abc", L""), 3u);
  EXPECT_EQ(glo::LevenshteinDistance(L"ABC", L"abc"), 3u);
  EXPECT_EQ(glo::LevenshteinDistance(L"\U0001F600a", L"a"), 1u);

  EXPECT_EQ(glo::SizeInBytes(L"\u00e9\U0001F600", Utf8Encoding()), 6u);
  EXPECT_EQ(glo::TrimToByteLength(L"\u00e9\u00e9\u00e9", Utf8Encoding(), 3), L"\u00e9");
  EXPECT_EQ(glo::TrimToByteLength(L"\U0001F600\U0001F600", Utf8Encoding(), 7), L"\U0001F600");
  // The first character takes four bytes in UTF-16. It does not fit, and the "x" behind it is not
  // taken in its place, although its two bytes would fit.
  EXPECT_EQ(glo::TrimToByteLength(L"\U0001F600x", win::gcEncodingUtf16LE, 3), L"");
  EXPECT_EQ(glo::TrimToByteLength(L"abc", Utf8Encoding(), 10), L"abc");
  EXPECT_EQ(glo::TrimToByteLength(L"abc", Utf8Encoding(), 0), L"");
}

TEST(WStringTest, NoCaseFunctors) {
  const glo::WNoCaseEqualTo_t equal;
  EXPECT_TRUE(equal(L"Hello World", L"hELLO wORLD"));
  EXPECT_FALSE(equal(L"r\u00e9sum\u00e9", L"resume"));  // accents count
  EXPECT_TRUE(equal(L"e\u0301", L"\u00e9"));            // canonical equivalents
  EXPECT_FALSE(equal(L"abc", L"abd"));
  const glo::WNoCaseLessThan_t less(win::SystemEncoding());
  EXPECT_TRUE(less(L"apple", L"Banana"));
  EXPECT_FALSE(less(L"Banana", L"apple"));
  std::set<std::wstring, glo::WNoCaseLessThan_t> names = {L"ABC", L"abc", L"Abd"};
  // "ABC" and "abc" are equivalent under this order, so the set keeps one of them.
  EXPECT_EQ(names.size(), 2u);

  const glo::NoCaseEqualTo_t narrowEqual(Utf8Encoding());
  EXPECT_TRUE(narrowEqual("Gr\xC3\xBC\xC3\x9F" "e", "GR\xC3\x9C\xC3\x9F" "E"));
  const glo::NoCaseLessThan_t latin1Less(kLatin1);
  EXPECT_TRUE(latin1Less("\xE9tude", "Zebra"));  // é sorts with e, not after z
}

TEST(WStringTest, PartialComparison) {
  const glo::WNoCasePartialEqualTo_t wide;
  // The first argument must begin with the second, so swapping them changes the answer, as the
  // next check shows.
  EXPECT_TRUE(wide(L"Mountain View", L"mountain"));
  EXPECT_FALSE(wide(L"mountain", L"Mountain View"));
  EXPECT_TRUE(wide(L"mountain", L"MOUNTAIN"));
  EXPECT_TRUE(wide(L"\U00010400xyz", L"\U00010428X"));  // case folding above U+FFFF
  const glo::NoCasePartialEqualTo_t narrow(Utf8Encoding());
  EXPECT_TRUE(narrow("Mountain View", "mountain"));
  EXPECT_FALSE(narrow("mountain", "Mountain View"));
  const glo::WNoCasePartialLessThan_t less;
  // A text that begins with the second argument is not less than it, while a mere beginning of it,
  // "moun", is.
  EXPECT_FALSE(less(L"Mountain View", L"mountain"));
  EXPECT_TRUE(less(L"moun", L"mountain"));
  EXPECT_TRUE(less(L"Alpha", L"b"));
  EXPECT_FALSE(less(L"b", L"Alpha"));
}

TEST(WStringTest, NarrowTextThatDoesNotDecodeIsNotEqualToEverything) {
  const glo::NoCaseEqualTo_t equal(Utf8Encoding());
  // Plain conversion turns undecodable bytes into empty text; the comparison must still tell them
  // from real text, yet find identical bytes equal.
  EXPECT_FALSE(equal("\xFF", "abc"));
  EXPECT_FALSE(equal("abc", "\xFF"));
  EXPECT_TRUE(equal("\xFF", "\xFF"));
  const glo::NoCasePartialEqualTo_t partial(Utf8Encoding());
  EXPECT_FALSE(partial("\xFF" "abc", "a"));
  const glo::NoCaseLessThan_t less(Utf8Encoding());
  // Undecodable text sorts before readable text and never before itself, which keeps the order
  // strict, as a std::set needs.
  EXPECT_TRUE(less("\xFF", "abc"));
  EXPECT_FALSE(less("abc", "\xFF"));
  EXPECT_FALSE(less("\xFF", "\xFF"));
}

}  // namespace wstring_test
