/*
 * Checks that a save either replaces its target whole or leaves it as it was, each time in a
 * temporary folder of its own. The tests read the target back and, where leftovers matter, count
 * the folder's entries. They cover a finished save, one given up, one whose temporary is written
 * by name, and one whose process is killed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FND_AtomicFile.h"
#include "TLX_TestFolder.h"

namespace fnd_atomic_file_test {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names with a leading dot count too, so hidden temporaries are seen; "." and ".." are not listed.
size_t CountEntries(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary) {
  tlx::test::TempFolder_t folder;
  const std::string target = (folder.Path() / "settings.plist").string();
  std::string error;
  ASSERT_TRUE(fnd::WriteFileAtomically(target, "first version, longer", &error)) << error;
  // Shorter than the first text, so that writing over the old bytes in place would show up as
  // "secondversion, longer".
  ASSERT_TRUE(fnd::WriteFileAtomically(target, "second", &error, 0600)) << error;
  EXPECT_EQ(ReadAll(target), "second");
  EXPECT_EQ(CountEntries(folder.Path()), 1u);
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, AbortAndMissingFolderKeepTheTarget) {
  tlx::test::TempFolder_t folder;
  const std::string target = (folder.Path() / "data.bin").string();
  ASSERT_TRUE(fnd::WriteFileAtomically(target, "kept"));
  {
    fnd::AtomicFileWriter_t writer(target);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Write("half-written"));
    // Destroyed without Commit(): as if the save failed.
  }
  EXPECT_EQ(ReadAll(target), "kept");
  EXPECT_EQ(CountEntries(folder.Path()), 1u);

  std::string error;
  EXPECT_FALSE(fnd::WriteFileAtomically((folder.Path() / "no" / "such" / "f").string(), "x", &error));
  EXPECT_NE(error.find("no/such/f"), std::string::npos);
}

TEST(AtomicFile, TemporaryOpenedByNameIsCommitted) {
  tlx::test::TempFolder_t folder;
  const std::string target = (folder.Path() / "out.xml").string();
  fnd::AtomicFileWriter_t writer(target);
  ASSERT_TRUE(writer.Open());
  // From here the temporary is filled through its name instead of the writer's descriptor, and
  // Commit() must publish what was put there.
  writer.CloseFd();
  { std::ofstream(writer.TempPath()) << "<r/>"; }
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(ReadAll(target), "<r/>");
}

TEST(AtomicFile, KilledSaveLeavesOldFileAndItsTemporaryIsRemovedLater) {
  tlx::test::TempFolder_t folder;
  const std::string target = (folder.Path() / "track.dat").string();
  ASSERT_TRUE(fnd::WriteFileAtomically(target, "old"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fnd::AtomicFileWriter_t writer(target);
    // _exit() runs no destructors or exit handlers, so the child does not delete the folder it
    // shares with the parent.
    if (!writer.Open() || !writer.Write("new, never committed")) _exit(2);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  // The byte is sent after the child's Write(), so the kill finds a filled temporary. SIGKILL
  // cannot be caught, hence no cleanup runs in the child.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(CountEntries(folder.Path()), 2u);  // the target and the dead process's temporary
  // A foreign file that only looks similar is never touched.
  { std::ofstream(folder.Path() / ".notes.tmp-x") << "mine"; }
  // A save to another target in the same folder clears the dead process's temporary, which leaves
  // track.dat, other.dat and the foreign file.
  ASSERT_TRUE(fnd::WriteFileAtomically((folder.Path() / "other.dat").string(), "x"));
  EXPECT_EQ(CountEntries(folder.Path()), 3u);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / ".notes.tmp-x"));
}

}  // namespace fnd_atomic_file_test
