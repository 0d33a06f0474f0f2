// The bookmarks of a sandboxed program, with the sandbox variable set and the media and
// Application Support folders in a private folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FND_Bookmark.h"
#include "FND_PropertyList.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TY_SandboxBookmarks.h"

namespace ty_sandbox_bookmarks_test {

namespace fs = std::filesystem;
using Bookmark_t = TYSandboxBookmarks::Bookmark_t;

class SandboxBookmarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::setenv("APP_SANDBOX_CONTAINER_ID", "com.talvex.test", 1), 0);
    mMedia = mFolder.Path() / "media" / "u";
    mSupport = mFolder.Path() / "Application Support" / "Talvex";
    fs::create_directories(mMedia);
    fs::create_directories(mSupport);
    mSettings.mediaFolder = mMedia.string();
    mSettings.appSupportFolder = mSupport.string();
    mSettings.productName = L"Clipwright \u00dcbung";
  }
  void TearDown() override { ::unsetenv("APP_SANDBOX_CONTAINER_ID"); }

  fs::path Current() const { return mSupport / "Bookmarks" / (base::string::ToUtf8(*mSettings.productName) + ".plist"); }
  fs::path Earlier() const { return mSupport / base::string::ToUtf8(*mSettings.productName) / "Bookmarks.plist"; }
  static std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static std::string Hex(const Bookmark_t& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
      hex.push_back(digits[b >> 4]);
      hex.push_back(digits[b & 15]);
    }
    return hex;
  }

  tlx::test::TempFolder_t mFolder{"ty_bookmarks_"};
  fs::path mMedia;
  fs::path mSupport;
  TYSandboxBookmarks::Settings_t mSettings;
};

TEST_F(SandboxBookmarksTest, WithoutAFileTheTwelveDefaultDevicePaths) {
  TYSandboxBookmarks store(mSettings);
  std::set<std::wstring> expected;
  for (const std::wstring name : {L"Talvex", L"TALVEX", L"Talvex 1", L"TALVEX 1", L"Talvex 2", L"TALVEX 2", L"Talvex 3",
                                  L"TALVEX 3", L"Talvex 4", L"TALVEX 4", L"Talvex 5", L"TALVEX 5"})
    expected.insert(W(mMedia) + L"/" + name);
  EXPECT_EQ(store.accessibleDevices(), expected);
  EXPECT_EQ(store.bookmarkFile(), Current().string());
  EXPECT_TRUE(fs::is_directory(mSupport / "Bookmarks"));
  EXPECT_FALSE(fs::exists(Current()));
  EXPECT_TRUE(store.urls().empty());
}

TEST_F(SandboxBookmarksTest, DevicesOnlyInTheMediaFolderAnyLetterCase) {
  // The media folder spelled with capitals: the volume below it is accepted.
  const fs::path volume = mFolder.Path() / "MEDIA" / "u" / "CAM";
  const fs::path home = mFolder.Path() / "home" / "u" / "CAM";
  fs::create_directories(volume);
  fs::create_directories(home);
  TYSandboxBookmarks store(mSettings);
  store.addDeviceUrl(W(home));
  store.addDeviceUrl(L"file://" + W(home));
  EXPECT_TRUE(store.deviceBookmarks().empty());
  store.addDeviceUrl(W(volume));
  EXPECT_EQ(store.deviceBookmarks().size(), 1u);
  EXPECT_EQ(store.accessibleDevices().count(W(volume)), 1u);
  EXPECT_EQ(store.accessibleDevices().count(W(home)), 0u);
  EXPECT_TRUE(store.urls().empty());  // the panel granted this run's access
  // A volume that is not there gives no bookmark and is not listed.
  store.addDeviceUrl(W(mMedia / "GONE"));
  EXPECT_EQ(store.deviceBookmarks().size(), 1u);
  EXPECT_EQ(store.accessibleDevices().count(W(mMedia / "GONE")), 0u);
}

