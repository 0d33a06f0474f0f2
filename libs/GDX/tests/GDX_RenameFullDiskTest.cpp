// A rename that cannot be written, on a full card: the previous description file stays
// whole and readable. The card is a small tmpfs mounted in a private mount namespace of a
// child process, which needs root (skipped with a message elsewhere).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GDX_TestSupport.h"
#include "XML_Exception.h"

namespace gdx_renamefulldisktest {

enum Outcome_t : int {
  kPassed = 0,
  kNoThrow = 1,
  kChanged = 2,
  kUnreadable = 3,
  kLeftover = 4,
  kSetupFailed = 5,
  kCannotMount = 77,
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fills the file system of the folder until a write fails.
void Fill(const std::string& folder) {
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
  }
  while (::write(fd, "x", 1) == 1) {
  }
  ::close(fd);
}

// Runs in the child: mounts the card, writes the description, fills the card and renames.
Outcome_t RenameOnAFullCard(const std::string& card) {
  if (::unshare(CLONE_NEWNS) != 0) return kCannotMount;
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kCannotMount;
  if (::mount("tmpfs", card.c_str(), "tmpfs", 0, "size=64k") != 0) return kCannotMount;
  const std::string folder = card + "/Talvex";
  const std::string path = folder + "/TalvexDevice.xml";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  {
    std::ofstream out(path, std::ios::binary);
    out << gdx_fixtures::FullUnit(2).Xml();
  }
  const std::string before = Contents(path);
  if (before.empty()) return kSetupFailed;
  gdx_test::Reader_t reader = gdx_test::Open(base::string::FromUtf8(path));
  Fill(card);
  try {
    reader->Rename(L"Trail");
    return kNoThrow;
  } catch (const xml::Exception_t&) {
  }
  if (Contents(path) != before) return kChanged;
  gdx_test::Reader_t again = gdx_test::Open(base::string::FromUtf8(path));
  if (!again->DisplayName().IsKnown() || again->DisplayName().Value() != L"Hiking Unit") return kUnreadable;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != "TalvexDevice.xml") return kLeftover;
  }
  return kPassed;
}

TEST(GdxRenameFullDisk, AFailedRenameLeavesThePreviousFileWhole) {
  tlx::test::TempFolder_t folder("gdx_card_");
  const std::string card = folder.Path().string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int outcome = kSetupFailed;
    try {
      outcome = RenameOnAFullCard(card);
    } catch (...) {
      outcome = kUnreadable;
    }
    ::_exit(outcome);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kCannotMount) {
    GTEST_SKIP() << "mounting a small tmpfs needs root in a private mount namespace; not allowed here";
  }
  EXPECT_EQ(WEXITSTATUS(status), kPassed)
      << "1: the rename reported success, 2: the file changed, 3: the file no longer reads, 4: a file was left beside it";
}

}  // namespace gdx_renamefulldisktest
