/*
 * Checks conversion between wide text, UTF-8 and named encodings, then splitting, comparison
 * without regard to case, numbered placeholders and localised texts. Warnings are part of the
 * contract here, so helpers capture a standard stream around a call and hand back what was
 * written; the wide Replace reports on the standard output, while the narrow Replace and Resource
 * report on the standard error. Tests of localised texts share a fixture that points the
 * process-wide main bundle at a data folder under a German environment and resets it afterwards.
 */
#include "BASE_String.h"
#include "BASE_StringCompare.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <regex>
#include <set>

#include "FND_Bundle.h"
#include "TLX_LanguageEnvironment.h"
#include "TLX_TestPaths.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace bs = base::string;

namespace base_stringtest {

// Lines written to the standard error while the callable runs.
template <class F>
std::string StderrOf(F&& f) {
  ::testing::internal::CaptureStderr();
  // The callable must not capture the same stream itself, as GoogleTest allows one capture per
  // stream at a time.
  f();
  return ::testing::internal::GetCapturedStderr();
}
template <class F>
std::string StdoutOf(F&& f) {
  ::testing::internal::CaptureStdout();
  f();
  return ::testing::internal::GetCapturedStdout();
}

// ---- Conversions ----

TEST(StringConversion, RoundTripsIncludingCharactersBeyondTheBasicPlane) {
  // One character of each UTF-8 length and two beyond the basic plane: 1 + 2 + 3 + 4 + 4 + 1 = 15
  // bytes in the narrow form.
  const std::wstring wide = L"A\u00e9\u20ac\U0001F600\U00010348z";
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF0\x90\x8D\x88z";
  EXPECT_EQ(bs::StringWithWString(wide), utf8);
  EXPECT_EQ(bs::WStringWithNSString(utf8), wide);
  EXPECT_EQ(bs::WStringWithNSString(bs::StringWithWString(wide)), wide);
  // Through a named encoding and back.
  EXPECT_EQ(bs::StringWithNString(bs::NStringWithNSString(utf8, win::gcEncodingUtf8), win::gcEncodingUtf8), utf8);
  // The expected text holds zero bytes, so its length is given: four characters of 2 bytes and two
  // surrogate pairs of 4 make 16. U+1F600 becomes D83D DE00, stored low byte first as 3D D8 00 DE.
  // No byte order mark is written.
  EXPECT_EQ(bs::NStringWithNSString(utf8, win::gcEncodingUtf16LE),
            std::string("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\x00\xD8\x48\xDF\x7A\0", 16));
  std::string appended = "x";
  bs::AppendWString(appended, L"\U0001F600");
  EXPECT_EQ(appended, "x\xF0\x9F\x98\x80");
}

// Failure shows differently by direction. The conversion to wide text gives an empty text, which a
// caller cannot tell from empty input, while StringWithNString gives nullopt.
TEST(StringConversion, EdgesOfThePlatformStringConversions) {
  EXPECT_EQ(bs::WStringWithNSString(nullptr), L"");
  EXPECT_EQ(bs::WStringWithNSString(""), L"");
  EXPECT_EQ(bs::WStringWithNSString(std::string("a\0b", 3)), L"");  // embedded zero character
  EXPECT_EQ(bs::WStringWithNSString("\xC3"), L"");                   // not UTF-8
  EXPECT_EQ(bs::StringWithWString(L""), "");

  EXPECT_EQ(bs::StringWithNString("\xE9t\xE9", win::gcEncodingIsoLatin1), "\xC3\xA9t\xC3\xA9");
  // Five bytes go in and two characters come out: the text ends at the zero byte, and this is not
  // treated as an error.
  EXPECT_EQ(bs::StringWithNString(std::string("ab\0cd", 5), win::gcEncodingUtf8), "ab");
  // The byte FF never occurs in UTF-8, so there is no text to return.
  EXPECT_EQ(bs::StringWithNString("\xFF\xFE", win::gcEncodingUtf8), std::nullopt);
  EXPECT_EQ(bs::StringWithNString("abc", win::gcEncodingInvalid), std::nullopt);

  EXPECT_EQ(bs::NStringWithNSString(nullptr, win::gcEncodingUtf8), "");
  // Lossless: ends at the first zero character. Lossy: the whole text, characters replaced.
  EXPECT_EQ(bs::NStringWithNSString(std::string("\xC3\xA9\0x", 4), win::gcEncodingIsoLatin1), "\xE9");
  EXPECT_EQ(bs::NStringWithNSString("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", win::gcEncodingIsoLatin1), "\xE9??");
  EXPECT_EQ(bs::NStringWithNSString("caf\xC3\xA9", win::gcEncodingAscii), "caf?");
}

TEST(StringConversion, UuidTexts) {
  // The form of a random (version 4) UUID in upper case: the third group starts with 4, and the
  // fourth with 8, 9, A or B, which carry the variant bits.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string a = base::system::CreateStringGUID();
    const std::string b = bs::StringWithUUID();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(std::regex_match(b, form)) << b;
    seen.insert(a);
    seen.insert(b);
  }
  // Both generators feed one set, so 50 rounds of 2 must give 100 different texts, also across the
  // two functions.
  EXPECT_EQ(seen.size(), 100u);
}

