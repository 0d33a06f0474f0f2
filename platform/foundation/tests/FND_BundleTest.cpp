/*
 * Checks the string-table parser on texts held in memory, and bundles on a folder built afresh for
 * each test. SetUp writes property lists, localised tables and resources below mRoot and clears
 * the language variables; a test then sets those it needs and opens a Bundle_t there. Environment
 * variables and the main bundle belong to the whole process, so EnvGuard_t puts the variables
 * back, and tests that change the main bundle reset it before they end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FND_Bundle.h"
#include "FND_StringsTable.h"
#include "TLX_Spawn.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace fnd_bundle_test {

// ---- String tables ----

TEST(StringsTable, ReadsEntriesCommentsAndEscapes) {
  // Doubled backslashes reach the parser as single ones. There \101 is octal for "A", and the pair
  // \UD83D\UDE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  const std::string text =
      "/* A block comment\n   over two lines */\n"
      "\"PLAIN\" = \"Plain text\";\n"
      "// a line comment\n"
      "\"ESCAPES\" = \"a\\\"b\\\\c\\nd\\te\\'f\\101\";\n"
      "\"UNICODE\" = \"\\U00e9 \\UD83D\\UDE00 \xF0\x9F\x8E\xA5\";  /* trailing comment */\n"
      "UnquotedKey = unquoted.value;\n"
      "\"SAME\";\n"
      "\"EMPTY\" = \"\";\n"
      "\"TWICE\" = \"first\"; \"TWICE\" = \"second\";\n"
      "\"GERMAN\"=\"Größe\";";
  const std::optional<fnd::StringsTable_t> table = fnd::ParseStringsTable(text);
  ASSERT_TRUE(table);
  // The last value is split before its "e" because a C++ hex escape takes every hex digit that
  // follows, and "e" is one.
  const fnd::StringsTable_t expected{
      {"PLAIN", "Plain text"},
      {"ESCAPES", "a\"b\\c\nd\te'fA"},
      {"UNICODE", "\xC3\xA9 \xF0\x9F\x98\x80 \xF0\x9F\x8E\xA5"},  // é, U+1F600 from a pair, U+1F3A5 as is
      {"UnquotedKey", "unquoted.value"},
      {"SAME", "SAME"},
      {"EMPTY", ""},
      {"TWICE", "second"},
      {"GERMAN", "Gr\xC3\xB6\xC3\x9F" "e"},
  };
  EXPECT_EQ(*table, expected);
}

TEST(StringsTable, ReadsUtf16WithByteOrderMarkAndUtf8WithBom) {
  const std::u16string source = u"\"K\" = \"\u00fc\U0001F600\";";
  std::string little("\xFF\xFE", 2), big("\xFE\xFF", 2);
  // Each unit goes low byte first into one text and high byte first into the other: 00FC becomes
  // FC 00 and 00 FC. U+1F600 already stands as two units in the source.
  for (char16_t unit : source) {
    little.push_back(static_cast<char>(unit & 0xFF));
    little.push_back(static_cast<char>(unit >> 8));
    big.push_back(static_cast<char>(unit >> 8));
    big.push_back(static_cast<char>(unit & 0xFF));
  }
  const fnd::StringsTable_t expected{{"K", "\xC3\xBC\xF0\x9F\x98\x80"}};
  EXPECT_EQ(fnd::ParseStringsTable(little), expected);
  EXPECT_EQ(fnd::ParseStringsTable(big), expected);
  EXPECT_EQ(fnd::ParseStringsTable("\xEF\xBB\xBF\"K\" = \"\xC3\xBC\xF0\x9F\x98\x80\";"), expected);
}

TEST(StringsTable, MalformedTextIsRefusedWithItsLine) {
  const std::map<std::string, unsigned> cases{
      {"\"A\" = \"a\";\n\"B\" = \"b\"\n", 3},       // missing ";" at the end
      {"\"A\" = \"a\";\n\n\"B\" = \"unterminated;\n", 4},
      {"\"A\" = \"a\";\n/* never closed\n", 2},
      {"\"A\" = ;", 1},
      {"= \"a\";", 1},
  };
  for (const auto& [text, line] : cases) {
    unsigned errorLine = 0;
    EXPECT_FALSE(fnd::ParseStringsTable(text, &errorLine)) << text;
    EXPECT_EQ(errorLine, line) << text;
  }
  // A text without entries is a valid, empty table and not a failure.
  EXPECT_EQ(fnd::ParseStringsTable(" /* only a comment */ \n"), fnd::StringsTable_t{});
}

// ---- Bundles ----

