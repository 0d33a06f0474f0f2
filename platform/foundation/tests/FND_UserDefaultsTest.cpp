#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "BASE_System.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "TLX_Spawn.h"

namespace {

using fnd::PlistArray_t;
using fnd::PlistData_t;
using fnd::PlistDictionary_t;
using fnd::PlistValue_t;

std::string MakeTempFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fnd_defaults_XXXXXX";
  mkdir(tmp && *tmp ? tmp : "/tmp", 0700);
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return pattern;
}


PlistValue_t Sample() {
  PlistDictionary_t inner{{"bytes", PlistValue_t::Data(PlistData_t{0x05, 0x00, 0xFF})},
                          {"text", PlistValue_t::String("Grüße <&>")}};
  PlistDictionary_t top{
      {"flag", PlistValue_t::Boolean(true)},
      {"int", PlistValue_t::Integer(-42)},
      {"big", PlistValue_t::Integer(int64_t{1} << 40)},
      {"real", PlistValue_t::Real(0.1)},
      {"date", PlistValue_t::Date({1700000000.0})},
      {"list", PlistValue_t::Array({PlistValue_t::String("a"), PlistValue_t::Integer(2)})},
      {"inner", PlistValue_t::Dictionary(inner)},
      {"empty", PlistValue_t::Dictionary()},
  };
  return PlistValue_t::Dictionary(top);
}

}  // namespace

TEST(PropertyList, RoundTripsEveryTypeInBothFormats) {
  const PlistValue_t value = Sample();
  for (auto format : {fnd::PlistFormat_t::kXml, fnd::PlistFormat_t::kBinary}) {
    auto back = fnd::ParsePropertyList(fnd::SerializePropertyList(value, format));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetDictionary());
    for (const auto& [key, item] : *value.GetDictionary())
      EXPECT_EQ(back->GetDictionary()->at(key), item) << key << " format " << static_cast<int>(format);
    EXPECT_EQ(*back, value);
  }
  // The binary form keeps fractions of a second (the files are written in it).
  const PlistValue_t date = PlistValue_t::Date({1700000000.25});
  EXPECT_EQ(*fnd::ParsePropertyList(fnd::SerializePropertyList(date, fnd::PlistFormat_t::kBinary)), date);
  EXPECT_FALSE(fnd::ParsePropertyList("not a plist"));
  EXPECT_FALSE(fnd::ParsePropertyList(""));
}

TEST(PropertyList, CopiesAreDeep) {
  PlistValue_t a = Sample();
  PlistValue_t b = a;
  (*b.GetDictionary())["inner"].GetDictionary()->erase("text");
  EXPECT_EQ(a.GetDictionary()->at("inner").GetDictionary()->count("text"), 1u);
  EXPECT_NE(a, b);
}

TEST(PropertyList, FileIsWrittenAtomicallyAndReadByPlistutil) {
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "/sub/dir/x.plist";
  ASSERT_TRUE(fnd::WritePropertyListFile(path, Sample(), fnd::PlistFormat_t::kBinary));
  // No temporary file is left beside it.
  EXPECT_EQ(tlx::test::SpawnOutput({"ls", folder + "/sub/dir"}), "x.plist\n");
  const std::string xml = tlx::test::SpawnOutput({"plistutil", "-i", path, "-o", "-"});
  EXPECT_NE(xml.find("<key>int</key>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<integer>-42</integer>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("BQD/"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<true/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("2023-11-14T22:13:20Z"), std::string::npos) << xml;
  auto back = fnd::ReadPropertyListFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Sample());

  // An unwritable folder: the write fails and the old file stays.
  chmod((folder + "/sub/dir").c_str(), 0500);
  if (geteuid() != 0) {
    std::string error;
    EXPECT_FALSE(fnd::WritePropertyListFile(path, PlistValue_t::Dictionary(), fnd::PlistFormat_t::kXml, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*fnd::ReadPropertyListFile(path), Sample());
  }
  chmod((folder + "/sub/dir").c_str(), 0700);
}

TEST(UserDefaults, PersistentDomainsAndSearchList) {
  const std::string folder = MakeTempFolder();
  {
    fnd::UserDefaults_t defaults(folder, "com.example.app");
    EXPECT_FALSE(defaults.PersistentDomainForName("com.example.app"));
    EXPECT_FALSE(defaults.ObjectForKey("A"));

    defaults.RegisterDefaults({{"A", PlistValue_t::Integer(1)}, {"B", PlistValue_t::String("reg")}});
    EXPECT_EQ(defaults.IntegerForKey("A"), 1);
    defaults.SetObject(PlistValue_t::Integer(7), "A");
    EXPECT_EQ(defaults.IntegerForKey("A"), 7);
    EXPECT_EQ(defaults.StringForKey("B"), "reg");
    defaults.RemoveObject("A");
    EXPECT_EQ(defaults.IntegerForKey("A"), 1);

    PlistDictionary_t domain{{"RegistryRoot", PlistValue_t::Dictionary({{"k", PlistValue_t::String("v")}})},
                             {"Other", PlistValue_t::Boolean(true)}};
    defaults.SetPersistentDomain(domain, "com.example.app");
    auto dict = defaults.DictionaryForKey("RegistryRoot");
    ASSERT_TRUE(dict);
    EXPECT_EQ(*dict->at("k").GetString(), "v");
    EXPECT_TRUE(defaults.BoolForKey("Other"));
    EXPECT_FALSE(defaults.DictionaryForKey("Other"));  // wrong type
    EXPECT_TRUE(defaults.Synchronize());
  }
  // A second instance (as a later run would) reads the file.
  fnd::UserDefaults_t later(folder, "com.example.app");
  auto domain = later.PersistentDomainForName("com.example.app");
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), 2u);
  EXPECT_FALSE(later.ObjectForKey("B"));  // the registration domain is never stored

  later.RemovePersistentDomainForName("com.example.app");
  EXPECT_FALSE(later.PersistentDomainForName("com.example.app"));
  struct stat info;
  EXPECT_NE(stat((folder + "/com.example.app.plist").c_str(), &info), 0);
}

