/*
 * Tests file and folder copying, the choice of free file names, path comparison and MD5 digests.
 * The fixtures build on a temporary folder whose helpers turn a short name into a full path. Copy
 * tests check the result, the surviving content and often the full folder listing, so that stray
 * files show up. Digests are compared with the md5sum program, and a recorder collects the block
 * sizes reported during hashing.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

#include "FIL_Exception.h"
#include "GLO_Exception.h"
#include "TLX_Spawn.h"
#include "WIN_FileCopy.h"
#include "WIN_FileTestFolder.h"
#include "WIN_Md5.h"

namespace win_file_copy_test {

namespace fs = std::filesystem;

class WinFileCopy : public win_test::TempFolder {
 protected:
  // Lists the folder itself without its sub-folders. The iterator's order is unspecified, so the
  // names are sorted before they are compared.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(mFolder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(WinFileCopy, CopyFileReplacesWithoutLeavingABackup) {
  Write("src", "new");
  Write("dst", "old");
  EXPECT_TRUE(win::CopyFile(W("src"), W("dst")));
  EXPECT_EQ(Read("dst"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst", "src"}));
  EXPECT_FALSE(win::CopyFile(W("missing"), W("dst")));
  EXPECT_TRUE(win::CopyFile(W("src"), W("fresh")));
  EXPECT_EQ(Read("fresh"), "new");
}

// The source can be opened but fails on the first read, so the error comes after the copy has
// started. The old content must survive and the listing must show no partial file.
TEST_F(WinFileCopy, FailedCopyKeepsTheOldDestination) {
  // Reading this file fails with an I/O error, also for root.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
  Write("dst", "old");
  EXPECT_FALSE(win::CopyFile(L"/proc/self/mem", W("dst")));
  EXPECT_EQ(Read("dst"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"dst"});
}

TEST_F(WinFileCopy, CopyFileNeverReplacesAFolder) {
  // A folder standing where the copy should go is not a file to replace: it and
  // everything in it stay, and the copy reports failure.
  Write("src", "new");
  Write("photo.jpg/inside", "kept");
  EXPECT_FALSE(win::CopyFile(W("src"), W("photo.jpg")));
  EXPECT_EQ(Read("photo.jpg/inside"), "kept");
  EXPECT_EQ(Names(), (std::vector<std::string>{"photo.jpg", "src"}));
}

TEST_F(WinFileCopy, DontOverwriteAndCopyDir) {
  Write("src", "s");
  Write("dst", "d");
  EXPECT_FALSE(win::CopyFileDontOverwrite(W("src"), W("dst")));
  EXPECT_EQ(Read("dst"), "d");
  EXPECT_TRUE(win::CopyFileDontOverwrite(W("src"), W("other")));
  Write("tree/a/b", "b");
  EXPECT_TRUE(win::CopyDir(W("tree"), W("copy")));
  EXPECT_EQ(Read("copy/a/b"), "b");
  EXPECT_FALSE(win::CopyDir(W("tree"), W("copy")));  // the destination must not exist
  EXPECT_FALSE(win::CopyDir(W("none"), W("copy2")));
}

// Digits replace the last characters of the base name and the extension stays: photo becomes
// phot1, and once 1 to 9 are taken, pho10. The file named by the second argument need not exist;
// its folder is where taken names are looked for. A free name comes back unchanged.
TEST_F(WinFileCopy, UniqueFileNameWritesTheCounterOverTheName) {
  Write("photo.jpg", "");
  EXPECT_EQ(win::UniqueFileName(L"photo.jpg", W("anything")), L"phot1.jpg");
  for (int i = 1; i <= 9; ++i) Write("phot" + std::to_string(i) + ".jpg", "");
  EXPECT_EQ(win::UniqueFileName(L"photo.jpg", W("x")), L"pho10.jpg");
  EXPECT_EQ(win::UniqueFileName(L"free.jpg", W("x")), L"free.jpg");
  // A limit of 10 UTF-8 bytes: the base name is cut without splitting a character.
  EXPECT_EQ(win::UniqueFileName(L"ääääää.jpg", W("x"), glo::Optional_t<unsigned int>(10u)), L"äää.jpg");
  // A one-letter base name has no room for the number 10.
  Write("a.txt", "");
  // Takes 1.txt to 9.txt, so the next number needs two characters where the name has one.
  for (int i = 1; i <= 9; ++i) Write(std::to_string(i) + ".txt", "");
  EXPECT_THROW(win::UniqueFileName(L"a.txt", W("x")), std::out_of_range);
}

TEST(WinPaths, AbsoluteAndWithinFolder) {
  EXPECT_TRUE(win::IsAbsolutePath(L"/a/b"));
  EXPECT_FALSE(win::IsAbsolutePath(L"a/b"));
  EXPECT_FALSE(win::IsAbsolutePath(L"name"));
  // Whole components are compared after "." and ".." are resolved and backslashes are read as
  // slashes. So /a/bc is not within /a/b, although its text begins that way, and a folder is not
  // within itself.
  const std::tuple<const wchar_t*, const wchar_t*, bool> cases[] = {
      {L"/a/b/c", L"/a/b", true},      {L"/a/bc", L"/a/b", false},      {L"/a/b", L"/a/b", false},
      {L"/a//b/./c", L"/a/b/", true},  {L"/a/b/../c", L"/a/b", false},  {L"/a/b/x/../c", L"/a/b", true},
      {L"\\a\\b\\c", L"/a/b", true}};
  for (const auto& [path, folder, within] : cases) {
    EXPECT_EQ(win::IsPathWithinFolder(path, folder), within) << path << " in " << folder;
  }
  EXPECT_EQ(win::NormalizePath(L"a\\.\\b//c"), L"a/b/c");
  EXPECT_EQ(win::UsbDeviceSpeed(L"/"), 3);
}

// md5sum prints the 32 hex digits first and the file name after them. When the program gives no
// output the result is shorter, and the caller checks the length.
std::string Md5sum(const std::string& path) {
  return tlx::test::SpawnOutput({"md5sum", path}).substr(0, 32);
}

class Recorder_t : public win::BytesProcessedIntf_t {
 public:
  void BytesProcessed(unsigned long long count) override { counts.push_back(count); }
  std::vector<unsigned long long> counts;
};

class WinMd5 : public win_test::TempFolder {};

TEST_F(WinMd5, FileDigestsMatchMd5sumWithBlockProgress) {
  Write("empty", "");
  // The well-known MD5 digest of no data.
  EXPECT_EQ(win::CreateMD5Sum(W("empty")), L"d41d8cd98f00b204e9800998ecf8427e");
  std::string data(70000, '\0');
  // Gives a pattern that runs through all 256 byte values, including zero bytes, before it
  // repeats.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
  Write("data", data);
  const std::string oracle = Md5sum(P("data"));
  ASSERT_EQ(oracle.size(), 32u);
  Recorder_t progress;
  const std::wstring digest = win::CreateMD5Sum(W("data"), progress, [] { return false; });
  EXPECT_EQ(digest, base::string::FromUtf8(oracle));
  // Each call reports the size of one block, not a running total: a 0 at the start, then two full
  // blocks and the rest, together 70000.
  EXPECT_EQ(progress.counts, (std::vector<unsigned long long>{0, 32768, 32768, 4464}));
  EXPECT_EQ(win::CreateMD5Sum(W("data")), digest);

  std::istringstream stream(data);
  EXPECT_EQ(win::CreateMD5Sum(stream), digest);
  EXPECT_THROW(win::CreateMD5Sum(W("missing")), fil::FileNotFound_t);
}

TEST_F(WinMd5, CancelStopsAfterTheBlock) {
  Write("data", std::string(100000, 'x'));
  Recorder_t progress;
  int asked = 0;
  // The cancel function is asked once per block and says yes the second time. The remaining 34464
  // bytes are not reported, and the caller gets an exception instead of a partial digest.
  EXPECT_THROW(win::CreateMD5Sum(W("data"), progress, [&asked] { return ++asked >= 2; }), glo::Terminate_t);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(progress.counts, (std::vector<unsigned long long>{0, 32768, 32768}));
}

// Letters move 13 places within their case, so abc becomes nop, while digits, hyphens and é stay.
// The comparison files hold the rotated text in UTF-8, which is thus the form that gets hashed.
TEST_F(WinMd5, Rotate13Digest) {
  Write("nop", "nop");
  EXPECT_EQ(win::Rotate13AndCreateMD5Sum(L"abc"), Md5sum(P("nop")));
  Write("mixed", "NOP-123-é");
  EXPECT_EQ(win::Rotate13AndCreateMD5Sum(L"ABC-123-é"), Md5sum(P("mixed")));
}

}  // namespace win_file_copy_test
