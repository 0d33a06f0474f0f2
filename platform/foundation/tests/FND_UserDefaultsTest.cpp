/*
 * Tests property lists and the user defaults that are stored in them, one file for each domain.
 * Values go through the XML and binary forms and back; defaults are set, looked up through the
 * search order and then checked on disk. Since a UserDefaults_t also answers from memory, stored
 * state is checked through a second instance, ReadPropertyListFile or the raw bytes. Most tests
 * work in a new folder from MakeTempFolder, while the test of Standard depends on the
 * environment's XDG_CONFIG_HOME. The programs python3, plistutil and ls have to be on the search
 * path.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "BASE_System.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "TLX_Spawn.h"

namespace fnd_user_defaults_test {

using fnd::PlistArray_t;
using fnd::PlistData_t;
using fnd::PlistDictionary_t;
using fnd::PlistValue_t;
using namespace std::string_literals;

std::string MakeTempFolder() {
  const char* tmp = getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fnd_defaults_XXXXXX";
  // Makes the parent folder if it is missing, one level deep. The result is ignored because the
  // folder normally exists already.
  mkdir(tmp && *tmp ? tmp : "/tmp", 0700);
  // mkdtemp replaces the X characters in place, so afterwards `pattern` itself is the path of the
  // new folder.
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return pattern;
}

// Holds values that a careless conversion would change: 2^40 does not fit in 32 bits, 0.1 has no
// exact binary form and needs enough digits in XML, "<&>" must be escaped, and the data contains a
// zero byte. The date is a whole second, so it also survives the XML form.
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

// Copies the raw bytes, NULs included. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A binary property list whose one key holds a NUL, written by Python's plistlib (libplist
// stops the process when it hands out such a key).
std::string BinaryPlistWithNulKey() {
  // The doubled backslashes leave the escapes for Python to resolve, so the argument itself holds
  // no NUL, which would end it early. Writing to sys.stdout.buffer keeps the binary bytes free of
  // text encoding.
  return tlx::test::SpawnOutput(
      {"python3", "-c",
       "import plistlib, sys\n"
       "sys.stdout.buffer.write(plistlib.dumps({'\\u00e9\\x00b': 1}, fmt=plistlib.FMT_BINARY))"});
}

TEST(PropertyList, RoundTripsEveryTypeInBothFormats) {
  const PlistValue_t value = Sample();
  for (auto format : {fnd::PlistFormat_t::kXml, fnd::PlistFormat_t::kBinary}) {
    auto back = fnd::ParsePropertyList(fnd::SerializePropertyList(value, format));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetDictionary());
    // Compares key by key first, so that a failure names the key and the format; the whole
    // comparison after the loop also catches extra keys.
    for (const auto& [key, item] : *value.GetDictionary())
      EXPECT_EQ(back->GetDictionary()->at(key), item) << key << " format " << static_cast<int>(format);
    EXPECT_EQ(*back, value);
  }
  // The binary form keeps fractions of a second (the files are written in it).
  const PlistValue_t date = PlistValue_t::Date({1700000000.25});
  // A quarter is exact in binary floating point, so the dates can be compared without a tolerance.
  EXPECT_EQ(*fnd::ParsePropertyList(fnd::SerializePropertyList(date, fnd::PlistFormat_t::kBinary)), date);
  // Bad input, empty text included, gives an empty result.
  EXPECT_FALSE(fnd::ParsePropertyList("not a plist"));
  EXPECT_FALSE(fnd::ParsePropertyList(""));
}

TEST(PropertyList, CopiesAreDeep) {
  PlistValue_t a = Sample();
  // The change below is made one level down, in "inner": if the copy shared its nested
  // dictionaries, `a` would lose "text" as well.
  PlistValue_t b = a;
  (*b.GetDictionary())["inner"].GetDictionary()->erase("text");
  EXPECT_EQ(a.GetDictionary()->at("inner").GetDictionary()->count("text"), 1u);
  EXPECT_NE(a, b);
}

TEST(PropertyList, FileIsWrittenAtomicallyAndReadByPlistutil) {
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "/sub/dir/x.plist";
  // Neither "sub" nor "dir" exists yet; the write has to create both.
  ASSERT_TRUE(fnd::WritePropertyListFile(path, Sample(), fnd::PlistFormat_t::kBinary));
  // No temporary file is left beside it.
  EXPECT_EQ(tlx::test::SpawnOutput({"ls", folder + "/sub/dir"}), "x.plist\n");
  // A separate tool reads the file, so a mistake made alike by our writer and our reader would
  // still show.
  const std::string xml = tlx::test::SpawnOutput({"plistutil", "-i", path, "-o", "-"});
  EXPECT_NE(xml.find("<key>int</key>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<integer>-42</integer>"), std::string::npos) << xml;
  // The base64 form of the sample's three bytes 05 00 FF.
  EXPECT_NE(xml.find("BQD/"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<true/>"), std::string::npos) << xml;
  // The sample's 1700000000 seconds, counted from 1970 in UTC.
  EXPECT_NE(xml.find("2023-11-14T22:13:20Z"), std::string::npos) << xml;
  auto back = fnd::ReadPropertyListFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Sample());

  // An unwritable folder: the write fails and the old file stays.
  chmod((folder + "/sub/dir").c_str(), 0500);
  // Root may write despite the folder's mode, so the failure can only be provoked as another user.
  if (geteuid() != 0) {
    std::string error;
    EXPECT_FALSE(fnd::WritePropertyListFile(path, PlistValue_t::Dictionary(), fnd::PlistFormat_t::kXml, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*fnd::ReadPropertyListFile(path), Sample());
  }
  // Gives back write permission, without which the folder's contents could not be deleted later.
  chmod((folder + "/sub/dir").c_str(), 0700);
}

TEST(UserDefaults, PersistentDomainsAndSearchList) {
  const std::string folder = MakeTempFolder();
  {
    fnd::UserDefaults_t defaults(folder, "com.example.app");
    EXPECT_FALSE(defaults.PersistentDomainForName("com.example.app"));
    EXPECT_FALSE(defaults.ObjectForKey("A"));

    // Registered values are the last resort of a lookup: "A" reads 1, then 7 once it is set, and 1
    // again after RemoveObject, which takes away only the set value.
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
    // The domain just set is the application's own, so its keys are found by a plain lookup
    // without naming the domain.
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
  // The two keys are "RegistryRoot" and "Other"; "A" was removed before.
  EXPECT_EQ(domain->size(), 2u);
  EXPECT_FALSE(later.ObjectForKey("B"));  // the registration domain is never stored

  // Removing a domain deletes its file too, and does so without a call to Synchronize.
  later.RemovePersistentDomainForName("com.example.app");
  EXPECT_FALSE(later.PersistentDomainForName("com.example.app"));
  struct stat info;
  EXPECT_NE(stat((folder + "/com.example.app.plist").c_str(), &info), 0);
}

// A damaged settings file is renamed aside with its bytes intact (so the user can recover
// it) and logged; the program starts with the registered defaults and its first change
// makes a new file. Each case runs in a child process, since a damaged file used to stop
// the process.
TEST(UserDefaultsDeathTest, DamagedDomainFileIsSetAsideNotReplaced) {
  // The first two cases have a NUL inside a key or a string, the third cannot be parsed, and the
  // last parses well but has an array where a domain needs a dictionary. The s suffix on the XML
  // text keeps what follows its NUL.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"binary key with NUL", BinaryPlistWithNulKey()},
      {"xml string with NUL",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key><string>x\0y</string></dict></plist>"s},
      {"no property list", "garbage that is no property list"},
      {"no dictionary", fnd::SerializePropertyList(PlistValue_t::Array({PlistValue_t::Integer(5)}),
                                                   fnd::PlistFormat_t::kBinary)},
  };
  for (const auto& c : cases) {
    // Catches a helper that produced nothing, for instance because python3 did not start; the case
    // would then test an empty file instead.
    ASSERT_GT(c.bytes.size(), 20u) << c.name;
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "/app.plist";
    std::ofstream(path, std::ios::binary) << c.bytes;
    // What the child does in memory is lost to this process, so it answers through its exit code,
    // its log text on stderr and the files it leaves. The code is 0 only if the registered 3 was
    // seen and the new value was saved.
    EXPECT_EXIT(
        {
          fnd::UserDefaults_t defaults(folder, "app");
          defaults.RegisterDefaults({{"A", PlistValue_t::Integer(3)}});
          const bool startsWithDefaults = defaults.IntegerForKey("A") == 3;
          defaults.SetObject(PlistValue_t::Integer(1), "New");
          std::exit(startsWithDefaults && defaults.Synchronize() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "app.plist is damaged .*; set aside as .*/app.plist.damaged-")
        << c.name;
    std::vector<std::string> aside;
    // Only the start of the name is known here; rfind with position 0 matches nothing but a
    // prefix.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("app.plist.damaged-", 0) == 0) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_EQ(ReadAll(aside[0]), c.bytes) << c.name;
    const auto now = fnd::ReadPropertyListFile(path);
    ASSERT_TRUE(now) << c.name;
    // Only "New" is in the file: the registered "A" is not saved with it, and nothing is carried
    // over from the damaged bytes.
    EXPECT_EQ(*now, PlistValue_t::Dictionary({{"New", PlistValue_t::Integer(1)}})) << c.name;
  }
}

