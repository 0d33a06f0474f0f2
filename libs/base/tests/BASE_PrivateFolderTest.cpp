#include "BASE_PrivateFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TLX_TestFolder.h"

namespace base_privatefolder_test {

namespace fs = std::filesystem;
namespace bfp = base::file::platform;

constexpr uid_t kStranger = 65534;

// The mode bits of a folder when it is a real folder of the user's; -1 otherwise.
int OwnFolderMode(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

TEST(PrivateFolder, OnlyAFolderOfTheUsersOwnServes) {
  tlx::test::TempFolder_t folder;
  const fs::path path = folder.Path() / "private";
  struct Case_t {
    const char* name;
    std::function<void()> make;
    bool serves;
    bool needsRoot;
  };
  const std::vector<Case_t> cases = {
      {"missing", [] {}, true, false},
      {"open to others",
       [&] {
         fs::create_directory(path);
         fs::permissions(path, fs::perms::all);
       },
       true, false},
      {"a file", [&] { std::ofstream(path) << "x"; }, false, false},
      {"a link to a folder", [&] { fs::create_directory_symlink(folder.Path(), path); }, false, false},
      {"a dangling link", [&] { fs::create_directory_symlink(folder.Path() / "nowhere", path); }, false, false},
      {"another user's folder",
       [&] {
         fs::create_directory(path);
         fs::permissions(path, fs::perms::all);
         ASSERT_EQ(0, ::chown(path.c_str(), kStranger, kStranger));
       },
       false, true},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
    fs::remove_all(path);
    c.make();
    EXPECT_EQ(c.serves, bfp::MakePrivateFolder(path.string()));
    if (c.serves) { EXPECT_EQ(0700, OwnFolderMode(path)); }
    // What cannot serve is left as it was, and nothing appears where a link pointed.
    EXPECT_FALSE(fs::exists(folder.Path() / "nowhere"));
  }
  EXPECT_FALSE(bfp::MakePrivateFolder(""));
}

// A name another user took first in the shared temporary folder gives way to a fresh
// private folder beside it. The folder is found once per process, so each case runs in a
// process of its own.
TEST(PrivateFolder, UserTempFolderNeverUsesAFolderTakenByAnother) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tlx::test::TempFolder_t folder;
  const std::string shared = folder.Path().string();
  const std::string taken = shared + "/talvex-" + std::to_string(::getuid());
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", shared.c_str(), 1);
        ::mkdir(taken.c_str(), 0777);
        ::chmod(taken.c_str(), 0777);
        if (::chown(taken.c_str(), kStranger, kStranger) != 0) ::_exit(2);
        const std::string found = bfp::UserTempFolder();
        const bool fresh = found.rfind(taken + "-", 0) == 0 && found.size() == taken.size() + 7;
        ::_exit(fresh && OwnFolderMode(found) == 0700 && bfp::UserTempFolder() == found ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A free name is taken as it is; slashes that end $TMPDIR do not count.
  fs::create_directory(folder.Path() / "free");
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", (shared + "/free//").c_str(), 1);
        const std::string found = bfp::UserTempFolder();
        ::_exit(found == shared + "/free/talvex-" + std::to_string(::getuid()) && OwnFolderMode(found) == 0700 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace base_privatefolder_test