// Restores an environment variable when the test ends.
class EnvGuard_t {
 public:
  // mOld stays empty for a variable that was not set, which the destructor must tell apart from
  // one set to "". Only the pointer to the name is kept, so the name must outlive the guard; the
  // callers pass literals.
  explicit EnvGuard_t(const char* name) : mName(name) {
    if (const char* value = std::getenv(name)) mOld = value;
  }
  ~EnvGuard_t() {
    if (mOld) {
      setenv(mName, mOld->c_str(), 1);
    } else {
      unsetenv(mName);
    }
  }
  void Set(const char* value) { value ? setenv(mName, value, 1) : unsetenv(mName); }

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // The process id and the test name keep tests that run side by side out of each other's
    // folders.
    mRoot = fs::path(tmp && *tmp ? tmp : "/tmp") /
            ("fnd-bundle-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(mRoot);
    fs::create_directories(mRoot);
    Write("Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
          "<key>CFBundleName</key><string>Testwright</string>\n"
          "<key>CFBundleIdentifier</key><string>com.talvex.testwright</string>\n"
          "<key>TalvexPartNumber</key><string>006-B1234-00</string>\n"
          "<key>NSHumanReadableCopyright</key><string>\xC2\xA9 Talvex</string>\n"
          "<key>SomeNumber</key><integer>7</integer>\n"
          "</dict>\n</plist>\n");
    // The tables differ on purpose: the word for HELLO tells which one was read, and ONLY_EN shows
    // whether a lookup falls back to another language.
    Write("en.lproj/Test.strings", "\"HELLO\" = \"Hello\";\n\"ONLY_EN\" = \"English only\";\n");
    Write("de.lproj/Test.strings", "\"HELLO\" = \"Hallo\";\n");
    Write("pt-BR.lproj/Test.strings", "\"HELLO\" = \"Ol\xC3\xA1\";\n");
    Write("Flat.strings", "\"FLAT\" = \"flat table\";\n");
    Write("Scripts/ErrorReport.scpt", "script");
    Write("de.lproj/Images/flag.png", "png");
    Write("Broken.strings", "\"A\" = ");
    // Otherwise the machine's own locale would choose the language. Tests may call setenv() on
    // these four directly, since the guards restore them when TearDown clears mEnv.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      mEnv.emplace_back(std::make_unique<EnvGuard_t>(name));
      mEnv.back()->Set(nullptr);
    }
  }
  void TearDown() override {
    mEnv.clear();
    fs::remove_all(mRoot);
  }

  void Write(const std::string& relative, const std::string& content) {
    const fs::path path = mRoot / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string Root() const { return mRoot.string(); }

  fs::path mRoot;
  std::vector<std::unique_ptr<EnvGuard_t>> mEnv;
};

TEST_F(BundleTest, ReadsTheInformationDictionary) {
  fnd::Bundle_t bundle(Root() + "/");
  EXPECT_EQ(bundle.BundlePath(), Root());
  EXPECT_EQ(bundle.ResourcePath(), Root());
  EXPECT_EQ(bundle.Identifier(), "com.talvex.testwright");
  EXPECT_EQ(bundle.InfoString("CFBundleName"), "Testwright");
  EXPECT_EQ(bundle.InfoString("NSHumanReadableCopyright"), "\xC2\xA9 Talvex");
  EXPECT_EQ(bundle.InfoString("SomeNumber"), std::nullopt);  // not a string
  EXPECT_EQ(bundle.InfoString("CFBundleExecutable"), std::nullopt);

  // A folder that does not exist acts as an empty bundle: lookups return the fallback, here "@@@",
  // which no table holds.
  fnd::Bundle_t missing(Root() + "/nowhere");
  EXPECT_EQ(missing.Identifier(), "");
  EXPECT_TRUE(missing.Localizations().empty());
  EXPECT_EQ(missing.LocalizedString("HELLO", "@@@", "Test"), "@@@");
}

TEST_F(BundleTest, ReadsABinaryInformationDictionary) {
  // Python's plistlib writes the binary form independently of the reader under test.
  const std::string script = "import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps("
                             "{'CFBundleName': 'Bin\\u00e4r', 'CFBundleShortVersionString': '2.9.1 Beta'},"
                             " fmt=plistlib.FMT_BINARY))";
  ASSERT_EQ(tlx::test::Spawn({"python3", "-c", script, Root() + "/Info.plist"}), 0);
  std::ifstream in(Root() + "/Info.plist", std::ios::binary);
  // Makes sure that a binary file has replaced the XML one from SetUp, or the test would prove
  // nothing about the binary form.
  std::string head(6, '\0');
  in.read(head.data(), 6);
  ASSERT_EQ(head, "bplist");
  fnd::Bundle_t bundle(Root());
  EXPECT_EQ(bundle.InfoString("CFBundleName"), "Bin\xC3\xA4r");
  EXPECT_EQ(bundle.InfoString("CFBundleShortVersionString"), "2.9.1 Beta");
}

