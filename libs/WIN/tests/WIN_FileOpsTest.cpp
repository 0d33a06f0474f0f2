/*
 * Tests the file operations of the win namespace on a temporary folder: creating, removing,
 * moving, measuring, dating and searching files, and reading bitmaps. Two styles of failure are
 * kept apart throughout: many functions answer false, 0 or an empty text, while others throw an
 * exception that carries a path and a fixed line number. The exact numbers are part of what is
 * checked. Several tests also make sure that a failed or recursive operation leaves files outside
 * its scope untouched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <fstream>

#include "FIL_Exception.h"
#include "GLO_Blackbox.h"
#include "WIN_FileOps.h"
#include "WIN_FileTestFolder.h"
#include "WIN_FoundFile.h"

namespace win_file_ops_test {

namespace fs = std::filesystem;

class WinFileOps : public win_test::TempFolder {};

// Has no base class: RemoveFolderAndContents accepts a pointer to a type with a matching
// Increment. That is why a null progress is passed with a cast, which names the type.
struct FakeProgress_t {
  void Increment(unsigned int n) {
    total += n;
    ++calls;
  }
  unsigned long long total = 0;
  int calls = 0;
};

// An existing folder is answered with false, but a missing parent is an exception.
// CreateDirectoryEx creates the missing parents itself and returns false when the whole path is
// already there.
TEST_F(WinFileOps, CreateDirectoryAndItsErrors) {
  fs::create_directory(mFolder / "d");
  EXPECT_FALSE(win::CreateDirectory(W("d")));
  EXPECT_TRUE(win::CreateDirectory(W("e")));
  EXPECT_TRUE(fs::is_directory(mFolder / "e"));
  try {
    win::CreateDirectory(W("missing/child"));
    FAIL() << "no error";
  } catch (const win::FileError_t& e) {
    EXPECT_EQ(e.Line(), 562);
    EXPECT_EQ(e.File(), "libs/WIN/mac/impl/WIN_Utilities");
    EXPECT_EQ(e.Path(), W("missing/child"));
  }
  EXPECT_TRUE(win::CreateDirectoryEx(W("missing/child/grand")));
  EXPECT_TRUE(fs::is_directory(mFolder / "missing/child/grand"));
  EXPECT_FALSE(win::CreateDirectoryEx(W("missing/child/grand")));
}

TEST_F(WinFileOps, CreateDirectoryExFailureIsAnErrorNotAnAlert) {
  // A plain file stands where a parent folder is needed, so the path cannot be created.
  Write("file", "x");
  try {
    win::CreateDirectoryEx(W("file/sub"));
    FAIL() << "no error";
  } catch (const win::FileError_t& e) {
    EXPECT_EQ(e.Line(), 636);
    EXPECT_EQ(e.Path(), W("file/sub"));
  }
  const std::string box = glo::Blackbox().CurrentText();
  // The log is shared by the whole process and may hold earlier entries of the same kind, so the
  // last one is taken.
  const size_t at = box.rfind("CreateDirectory Failed with error ");
  ASSERT_NE(at, std::string::npos);
  // "<errno>, '<description> / ' for path: <path>"
  const std::string entry = box.substr(at);
  EXPECT_NE(entry.find(std::to_string(EEXIST) + ", '" + std::strerror(EEXIST) + " / ' for path: " + P("file/sub")),
            std::string::npos)
      << entry;
}

TEST_F(WinFileOps, RemoveFileAndRemoveFiles) {
  fs::create_directory(mFolder / "dir");
  EXPECT_FALSE(win::RemoveFile(W("dir")));
  EXPECT_TRUE(fs::is_directory(mFolder / "dir"));
  EXPECT_FALSE(win::RemoveFile(W("missing")));

  // The extension works with or without its dot and in either case. Only the last extension of a
  // file in the folder itself counts, so c.gpx.bak and sub/d.gpx stay. The files are written again
  // for each round.
  for (const char* ext : {"GPX", ".gpx"}) {
    for (const char* name : {"f/a.gpx", "f/b.GPX", "f/c.gpx.bak", "f/sub/d.gpx"}) Write(name, "x");
    EXPECT_TRUE(win::RemoveFiles(W("f"), base::string::FromUtf8(ext)));
    EXPECT_FALSE(fs::exists(mFolder / "f/a.gpx")) << ext;
    EXPECT_FALSE(fs::exists(mFolder / "f/b.GPX")) << ext;
    EXPECT_TRUE(fs::exists(mFolder / "f/c.gpx.bak")) << ext;
    EXPECT_TRUE(fs::exists(mFolder / "f/sub/d.gpx")) << ext;
  }
}

// Read-only means that the owner's write bit is off. The test looks at the bits and does not try
// to write, so it gives the same result for root.
TEST_F(WinFileOps, LockedFlagUsesPermissionBits) {
  Write("f", "x");
  EXPECT_FALSE(win::FileIsReadOnly(W("f")));
  win::AddFileAttributes(W("f"), 0);
  EXPECT_FALSE(win::FileIsReadOnly(W("f")));
  win::AddFileAttributes(W("f"), win::gcFileAttributeReadOnly);
  EXPECT_TRUE(win::FileIsReadOnly(W("f")));
  EXPECT_EQ(fs::status(mFolder / "f").permissions() & fs::perms::owner_write, fs::perms::none);
  win::StripFileAttributes(W("f"), win::gcFileAttributeReadOnly);
  EXPECT_FALSE(win::FileIsReadOnly(W("f")));
  win::AddFileAttributes(W("f"), win::gcFileAttributeReadOnly);
  win::MakeFileWritable(W("f"));
  EXPECT_FALSE(win::FileIsReadOnly(W("f")));
  win::AddFileAttributes(W("f"), win::gcFileAttributeReadOnly);
  // Passing the attribute here strips it first, so a file that is still read-only can be removed
  // in one call.
  EXPECT_TRUE(win::RemoveFile(W("f"), win::gcFileAttributeReadOnly));
  EXPECT_FALSE(fs::exists(mFolder / "f"));
  EXPECT_FALSE(win::FileIsReadOnly(W("missing")));
}

// Empty means that no file lies at any depth: nested empty folders still count as empty, while one
// file of zero bytes does not.
TEST_F(WinFileOps, IsDirectoryEmptyLooksAtEveryDepth) {
  fs::create_directories(mFolder / "e/only/empty");
  EXPECT_TRUE(win::IsDirectoryEmpty(W("e")));
  EXPECT_TRUE(win::IsDirectoryEmpty(W("e/")));
  Write("e/only/empty/file", "");
  EXPECT_FALSE(win::IsDirectoryEmpty(W("e")));
}

TEST_F(WinFileOps, RemoveFolderAndContentsStaysInsideTheTree) {
  Write("outside/keep.txt", "keep");
  for (int form = 0; form < 3; ++form) {
    Write("tree/a.bin", std::string(10, 'a'));
    Write("tree/sub/b.bin", std::string(20, 'b'));
    // The link points out of the tree. A removal that followed it would delete keep.txt, which is
    // checked after each of the three call forms.
    fs::create_directory_symlink(mFolder / "outside", mFolder / "tree/sub/link");
    FakeProgress_t progress;
    if (form == 0) {
      win::RemoveFolderAndContents(W("tree"));
    } else if (form == 1) {
      win::RemoveFolderAndContents(W("tree"), win::gcFileAttributeReadOnly, &progress);
      // Two files and the link itself (its size is the length of its target text).
      EXPECT_EQ(progress.total, 30u + P("outside").size());
    } else {
      // A null progress pointer is accepted and nothing is reported.
      win::RemoveFolderAndContents(W("tree"), 0, static_cast<FakeProgress_t*>(nullptr));
    }
    EXPECT_FALSE(fs::exists(mFolder / "tree")) << form;
    EXPECT_EQ(Read("outside/keep.txt"), "keep") << form;
  }
  // A link standing for the folder itself goes, its target stays.
  fs::create_directory_symlink(mFolder / "outside", mFolder / "alias");
  win::RemoveFolderAndContents(W("alias"), 0, static_cast<FakeProgress_t*>(nullptr));
  // fs::exists follows links, so is_symlink is needed to see whether the link itself is gone.
  EXPECT_FALSE(fs::is_symlink(mFolder / "alias"));
  EXPECT_EQ(Read("outside/keep.txt"), "keep");
  // A folder that does not exist is no error.
  win::RemoveFolderAndContents(W("no-such-folder"));
}

// Each file is reported once with its full size, and the folders add nothing: 5 + 7 = 12 in two
// calls.
TEST_F(WinFileOps, RemoveFolderReportsEachFileSize) {
  Write("t/a", std::string(5, 'a'));
  Write("t/s/b", std::string(7, 'b'));
  FakeProgress_t progress;
  win::RemoveFolderAndContents(W("t"), 0, &progress);
  EXPECT_EQ(progress.total, 12u);
  EXPECT_EQ(progress.calls, 2);
}

TEST_F(WinFileOps, MoveAcrossFileSystems) {
  struct stat here {}, shm {};
  // Equal device numbers mean one file system, where a plain rename would do and the copy path
  // would not be used.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(mFolder.c_str(), &here) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm (the forced copy path is tested in base)";
  }
  Write("tree/a/b.txt", "b");
  // Five hours back, so that a copy stamped with the current time would be noticed.
  fs::last_write_time(mFolder / "tree/a/b.txt", fs::file_time_type::clock::now() - std::chrono::hours(5));
  // Read back from the file, since the file system may store times more coarsely than the clock
  // gives them.
  const auto when = fs::last_write_time(mFolder / "tree/a/b.txt");
  const std::string away = "/dev/shm/winfile-move-" + std::to_string(::getpid());
  const std::wstring wAway = base::string::FromUtf8(away);
  ASSERT_TRUE(win::MoveFile(W("tree"), wAway));
  EXPECT_FALSE(fs::exists(mFolder / "tree"));
  EXPECT_TRUE(fs::exists(away + "/a/b.txt"));
  EXPECT_EQ(fs::last_write_time(away + "/a/b.txt"), when);
  ASSERT_TRUE(win::MoveFile(wAway, W("back")));
  EXPECT_FALSE(fs::exists(away));
  EXPECT_EQ(Read("back/a/b.txt"), "b");
  Write("taken", "t");
  EXPECT_FALSE(win::MoveFile(W("back"), W("taken")));
}

TEST_F(WinFileOps, ReplaceAndRename) {
  Write("p", "same");
  // Source and target are one file here. Clearing the target first would destroy the source, so
  // this case must leave the file alone.
  EXPECT_TRUE(win::ReplaceFile(W("p"), W("p")));
  EXPECT_EQ(Read("p"), "same");
  Write("q", "old");
  EXPECT_TRUE(win::ReplaceFile(W("p"), W("q")));
  EXPECT_EQ(Read("q"), "same");
  EXPECT_FALSE(fs::exists(mFolder / "p"));
  EXPECT_TRUE(win::RenameFile(W("q"), W("r")));
  // q has just been renamed away, so the source is missing and r stays.
  EXPECT_FALSE(win::RenameFile(W("q"), W("r")));
}

// The target may go only when there is something to put in its place.
TEST_F(WinFileOps, ReplaceFromAMissingSourceKeepsTheTarget) {
  Write("kept", "the only copy");
  EXPECT_FALSE(win::ReplaceFile(W("missing"), W("kept")));
  ASSERT_TRUE(fs::exists(mFolder / "kept"));
  EXPECT_EQ(Read("kept"), "the only copy");
}

// Missing files give size 0 and date 0 instead of an exception. DirectorySize includes
// sub-folders: 50 + 25 = 75.
TEST_F(WinFileOps, SizesAndDates) {
  Write("a", std::string(100, 'a'));
  Write("d/b", std::string(50, 'b'));
  Write("d/e/c", std::string(25, 'c'));
  EXPECT_EQ(win::FileSize(W("a")), 100u);
  EXPECT_EQ(win::FileSize(W("missing")), 0u);
  EXPECT_EQ(win::DirectorySize(W("d")), 75u);
  EXPECT_EQ(win::FileModificationDate(W("missing")).Seconds(), 0);

  const glo::Time_t when(2015, 1, 14, 15, 42, 4);
  EXPECT_TRUE(win::SetFileWriteTimeStamp(W("a"), when));
  EXPECT_EQ(win::FileModificationDate(W("a")), when);
  // The creation time cannot be set here, and the function says so with false.
  EXPECT_FALSE(win::SetFileCreationTimeStamp(W("a"), when));
  EXPECT_TRUE(win::CloneTimeStamps(W("a"), W("d/b")));
  EXPECT_EQ(win::FileModificationDate(W("d/b")), when);

  EXPECT_EQ(win::MostRecentlyEditedFile({}), L"");
  // Neither file exists, so there is no candidate to return.
  EXPECT_EQ(win::MostRecentlyEditedFile({W("x"), W("y")}), L"");
  EXPECT_EQ(win::MostRecentlyEditedFile({W("a"), W("d/b")}), W("d/b"));  // equal: the later wins
  EXPECT_TRUE(win::SetFileWriteTimeStamp(W("d/e/c"), glo::Time_t(2016, 1, 1)));
  EXPECT_EQ(win::MostRecentlyEditedFile({W("d/e/c"), W("a"), W("missing")}), W("d/e/c"));

  win::TouchFile(W("new"));
  EXPECT_TRUE(win::FileExists(W("new")));
  win::TouchFile(W("a"));
  EXPECT_GT(win::FileModificationDate(W("a")), when);
}

TEST_F(WinFileOps, FreeSpace) {
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(mFolder.c_str(), &vfs), 0);
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
  const double expected = static_cast<double>(vfs.f_bavail) * vfs.f_frsize;
  const double got = static_cast<double>(win::GetFreeDiskSpace(W("not-yet-there")));
  // Other processes may write between the two measurements, hence the margin of 64 MiB. The
  // capacity does not change that way and is compared exactly.
  EXPECT_NEAR(got, expected, 64.0 * 1024 * 1024);
  EXPECT_EQ(win::GetDiskCapacity(W("")), static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize);
  EXPECT_GT(win::GetUsedDiskSpace(W("")), 0u);
  try {
    // The file itself need not exist, but its folder must, and the exception names that folder.
    win::GetFreeDiskSpacePath(W("no/such/file"));
    FAIL() << "no error";
  } catch (const fil::FileNotFound_t& e) {
    EXPECT_EQ(e.Line(), 827);
    EXPECT_EQ(e.Path(), W("no/such"));
  }
  EXPECT_THROW(win::GetDiskCapacity(W("no/such/file")), fil::FileNotFound_t);
  // The last two amounts add up: 50 + 60 covers 100, but 50 + 0 does not.
  EXPECT_TRUE(win::detail::SufficientSpace(100, 50, 60));
  EXPECT_FALSE(win::detail::SufficientSpace(100, 50, 0));
  Write("big", "x");
  EXPECT_TRUE(win::SufficientSpaceOnVolume(1, W("big")));
  EXPECT_FALSE(win::SufficientSpaceOnVolume(~0ull, W("big")));
  // Here a missing folder gives false, unlike the exceptions from GetDiskCapacity and
  // GetFreeDiskSpacePath.
  EXPECT_FALSE(win::SufficientSpaceOnVolume(1, W("no/such/file")));
}

TEST_F(WinFileOps, RecursiveFindFileOrder) {
  Write("F/x", "");
  Write("F/y", "");
  Write("F/A/a", "");
  Write("F/B/b", "");
  Write("F/Backups.backupdb/z", "");
  // The rule: sub-folder results go to the front, in reverse enumeration order, then
  // the folder's own files in enumeration order.
  std::list<std::wstring> expected;
  // The order of a folder listing is up to the file system, so the expected list is built from the
  // same enumeration. Nothing may be written to F between this loop and the search.
  for (win::FoundFile_t f(W("F/*")); f.IsValid(); ++f) {
    if (f.Name() == L"Backups.backupdb") continue;
    if (f.IsDirectory()) {
      expected.push_front(W("F/") + f.Name() + L"/" + (f.Name() == L"A" ? L"a" : L"b"));
    } else {
      expected.push_back(W("F/") + f.Name());
    }
  }
  EXPECT_EQ(win::RecursiveFindFile(W("F/"), glo::Optional_t<std::wstring>(), 2, win::SystemFolderNameIgnores()),
            expected);
  // A depth of 1 covers only the folder's own files, x and y.
  auto top = win::RecursiveFindFile(W("F/"), glo::Optional_t<std::wstring>(), 1, {});
  EXPECT_EQ(top.size(), 2u);
  // The upper-case ending shows that the extension filter ignores case.
  Write("F/A/clip.MP4", "");
  auto mp4 = win::RecursiveFindFile(W("F/"), glo::Optional_t<std::wstring>(std::wstring(L".mp4")), 5, {});
  EXPECT_EQ(mp4, std::list<std::wstring>{W("F/A/clip.MP4")});
}

TEST_F(WinFileOps, RecursiveFindFileNeverGoesRoundALinkLoop) {
  Write("T/a.cwt", "");
  Write("T/sub/b.cwt", "");
  // The link leads back to T itself. With a depth of 50, a search that followed it would return
  // the same files many times over.
  fs::create_directory_symlink("../T", mFolder / "T/again");
  auto found = win::RecursiveFindFile(W("T/"), glo::Optional_t<std::wstring>(std::wstring(L".cwt")), 50, {});
  found.sort();
  EXPECT_EQ(found, (std::list<std::wstring>{W("T/a.cwt"), W("T/sub/b.cwt")}));
}

TEST(WinFileNames, RemoveInvalidFilenameCharacters) {
  EXPECT_EQ(win::RemoveInvalidFilenameCharacters(L"a:b/c"), L"abc");
  EXPECT_EQ(win::RemoveInvalidFilenameCharacters(L"a:b/c", L'_'), L"a_b_c");
  EXPECT_EQ(win::RemoveInvalidFilenameCharacters(L"<>?*:\"/\\|ok"), L"ok");
  // The replacement must be a valid character itself; otherwise the process ends.
  EXPECT_DEATH(win::RemoveInvalidFilenameCharacters(L"a", L'*'), "");
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Builds the start of a bitmap file: the letters BM, the file size at byte 2 and the pixel offset
// at byte 10, lowest byte first, so 54 is stored as 54, 0, 0, 0. The stated values are independent
// of the real length, which lets a test make them disagree. actual must be at least 14.
std::vector<uint8_t> Bitmap(uint32_t fileSize, uint32_t offset, size_t actual) {
  std::vector<uint8_t> b(actual, 0x55);
  b[0] = 'B';
  b[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    b[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
    b[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return b;
}

TEST_F(WinFileOps, OpenBitmap) {
  std::vector<uint8_t> header, pixels;
  WriteBytes(P("ok.bmp"), Bitmap(70, 54, 70));
  win::OpenBitmap(W("ok.bmp"), header, pixels);
  // The header is what lies between the 14-byte file header and the pixel offset, 54 - 14 = 40;
  // the pixels are the rest, 70 - 54 = 16.
  EXPECT_EQ(header.size(), 40u);
  EXPECT_EQ(pixels.size(), 16u);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // The line number carried by the exception, which tells which of the checks refused the file.
    uint16_t line;
  };
  std::vector<uint8_t> notBm = Bitmap(70, 54, 70);
  notBm[0] = 'X';
  const Case cases[] = {
      {"short.bmp", {'B', 'M', 0, 0}, 1004},
      {"notbm.bmp", notBm, 1004},
      {"offset-inside-header.bmp", Bitmap(70, 4, 70), 1015},  // would underflow
      {"offset-past-end.bmp", Bitmap(70, 0x7FFFFFF0, 70), 1015},
      {"size-below-offset.bmp", Bitmap(20, 54, 70), 1025},
      {"truncated.bmp", Bitmap(200, 54, 70), 1025},
  };
  for (const Case& c : cases) {
    WriteBytes(P(c.name), c.bytes);
    try {
      win::OpenBitmap(W(c.name), header, pixels);
      // Does not end the test, so the remaining files are still tried.
      ADD_FAILURE() << c.name << " accepted";
    } catch (const base::file::Exception_t& e) {
      EXPECT_EQ(e.Line(), c.line) << c.name;
      EXPECT_EQ(e.Path(), W(c.name));
    }
  }
}

// The target is replaced as a whole and not merged, so its old file is gone.
TEST_F(WinFileOps, CopyBundle) {
  Write("bundle/Contents/info", "new");
  Write("target/old", "old");
  win::CopyBundle(W("bundle"), W("target"));
  EXPECT_EQ(Read("target/Contents/info"), "new");
  EXPECT_FALSE(fs::exists(mFolder / "target/old"));
  try {
    win::CopyBundle(W("missing"), W("target2"));
    FAIL() << "no error";
  } catch (const base::except::Exception_t& e) {
    EXPECT_EQ(e.Line(), 712);
    EXPECT_EQ(e.Message(), L"There was a problem opening the file to be transferred to the device.");
  }
}

TEST_F(WinFileOps, EnsureValidPathAndStreams) {
  EXPECT_THROW(win::EnsureValidPath(W("nofolder"), L"/x/y"), win::FileError_t);
  fs::create_directory(mFolder / "base");
  // The last component is taken as a file name: x and y become folders, while file.txt is left for
  // the stream below to create.
  win::EnsureValidPath(W("base"), L"/x/y/file.txt");
  EXPECT_TRUE(fs::is_directory(mFolder / "base/x/y"));
  {
    // The inner block destroys the stream, which writes out the buffered text before the file is
    // read.
    auto out = win::CreateOutputFileStream(W("base/x/y/file.txt"));
    ASSERT_TRUE(out->good());
    *out << "text";
  }
  auto in = win::CreateInputFileStream(W("base/x/y/file.txt"));
  std::string word;
  *in >> word;
  EXPECT_EQ(word, "text");
  // A missing file gives a stream in the failed state, so callers must test it before they read.
  EXPECT_TRUE(win::CreateInputFileStream(W("missing"))->fail());
}

}  // namespace win_file_ops_test