TEST(UserDefaults, BooleanForms) {
  fnd::UserDefaults_t defaults(MakeTempFolder(), "bools");
  const struct {
    PlistValue_t value;
    bool expected;
  } cases[] = {
      {PlistValue_t::Boolean(true), true}, {PlistValue_t::Boolean(false), false},
      {PlistValue_t::Integer(2), true},    {PlistValue_t::Integer(0), false},
      {PlistValue_t::Real(0.5), true},     {PlistValue_t::String("YES"), true},
      {PlistValue_t::String("true"), true}, {PlistValue_t::String("1"), true},
      {PlistValue_t::String("no"), false}, {PlistValue_t::Data(PlistData_t{1}), false},
  };
  for (const auto& c : cases) {
    defaults.SetObject(c.value, "K");
    EXPECT_EQ(defaults.BoolForKey("K"), c.expected);
  }
  EXPECT_FALSE(defaults.BoolForKey("missing"));
}

TEST(UserDefaults, DomainNamesThatWouldLeaveTheFolderAreNotFiles) {
  fnd::UserDefaults_t defaults(MakeTempFolder(), "x");
  for (const char* name : {"", ".", "..", "../evil", "a/b"}) EXPECT_EQ(defaults.PathForDomain(name), "") << name;
  defaults.SetPersistentDomain({{"k", PlistValue_t::Integer(1)}}, "../evil");
  EXPECT_TRUE(defaults.PersistentDomainForName("../evil"));  // kept in memory only
  struct stat info;
  EXPECT_NE(stat((defaults.Folder() + "/../evil.plist").c_str(), &info), 0);
}

TEST(UserDefaults, ConcurrentWritersKeepEveryKey) {
  fnd::UserDefaults_t defaults(MakeTempFolder(), "threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 20; ++i)
        defaults.SetObject(PlistValue_t::Integer(i), "T" + std::to_string(t) + "_" + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  fnd::UserDefaults_t reread(defaults.Folder(), "threads");
  auto domain = reread.PersistentDomainForName("threads");
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), 80u);
}

TEST(UserDefaults, StandardUsesConfigHomeAndBundleIdentifierAndFeedsTheBaseReader) {
  fnd::UserDefaults_t& standard = fnd::UserDefaults_t::Standard();
  EXPECT_EQ(standard.ApplicationDomain(), "com.talvex.clipwright");  // resources/Info.plist
  const char* config = getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(standard.PathForDomain(standard.ApplicationDomain()),
            std::string(config) + "/com.talvex.clipwright.plist");
  // The base library's boolean reader goes to the defaults once they exist.
  fnd::InitUserDefaults();
  standard.RegisterDefaults({{"FndTestBool", PlistValue_t::Boolean(true)}});
  EXPECT_TRUE(fnd::UserDefaultBool("FndTestBool"));
  EXPECT_FALSE(fnd::UserDefaultBool("FndTestMissing"));
}