TEST_F(SandboxBookmarksTest, FilesAreKeptOncePerSchemeAndPathAndWrittenInOrder) {
  const fs::path clips = mFolder.Path() / "Clips \u00e4";
  const fs::path music = mFolder.Path() / "song.mp3";
  const fs::path camera = mMedia / "CAM";
  fs::create_directories(clips);
  fs::create_directories(camera);
  std::ofstream(music) << "x";
  TYSandboxBookmarks store(mSettings);
  store.addFileUrl(W(clips));
  store.addFileUrl(L"file://" + W(clips).replace(W(clips).find(L"Clips \u00e4"), 7, L"Clips%20%C3%A4"));
  EXPECT_EQ(store.fileBookmarks().size(), 1u);
  store.addDeviceUrl(W(camera));
  store.addFileUrl(L"x-test://" + W(clips));
  store.addFileUrl(W(music));
  ASSERT_EQ(store.fileBookmarks().size(), 3u);
  EXPECT_EQ(store.urls().size(), 3u);

  // Read back with plistutil, and the XML it writes with Python's own reader.
  const fs::path xml = mFolder.Path() / "read-back.xml";
  ASSERT_EQ(tlx::test::Spawn({"plistutil", "-i", Current().string(), "-o", xml.string(), "-f", "xml"}), 0);
  std::string listed;
  tlx::test::SpawnOptions_t options;
  options.output = &listed;
  ASSERT_EQ(tlx::test::Spawn({"python3", "-c",
                              "import plistlib,sys\n"
                              "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                              "print(sorted(d.keys()))\n"
                              "for k in ('Devices','Files'):\n"
                              "  print(k, ' '.join(x.hex() for x in d[k]))\n",
                              xml.string()},
                             options),
            0);
  std::string expected = "['Devices', 'Files']\nDevices " + Hex(store.deviceBookmarks()[0]) + "\nFiles";
  for (const Bookmark_t& bookmark : store.fileBookmarks()) expected.append(" ").append(Hex(bookmark));
  EXPECT_EQ(listed, expected + "\n");
  // Only the file itself in its folder (no temporary left behind).
  EXPECT_EQ(std::distance(fs::directory_iterator(mSupport / "Bookmarks"), fs::directory_iterator()), 1);

  // The next run restores access to all of them.
  TYSandboxBookmarks next(mSettings);
  EXPECT_EQ(next.urls().size(), 4u);
  EXPECT_EQ(next.accessibleDevices().count(W(camera)), 1u);
  EXPECT_EQ(next.fileBookmarks(), store.fileBookmarks());
}

TEST_F(SandboxBookmarksTest, AFileAtTheEarlierPlaceIsMovedOrDeleted) {
  fs::create_directories(Earlier().parent_path());
  const fs::path clips = mFolder.Path() / "clips";
  fs::create_directories(clips);
  {
    TYSandboxBookmarks store(mSettings);
    store.addFileUrl(W(clips));
  }
  fs::rename(Current(), Earlier());
  {
    TYSandboxBookmarks store(mSettings);
    EXPECT_FALSE(fs::exists(Earlier()));
    EXPECT_TRUE(fs::exists(Current()));
    EXPECT_EQ(store.fileBookmarks().size(), 1u);
  }
  const std::string current = Read(Current());
  std::ofstream(Earlier()) << "earlier";
  TYSandboxBookmarks store(mSettings);
  EXPECT_FALSE(fs::exists(Earlier()));
  EXPECT_EQ(Read(Current()), current);
  EXPECT_EQ(store.fileBookmarks().size(), 1u);
}

TEST_F(SandboxBookmarksTest, AStaleBookmarkIsRenewedAtTheEndOfItsList) {
  const fs::path first = mFolder.Path() / "first";
  const fs::path second = mFolder.Path() / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  {
    TYSandboxBookmarks store(mSettings);
    store.addFileUrl(W(first));
    store.addFileUrl(W(second));
  }
  // Another folder now stands at the first path.
  fs::rename(first, mFolder.Path() / "first.old");
  fs::create_directories(first);
  testing::internal::CaptureStderr();
  TYSandboxBookmarks store(mSettings);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Found stale bookmark for url: " + first.string()), std::string::npos) << log;
  const std::vector<Bookmark_t> files = store.fileBookmarks();
  ASSERT_EQ(files.size(), 2u);
  bool stale = true;
  EXPECT_EQ(store.urlForBookmark(files[0], stale), L"file://" + W(second));
  EXPECT_FALSE(stale);
  stale = true;
  EXPECT_EQ(store.urlForBookmark(files[1], stale), L"file://" + W(first));
  EXPECT_FALSE(stale);
  // The renewal reaches the file with the next added bookmark.
  const fs::path third = mFolder.Path() / "third";
  fs::create_directories(third);
  store.addFileUrl(W(third));
  std::vector<Bookmark_t> devices;
  std::vector<Bookmark_t> written;
  TYSandboxBookmarks::parseBookmarksFile(Read(Current()), devices, written);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1], files[1]);
}