// ---- Split and comparison ----

TEST(StringSplit, Pieces) {
  // Empty pieces are dropped, whether they come from a leading, doubled or trailing separator. A
  // caller therefore cannot use the index of a piece as a column number.
  EXPECT_THAT(bs::Split(L",a,,b,", L","), ElementsAre(L"a", L"b"));
  // Each character of the second argument is a separator by itself, not the two together.
  EXPECT_THAT(bs::Split(L"one two\tthree", L" \t"), ElementsAre(L"one", L"two", L"three"));
  EXPECT_THAT(bs::Split(L"whole text", L""), ElementsAre(L"whole text"));
  EXPECT_THAT(bs::Split(L"", L","), IsEmpty());
  EXPECT_THAT(bs::Split(L",,,", L","), IsEmpty());
  EXPECT_THAT(bs::Split(L"\U0001F600|x", L"|"), ElementsAre(L"\U0001F600", L"x"));
}

TEST(StringCompare, NoCaseEqual) {
  EXPECT_TRUE(bs::NoCaseEqual(L"Hello", L"hELLO"));
  // Case is folded beyond ASCII too, here for accented letters.
  EXPECT_TRUE(bs::NoCaseEqual(L"r\u00e9sum\u00e9", L"R\u00c9SUM\u00c9"));
  EXPECT_TRUE(bs::NoCaseEqual(L"", L""));
  EXPECT_FALSE(bs::NoCaseEqual(L"resume", L"r\u00e9sum\u00e9"));  // accents count
  EXPECT_FALSE(bs::NoCaseEqual(L"abc", L"abd"));
  EXPECT_FALSE(bs::NoCaseEqual(L"abc", L"abc "));
}

TEST(StringCompare, NoCaseCompareOrdersAsTheLocaleDoes) {
  // Texts that differ only in case compare as 0, with no tie-break by case.
  EXPECT_EQ(bs::NoCaseCompare(L"aviation", L"Aviation"), 0);
  EXPECT_LT(bs::NoCaseCompare(L"boats", L"Cycling"), 0);  // a byte compare puts "C" first
  EXPECT_GT(bs::NoCaseCompare(L"Cycling", L"boats"), 0);
  EXPECT_LT(bs::NoCaseCompare(L"\u00e9t\u00e9", L"Fall"), 0);  // accented letters sort with their base letter
  EXPECT_LT(bs::NoCaseCompare(L"", L"a"), 0);
}

// ---- Placeholders ----

