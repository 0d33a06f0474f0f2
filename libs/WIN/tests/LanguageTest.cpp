/*
 * Tests how the user's language and the localisations of the main bundle decide the program's
 * language key, code page, encoding and language identifiers. The fixture builds a throwaway
 * bundle folder, sets LANGUAGE and makes that folder the main bundle. Values that are worked out
 * anew after such a change are checked in this process, while those kept for the life of the
 * process are checked in child processes that report through their exit code.
 */
#include "WIN_Encoding.h"
#include "WIN_Language.h"

#include "FND_Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TLX_LanguageEnvironment.h"

namespace language_test {

namespace fs = std::filesystem;

// A bundle folder holding the given localisations, with the user's language set so
// that the first of them is preferred. The other locale variables are those of a user with
// no language of their own (LANG=C.UTF-8), whatever the developer's are.
class LanguageTest : public testing::Test {
 protected:
  void UseBundle(std::initializer_list<std::string> localizations, const std::string& language) {
    // Process number and counter give each call a folder of its own, even when one test switches
    // bundles several times.
    mFolder = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("language-bundle-" + std::to_string(getpid()) + "-" + std::to_string(mCount++));
    fs::remove_all(mFolder);
    for (const auto& name : localizations) fs::create_directories(mFolder / (name + ".lproj"));
    // With an empty list the loop above creates nothing, so the bare bundle folder is made here.
    fs::create_directories(mFolder);
    setenv("LANGUAGE", language.c_str(), 1);
    fnd::Bundle_t::ResetMainForTesting(mFolder.string());
  }
  void TearDown() override {
    // The main bundle is switched back before its folder disappears. A test that never calls
    // UseBundle, such as TableRows, leaves mFolder empty and has nothing to remove.
    fnd::Bundle_t::ResetMainForTesting();
    if (!mFolder.empty()) fs::remove_all(mFolder);
  }