TEST_F(SandboxBookmarksTest, ADeviceOfAnEarlierRunAppearsOnceItsFolderExists) {
  const fs::path camera = mMedia / "TRAIL CAM";
  fs::create_directories(camera);
  {
    TYSandboxBookmarks store(mSettings);
    store.addDeviceUrl(W(camera));
  }
  fs::rename(camera, mFolder.Path() / "unmounted");
  TYSandboxBookmarks store(mSettings);
  EXPECT_EQ(store.accessibleDevices().count(W(camera)), 0u);
  EXPECT_EQ(store.deviceBookmarks().size(), 1u);  // kept, though it does not resolve
  store.refreshBookmarksForDevices();
  EXPECT_EQ(store.accessibleDevices().count(W(camera)), 0u);
  fs::rename(mFolder.Path() / "unmounted", camera);  // mounted again
  store.refreshBookmarksForDevices();
  EXPECT_EQ(store.accessibleDevices().count(W(camera)), 1u);
  EXPECT_EQ(store.urls().size(), 1u);
  store.refreshBookmarksForDevices();
  EXPECT_EQ(store.urls().size(), 1u);
}

TEST_F(SandboxBookmarksTest, DamagedRecordsResolveToNothingAndStayInTheirList) {
  const fs::path clips = mFolder.Path() / "clips";
  fs::create_directories(clips);
  const std::optional<fnd::BookmarkData_t> good = fnd::CreateBookmarkData("file://" + clips.string(), clips.string());
  ASSERT_TRUE(good);
  fnd::PlistArray_t files{fnd::PlistValue_t::Data(fnd::PlistData_t{'j', 'u', 'n', 'k'}), fnd::PlistValue_t::Data(*good),
                          fnd::PlistValue_t::String("not data")};
  fnd::PlistDictionary_t contents;
  contents["Files"] = fnd::PlistValue_t::Array(files);
  contents["Devices"] = fnd::PlistValue_t::String("not an array");
  fs::create_directories(Current().parent_path());
  ASSERT_TRUE(fnd::WritePropertyListFile(Current().string(), fnd::PlistValue_t::Dictionary(contents),
                                         fnd::PlistFormat_t::kBinary));
  TYSandboxBookmarks store(mSettings);
  EXPECT_EQ(store.fileBookmarks().size(), 2u);
  EXPECT_EQ(store.urls(), std::vector<std::wstring>{L"file://" + W(clips)});
  EXPECT_EQ(store.urlForBookmark(store.fileBookmarks()[0]), std::nullopt);

  // A file that is no property list counts as empty; the next bookmark writes a new one.
  std::ofstream(Current(), std::ios::trunc) << "\x00\x01garbage";
  TYSandboxBookmarks fresh(mSettings);
  EXPECT_TRUE(fresh.fileBookmarks().empty());
  fresh.addFileUrl(W(clips));
  EXPECT_EQ(fresh.fileBookmarks().size(), 1u);
}

TEST_F(SandboxBookmarksTest, OutsideTheSandboxNothingIsReadOrWritten) {
  ::unsetenv("APP_SANDBOX_CONTAINER_ID");
  const fs::path clips = mFolder.Path() / "clips";
  const fs::path camera = mMedia / "CAM";
  fs::create_directories(clips);
  fs::create_directories(camera);
  TYSandboxBookmarks store(mSettings);
  store.addFileUrl(W(clips));
  store.addDeviceUrl(W(camera));
  store.refreshBookmarksForDevices();
  EXPECT_TRUE(store.accessibleDevices().empty());
  EXPECT_TRUE(store.fileBookmarks().empty());
  EXPECT_TRUE(store.deviceBookmarks().empty());
  EXPECT_FALSE(fs::exists(mSupport / "Bookmarks"));
}

}  // namespace ty_sandbox_bookmarks_test