// A damaged information dictionary (a key holding a NUL, on which libplist stops the
// process) reads as empty; run in a child process since it used to end the process.
TEST_F(BundleTest, DamagedInformationDictionaryReadsAsEmpty) {
  // The é makes plistlib store the key as UTF-16. The healthy CFBundleName beside it must be lost
  // as well, since the whole dictionary reads as empty.
  const std::string script = "import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps("
                             "{'CFBundleName': 'Name', '\\u00e9\\x00': 'x'}, fmt=plistlib.FMT_BINARY))";
  ASSERT_EQ(tlx::test::Spawn({"python3", "-c", script, Root() + "/Info.plist"}), 0);
  // The child's exit code carries the result, and its standard error must contain the given
  // message.
  EXPECT_EXIT(
      {
        fnd::Bundle_t bundle(Root());
        std::exit(bundle.InfoString("CFBundleName") == std::nullopt ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "cannot read the information dictionary");
}

TEST_F(BundleTest, PreferredLocalizationFollowsTheEnvironment) {
  struct Case_t {
    const char* language;
    const char* lcAll;
    const char* lang;
    std::vector<std::string> preferred;
    const char* hello;
  };
  // In the fourth row pt_BR.UTF-8@euro loses its encoding and modifier and matches the folder
  // pt-BR; LANG still adds de, and en closes the list. Languages without a folder, such as fr and
  // sv, drop out, and C.UTF-8 names none.
  const std::vector<Case_t> cases{
      {nullptr, nullptr, "C.UTF-8", {"en"}, "Hello"},
      {nullptr, nullptr, "de_DE.UTF-8", {"de", "en"}, "Hallo"},
      {"fr:de", nullptr, "en_US.UTF-8", {"de", "en"}, "Hallo"},  // fr has no folder
      {nullptr, "pt_BR.UTF-8@euro", "de_DE", {"pt-BR", "de", "en"}, "Ol\xC3\xA1"},
      {"", nullptr, "sv_SE", {"en"}, "Hello"},
  };
  for (const Case_t& c : cases) {
    setenv("LANGUAGE", c.language ? c.language : "", 1);
    c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
    setenv("LANG", c.lang, 1);
    fnd::Bundle_t bundle(Root());
    EXPECT_EQ(bundle.PreferredLocalizations(), c.preferred) << c.lang;
    EXPECT_EQ(bundle.LocalizedString("HELLO", "@@@", "Test"), c.hello) << c.lang;
  }
  // Lists the folders present, in sorted order, whatever the language: sv_SE from the last row is
  // still set here.
  EXPECT_THAT(fnd::Bundle_t(Root()).Localizations(), ElementsAre("de", "en", "pt-BR"));
}

TEST_F(BundleTest, LocalizedStringLookup) {
  setenv("LANG", "de_DE.UTF-8", 1);
  fnd::Bundle_t bundle(Root());
  // The German table has no "ONLY_EN": no silent fallback to another language here.
  EXPECT_EQ(bundle.LocalizedString("ONLY_EN", "@@@", "Test"), "@@@");
  // A table that no localisation has is read from the bundle folder itself.
  EXPECT_EQ(bundle.LocalizedString("FLAT", "@@@", "Flat"), "flat table");
  EXPECT_EQ(bundle.LocalizedString("FLAT", "@@@", "NoSuchTable"), "@@@");
  EXPECT_EQ(bundle.LocalizedString("A", "fallback", "Broken"), "fallback");
  // The file exists, so the fallback shows that a path is refused as a table name.
  EXPECT_EQ(bundle.LocalizedString("HELLO", "@@@", "../de.lproj/Test"), "@@@");

  // An "lproj" folder opened as a bundle of its own reads its tables directly.
  fnd::Bundle_t english(Root() + "/en.lproj");
  // LANG is still German, yet the English text is found, because the folder itself was opened.
  EXPECT_EQ(english.LocalizedString("ONLY_EN", "@@@", "Test"), "English only");
}

TEST_F(BundleTest, PathForResource) {
  setenv("LANG", "de_DE.UTF-8", 1);
  fnd::Bundle_t bundle(Root());
  EXPECT_EQ(bundle.PathForResource("ErrorReport", "scpt", "Scripts"), Root() + "/Scripts/ErrorReport.scpt");
  EXPECT_EQ(bundle.PathForResource("Info", "plist"), Root() + "/Info.plist");
  EXPECT_EQ(bundle.PathForResource("en", "lproj"), Root() + "/en.lproj");
  // The bundle has no Images folder at its top, so the file is found below de.lproj, which LANG
  // selects.
  EXPECT_EQ(bundle.PathForResource("flag", "png", "Images"), Root() + "/de.lproj/Images/flag.png");
  EXPECT_EQ(bundle.PathForResource("ErrorReport", "scpt"), std::nullopt);
  EXPECT_EQ(bundle.PathForResource("missing", "txt"), std::nullopt);
  // Nothing outside the bundle is found.
  Write("../outside.txt", "x");
  // outside.txt really exists beside mRoot, so nothing is returned here because of the ".." and
  // not because the file is missing.
  EXPECT_EQ(bundle.PathForResource("../outside", "txt"), std::nullopt);
  EXPECT_EQ(bundle.PathForResource("outside", "txt", ".."), std::nullopt);
  EXPECT_EQ(bundle.PathForResource("outside", "txt", "/tmp"), std::nullopt);
  fs::remove(mRoot.parent_path() / "outside.txt");
}

TEST_F(BundleTest, MainBundleComesFromTheEnvironmentOrTheTestOverride) {
  EnvGuard_t bundlePath("TLX_BUNDLE_PATH");
  bundlePath.Set((Root() + "//").c_str());
  EXPECT_EQ(fnd::Bundle_t::MainBundlePath(), Root());
  fnd::Bundle_t::ResetMainForTesting();
  const unsigned generation = fnd::Bundle_t::MainGeneration();
  const fnd::Bundle_t& first = fnd::Bundle_t::Main();
  EXPECT_EQ(first.Identifier(), "com.talvex.testwright");
  EXPECT_EQ(&fnd::Bundle_t::Main(), &first);

  // The path given here wins over TLX_BUNDLE_PATH, which still names the root.
  fnd::Bundle_t::ResetMainForTesting(Root() + "/en.lproj");
  EXPECT_NE(fnd::Bundle_t::MainGeneration(), generation);
  EXPECT_EQ(fnd::Bundle_t::Main().BundlePath(), Root() + "/en.lproj");
  EXPECT_EQ(first.Identifier(), "com.talvex.testwright");  // the old reference stays valid

  bundlePath.Set(nullptr);
  char exe[4096] = {};
  // readlink() adds no NUL, so the zeroed buffer and the byte held back end the string.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(fnd::Bundle_t::MainBundlePath(), (fs::path(exe).parent_path() / "resources").string());
  // Drops the en.lproj override, which would otherwise reach later tests in this process.
  fnd::Bundle_t::ResetMainForTesting();
}

TEST_F(BundleTest, AProgramSharingTheFolderReadsItsOwnInformationDictionary) {
  Write("Second-Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>CFBundleIdentifier</key><string>com.talvex.second</string>\n</dict>\n</plist>\n");
  fnd::Bundle_t second(Root(), "Second-Info.plist");
  EXPECT_EQ(second.Identifier(), "com.talvex.second");

  EnvGuard_t bundlePath("TLX_BUNDLE_PATH");
  bundlePath.Set(Root().c_str());
  fnd::Bundle_t::ResetMainForTesting();
  EXPECT_EQ(fnd::Bundle_t::Main().Identifier(), "com.talvex.testwright");
  // Main() has already been used with Info.plist, so this shows that a new name also takes effect
  // afterwards.
  fnd::Bundle_t::SetMainInfoFileName("Second-Info.plist");
  EXPECT_EQ(fnd::Bundle_t::Main().Identifier(), "com.talvex.second");
  // The strings still come from the shared folder.
  EXPECT_EQ(fnd::Bundle_t::Main().LocalizedString("HELLO", "", "Test"), "Hello");
  // The file name outlives the test as well, so it must be put back.
  fnd::Bundle_t::SetMainInfoFileName("Info.plist");
  EXPECT_EQ(fnd::Bundle_t::Main().Identifier(), "com.talvex.testwright");
  bundlePath.Set(nullptr);
  fnd::Bundle_t::ResetMainForTesting();
}

TEST(PreferredLanguages, ReadsTheVariablesInOrder) {
  EnvGuard_t language("LANGUAGE"), all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
  // The empty part and the second de_AT are dropped, C and POSIX name no language, and es_ES loses
  // its encoding. That leaves de_AT and fr from LANGUAGE, then es_ES from LC_MESSAGES.
  language.Set("de_AT:fr::de_AT");
  all.Set("C");
  messages.Set("es_ES.ISO-8859-1");
  lang.Set("POSIX");
  EXPECT_THAT(fnd::PreferredLanguages(), ElementsAre("de_AT", "fr", "es_ES"));
  language.Set(nullptr);
  messages.Set(nullptr);
  EXPECT_TRUE(fnd::PreferredLanguages().empty());
}

}  // namespace fnd_bundle_test