  fs::path mFolder;
  int mCount = 0;
  tlx::test::LanguageEnvironment_t mEnvironment;
};

TEST_F(LanguageTest, TableRows) {
  struct {
    const char* key;
    unsigned codePage;
    const wchar_t* abbreviation;
    const wchar_t* culture;
    unsigned short id;
  } rows[] = {
      {"pt-BR", 1252, L"ptb", L"pt", 0x0416}, {"pt", 1252, L"ptg", L"pt-PT", 0x0816},
      {"he", 1255, L"heb", L"he", 0},          {"nb", 1252, L"nor", L"nb-NO", 0x0414},
      {"sv", 1252, L"sve", L"sv-SE", 0x041D},  {"ar", 1256, L"aru", L"ar", 0},
      {"zh_CN", 936, L"chs", L"zh-Hans", 0},   {"zh-Hant", 950, L"cht", L"zh-Hant", 0x0404},
      {"th", 874, L"tha", L"th", 0x041E},      {"sl", 1250, L"slv", L"sl", 0x0424},
  };
  for (const auto& r : rows) {
    auto const* row = win::detail::FindLanguageRow(r.key);
    ASSERT_NE(row, nullptr) << r.key;
    EXPECT_EQ(row->codePage, r.codePage) << r.key;
    EXPECT_EQ(row->abbreviation, r.abbreviation) << r.key;
    EXPECT_EQ(row->cultureName, r.culture) << r.key;
    // An id of 0 marks a row without a language id of its own, as for Hebrew; AppLanguageId then
    // answers 0x0409.
    EXPECT_EQ(row->languageId, r.id) << r.key;
    // Every code page of the table has an encoding.
    EXPECT_NE(win::EncodingFromWindowsCodePage(row->codePage), win::gcEncodingInvalid);
  }
  EXPECT_EQ(win::detail::FindLanguageRow("ro"), nullptr);
  EXPECT_EQ(win::detail::FindLanguageRow("pt_BR"), nullptr);  // keys are exact
}

// The key follows the bundle, the other two values follow the table. Romanian shows the
// difference: the bundle has "ro", so the key is "ro", but no row exists for it and the
// abbreviation and culture are the English ones.
TEST_F(LanguageTest, AbbreviationAndCultureFollowTheBundleLocalization) {
  struct {
    std::initializer_list<std::string> localizations;
    const char* language;
    const char* key;
    const wchar_t* abbreviation;
    const wchar_t* culture;
  } cases[] = {
      {{"en", "pt-BR"}, "pt_BR", "pt-BR", L"ptb", L"pt"},
      {{"en", "he"}, "he_IL", "he", L"heb", L"he"},
      {{"en", "ro"}, "ro", "ro", L"enu", L"en"},
      {{"en", "nb"}, "nb_NO", "nb", L"nor", L"nb-NO"},
      {{"en", "de"}, "fr", "en", L"enu", L"en"},   // not localised: English
      {{}, "de", "en", L"enu", L"en"},             // no localisation at all
  };
  for (const auto& c : cases) {
    UseBundle(c.localizations, c.language);
    EXPECT_EQ(win::detail::CurrentLanguageKey(), c.key) << c.language;
    EXPECT_EQ(win::AppWinLangID(), c.abbreviation) << c.language;
    EXPECT_EQ(win::AppWinDotNetLangID(), c.culture) << c.language;
  }
}

// The kept values are read once per process, so each case runs in a child process.
int CheckKeptValues(unsigned codePage, win::StringEncoding_t encoding, unsigned short id,
                    const std::wstring& iso, const std::wstring& firstPreferred) {
  // Each mismatch adds 1, and the sum becomes the child's exit code, so 0 means that all values
  // were right.
  int failures = 0;
  failures += win::WindowsCodePage() != codePage;
  failures += win::AppEncoding() != encoding;
  failures += &win::AppEncoding() != &win::AppEncoding();
  failures += win::AppLanguageId() != id;
  failures += win::AppISOLangID() != iso;
  // The empty test comes first, since front() on an empty list is undefined.
  failures += win::PreferredISOLangIDs().empty() || win::PreferredISOLangIDs().front() != firstPreferred;
  return failures;
}

TEST_F(LanguageTest, KeptValuesOfBrazilianPortuguese) {
  // Must precede the child process, which takes over the bundle and LANGUAGE. Of "pt_BR:de" the
  // first entry counts: the preferred list keeps the region as "pt-BR", while the ISO language is
  // just "pt".
  UseBundle({"en", "pt-BR"}, "pt_BR:de");
  EXPECT_EXIT(std::exit(CheckKeptValues(1252, win::gcEncodingWindowsLatin1, 0x0416, L"pt", L"pt-BR")),
              testing::ExitedWithCode(0), "");
}

// Only the id falls back to English; code page and encoding stay Hebrew.
TEST_F(LanguageTest, KeptValuesOfHebrewUseTheEnglishLanguageId) {
  UseBundle({"en", "he"}, "he");
  EXPECT_EXIT(std::exit(CheckKeptValues(1255, win::gcEncodingWindowsHebrew, 0x0409, L"he", L"he")),
              testing::ExitedWithCode(0), "");
}

// The ".UTF-8" suffix affects neither the preferred language, "ja-JP", nor the encoding, which
// comes from code page 932. The expected bytes are 93 FA and 96 7B, the last written as "{".
TEST_F(LanguageTest, KeptValuesOfJapaneseConvertWithTheApplicationEncoding) {
  UseBundle({"en", "ja"}, "ja_JP.UTF-8");
  EXPECT_EXIT(
      {
        int failures = CheckKeptValues(932, win::gcEncodingDosJapanese, 0x0411, L"ja", L"ja-JP");
        failures += win::ToNarrow(L"\u65e5\u672c", win::AppEncoding()) != "\x93\xFA\x96{";
        std::exit(failures);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(LanguageTest, KeptValuesWithoutLocalization) {
  // No localisation and no preference: English values throughout.
  UseBundle({}, "");
  EXPECT_EXIT(std::exit(CheckKeptValues(1252, win::gcEncodingWindowsLatin1, 0x0409, L"en", L"en")),
              testing::ExitedWithCode(0), "");
}

}  // namespace language_test