TEST(StringReplace, WidePlaceholders) {
  // In these cases a warning is due exactly when the number of replacements made differs from the
  // number of entries. "{0} {5} {1}" with two entries makes two replacements and stays silent
  // although "{5}" is left in the text; "{0}" with two entries makes one and warns.
  struct Case_t {
    std::wstring text;
    std::vector<std::wstring> entries;
    std::wstring expected;
    bool warns;
  };
  const std::vector<Case_t> cases{
      {L"{0} and then {1}.", {L"first", L"second"}, L"first and then second.", false},
      {L"{0} and then {1}.", {L"second", L"first"}, L"second and then first.", false},
      {L"{0}{1}", {L"a", L"b"}, L"ab", false},
      {L"{0} twice {0}", {L"x"}, L"x twice x", true},  // two replacements for one entry
      {L"ends with {", {L"x"}, L"ends with {", true},
      {L"{0} {5} {1}", {L"a", L"b"}, L"a {5} b", false},
      {L"{0}", {L"{1}", L"b"}, L"{1}", true},  // inserted text is not searched again
      {L"{x} {0]", {L"y"}, L"{x} y", false},   // the character after the digit goes whatever it is
      {L"{0} \U0001F600 {1}", {L"\U0001F3A5", L"z"}, L"\U0001F3A5 \U0001F600 z", false},
      {L"{", {}, L"{", false},
  };
  for (const Case_t& c : cases) {
    // Replace edits its argument in place, so it works on a copy and the case text stays whole for
    // the failure message.
    std::wstring text = c.text;
    const std::string out = StdoutOf([&] { bs::Replace(text, c.entries, "dir/Caller.cpp", 42); });
    EXPECT_EQ(text, c.expected);
    // The caller's path is printed as it was passed, folder included; Resource prints the file
    // name alone.
    EXPECT_EQ(out, c.warns ? "Wrong number of replacements for string at dir/Caller.cpp:42\n" : "")
        << bs::StringWithWString(c.text);
  }
  std::wstring one = L"<{0}>";
  bs::Replace(one, L"x", __FILE__, __LINE__);
  EXPECT_EQ(one, L"<x>");
  std::wstring list = L"{1}{0}";
  bs::Replace(list, {L"a", L"b"}, __FILE__, __LINE__);
  EXPECT_EQ(list, L"ba");
}

TEST(StringReplace, PlatformPlaceholdersInOrder) {
  std::string result;
  std::string err = StderrOf([&] {
    // Unlike the wide form, this one returns the filled text.
    result = bs::Replace("{1} before {0}, {0} again", {"zero", "one"}, "Caller.mm", 7);
  });
  EXPECT_EQ(result, "one before zero, zero again");
  EXPECT_EQ(err, "");
  // Elements apply in order: a later placeholder inside an earlier element is filled too.
  EXPECT_EQ(bs::Replace("{0}", {"<{1}>", "one"}, "Caller.mm", 8), "<one>");
  // Each entry without a placeholder gets its own line, so entries 1 and 2 give two errors here.
  err = StderrOf([&] { result = bs::Replace("only {0}", {"a", "b", "c"}, "src/Caller.mm", 9); });
  EXPECT_EQ(result, "only a");
  EXPECT_EQ(err,
            "ERROR: No replacement for {1} (src/Caller.mm: 9)\n"
            "ERROR: No replacement for {2} (src/Caller.mm: 9)\n");
  // "{1}" is no part of "{10}".
  err = StderrOf([&] {
    // Entry 10 fills "{10}" and entry 1 fills "{1}", giving "ten1". The other nine entries have no
    // place in the text; the report for {0} stands for them, and entry 1 must not be reported.
    result = bs::Replace("{10}{1}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "c", 1);
  });
  EXPECT_EQ(result, "ten1");
  EXPECT_EQ(err.find("{1}"), std::string::npos);
  EXPECT_NE(err.find("ERROR: No replacement for {0} (c: 1)\n"), std::string::npos);
}

// ---- Localised texts ----

// A German user's texts: LANG=de_DE.UTF-8, no LANGUAGE, LC_ALL or LC_MESSAGES before it.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fnd::Bundle_t::ResetMainForTesting(tlx::test::SourceDir() + "/libs/base/tests/data/StringsBundle");
  }
  // The main bundle is shared by the whole process, so the test data must not stay in place for
  // tests that follow.
  void TearDown() override { fnd::Bundle_t::ResetMainForTesting(); }
  // Built with the fixture, thus before SetUp resets the bundle, and destroyed after TearDown.
  tlx::test::LanguageEnvironment_t mEnvironment{"de_DE.UTF-8"};
};

TEST_F(ResourceTest, CurrentLanguageWithoutWarning) {
  std::string text;
  const std::string err = StderrOf([&] { text = bs::Resource("BaseTest", "GREETING", __FILE__, __LINE__); });
  EXPECT_EQ(text, "Gr\xC3\xBC\xC3\x9F" " dich");
  EXPECT_EQ(err, "");
  EXPECT_EQ(bs::Resource(L"BaseTest", L"GREETING", __FILE__, __LINE__), L"Gr\u00fc\u00df dich");
}

