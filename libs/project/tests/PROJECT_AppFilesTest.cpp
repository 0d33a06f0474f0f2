// The file helpers of the editor: the large-file copy with progress and cancel (bytes
// compared with cmp, dates with stat), the size of a file, and the loading of records
// under a records folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "BASE_FileManager.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFileCopy.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "THR_Cancel.h"
#include "TLX_NamedPipe.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace {

using project_test::Narrow;
using project_test::Wide;
namespace fs = std::filesystem;

// A cancel test that fires at its n-th question.
class CancelAfter_t : public thr::CancelRequestedFunctor_t {
 public:
  explicit CancelAfter_t(int n) : mLeft(n) {}
  bool operator()() const override { return --mLeft <= 0; }

 private:
  mutable std::atomic<int> mLeft;
};

void WriteBytes(const fs::path& path, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 7919) >> 3));
}

double Creation(const fs::path& path) {
  base::file::platform::ItemInfo_t info;
  EXPECT_TRUE(base::file::platform::Stat(path.string(), true, info));
  return info.creation;
}

struct FileCopyFixture : ::testing::Test {
  tlx::test::TempFolder_t folder{"project_copy_"};
  app::FileCopyProgressHolder_t progress;
  thr::CancelRequestedFunctor_t never;
};

TEST_F(FileCopyFixture, CopiesTheBytesCountsThemAndKeepsTheCreationDate) {
  const fs::path source = folder.Path() / "src.bin";
  const fs::path copy = folder.Path() / "out" / "copy.bin";
  fs::create_directories(copy.parent_path());
  WriteBytes(source, 3 * 1048576 + 12345);
  // An old modification time: the copy's creation date must be this one, not "now".
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

  ASSERT_TRUE(app::CopyFile(Wide(source.string()), Wide(copy.string()), progress, never));
  EXPECT_EQ(tlx::test::Spawn({"cmp", "-s", source.string(), copy.string()}), 0);
  const auto reporter = progress.get();
  ASSERT_NE(reporter, nullptr);
  EXPECT_EQ(reporter->bytesDone(), fs::file_size(source));
  EXPECT_EQ(reporter->Completed(), reporter->Total());
  EXPECT_EQ(app::SizeOfFile(Wide(copy.string())), fs::file_size(source));
  EXPECT_DOUBLE_EQ(Creation(copy), Creation(source));
  EXPECT_DOUBLE_EQ(Creation(copy), 1500000000.25);
}

TEST_F(FileCopyFixture, ACancelledCopyLeavesNoFile) {
  const fs::path source = folder.Path() / "src.bin";
  const fs::path copy = folder.Path() / "copy.bin";
  WriteBytes(source, 4 * 1048576);
  CancelAfter_t third(3);  // two chunks go through
  EXPECT_FALSE(app::CopyFile(Wide(source.string()), Wide(copy.string()), progress, third));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(progress.get()->bytesDone(), 2u * 1048576);
}

TEST_F(FileCopyFixture, FailuresAnswerFalse) {
  const fs::path copy = folder.Path() / "copy.bin";
  // A missing source, a source that is a folder, a named pipe (never opened for a read
  // that could block), and a destination in a missing folder.
  EXPECT_FALSE(app::CopyFile(folder.PathOf("missing.bin"), Wide(copy.string()), progress, never));
  EXPECT_FALSE(app::CopyFile(Wide(folder.Path().string()), Wide(copy.string()), progress, never));
  const std::string fifo = (folder.Path() / "pipe.mp4").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  tlx::test::WithinTimeOnPipe(fifo, [&] { EXPECT_FALSE(app::CopyFile(Wide(fifo), Wide(copy.string()), progress, never)); });
  WriteBytes(folder.Path() / "src.bin", 10);
  EXPECT_FALSE(app::CopyFile(folder.PathOf("src.bin"), folder.PathOf("no/such/folder/copy.bin"), progress, never));
  EXPECT_EQ(app::SizeOfFile(folder.PathOf("missing.bin")), 0u);
}

TEST(FileCopyProgress, FilesOf4GiBAndMoreAreCountedInChunks) {
  const uint64_t size = 5ull << 30;
  app::FileCopyProgress_t progress(size);
  EXPECT_EQ(progress.Total(), 5u * 1024);
  progress.addBytes(3ull << 30);
  EXPECT_EQ(progress.bytesDone(), 3ull << 30);
  EXPECT_EQ(progress.Completed(), 3u * 1024);
  progress.addBytes(3ull << 30);
  EXPECT_EQ(progress.bytesDone(), size);
  EXPECT_EQ(progress.Completed(), progress.Total());
  app::FileCopyProgress_t small(1000);
  small.addBytes(999);
  EXPECT_EQ(small.Completed(), 999u);
  EXPECT_EQ(small.Total(), 1000u);
}

