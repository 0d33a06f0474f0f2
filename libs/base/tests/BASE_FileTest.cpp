/*
 * Runs the path, file manager, search and attribute functions against real files. Tests based on
 * BaseFile work in a temporary folder: they lay out files with Write, call the library with wide
 * paths from W, and compare contents and folder listings afterwards. The BasePath and
 * BaseFileNames tests work on text alone and touch no disk. Many checks compare the complete
 * listing, so that a leftover backup or partial copy fails the test as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "BASE_File.h"
#include "BASE_FileAttributes.h"
#include "BASE_FileFound.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "TLX_TestFolder.h"

namespace base_filetest {

namespace fs = std::filesystem;
namespace bf = base::file;

class BaseFile : public tlx::test::TempFolderTest_t {
 protected:
  BaseFile() : TempFolderTest_t("basefile-") {}

  std::wstring W(const std::string& relative) const { return PathOf(relative); }
  void Write(const std::string& relative, const std::string& content) const { MakeTextFile(relative, content); }
  std::string Read(const std::string& relative) const { return ReadTextFile(relative); }
  // Lists the top level only, dot files included. Directory order is unspecified, so the names are
  // sorted to make exact comparison possible.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(mFolder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(BasePath, SplitsIntoFolderBaseAndExtension) {
  // Only the last dot starts the extension, so "clip.tar.mp4" splits into "clip.tar" and ".mp4".
  // The folder part keeps its closing slash, which lets the parts be joined again without adding
  // one.
  const bf::Path_t p(L"/a/b/clip.tar.mp4");
  EXPECT_EQ(p.Prefix(), L"");
  EXPECT_EQ(p.Folder(), L"/a/b/");
  EXPECT_EQ(p.BaseName(), L"clip.tar");
  EXPECT_EQ(p.Extension(), L".mp4");
  EXPECT_EQ(p.Full(), L"/a/b/clip.tar.mp4");
  EXPECT_EQ(p.BaseExtension(), L"clip.tar.mp4");
  // The same last-dot rule makes a leading dot start the extension, which leaves the base name
  // empty.
  const bf::Path_t dotfile(L"/home/.profile");
  EXPECT_EQ(dotfile.BaseName(), L"");
  EXPECT_EQ(dotfile.Extension(), L".profile");
  const bf::Path_t bare(L"name");
  EXPECT_EQ(bare.Folder(), L"");
  EXPECT_EQ(bare.BaseName(), L"name");
  EXPECT_EQ(bare.Extension(), L"");
}

TEST(BasePath, LastPathComponent) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/a/b/clip.tar.mp4", L"clip.tar.mp4"}, {L"/a/b/", L"b"}, {L"/", L"/"}, {L"b/", L"/"}, {L"x", L"x"}};
  for (const auto& [path, last] : cases) EXPECT_EQ(bf::Path_t(path).LastPathComponent(), last) << path;
}

TEST(BasePath, NormalizeAndBackslashes) {
  EXPECT_EQ(bf::BackslashFreePath(L"a\\b\\c"), L"a/b/c");
  // The two leading backslashes that mark a network share stay; later ones become slashes.
  EXPECT_EQ(bf::BackslashFreePath(L"\\\\server\\share"), L"\\\\server/share");
  // Backslashes turn into slashes, "." parts vanish and runs of slashes shrink to one:
  // "c/././d///e" ends as "c/d/e".
  EXPECT_EQ(bf::NormalizePath(L"\\a\\.\\b//c/././d///e"), L"/a/b/c/d/e");
  EXPECT_EQ(bf::NormalizePath(L"\\\\srv\\x//y"), L"\\\\srv/x/y");
}

// A counter is recognized only as white space followed by a number in parentheses at the end of
// the base name. "clip(2)" lacks the space, (0) is no counter, and 99999999999 does not fit 32
// bits, so these get a fresh " (2)". A tab before the counter comes back as a space, and a leading
// folder is dropped from the result.
TEST(BaseFileNames, IncrementFileName) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"clip.mp4", L"clip (2).mp4"},           {L"clip (2).mp4", L"clip (3).mp4"},
      {L"clip(2).mp4", L"clip(2) (2).mp4"},     {L"clip (0).mp4", L"clip (0) (2).mp4"},
      {L"/some/folder/a (9)", L"a (10)"},       {L"clip\t(4).mp4", L"clip (5).mp4"},
      {L"x (99999999999).t", L"x (99999999999) (2).t"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(bf::IncrementFileName(in), out) << in;
}

TEST_F(BaseFile, UniqueFileNameSkipsTakenNames) {
  Write("clip.mp4", "1");
  Write("clip (2).mp4", "2");
  // Both "clip.mp4" and number 2 are taken, so 3 is the first free one. The result is a bare name
  // without the folder.
  EXPECT_EQ(bf::UniqueFileName(L"clip.mp4", W("")), L"clip (3).mp4");
  EXPECT_EQ(bf::UniqueFileName(L"free.mp4", W("")), L"free.mp4");
}

TEST_F(BaseFile, ExistsRemoveAndFolders) {
  Write("f.txt", "x");
  fs::create_directory(mFolder / "d");
  EXPECT_TRUE(bf::Exists(W("f.txt")));
  // Exists answers for files only; a folder needs DirectoryExists.
  EXPECT_FALSE(bf::Exists(W("d")));
  EXPECT_TRUE(bf::DirectoryExists(W("d")));
  // True here does not mean that something was removed: a folder is left alone, and a missing path
  // below succeeds too.
  EXPECT_TRUE(bf::Remove(W("d")));  // folders are never removed by it
  EXPECT_TRUE(fs::is_directory(mFolder / "d"));
  EXPECT_TRUE(bf::Remove(W("f.txt")));
  EXPECT_FALSE(fs::exists(mFolder / "f.txt"));
  EXPECT_TRUE(bf::Remove(W("missing")));

  EXPECT_TRUE(bf::CreateDirectory(W("p/q/r")));
  EXPECT_TRUE(fs::is_directory(mFolder / "p/q/r"));
  // Creates the folders above the last component but not the file itself, so a caller can open it
  // for writing next.
  bf::EnsureValidPath(W("s/t/file.bin"));
  EXPECT_TRUE(fs::is_directory(mFolder / "s/t"));
  EXPECT_FALSE(fs::exists(mFolder / "s/t/file.bin"));

  Write("p/q/r/inner.txt", "y");
  EXPECT_TRUE(bf::RemoveDirectory(W("p")));
  EXPECT_FALSE(fs::exists(mFolder / "p"));
  // Removing a folder that is already gone counts as success.
  EXPECT_TRUE(bf::RemoveDirectory(W("p")));
}

TEST_F(BaseFile, RemoveDirectoryDoesNotFollowLinksOutOfTheTree) {
  Write("outside/keep.txt", "keep");
  Write("tree/file.txt", "x");
  fs::create_directory_symlink(mFolder / "outside", mFolder / "tree/link");
  // The link itself goes with the tree, while the folder it points to keeps its file.
  EXPECT_TRUE(bf::RemoveDirectory(W("tree")));
  EXPECT_FALSE(fs::exists(mFolder / "tree"));
  EXPECT_EQ(Read("outside/keep.txt"), "keep");
}

TEST_F(BaseFile, CopyReplacesAndLeavesNoBackup) {
  Write("src.txt", "new");
  Write("dst.txt", "old");
  EXPECT_TRUE(bf::Copy(W("src.txt"), W("dst.txt")));
  EXPECT_EQ(Read("dst.txt"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst.txt", "src.txt"}));

  // A missing source must not cost the existing destination its contents.
  EXPECT_FALSE(bf::Copy(W("missing"), W("dst.txt")));
  EXPECT_EQ(Read("dst.txt"), "new");

  Write("folder/a/b.txt", "b");
  EXPECT_TRUE(bf::Copy(W("folder"), W("copy")));
  EXPECT_EQ(Read("copy/a/b.txt"), "b");
}

TEST_F(BaseFile, FileCopyLeavesAFolderInItsPlace) {
  // A file copied where a folder stands fails and the folder keeps its contents; a
  // folder still replaces an older copy of itself.
  Write("src.txt", "new");
  Write("dst.txt/inside.txt", "kept");
  EXPECT_FALSE(bf::Copy(W("src.txt"), W("dst.txt")));
  EXPECT_EQ(Read("dst.txt/inside.txt"), "kept");
  // The refused copy leaves no renamed folder or backup behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst.txt", "src.txt"}));

  Write("folder/a.txt", "a");
  Write("copy/old.txt", "old");
  EXPECT_TRUE(bf::Copy(W("folder"), W("copy")));
  EXPECT_EQ(Read("copy/a.txt"), "a");
  // The old folder is replaced, not merged: a file that exists only in the older copy is gone.
  EXPECT_FALSE(fs::exists(mFolder / "copy/old.txt"));
}

TEST_F(BaseFile, CopyReplacesAFileWhoseNameIsNearTheLengthLimit) {
  // The dated backup name is 29 bytes longer than the destination's; for a name close
  // to the system's limit of 255 bytes it must still fit, or the file could never be
  // replaced. Three-byte characters check that a shortened name stays whole text.
  std::string longName;
  for (int i = 0; i < 80; ++i) longName += "\xE5\x86\x99";  // 240 bytes
  // 240 + 4 = 244 bytes is a legal name, but 29 more make 273, beyond the limit of 255.
  longName += ".png";
  Write("src.txt", "new");
  Write(longName, "old");
  EXPECT_TRUE(bf::Copy(W("src.txt"), W(longName)));
  EXPECT_EQ(Read(longName), "new");
  // std::string compares bytes as unsigned values, so the name starting with 0xE5 sorts after
  // "src.txt".
  EXPECT_EQ(Names(), (std::vector<std::string>{"src.txt", longName}));
}

TEST_F(BaseFile, FailedCopyRestoresTheOldDestination) {
  // Reading this file fails with an I/O error (also for root), so the copy fails after
  // the old destination has been moved aside.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
  Write("dst.txt", "old");
  EXPECT_FALSE(bf::Copy(L"/proc/self/mem", W("dst.txt")));
  EXPECT_EQ(Read("dst.txt"), "old");
  // The old file is back under its own name, with neither the backup nor a partial copy beside it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst.txt"}));
}

TEST_F(BaseFile, CopyKeepsModificationTime) {
  Write("src.txt", "x");
  // Two days back, so that a copy stamped with the current time cannot match by chance.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(mFolder / "src.txt", when);
  ASSERT_TRUE(bf::Copy(W("src.txt"), W("dst.txt")));
  EXPECT_EQ(fs::last_write_time(mFolder / "dst.txt"), when);
}

TEST_F(BaseFile, MoveAcrossFileSystemsCopiesAndRemovesTheSource) {
  Write("tree/a/b.txt", "b");
  std::string error;
  // Source and target share one temporary folder, so the test needs no second file system.
  ASSERT_TRUE(bf::platform::MoveItem((mFolder / "tree").string(), (mFolder / "moved").string(), &error, true))
      << error;
  EXPECT_FALSE(fs::exists(mFolder / "tree"));
  EXPECT_EQ(Read("moved/a/b.txt"), "b");
  EXPECT_TRUE(bf::Move(W("moved"), W("again")));
  EXPECT_EQ(Read("again/a/b.txt"), "b");
  Write("taken", "t");
  EXPECT_FALSE(bf::Move(W("again"), W("taken")));  // never replaces
  EXPECT_EQ(Read("taken"), "t");
}

TEST_F(BaseFile, FoundFileMatchesWildcardsWithoutCase) {
  // The pattern has to cover the whole name, so "a.txt.bak" drops out, while dot files and folders
  // with a fitting name are reported.
  Write("a.txt", "12345");
  Write("B.TXT", "1");
  Write("a.txt.bak", "");
  Write(".hidden.txt", "");
  fs::create_directory(mFolder / "sub.txt");
  std::vector<std::wstring> names;
  // The search is on its first match right after construction; IsValid turns false once the
  // matches are used up.
  for (bf::FoundFile_t f(W("*.TxT")); f.IsValid(); ++f) {
    names.push_back(f.Name());
    if (f.Name() == L"a.txt") {
      EXPECT_EQ(f.Size(), 5);
      EXPECT_FALSE(f.IsDirectory());
      // Counted in seconds since 1970, 1e9 falls in September 2001, so a file made just now lies
      // well above it.
      EXPECT_GT(f.ModificationDate(), 1e9);
      // Asserted first because value() on an empty optional would throw.
      ASSERT_TRUE(f.CreationDate().has_value());
      EXPECT_GT(f.CreationDate().value(), 1e9);
    }
    if (f.Name() == L"sub.txt") {
      EXPECT_TRUE(f.IsDirectory());
    }
  }
  std::sort(names.begin(), names.end());
  // Sorted by character code: "." comes before capitals, and capitals before small letters.
  EXPECT_EQ(names, (std::vector<std::wstring>{L".hidden.txt", L"B.TXT", L"a.txt", L"sub.txt"}));

  EXPECT_TRUE(bf::detail::MatchesWildcard(L"Clip01.MP4", L"clip??.mp4"));
  // Each "?" stands for exactly one character, and "Clip1" has only one after "Clip".
  EXPECT_FALSE(bf::detail::MatchesWildcard(L"Clip1.MP4", L"clip??.mp4"));
  // Ignoring case extends beyond ASCII letters.
  EXPECT_TRUE(bf::detail::MatchesWildcard(L"ÄBC", L"äb*"));
  // A folder that does not exist gives an empty search instead of an error.
  bf::FoundFile_t none(W("nothere/*"));
  EXPECT_FALSE(none.IsValid());
}

TEST_F(BaseFile, RecursiveFindFileOrderAndDepth) {
  Write("a.mp4", "");
  Write("b.txt", "");
  Write("sub/c.MP4", "");
  Write("sub/deeper/d.mp4", "");
  Write("skip/e.mp4", "");
  const base::containers::optional<std::wstring> ext(std::wstring(L".MP4"));
  // Depth 1 searches the named folder alone. The extension is compared without case, so ".MP4"
  // finds "a.mp4".
  auto top = bf::RecursiveFindFile(W(""), ext, 1, {});
  EXPECT_EQ(std::vector<std::wstring>(top.begin(), top.end()), std::vector<std::wstring>{W("a.mp4")});
  // Depth 2 adds "sub" but not "sub/deeper", and the folder named "skip" is left out, which leaves
  // two files.
  auto two = bf::RecursiveFindFile(W(""), ext, 2, {L"skip"});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two.front(), W("sub/c.MP4"));  // sub-folders before the top folder's files
  EXPECT_EQ(two.back(), W("a.mp4"));
  // Without an extension every file counts, and depth 9 reaches all five.
  auto all = bf::RecursiveFindFile(W(""), {}, 9, {});
  EXPECT_EQ(all.size(), 5u);
}

TEST_F(BaseFile, RecursiveFindFileFollowsLinksButNeverGoesRound) {
  // A gauge folder holding a link to one above it: each file is found once, not once per
  // level up to the depth limit (two such links made the search run for hours); a link
  // to a folder elsewhere is still followed.
  Write("g/a.cwg", "");
  Write("g/sub/b.cwg", "");
  Write("elsewhere/c.cwg", "");
  // A relative target is resolved from the folder that holds the link, so ".." in "g/sub" leads
  // back to "g" and closes a loop.
  fs::create_directory_symlink("..", mFolder / "g/sub/up");
  fs::create_directory_symlink(mFolder / "elsewhere", mFolder / "g/linked");
  auto found = bf::RecursiveFindFile(W("g"), std::wstring(L".cwg"), 50, {});
  std::vector<std::wstring> names(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  // The file behind the link is reported under the link's path, not under "elsewhere".
  EXPECT_EQ(names, (std::vector<std::wstring>{W("g/a.cwg"), W("g/linked/c.cwg"), W("g/sub/b.cwg")}));
}

TEST_F(BaseFile, EnumerateSubFoldersFollowsLinks) {
  fs::create_directories(mFolder / "x");
  fs::create_directories(mFolder / "y");
  Write("f", "");
  fs::create_directory_symlink(mFolder / "x", mFolder / "lx");
  auto folders = bf::EnumerateSubFolders(W(""));
  std::sort(folders.begin(), folders.end());
  // The link to a folder is listed under its own name; the plain file "f" is left out.
  EXPECT_EQ(folders, (std::vector<std::wstring>{W("lx"), W("x"), W("y")}));
  EXPECT_TRUE(bf::EnumerateSubFolders(W("none")).empty());
}

TEST_F(BaseFile, ExtendedAttributes) {
  Write("f", "");
  const std::string path = (mFolder / "f").string();
  NSFileManager_Talvex::writeFileAttribute("com.talvex.test", "value", path);
  char probe[16];
  // Reads the attribute directly, with the "user." prefix that Linux requires for such names, to
  // tell a file system without support from a failing library call.
  if (::getxattr(path.c_str(), "user.com.talvex.test", probe, sizeof probe) < 0) {
    GTEST_SKIP() << "no user extended attributes on this file system";
  }
  EXPECT_EQ(NSFileManager_Talvex::valueForFileAttribute("com.talvex.test", path), "value");
  EXPECT_EQ(NSFileManager_Talvex::valueForFileAttribute("missing", path), std::nullopt);
  NSFileManager_Talvex::writeFileAttribute("empty", "", path);
  // An attribute with an empty value reads like one that was never written, so callers cannot tell
  // the two apart.
  EXPECT_EQ(NSFileManager_Talvex::valueForFileAttribute("empty", path), std::nullopt);
  NSFileManager_Talvex::writeFileAttribute("long", std::string(300, 'x'), path);
  // A value of 300 bytes gives nothing instead of a shortened text, while the 255 bytes below come
  // back whole.
  EXPECT_EQ(NSFileManager_Talvex::valueForFileAttribute("long", path), std::nullopt);
  NSFileManager_Talvex::writeFileAttribute("max", std::string(255, 'y'), path);
  EXPECT_EQ(NSFileManager_Talvex::valueForFileAttribute("max", path), std::string(255, 'y'));
}

TEST_F(BaseFile, AccessTest) {
  Write("f", "");
  EXPECT_TRUE(bf::IsFilePathAccessible((mFolder / "f").string(), R_OK));
  // F_OK asks only whether the path exists.
  EXPECT_FALSE(bf::IsFilePathAccessible((mFolder / "none").string(), F_OK));
}

}  // namespace base_filetest
