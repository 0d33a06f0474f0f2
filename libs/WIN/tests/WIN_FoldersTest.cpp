/*
 * Checks where the win functions place temporary, support, cache and bundle folders, and how they
 * report what they cannot find. Expected paths are mostly computed from the environment, with the
 * XDG defaults as fallback, so they follow the user and the build tree. The lookup without HOME
 * needs a changed environment: one test starts this program again through fork and execve and
 * judges it by its exit status, and the test meant for that child skips itself in a normal run.
 * The spelling of names on disk is tested with real files in a private folder.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "BASE_System.h"
#include "FIL_Exception.h"
#include "FND_Bundle.h"
#include "WIN_FileOps.h"
#include "WIN_FileTestFolder.h"
#include "WIN_Folders.h"

namespace win_folders_test {

namespace fs = std::filesystem;
using base::string::FromUtf8;

// An unset variable and an empty one both give an empty string, which callers use to choose a
// default.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(WinFolders, TemporaryFoldersArePerUserAndPrivate) {
  const std::wstring temp = win::TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'/');
  const std::string tmpdir = Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR");
  // rfind with position 0 tests only the start: for user 1000 without TMPDIR the path must begin
  // with /tmp/talvex-1000, and more may follow the id.
  EXPECT_EQ(temp.rfind(FromUtf8(tmpdir + "/talvex-" + std::to_string(::getuid())), 0), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(base::string::ToUtf8(temp).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());

  const std::wstring app = win::AppTempPath();
  EXPECT_EQ(app, temp + base::system::AppMetaData().ProductName() + L"/");
  EXPECT_TRUE(fs::is_directory(base::string::ToUtf8(app)));
  // Removing the folder between two calls shows that a later call also creates it when it is
  // missing, not just the first one in the process.
  fs::remove_all(base::string::ToUtf8(app));
  EXPECT_EQ(win::AppTempPath(), app);
  EXPECT_TRUE(fs::is_directory(base::string::ToUtf8(app)));  // made again
}

TEST(WinFolders, ApplicationSupportAndCachesAreXdgPlaces) {
  // The test environment points both at folders of the build tree; without them the
  // XDG defaults below the home folder apply.
  const std::string data = Env("XDG_DATA_HOME").empty() ? Env("HOME") + "/.local/share" : Env("XDG_DATA_HOME");
  EXPECT_EQ(win::UsersAppSupportPath(L"Clipwright"), data + "/Talvex/Clipwright");
  EXPECT_EQ(win::AppDataPath(L"Clipwright"), FromUtf8(data) + L"/Talvex/Clipwright/");
  const auto all = win::AllAppSupportPaths(L"Clipwright");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), data + "/Talvex/Clipwright");
  EXPECT_EQ(std::count(all.begin(), all.end(), all.front()), 1);

  const std::string cache = Env("XDG_CACHE_HOME").empty() ? Env("HOME") + "/.cache" : Env("XDG_CACHE_HOME");
  const std::wstring id = win::MainBundleIdentifier();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(win::ApplicationCachePath(L""), FromUtf8(cache) + L"/" + id + L"/");
  EXPECT_EQ(win::ApplicationCachePath(L"thumbs"), FromUtf8(cache) + L"/" + id + L"/thumbs/");
  EXPECT_EQ(win::UserHomePath(L"Movies"), FromUtf8(Env("HOME")) + L"/Movies/");
  const auto posixHome = win::PosixUserHomePath();
  ASSERT_TRUE(posixHome.IsKnown());
  EXPECT_EQ(posixHome.Value().back(), L'/');
}

// Whether the password database has an entry for the user id.
bool UserIsKnown(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A missing entry is no error for getpwuid_r: it returns 0 and leaves found null, so both are
  // tested. A buffer that is too small would make the user count as unknown.
  return ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr;
}

bool WriteWhole(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel accepts a user or group id map only as a single write, so the text is not sent in
  // pieces and a short write counts as failure.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// Runs this program again as the only test DataFolderWithoutHomeChild.Run, with HOME and
// XDG_DATA_HOME taken out of its environment. For "unknown" the child runs in a user
// namespace of its own as a user id that the password database does not know. The exit
// status, 77 when the namespace could not be made, -1 when the child did not end normally.
int RunWithoutHome(const std::string& mode) {
  uid_t stranger = 54321;
  while (UserIsKnown(stranger)) ++stranger;
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    // The equals sign is part of the comparison, so a variable such as HOMEPAGE=x stays.
    if (variable.rfind("HOME=", 0) == 0 || variable.rfind("XDG_DATA_HOME=", 0) == 0) continue;
    variables.push_back(variable);
  }
  // Tells the child its mode. Without it the child test would skip itself and the program would
  // still exit with 0.
  variables.push_back("TLX_DATA_FOLDER_CHILD=" + mode);
  std::vector<char*> envp;
  // envp points into these strings, so variables must not change between this loop and execve.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=DataFolderWithoutHomeChild.Run";
  char* argv[] = {program.data(), filter.data(), nullptr};
  // A map line holds the id inside the namespace, the id outside and the length of the range: for
  // user 1000, "54321 1000 1" makes the child see itself as 54321.
  const std::string uidMap = std::to_string(stranger) + " " + std::to_string(::getuid()) + " 1\n";
  const std::string gidMap = std::to_string(stranger) + " " + std::to_string(::getgid()) + " 1\n";
  const bool asStranger = mode == "unknown";
  // Maps, arguments and environment are put together before the fork, because in a threaded
  // program the child may inherit locks, such as the allocator's, that nobody will release.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: the maps belong to the new namespace, so unshare comes first, and an
    // unprivileged process may write gid_map only after setgroups has been denied.
    if (asStranger && (::unshare(CLONE_NEWUSER) != 0 || !WriteWhole("/proc/self/uid_map", uidMap) ||
                     !WriteWhole("/proc/self/setgroups", "deny") || !WriteWhole("/proc/self/gid_map", gidMap))) {
      ::_exit(77);
    }
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(78);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without HOME the data folders lie below the home folder of the user's entry in the
// password database; a user without one gets an error, never a folder at the file system's
// root.
TEST(WinFolders, TheDataFolderWithoutHomeIsTheUsersOrAnError) {
  EXPECT_EQ(RunWithoutHome("known"), 0);
  const int unknown = RunWithoutHome("unknown");
  if (unknown == 77) GTEST_SKIP() << "no user namespace here for a user the password database does not know";
  EXPECT_EQ(unknown, 0);
}

TEST(DataFolderWithoutHomeChild, Run) {
  const std::string mode = Env("TLX_DATA_FOLDER_CHILD");
  if (mode.empty()) GTEST_SKIP() << "runs only as the child of the test of the data folder without HOME";
  // std::getenv is called directly because Env would not tell an unset HOME from an empty one.
  ASSERT_EQ(std::getenv("HOME"), nullptr);
  ASSERT_EQ(std::getenv("XDG_DATA_HOME"), nullptr);
  if (mode == "known") {
    const auto home = win::PosixUserHomePath();
    ASSERT_TRUE(home.IsKnown());
    const std::wstring support = home.Value() + L".local/share/Talvex/";
    EXPECT_EQ(win::AppDataPath(L"Clipwright"), support + L"Clipwright/");
    EXPECT_EQ(base::system::AppDataPath().rfind(support, 0), 0u) << base::string::ToUtf8(base::system::AppDataPath());
    EXPECT_EQ(win::UserHomePath(L""), home.Value());
  } else {
    // Makes sure that the id map took effect; for a known user the errors expected below would not
    // be due.
    ASSERT_FALSE(UserIsKnown(::getuid()));
    // The same missing home folder shows in three ways: an empty optional, a win::FileError_t and
    // a base::file::Exception_t.
    EXPECT_FALSE(win::UsersAppSupportPath(L"Clipwright").has_value());
    EXPECT_THROW(win::AppDataPath(L"Clipwright"), win::FileError_t);
    EXPECT_THROW(base::system::AppDataPath(), base::file::Exception_t);
  }
}

TEST(WinFolders, SandboxContainerFolderComesAfterTheRealOne) {
  const std::string real = "/Users/u/Library/Application Support";
  const std::string container = "/Users/u/Library/Containers/id/Data/Library/Application Support";
  const std::vector<win::detail::DomainFolder_t> platform = {
      {win::gcUserDomainMask, container}, {win::gcLocalDomainMask, "/usr/share"}};
  EXPECT_EQ(win::detail::AppSupportPaths(L"sub", win::gcAllDomainsMask, real, platform),
            (std::vector<std::string>{real + "/Talvex/sub", container + "/Talvex/sub", "/usr/share/Talvex/sub"}));
  EXPECT_EQ(win::detail::AppSupportPaths(L"sub", win::gcUserDomainMask, real, platform).front(),
            real + "/Talvex/sub");
  // An empty subfolder adds no slash at the end, and without the user domain in the mask the real
  // folder is left out too.
  EXPECT_EQ(win::detail::AppSupportPaths(L"", win::gcLocalDomainMask, real, platform),
            std::vector<std::string>{"/usr/share/Talvex"});
  // Not sandboxed: the two user folders are the same and listed once.
  const std::vector<win::detail::DomainFolder_t> plain = {{win::gcUserDomainMask, real}};
  EXPECT_EQ(win::detail::AppSupportPaths(L"sub", win::gcAllDomainsMask, real, plain).size(), 1u);
  // No entry has the network domain, and the real folder does not step in for it.
  EXPECT_TRUE(win::detail::AppSupportPaths(L"sub", win::gcNetworkDomainMask, real, platform).empty());
}

TEST(WinFolders, MainBundleIdentifierCanBeReplaced) {
  const std::wstring original = win::MainBundleIdentifier();
  EXPECT_EQ(original, L"com.talvex.clipwright");
  win::MainBundleIdentifier(L"com.example.other");
  EXPECT_EQ(win::MainBundleIdentifier(), L"com.example.other");
  // The identifier is shared by the whole process and is part of the cache path, so later tests
  // need the old one back. The checks above are EXPECT, not ASSERT, so a failing one does not
  // return before this line.
  win::MainBundleIdentifier(original);
}

TEST(WinFolders, BundlePaths) {
  const std::string bundle = fnd::Bundle_t::Main().ResourcePath();
  EXPECT_EQ(win::AppResourcesPath(), FromUtf8(bundle));
  EXPECT_EQ(win::AppResourcePath(L"Info.plist"), FromUtf8(bundle) + L"/Info.plist");
  // A missing resource gives an empty string, not a path that leads nowhere.
  EXPECT_EQ(win::AppResourcePath(L"no-such.resource"), L"");
  EXPECT_EQ(win::ApplicationFolder(), fs::path(fnd::Bundle_t::MainBundlePath()).parent_path().string());
}

TEST(WinFolders, PathVolume) {
  EXPECT_EQ(win::PathVolume(nullptr), std::nullopt);
  const std::string missing = "/no/such/path/anywhere";
  EXPECT_EQ(win::PathVolume(&missing), std::nullopt);
  const std::string shm = "/dev/shm";
  if (fs::exists(shm)) {
    const auto name = win::PathVolume(&shm);
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->empty());
  }
}

class WinFilenameOnDisk : public win_test::TempFolder {};

TEST_F(WinFilenameOnDisk, SpellsEveryComponentAsOnDisk) {
  Write("Users/u/Documents/a.txt", "x");
  const std::wstring root = W("");
  EXPECT_EQ(win::GetFilenameOnDisk(root + L"/users/U/documents/A.TXT"), root + L"/Users/u/Documents/a.txt");
  EXPECT_EQ(win::GetFilenameOnDisk(root + L"/USERS/u/"), root + L"/Users/u/");
  EXPECT_EQ(win::GetFilenameOnDisk(L"/"), L"/");
  EXPECT_EQ(win::GetFilenameOnDisk(L""), L"");
  // Two spellings on a case-sensitive disk: the exact one is kept.
  Write("Users/u/Documents/A.txt", "y");
  EXPECT_EQ(win::GetFilenameOnDisk(root + L"/Users/u/Documents/A.txt"), root + L"/Users/u/Documents/A.txt");
  EXPECT_EQ(win::GetFilenameOnDisk(root + L"/Users/u/Documents/a.txt"), root + L"/Users/u/Documents/a.txt");
  try {
    win::GetFilenameOnDisk(root + L"/users/nobody/documents/a.txt");
    FAIL() << "no error";
  } catch (const fil::FileNotFound_t& e) {
    EXPECT_EQ(e.Line(), 1871);
    // The part before the missing component keeps the caller's spelling, users, although the disk
    // has Users.
    EXPECT_EQ(e.Path(), root + L"/users/nobody");  // the first missing component
  }
}

}  // namespace win_folders_test