TEST(UserDefaults, BooleanForms) {
  fnd::UserDefaults_t defaults(MakeTempFolder(), "bools");
  // Numbers are true unless zero, and 0.5 must not be cut to 0 on the way. Data is false even with
  // a nonzero byte in it.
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
    // The same key is used again each time, so each value also replaces one that may be of another
    // type.
    defaults.SetObject(c.value, "K");
    EXPECT_EQ(defaults.BoolForKey("K"), c.expected);
  }
  EXPECT_FALSE(defaults.BoolForKey("missing"));
}

TEST(UserDefaults, DomainNamesThatWouldLeaveTheFolderAreNotFiles) {
  fnd::UserDefaults_t defaults(MakeTempFolder(), "x");
  // The empty path means that the domain has no file. It is the answer for an empty name, the two
  // dot names and names with a slash.
  for (const char* name : {"", ".", "..", "../evil", "a/b"}) EXPECT_EQ(defaults.PathForDomain(name), "") << name;
  defaults.SetPersistentDomain({{"k", PlistValue_t::Integer(1)}}, "../evil");
  EXPECT_TRUE(defaults.PersistentDomainForName("../evil"));  // kept in memory only
  struct stat info;
  // Looks beside the folder, where the file would land if the name were simply joined to the path.
  EXPECT_NE(stat((defaults.Folder() + "/../evil.plist").c_str(), &info), 0);
}

