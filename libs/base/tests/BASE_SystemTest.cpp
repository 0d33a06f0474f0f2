/*
 * Checks the program's record of its own version and build, the order and texts of versions, the
 * standard folders, sandbox detection and the console log. Most record tests build their own from
 * fixed values, and one reads the process-wide record. The folder tests derive the expected paths
 * from environment variables. Some tests change such variables for the whole process while they
 * run, so they must not overlap with others that read them.
 */
#include "BASE_System.h"
#include "BASE_UserFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "BASE_Utf.h"

namespace bsys = base::system;

namespace base_systemtest {

// An unset variable reads as an empty text, since a std::string cannot be made from a null
// pointer. Callers therefore treat unset and empty alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Only the version text, the build user and the test release flag vary. Date and time are fixed,
// so the formatted date can be compared exactly.
bsys::AppMetaData_t Make(const std::wstring& versionText, const std::wstring& user = L"someone",
                         bool testRelease = false) {
  bsys::AppMetaData_t::Source_t source;
  source.productName = L"Clipwright";
  source.versionText = versionText;
  source.buildDate = L"Jun 21 2016";
  source.buildTime = L"12:34:56";
  source.buildUserId = user;
  source.testReleaseBuild = testRelease;
  return bsys::AppMetaData_t(source);
}

TEST(AppMetaData, VersionTextsAndBuildTypes) {
  // A null dateTime or userId means that the record must offer no such text.
  struct Case_t {
    std::wstring versionText;
    bsys::Version_t version;
    std::wstring buildType;
    std::wstring formatted;
    const wchar_t* dateTime;
    const wchar_t* userId;
  };
  // The second word names the build type, and without one it is Release. A Release shows three
  // version parts, the others four and the type; the date appears for Internal and Alpha, the user
  // for Internal alone. In "4.x.5b.6.7" the unreadable part counts as 0, "5b" keeps its leading
  // digits and the fifth part is dropped. 70000 keeps its low 16 bits: 70000 - 65536 = 4464.
  const std::vector<Case_t> cases{
      {L"2.9.1", {2, 9, 1, 0}, L"Release", L"2.9.1", nullptr, nullptr},
      {L"2.9.1.1234 Beta", {2, 9, 1, 1234}, L"Beta", L"2.9.1.1234 Beta", nullptr, nullptr},
      {L"2.9.1 Internal", {2, 9, 1, 0}, L"Internal", L"2.9.1.0 Internal", L"Jun 21 2016 12:34:56", L"(someone)"},
      {L"3.0.2.7 Alpha", {3, 0, 2, 7}, L"Alpha", L"3.0.2.7 Alpha", L"Jun 21 2016 12:34:56", nullptr},
      {L"", {0, 0, 0, 0}, L"Release", L"0.0.0", nullptr, nullptr},
      {L"4.x.5b.6.7", {4, 0, 5, 6}, L"Release", L"4.0.5", nullptr, nullptr},
      {L"1.70000", {1, 4464, 0, 0}, L"Release", L"1.4464.0", nullptr, nullptr},  // kept in 16 bits
  };
  for (const Case_t& c : cases) {
    const bsys::AppMetaData_t data = Make(c.versionText);
    const std::string what = base::string::ToUtf8(c.versionText);
    EXPECT_EQ(data.Version(), c.version) << what;
    EXPECT_EQ(data.BuildType(), c.buildType) << what;
    EXPECT_EQ(data.FormattedVersion(), c.formatted) << what;
    EXPECT_EQ(data.FormattedDateTime().has_value(), c.dateTime != nullptr) << what;
    if (c.dateTime) {
      EXPECT_EQ(data.FormattedDateTime().value(), c.dateTime) << what;
    }
    EXPECT_EQ(data.FormattedUserId().has_value(), c.userId != nullptr) << what;
    if (c.userId) {
      EXPECT_EQ(data.FormattedUserId().value(), c.userId) << what;
    }
    EXPECT_EQ(data.IsBeta(), c.buildType == L"Beta") << what;
  }
  // A Release carries no date, and asking for the value regardless throws the library's own
  // exception type.
  EXPECT_THROW(Make(L"2.9.1").FormattedDateTime().value(), base::containers::bad_optional_access);
}

TEST(AppMetaData, ReleaseNeedsTheReleaseAccount) {
  // The account name is matched without regard to case, so its upper-case form must serve as well.
  std::wstring shouted = bsys::ReleaseBuildAccount();
  for (wchar_t& c : shouted) c = static_cast<wchar_t>(std::towupper(c));
  EXPECT_TRUE(Make(L"2.9.1", bsys::ReleaseBuildAccount()).IsRelease());
  EXPECT_TRUE(Make(L"2.9.1", shouted).IsRelease());
  // The build type alone does not make a release: the text reads as Release, but the account is
  // another.
  EXPECT_FALSE(Make(L"2.9.1", L"developer").IsRelease());
  EXPECT_FALSE(Make(L"2.9.1 Beta", bsys::ReleaseBuildAccount()).IsRelease());
  // A development build asked to behave as released does so in every respect.
  const bsys::AppMetaData_t test = Make(L"2.9.1.5 Internal", L"developer", true);
  EXPECT_TRUE(test.IsRelease());
  EXPECT_EQ(test.BuildType(), L"Release");
  EXPECT_EQ(test.BuildUserId(), bsys::ReleaseBuildAccount());
  EXPECT_EQ(test.FormattedVersion(), L"2.9.1");
  EXPECT_TRUE(bsys::AppMetaData_t::IsReleaseBuildType(L"Release"));
  // The type name, unlike the account, is matched with case.
  EXPECT_FALSE(bsys::AppMetaData_t::IsReleaseBuildType(L"release"));
}

TEST(AppMetaDataDeathTest, SecondWordMustBeAKnownBuildType) {
  // The statement runs in a child process, so the end of that process does not stop the test run.
  EXPECT_DEATH(Make(L"2.9.1 Gamma"), "");
  EXPECT_DEATH(Make(L"2.9.1 "), "");  // an empty second word is malformed too
}

TEST(AppMetaData, ProcessRecordComesFromTheMainBundle) {
  // The tests run with the source tree's resources as the main bundle.
  const bsys::AppMetaData_t& data = bsys::AppMetaData();
  // The same address twice: one record serves the whole process and is handed out by reference.
  EXPECT_EQ(&data, &bsys::AppMetaData());
  EXPECT_EQ(data.ProductName(), L"Clipwright");
  EXPECT_EQ(data.InternalName(), L"Clipwright");
  EXPECT_FALSE(data.PartNumber().empty());
  EXPECT_NE(data.Copyright().find(L"Talvex"), std::wstring::npos);
  // The values belong to the build, so only their lengths can be checked.
  EXPECT_EQ(data.BuildDate().size(), 11u);  // "Jun 21 2016"
  EXPECT_EQ(data.BuildTime().size(), 8u);   // "12:34:56"
  EXPECT_FALSE(data.BuildUserId().empty());
}

TEST(Version, OrderAndTexts) {
  EXPECT_TRUE(bsys::Version_t(2, 9, 1, 0).LessThan({2, 10, 0, 0}));  // numeric, not textual
  EXPECT_FALSE(bsys::Version_t(2, 10, 0, 0).LessThan({2, 9, 1, 0}));
  EXPECT_FALSE(bsys::Version_t(1, 2, 3, 4).LessThan({1, 2, 3, 4}));
  EXPECT_TRUE(bsys::Version_t(1, 2, 3, 4).LessThan({1, 2, 3, 5}));
  // A full last part must not outweigh the part before it, so the parts are compared from left to
  // right.
  EXPECT_TRUE(bsys::Version_t(1, 2, 3, 65535).LessThan({1, 2, 4, 0}));
  // Parts left out are zero, and the repeated 2.10 falls away, leaving 2.9, 2.9.1 and 2.10 in that
  // order.
  const std::set<bsys::Version_t> ordered{{2, 10}, {2, 9, 1}, {2, 9}, {2, 10}};
  EXPECT_EQ(ordered.size(), 3u);
  EXPECT_EQ(*ordered.begin(), bsys::Version_t(2, 9));

  EXPECT_EQ(bsys::StringFromVersion({1, 2, 3, 4}), L"1.2.3.4");
  EXPECT_EQ(bsys::MajorMinorStringFromVersion({1, 2, 3, 4}), L"1.2");
  // The minor part is padded to two digits but never cut: 5 gives "05", and 123 stays whole.
  EXPECT_EQ(bsys::DeviceStringFromVersion({2, 5}), L"2.05");
  EXPECT_EQ(bsys::DeviceStringFromVersion({2, 10}), L"2.10");
  EXPECT_EQ(bsys::DeviceStringFromVersion({3, 123}), L"3.123");
}

TEST(StandardFolders, SandboxContainerIsTakenOut) {
  const std::string id = "com.talvex.clipwright";
  // The folders that lead into the container go, and the path reads as it would outside the
  // sandbox. The next case shows that the identifier matches in any case.
  EXPECT_EQ(bsys::detail::RemoveSandboxContainer(
                "/home/u/Library/Containers/com.talvex.clipwright/Data/Library/Application Support", id),
            "/home/u/Library/Application Support");
  EXPECT_EQ(bsys::detail::RemoveSandboxContainer(
                "/home/u/Library/Containers/COM.Talvex.Clipwright/Data/Library/Application Support", id),
            "/home/u/Library/Application Support");
  // A path comes back unchanged when the identifier is absent, is the first component or has too
  // few components after it.
  for (const std::string path : {"/home/u/Library/Application Support", "/home/u/.local/share",
                                 "com.talvex.clipwright/a/b/c/d",              // first component
                                 "/x/com.talvex.clipwright/Data/Library"}) {  // too few after it
    EXPECT_EQ(bsys::detail::RemoveSandboxContainer(path, id), path);
  }
}

TEST(StandardFolders, FollowTheEnvironment) {
  // $XDG_DATA_HOME (the test environment sets it), else ~/.local/share.
  const std::string data = Env("XDG_DATA_HOME").empty() ? Env("HOME") + "/.local/share" : Env("XDG_DATA_HOME");
  EXPECT_EQ(bsys::UserAppSupportPath(), data);
  EXPECT_EQ(bsys::AppDataPath(), base::string::FromUtf8(data) + L"/Talvex/Clipwright/");
  // Without the variable there is no known path to compare with, so the check is left out.
  if (!Env("TLX_BUNDLE_PATH").empty()) {
    EXPECT_EQ(bsys::AppNeutralResourcesPath(), base::string::FromUtf8(Env("TLX_BUNDLE_PATH")) + L"/");
  }
  // The program's temporary folder lies in the user's own one, never straight in the
  // shared temporary folder where another user could have made it first.
  std::string tmp = Env("TMPDIR");
  while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
  // With TMPDIR=/var/tmp/ and user id 1000 this is /var/tmp/talvex-1000. The check needs that name
  // to be free or already this user's, since a name taken by another user makes the folder get a
  // suffix.
  const std::string userTemp = (tmp.empty() ? "/tmp" : tmp) + "/talvex-" + std::to_string(::getuid());
  EXPECT_EQ(bsys::AppTempPath(), base::string::FromUtf8(userTemp) + L"/Clipwright/");
  EXPECT_EQ(bsys::UserAppSupportPath(), data);  // remembered
}

TEST(StandardFolders, DocumentsFolder) {
  const std::string home = Env("HOME");
  const std::string oldConfig = Env("XDG_CONFIG_HOME");
  // A folder of this process's own, named by its id, so the user's real settings are neither read
  // nor changed.
  const std::filesystem::path config =
      std::filesystem::path(Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR")) / ("docs-" + std::to_string(getpid()));
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // No user-dirs.dirs exists yet, so the default name below the home folder is used.
  EXPECT_EQ(bsys::UserDocumentsPath(), base::string::FromUtf8(home) + L"/Documents/");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next call reads it. Each later write replaces the whole file, and a key it leaves
  // out falls back to its default. The changed answers show that the file is read anew, not
  // remembered.
  std::ofstream(config / "user-dirs.dirs") << "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                           << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(bsys::UserDocumentsPath(), base::string::FromUtf8(home) + L"/Dokumente/");
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n";
  // The result ends in one slash whether or not the entry did.
  EXPECT_EQ(bsys::UserDocumentsPath(), L"/srv/docs/");
  // The videos folder is read from the same file, each key apart.
  EXPECT_EQ(bsys::UserVideosPath(), base::string::FromUtf8(home) + L"/Videos/");
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_VIDEOS_DIR=\"$HOME/Filme/\"\n";
  EXPECT_EQ(bsys::UserVideosPath(), base::string::FromUtf8(home) + L"/Filme/");
  EXPECT_EQ(bsys::UserDocumentsPath(), base::string::FromUtf8(home) + L"/Docs/");
  // And the pictures folder.
  EXPECT_EQ(bsys::UserPicturesPath(), base::string::FromUtf8(home) + L"/Pictures/");
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(bsys::UserPicturesPath(), base::string::FromUtf8(home) + L"/Bilder/");
  std::filesystem::remove_all(config);
  // Other tests read this variable too, so it gets its old value back, or is removed if it had
  // none.
  oldConfig.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

TEST(StandardFolders, SandboxTest) {
  unsetenv("APP_SANDBOX_CONTAINER_ID");
  EXPECT_FALSE(bsys::IsAppSandboxed());
  // Setting the variable changes the answer within the same process, so the result must not be
  // remembered from the call before.
  setenv("APP_SANDBOX_CONTAINER_ID", "", 1);
  EXPECT_TRUE(bsys::IsAppSandboxed());
  unsetenv("APP_SANDBOX_CONTAINER_ID");
}

TEST(ConsoleLog, WritesWholeLinesToTheStandardOutput) {
  // Long enough to show a formatted line being cut at a small fixed buffer.
  const std::string longText(3000, 'x');
  ::testing::internal::CaptureStdout();
  bsys::Log(0, "%s|%d|%s", "a", 42, longText.c_str());
  // A ready-made string is written as it is. Taken as a format, its "% n" would be read as a
  // conversion.
  bsys::Log(1, std::string("100% narrow"));
  bsys::Log(1, std::wstring(L"wide \u00e9 \U0001F600"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "a|42|" + longText + "\n100% narrow\nwide \xC3\xA9 \xF0\x9F\x98\x80\n");
}

}  // namespace base_systemtest