TEST_F(FileCopyFixture, AMovieWithoutRecordingDateKeepsItsFingerprintAcrossTheCopy) {
  project_test::Library_t library(folder.Path() / "Library");
  const std::string movie = project_test::MakeMovie(folder.Path() / "cam" / "CLIP.MP4");
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 999999999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, movie.c_str(), times, 0), 0);
  const fs::path copy = folder.Path() / "Library" / "CLIP.MP4";
  ASSERT_TRUE(app::CopyFile(Wide(movie), Wide(copy.string()), progress, never));
  const auto before = RawMovieInfo::initWithMovieFile(Wide(movie));
  const auto after = RawMovieInfo::initWithMovieFile(Wide(copy.string()));
  ASSERT_TRUE(before && after);
  ASSERT_TRUE(before->hash().has_value());
  EXPECT_EQ(before->hash(), after->hash());
}

// ---- Records under a folder ----

void WritePlist(const fs::path& path, const fnd::PlistDictionary_t& d) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(fnd::WritePropertyListFile(path.string(), fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
}

TEST(MovieInfosAtPath, FindsExactlyTheClipsAndProjects) {
  tlx::test::TempFolder_t folder("project_records_");
  using V = fnd::PlistValue_t;
  const fs::path root = folder.Path() / "RawMovies";
  WritePlist(root / "A.localized" / "movie.plist", {{"Type", V::String("RawMovie")}, {"Name", V::String("a")}});
  WritePlist(root / "B.localized" / "deep" / "movie.plist", {{"Type", V::String("RawMovie")}, {"Name", V::String("b")}});
  WritePlist(root / "P.localized" / "project.plist", {{"Type", V::String("Project")}, {"Name", V::String("p")}});
  // Not records: another list, a type in other letter case, a capital extension, a hidden
  // folder, a file that is no property list.
  WritePlist(root / "C.localized" / "other.plist", {{"Name", V::String("c")}});
  WritePlist(root / "D.localized" / "movie.plist", {{"Type", V::String("rawmovie")}, {"Name", V::String("d")}});
  WritePlist(root / "E.localized" / "movie.PLIST", {{"Type", V::String("RawMovie")}, {"Name", V::String("e")}});
  WritePlist(root / ".hidden" / "movie.plist", {{"Type", V::String("RawMovie")}, {"Name", V::String("h")}});
  folder.MakeTextFile("RawMovies/F.localized/movie.plist", "not a list");
  // Links, to a clip folder and to a record file, are not followed.
  fs::create_directory_symlink(root / "A.localized", root / "L.localized");
  fs::create_directories(root / "M.localized");
  fs::create_symlink(root / "A.localized" / "movie.plist", root / "M.localized" / "movie.plist");

  const auto records = app::MovieInfosAtPath(Wide(root.string()));
  int clips = 0, projects = 0;
  for (const auto& record : records) {
    EXPECT_NE(!record.clip, !record.project);
    clips += record.clip != nullptr;
    projects += record.project != nullptr;
  }
  EXPECT_EQ(clips, 2);
  EXPECT_EQ(projects, 1);
  std::set<std::wstring> names;
  for (const auto& clip : app::RawMovieInfosAtPath(Wide(root.string()))) names.insert(clip->name());
  EXPECT_EQ(names, (std::set<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(app::ProjectInfosAtPath(Wide(root.string())).size(), 1u);
  EXPECT_TRUE(app::MovieInfosAtPath(folder.PathOf("missing")).empty());
}

// Paths already in normal form take a quicker way; every path must come out as the file
// system library's normal form makes it (with a closing "/" kept for folders).
TEST(StandardizePath, AgreesWithTheFileSystemLibrarysNormalForm) {
  const char* const paths[] = {"/",          "/a",        "/a/b/",      "/a//b",   "a/./b",   "/a/../b", "a/b/..",
                               "./a",        "../a",      "/a/b//",     "/.hidden", "/a/..b",  "/a/b.",   "a",
                               "/a/b/c.MP4", "/x/.../y",  "/Clips/",    "//",      "/a/.",    ".",       "/a/b/../../.."};
  for (const char* path : paths) {
    const std::string text = path;
    std::string expected = fs::path(text).lexically_normal().string();
    while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
    if (text.back() == '/' && expected != "/") expected.push_back('/');
    EXPECT_EQ(project_test::Narrow(app::StandardizePath(project_test::Wide(text))), expected) << path;
  }
}

TEST(AppAllowedMovieFileExtensions, AreExactlyMP4AndMp4) {
  EXPECT_EQ(app::AppAllowedMovieFileExtensions(), (std::vector<std::wstring>{L"MP4", L"mp4"}));
}

}  // namespace