// Four threads set 20 keys each, T0_0 to T3_19, all different. If one writer stored a state
// without another's key, fewer than 80 would be left.
TEST(UserDefaults, ConcurrentWritersKeepEveryKey) {
  fnd::UserDefaults_t defaults(MakeTempFolder(), "threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 20; ++i) {
        std::string key = "T";
        key += std::to_string(t);
        key += '_';
        key += std::to_string(i);
        defaults.SetObject(PlistValue_t::Integer(i), key);
      }
    });
  for (auto& th : threads) th.join();
  // There is no Synchronize before this, so the test relies on each SetObject having stored its
  // change by the time it returns.
  fnd::UserDefaults_t reread(defaults.Folder(), "threads");
  auto domain = reread.PersistentDomainForName("threads");
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), 80u);
}

TEST(UserDefaults, StandardUsesConfigHomeAndBundleIdentifierAndFeedsTheBaseReader) {
  fnd::UserDefaults_t& standard = fnd::UserDefaults_t::Standard();
  EXPECT_EQ(standard.ApplicationDomain(), "com.talvex.clipwright");  // resources/Info.plist
  const char* config = getenv("XDG_CONFIG_HOME");
  // Has to stop the test here, since the std::string made from `config` below must not be given a
  // null pointer.
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(standard.PathForDomain(standard.ApplicationDomain()),
            std::string(config) + "/com.talvex.clipwright.plist");
  // The base library's boolean reader goes to the defaults once they exist.
  fnd::InitUserDefaults();
  standard.RegisterDefaults({{"FndTestBool", PlistValue_t::Boolean(true)}});
  // The key was registered after InitUserDefaults, so the reader has to look into the live
  // defaults and not into a copy taken at that call.
  EXPECT_TRUE(fnd::UserDefaultBool("FndTestBool"));
  EXPECT_FALSE(fnd::UserDefaultBool("FndTestMissing"));
}

// A settings file that cannot be read just now may still hold good settings: it is neither
// set aside nor written over, and changes stay in memory.
TEST(UserDefaults, UnreadableDomainFileIsNeverWrittenOver) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "/app.plist";
  const std::string bytes =
      fnd::SerializePropertyList(PlistValue_t::Dictionary({{"Kept", PlistValue_t::Integer(9)}}),
                                 fnd::PlistFormat_t::kBinary);
  std::ofstream(path, std::ios::binary) << bytes;
  // With mode 0 the file exists but cannot be opened, so its contents cannot be judged good or
  // damaged.
  chmod(path.c_str(), 0);
  {
    // The object is gone before the file is compared, so the check covers its destructor as well.
    fnd::UserDefaults_t defaults(folder, "app");
    defaults.SetObject(PlistValue_t::Integer(1), "New");
    EXPECT_EQ(defaults.IntegerForKey("New"), 1);
    // The false answer is how a caller learns that "New" is held in memory only.
    EXPECT_FALSE(defaults.Synchronize());
  }
  // Makes the file readable again for the comparison that follows.
  chmod(path.c_str(), 0600);
  EXPECT_EQ(ReadAll(path), bytes);
  // One entry means that neither a file set aside nor a temporary one was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace fnd_user_defaults_test