TEST_F(ResourceTest, EnglishFallbackWarnsOncePerCallSite) {
  std::vector<std::string> texts;
  unsigned firstLine = 0;
  const std::string err = StderrOf([&] {
    for (int i = 0; i < 3; ++i) {
      // The line passed to Resource is held in a variable, so the three rounds count as one call
      // site and the expected message can name it. The later call with 100 added is a second site
      // and warns again.
      firstLine = __LINE__ + 1;
      texts.push_back(bs::Resource("BaseTest", "ONLY_ENGLISH", __FILE__, firstLine));
    }
    texts.push_back(bs::Resource("BaseTest", "ONLY_ENGLISH", __FILE__, firstLine + 100));
  });
  EXPECT_THAT(texts, ElementsAre("Only in English", "Only in English", "Only in English", "Only in English"));
  EXPECT_EQ(err, "WARNING: Localized value for ONLY_ENGLISH was only found in English. BASE_StringTest.cpp:" +
                     std::to_string(firstLine) +
                     "\nWARNING: Localized value for ONLY_ENGLISH was only found in English. BASE_StringTest.cpp:" +
                     std::to_string(firstLine + 100) + "\n");
}

TEST_F(ResourceTest, MissingKeyYieldsTheKeyAndOneErrorPerCallSite) {
  std::vector<std::string> texts;
  const std::string err = StderrOf([&] {
    // The second round repeats table, key, file and line, so it adds no error; four calls give
    // three errors.
    for (int i = 0; i < 2; ++i) texts.push_back(bs::Resource("BaseTest", "NO_SUCH_KEY", "/src/app/Caller.cpp", 11));
    texts.push_back(bs::Resource("BaseTest", "NO_SUCH_KEY", "/src/app/Caller.cpp", 12));
    texts.push_back(bs::Resource("NoSuchTable", "NO_SUCH_KEY", "/src/app/Caller.cpp", 11));
  });
  EXPECT_THAT(texts, ElementsAre("NO_SUCH_KEY", "NO_SUCH_KEY", "NO_SUCH_KEY", "NO_SUCH_KEY"));
  EXPECT_EQ(err,
            "ERROR: Localized value for NO_SUCH_KEY not found. Caller.cpp:11\n"
            "ERROR: Localized value for NO_SUCH_KEY not found. Caller.cpp:12\n"
            "ERROR: Localized value for NO_SUCH_KEY not found. Caller.cpp:11\n");  // another table
}

TEST_F(ResourceTest, ReplacementOverloads) {
  EXPECT_EQ(bs::Resource("BaseTest", "ONE_VALUE", __FILE__, __LINE__, std::string("x")), "Wert: x");
  EXPECT_EQ(bs::Resource("BaseTest", "TWO_VALUES", __FILE__, __LINE__, "3", "7"), "3 von 7");
  // The localised text decides where each value goes, so the values may appear in another order
  // than they were passed.
  EXPECT_EQ(bs::Resource("BaseTest", "THREE_VALUES", __FILE__, __LINE__, "a", "b", "c"), "c-b-a");
  EXPECT_EQ(bs::Resource("BaseTest", "TWO_VALUES", __FILE__, __LINE__, std::vector<std::string>{"1", "2"}),
            "1 von 2");
  EXPECT_EQ(bs::Resource("BaseTest", "ONE_VALUE", __FILE__, __LINE__, int64_t{-1234567890123}),
            "Wert: -1234567890123");
  // The largest 64-bit value would come out as -1 if it passed through a signed type.
  EXPECT_EQ(bs::Resource("BaseTest", "ONE_VALUE", __FILE__, __LINE__, uint64_t{18446744073709551615u}),
            "Wert: 18446744073709551615");
  EXPECT_EQ(bs::Resource("BaseTest", "ONE_VALUE", __FILE__, __LINE__, std::wstring(L"\U0001F600")),
            "Wert: \xF0\x9F\x98\x80");
}

TEST_F(ResourceTest, EnglishWhenTheEnvironmentAsksForNoOtherLanguage) {
  // SetUp has already set the bundle under the German environment, so it is reset once more after
  // the language changes. The key that warns for a German user is then found without a warning.
  setenv("LANG", "C.UTF-8", 1);
  fnd::Bundle_t::ResetMainForTesting(tlx::test::SourceDir() + "/libs/base/tests/data/StringsBundle");
  std::string text;
  const std::string err = StderrOf([&] { text = bs::Resource("BaseTest", "ONLY_ENGLISH", __FILE__, __LINE__); });
  EXPECT_EQ(text, "Only in English");
  EXPECT_EQ(err, "");
}

}  // namespace base_stringtest
