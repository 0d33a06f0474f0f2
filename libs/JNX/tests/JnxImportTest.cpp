/*
 * Runs the JNX import, path, version, write and compaction calls on small files in a temporary
 * folder and checks both their results and the overlays left in a database. The fixture gives each
 * test a fresh folder and database, so no test depends on another. The JNX files come from one
 * helper that writes a skeleton, sets the state of two tiles and closes the file, which gives
 * known tile counts to compare with. Plain text files serve as unreadable input.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "JNX_File.h"
#include "JNX_Import.h"
#include "JnxTestFiles.h"
#include "TLX_TestFolder.h"

namespace {

namespace fs = std::filesystem;
using jnx_test_files::kDegree;

// Compaction takes a phase reporter; its updates are dropped because the tests look only at the
// other progress object.
class Phases_t : public thr::PhasedProgressBase_t<std::wstring> {
 public:
  void Update() const override {}
};

class JnxImport : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t folder{"jnx_import_"};
  gdb::Database_t db{gdb::Name_t(L"Waypoint"), 10};

  // A skeleton file with two tiles: one complete, one failed, one waiting.
  std::wstring Written(const std::string& name, const std::wstring& stem) {
    // The outer box runs from 0 to 3 degrees on both axes, so it holds the tile boxes laid out
    // along its diagonal: 0 to 1, 1 to 2 and 2 to 3 degrees.
    const geo::Box_t box = jnx_test_files::Box(3 * kDegree, 3 * kDegree, 0, 0);
    // The 4 is the format version that JnxFileVersion later reads back. The overlay brings
    // provider layers 1 and 3, while the tiles below all go to layer 1.
    jnx::File_t file(0, 4, jnx_test_files::Overlay(stem, box));
    for (int i = 0; i < 3; ++i)
      file.AddTile(jnx_test_files::OverlayTile(
          folder.PathOf("x"), 1, 2.0,
          jnx_test_files::Box((i + 1) * kDegree, (i + 1) * kDegree, i * kDegree, i * kDegree), "k"));
    const std::wstring path = folder.PathOf(name);
    // Names such as in/Trail.jnx carry a folder, which is made here before the file is written
    // into it.
    fs::create_directories(fs::path(base::string::ToUtf8(path)).parent_path());
    file.WriteSkeleton(path);
    // Index 0 gets an image of 16 by 16, the size OverlayTile declares, and index 1 is marked
    // failed. Index 2 is left alone, so it stays waiting.
    file.DownloadCompleted(0, folder.MakeFile("img.jpg", jnx_test_files::Jpeg(16, 16)));
    file.DownloadFailed(1);
    file.CloseFile();
    return path;
  }
};

TEST_F(JnxImport, ProviderIds) {
  EXPECT_TRUE(jnx::IsUserDataJnxFile(9999));
  EXPECT_FALSE(jnx::IsUserDataJnxFile(10000));
  // Starting from 77 shows that the call really writes the 0 expected below.
  uint32_t id = 77;
  EXPECT_TRUE(jnx::JnxProviderId(Written("a.jnx", L"A"), id));
  EXPECT_EQ(id, 0u);
  EXPECT_FALSE(jnx::JnxProviderId(folder.MakeTextFile("b.jnx", "not a jnx file"), id));
}

TEST_F(JnxImport, ImportKeysByBaseNameAndKeepsTheCopy) {
  const std::wstring source = Written("in/Trail.jnx", L"Trail");
  const std::wstring store = folder.PathOf("store/sub/Trail.jnx");
  const glo::Optional_t<gdb::JnxOverlayDataId_t> key = jnx::ImportJnxFile(source, db, store, {});
  ASSERT_TRUE(key.IsKnown());
  EXPECT_EQ(key.Value().Name().Str(), L"Trail");
  auto overlay = db.jovl_find(key.Value());
  ASSERT_NE(overlay, db.jovl_end());
  EXPECT_EQ((*overlay).second.JnxFilePath().Value(), store);
  EXPECT_EQ((*overlay).second.Text1(), L"Trail");
  EXPECT_EQ((*overlay).second.CompleteTiles(), 1);
  EXPECT_EQ((*overlay).second.FailedTiles(), 1);
  EXPECT_EQ((*overlay).second.ProviderLayers().size(), 1u);  // only layer 1 has tiles
  EXPECT_TRUE(fs::exists(fs::path(base::string::ToUtf8(store))));

  // A second file of that base name: the key is taken, nothing is imported, the copy stays.
  const std::wstring other = Written("other/Trail.jnx", L"Other");
  // The text inside this file is Other, yet the import still collides, since the key follows the
  // file name and not the text.
  const std::wstring secondStore = folder.PathOf("store2/Trail.jnx");
  EXPECT_FALSE(jnx::ImportJnxFile(other, db, secondStore, {}).IsKnown());
  EXPECT_TRUE(fs::exists(fs::path(base::string::ToUtf8(secondStore))));

  // With a name the key is made unique.
  const glo::Optional_t<gdb::JnxOverlayDataId_t> named = jnx::ImportJnxFile(other, db, secondStore, std::wstring(L"Trail"));
  ASSERT_TRUE(named.IsKnown());
  // The first import still holds the key Trail, so the same requested name must come back changed.
  EXPECT_NE(named.Value().Name().Str(), L"Trail");
}

TEST_F(JnxImport, FileAtTheStorePathIsReadNotCopied) {
  const std::wstring existing = Written("store/Here.jnx", L"Here");
  // The two files differ in their text, Here against Source, so the text in the database tells
  // which one was read.
  const std::wstring source = Written("src/Here.jnx", L"Source");
  const glo::Optional_t<gdb::JnxOverlayDataId_t> key = jnx::ImportJnxFile(source, db, existing, {});
  ASSERT_TRUE(key.IsKnown());
  EXPECT_EQ((*db.jovl_find(key.Value())).second.Text1(), L"Here");
  // A broken source with nothing at the store path imports nothing.
  EXPECT_FALSE(jnx::ImportJnxFile(folder.MakeTextFile("bad.jnx", "x"), db, folder.PathOf("s/bad.jnx"), {}).IsKnown());
}

TEST_F(JnxImport, PathsAndQuestions) {
  const std::wstring path = Written("q.jnx", L"Stem");
  // The file is called q.jnx but its text is Stem, so the store name is built from the text inside
  // the file.
  EXPECT_EQ(jnx::ImportJnxFilePath(path, L"/f/"), L"/f/Stem.jnx");
  EXPECT_EQ(jnx::ImportJnxFilePath(folder.MakeTextFile("u.jnx", "?"), L"/f/"), L"");
  // A text that would leave the folder names no store path.
  EXPECT_EQ(jnx::ImportJnxFilePath(Written("evil.jnx", L"../x"), L"/f/"), L"");
  EXPECT_EQ(jnx::JnxFileExportPath(gdb::JnxOverlayDataId_t(gdb::Name_t(L"K")), L"/e/"), L"/e/K.jnx");

  gdb::JnxOverlayData_t overlay;
  // Only the path is set on this overlay, so the version and the failed state have to come from
  // the file itself.
  overlay.JnxFilePath(path);
  uint32_t version = 0;
  EXPECT_TRUE(jnx::JnxFileVersion(overlay, version));
  EXPECT_EQ(version, 4u);
  EXPECT_TRUE(jnx::HasFailedDownloads(overlay));
  // The list names the supported versions: 4 is found in {3, 4} but not in {3}, and an empty list
  // supports nothing.
  EXPECT_FALSE(jnx::HasUnsupportedFileVersion(overlay, {3, 4}));
  EXPECT_TRUE(jnx::HasUnsupportedFileVersion(overlay, {3}));
  EXPECT_TRUE(jnx::HasUnsupportedFileVersion(overlay, {}));
  gdb::JnxOverlayData_t broken;
  broken.JnxFilePath(folder.MakeTextFile("broken.jnx", "?"));
  // A file whose version cannot be read counts as unsupported, whatever the list holds.
  EXPECT_TRUE(jnx::HasUnsupportedFileVersion(broken, {3, 4}));
  EXPECT_FALSE(jnx::JnxFileVersion(broken, version));

  const std::wstring copy = folder.PathOf("copy.jnx");
  jnx::WriteJnxFile(overlay, copy);
  EXPECT_TRUE(fs::exists(fs::path(base::string::ToUtf8(copy))));
  // An import reports a bad file through an unknown key, but writing one throws.
  EXPECT_THROW(jnx::WriteJnxFile(broken, folder.PathOf("copy2.jnx")), jnx::InvalidFileException_t);
}

TEST_F(JnxImport, MapFilesAreRegisteredInPlace) {
  const std::wstring path = Written("map.jnx", L"Map");
  jnx::ReadMapJnxFile(path, db, L"Map");
  // Registering the same path and name again adds a second overlay, where ImportJnxFile without a
  // name would refuse the taken key. The unreadable file adds nothing, hence the count of 2.
  jnx::ReadMapJnxFile(path, db, L"Map");
  jnx::ReadMapJnxFile(folder.MakeTextFile("no.jnx", "?"), db, L"No");
  int count = 0;
  for (auto it = db.jovl_begin(); it != db.jovl_end(); ++it) {
    ++count;
    EXPECT_EQ((*it).second.JnxFilePath().Value(), path);
    EXPECT_EQ((*it).second.TotalTiles(), 3);
    EXPECT_EQ((*it).second.DrawOrder(), 0u);
  }
  EXPECT_EQ(count, 2);
}

TEST_F(JnxImport, CompactWithoutLegacyOverlays) {
  Phases_t phases;
  jnx_test_files::SilentProgress_t progress;
  EXPECT_FALSE(jnx::LegacyFilesFound(db));
  EXPECT_TRUE(jnx::CompactJnxData(db, folder.PathOf("") + L"/", phases, progress));
  jnx::ImportJnxFile(Written("c.jnx", L"C"), db, folder.PathOf("c2.jnx"), {});
  EXPECT_FALSE(jnx::LegacyFilesFound(db));
  // An overlay without file and without tiles is legacy; it cannot be compacted.
  db.jovl_insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Old")), jnx_test_files::Overlay(L"Old", geo::Box_t()));
  // The stored overlay is copied, stripped of its path and written back, since an overlay that has
  // a file is not legacy.
  gdb::JnxOverlayData_t legacy = (*db.jovl_find(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Old")))).second;
  legacy.JnxFilePath(glo::Optional_t<std::wstring>());
  db.jovl_update(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Old")), legacy, false);
  EXPECT_TRUE(jnx::LegacyFilesFound(db));
  EXPECT_FALSE(jnx::CompactJnxData(db, folder.PathOf("") + L"/", phases, progress));
  // Both compaction calls report to the same progress object, which stands at 1 after the failed
  // one.
  EXPECT_EQ(progress.Completed(), 1u);
}

}  // namespace
