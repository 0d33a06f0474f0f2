#include "FIL_Exception.h"
#include "WIN_Resource.h"
#include "WIN_ResourceString.h"

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GLO_Blackbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace resource_string_test {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A bundle of our own with an English and a German string table and a few resources.
class ResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    mFolder = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("resource-bundle-" + std::to_string(getpid()));
    fs::remove_all(mFolder);
    WriteFile(mFolder / "en.lproj" / "stringtest.strings",
              "\"IDS_TWO\" = \"{0} and {1}\";\n\"IDS_ONLY_EN\" = \"English only {0}\";\n"
              "\"IDS_HELLO\" = \"Hello\";\n");
    WriteFile(mFolder / "de.lproj" / "stringtest.strings",
              "\"IDS_TWO\" = \"{0} und {1}\";\n\"IDS_HELLO\" = \"Hallo \xF0\x9F\x98\x80\";\n");
    WriteFile(mFolder / "Schema.xsd", "<schema>\xC3\xA9\xF0\x90\x90\x80</schema>");
    WriteFile(mFolder / "Scripts" / "Upgrade.sql", "CREATE TABLE t(x);");
    WriteFile(mFolder / "Bad.txt", "ab\xFF");
    fs::create_directories(mFolder / "Folder.txt");
    setenv("LANGUAGE", "de_DE", 1);
    // The process's defaults and the program's names are taken from the main bundle at their
    // first use: made here with the program's own bundle, not with this one, which has no
    // identifier or names and would leave them wrong for the rest of the process.
    fnd::UserDefaults_t::Standard();
    base::system::AppMetaData();
    fnd::Bundle_t::ResetMainForTesting(mFolder.string());
  }
  void TearDown() override {
    setenv("LANGUAGE", "", 1);
    fnd::Bundle_t::ResetMainForTesting();
    fs::remove_all(mFolder);
  }

  fs::path mFolder;
};

TEST_F(ResourceTest, ResourceStringsAreLocalisedAndFilled) {
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_HELLO"), L"Hallo \U0001F600");
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_TWO", __FILE__, __LINE__, L"A", L"B"), L"A und B");
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_TWO", __FILE__, __LINE__, std::vector<std::wstring>{L"B", L"A"}),
            L"B und A");
  // Only in English: the English text; missing everywhere: the key.
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_ONLY_EN", __FILE__, __LINE__, L"\U00010400"),
            L"English only \U00010400");
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_MISSING", __FILE__, __LINE__), L"IDS_MISSING");
  // A placeholder without an entry stays; extra texts are ignored.
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_TWO", __FILE__, __LINE__, L"A"), L"A und {1}");
  EXPECT_EQ(win::ResourceString(L"stringtest", L"IDS_TWO", __FILE__, __LINE__, L"A", L"B", L"C"), L"A und B");
}

TEST_F(ResourceTest, KeptResourceString) {
  win::WResourceString_t text(L"stringtest", L"IDS_TWO", __FILE__, __LINE__);
  EXPECT_EQ(text.Str(), L"{0} und {1}");
  EXPECT_EQ(text.Replace({L"x", L"{0}"}, __FILE__, __LINE__), L"x und {0}");  // inserted text kept
  EXPECT_EQ(text.Replace(L"y", __FILE__, __LINE__), L"y und {1}");
  EXPECT_EQ(text.Str(), L"{0} und {1}");
  win::WResourceString_t other(L"stringtest", L"IDS_HELLO");
  other = text;
  EXPECT_EQ(other.Str(), text.Str());
}

TEST_F(ResourceTest, LoadCustomResource) {
  EXPECT_EQ(win::LoadCustomResource(L"Scripts/Upgrade.sql"), "CREATE TABLE t(x);");
  // A schema given with folders is found by its last component.
  EXPECT_EQ(win::LoadCustomResource(L"schemas/v2/Schema.xsd"), "<schema>\xC3\xA9\xF0\x90\x90\x80</schema>");
  EXPECT_EQ(win::LoadCustomResource(L"Schema.xsd"), "<schema>\xC3\xA9\xF0\x90\x90\x80</schema>");
  EXPECT_EQ(win::LoadCustomResource(L"Bad.txt"), "");  // not UTF-8
}

TEST_F(ResourceTest, UnreadableResourceIsReportedAndThrown) {
  // A name that would leave the resource folder is not read.
  WriteFile(mFolder.parent_path() / "outside-bundle.txt", "outside");
  EXPECT_THROW(win::LoadCustomResource(L"../outside-bundle.txt"), fil::FileNotFound_t);
  fs::remove(mFolder.parent_path() / "outside-bundle.txt");

  for (const std::wstring name : {L"Missing.sql", L"Folder.txt", L"other/Missing.xsl"}) {
    try {
      win::LoadCustomResource(name);
      ADD_FAILURE() << "no error";
    } catch (const base::file::Exception_t& e) {
      const std::string path = mFolder.string() + (name == L"Missing.sql" ? "/Missing.sql"
                                                   : name == L"Folder.txt" ? "/Folder.txt"
                                                                           : "/Missing.xsl");
      EXPECT_EQ(e.Path(), std::wstring(path.begin(), path.end()));
      EXPECT_NE(glo::Blackbox().CurrentText().find("**** Error opening resource " + path + ": "),
                std::string::npos);
    }
  }
}

}  // namespace resource_string_test
