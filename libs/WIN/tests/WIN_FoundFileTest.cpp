/*
 * Checks the search for files by pattern and the temporary files that delete themselves. A search
 * stands on its first match once constructed, moves on with ++ and is invalid after the last
 * match. The temporary files lie in the user's temp folder, not in the test's own, so their names
 * must not clash with leftovers, and a link planted there has to be removed by hand.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "WIN_FileTestFolder.h"
#include "WIN_Folders.h"
#include "WIN_FoundFile.h"
#include "WIN_TempFile.h"

namespace win_found_file_test {

namespace fs = std::filesystem;

class WinFoundFile : public win_test::TempFolder {};

std::vector<std::wstring> Names(const std::wstring& pattern) {
  std::vector<std::wstring> names;
  for (win::FoundFile_t f(pattern); f.IsValid(); ++f) names.push_back(f.Name());
  // A folder is listed in no fixed order, so the names are sorted to make them comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(WinFoundFile, WildcardsIgnoreCase) {
  Write("a.txt", "hello");
  Write("a.txt.bak", "");
  Write("Clip01.MP4", "");
  Write("clip1.mp4", "");
  EXPECT_EQ(Names(W("*.TXT")), std::vector<std::wstring>{L"a.txt"});
  // Each question mark stands for exactly one character, so clip1.mp4 with its single digit does
  // not match.
  EXPECT_EQ(Names(W("CLIP??.mp4")), std::vector<std::wstring>{L"Clip01.MP4"});
  EXPECT_EQ(Names(W("clip*")), (std::vector<std::wstring>{L"Clip01.MP4", L"clip1.mp4"}));

  win::FoundFile_t f(W("a.TXT"));
  ASSERT_TRUE(f.IsValid());
  EXPECT_TRUE(f.IsReady());
  EXPECT_EQ(f.Size(), 5u);
  EXPECT_FALSE(f.IsDirectory());
  // The access time is left alone. The modification time becomes 1500000000.7 seconds after f has
  // found the file, so f must not answer with a date remembered from the search.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 700000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, P("a.txt").c_str(), times, 0), 0);
  EXPECT_EQ(f.ModificationDate().Seconds(), 1500000000);  // the fraction is dropped
  ASSERT_TRUE(f.CreationDate().IsKnown());
  EXPECT_GT(f.CreationDate().Value().Seconds(), 0);
  f.Close();
  EXPECT_FALSE(f.IsValid());

  win::MacFoundFile_t mac(P("*.txt"));
  ASSERT_TRUE(mac.IsValid());
  EXPECT_EQ(mac.NSName(), "a.txt");
}

TEST_F(WinFoundFile, LinksAreResolvedForKindAndSize) {
  Write("dir/inner", "12");
  fs::create_directory_symlink(mFolder / "dir", mFolder / "dirlink");
  fs::create_symlink(mFolder / "dir/inner", mFolder / "filelink");
  win::FoundFile_t d(W("dirlink"));
  ASSERT_TRUE(d.IsValid());
  EXPECT_TRUE(d.IsDirectory());
  win::FoundFile_t f(W("filelink"));
  ASSERT_TRUE(f.IsValid());
  // The target holds two bytes; the link's own size would be the length of the path it stores.
  EXPECT_EQ(f.Size(), 2u);
}

TEST_F(WinFoundFile, MissingFolderAndRelativeSearch) {
  win::FoundFile_t none(W("missing/*"));
  EXPECT_FALSE(none.IsValid());
  // Moving on from an invalid search ends the process, which EXPECT_DEATH lets happen in a child.
  EXPECT_DEATH(++none, "");

  Write("here.dat", "");
  const fs::path before = fs::current_path();
  fs::current_path(mFolder);
  EXPECT_EQ(Names(L"*.dat"), std::vector<std::wstring>{L"here.dat"});
  // The current folder belongs to the whole process, so it is put back before the test's folder is
  // removed.
  fs::current_path(before);
}

class WinTempFile : public win_test::TempFolder {};

TEST_F(WinTempFile, NamesAreProcessIdThenGuid) {
  const std::wstring folder = win::TempPath();
  // The time keeps a leftover with the same process id from taking the first name: 1700012345
  // gives the prefix wtf12345-.
  const std::wstring prefix = L"wtf" + std::to_wstring(::time(nullptr) % 100000) + L"-";
  const std::wstring first = folder + prefix + std::to_wstring(::getpid());
  std::wstring second;
  {
    win::SmartTempFile_t a(prefix, 0);
    EXPECT_EQ(a.Path(), first);
    EXPECT_TRUE(fs::exists(base::string::ToUtf8(a.Path())));
    EXPECT_EQ(fs::file_size(base::string::ToUtf8(a.Path())), 0u);
    win::SmartTempFile_t b(prefix, 0);
    second = b.Path();
    // The plain name is taken by the first file, so a GUID of 36 characters, 32 hex digits and 4
    // hyphens, is appended.
    ASSERT_EQ(second.size(), first.size() + 36);
    EXPECT_EQ(second.compare(0, first.size(), first), 0);
    win::SmartTempFile_t c(prefix, L".xml", 0);
    EXPECT_EQ(c.Path().substr(0, first.size() + 4), first + L".xml");
    fs::remove(base::string::ToUtf8(b.Path()));  // gone before the object: no error
  }
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(first)));
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(second)));
  EXPECT_EQ(win::SmartTempFile_t::RootPath(), win::AppTempPath());
}

TEST_F(WinTempFile, APlantedLinkIsNeverFollowed) {
  Write("victim", "keep");
  const std::wstring prefix = L"planted-";
  const std::string planted = base::string::ToUtf8(win::TempPath() + prefix + std::to_wstring(::getpid()));
  // create_symlink fails if the name exists, so a leftover is cleared first.
  fs::remove(planted);
  fs::create_symlink(mFolder / "victim", planted);
  {
    win::SmartTempFile_t file(prefix, 0);
    EXPECT_NE(base::string::ToUtf8(file.Path()), planted);
  }
  EXPECT_EQ(Read("victim"), "keep");
  // Deleting the temporary file must leave the link alone as well as its target.
  EXPECT_TRUE(fs::is_symlink(planted));
  fs::remove(planted);
}

TEST_F(WinTempFile, ListKeepsFilesUntilCleared) {
  win::SmartTempFileList_t list;
  const std::wstring a = list.CreateFile(L"lst", 0);
  const std::wstring b = list.CreateFile(L"lst", 0);
  const std::wstring c = list.CreateFile(L"lst", 0);
  EXPECT_EQ(list.Names(), (std::vector<std::wstring>{a, b, c}));
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  for (const auto& name : {a, b, c}) EXPECT_TRUE(fs::exists(base::string::ToUtf8(name)));
  list.clear();
  for (const auto& name : {a, b, c}) EXPECT_FALSE(fs::exists(base::string::ToUtf8(name)));
  EXPECT_TRUE(list.Names().empty());
}

}  // namespace win_found_file_test
