// The workspace side-file folders: folder paths kept from their first use, paths built
// from item keys (hostile names included), photo-path repair, and copying overlay files
// into another folder without ever writing outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_MoveOverlays.h"
#include "GDB_SideFileFolders.h"
#include "GdbSideFileWorkspace.h"
#include "TLX_TestFolder.h"
#include "WIN_Workspace.h"

namespace gdbsidefilefolderstest {

namespace fs = std::filesystem;
using gdb::JnxOverlayData_t;
using gdb::KmlGroundOverlay_t;
using gdb::KmlGroundOverlayId_t;
using gdb::KmlOverlayData_t;
using tlx::test::Bytes;

// Reads the path's narrow text as UTF-8, because the folder functions take and return wide
// strings.
std::wstring W(fs::path const& path) { return base::string::FromUtf8(path.string()); }

class SideFileFolders : public gdbtest::SideFileWorkspace_t {};

TEST_F(SideFileFolders, FolderPathsAreKeptFromTheirFirstUse) {
  EXPECT_EQ(gdb::JnxFilesPath(), Root() + L"JnxFiles/");
  EXPECT_EQ(gdb::GeoTaggedPhotosFilePath(), Root() + L"GeotaggedPhotos/");
  EXPECT_EQ(gdb::SonarRecordingsFolderPath(), Root() + L"SonarRecordings/");
  EXPECT_EQ(gdb::KmlFilesPath(), Root() + L"KmlOverlays/");
  // The second workspace is set only after all four paths were asked for, so a function that built
  // its path anew on each call would now answer with one below the other folder.
  tlx::test::TempFolder_t other("sidefiles_other");
  win::SetAppWorkspace(W(other.Path()) + L"/");
  EXPECT_EQ(gdb::KmlFilesPath(), Root() + L"KmlOverlays/");
  EXPECT_EQ(gdb::GeoTaggedPhotosFilePath(), Root() + L"GeotaggedPhotos/");
}

TEST_F(SideFileFolders, PathsFromKeysStayInsideTheirFolder) {
  struct Case_t {
    std::wstring name;
    std::wstring plain;
  };
  // Each slash, backslash or NUL becomes one underscore, so "../../etc/passwd" ends up as the
  // single name ".._.._etc_passwd" and its dots no longer climb. A name that is only "." or ".."
  // gets an underscore in front, while "a..b" stays. The NUL case passes its length 3, since a
  // plain literal would end after "a".
  const std::vector<Case_t> cases = {
      {L"Trip", L"Trip"},
      {L"  Alps 2024 ", L"Alps 2024"},  // a name is trimmed
      {L"\u00dcberfahrt \u2713", L"\u00dcberfahrt \u2713"},
      {L"a/b", L"a_b"},
      {L"a\\b", L"a_b"},
      {L"../../etc/passwd", L".._.._etc_passwd"},
      {L"/etc/passwd", L"_etc_passwd"},
      {L"..", L"_.."},
      {L".", L"_."},
      {L"a..b", L"a..b"},
      {std::wstring(L"a\0b", 3), L"a_b"},
  };
  for (Case_t const& c : cases) {
    const gdb::JnxOverlayDataId_t jnx{gdb::Name_t(c.name)};
    const gdb::KmlOverlayDataId_t kml{gdb::Name_t(c.name)};
    EXPECT_EQ(gdb::JnxFilePath(jnx, L"", L"/ws//JnxFiles/", L".jnx"), L"/ws/JnxFiles/" + c.plain + L".jnx");
    // Here the folder is given without a closing slash; the result still has one between folder
    // and name and one at its end, because it names a folder.
    EXPECT_EQ(gdb::KmlOverlayPath(kml, L"", L"/ws/KmlOverlays"), L"/ws/KmlOverlays/" + c.plain + L"/");
    // The overlay's folder path as KmlOverlayPath built it gives back the parent folder.
    const KmlOverlayData_t overlay({}, geo::Box_t(), gdb::KmlOverlayPath(kml, L"", L"/ws/KmlOverlays"));
    EXPECT_EQ(gdb::KmlOverlayFolderPath(kml, overlay), L"/ws/KmlOverlays/");
  }
  // An empty name becomes an underscore, since an empty file name would leave just the path of the
  // folder itself.
  EXPECT_EQ(gdb::PlainFileName(L""), L"_");
  EXPECT_EQ(gdb::JnxFilePath(gdb::JnxOverlayDataId_t(gdb::Name_t(L"T")), L"", L"/a/./b", L""), L"/a/b/T");

  const gdb::KmlOverlayDataId_t trip{gdb::Name_t(L"Trip")};
  // The last folder is "Other" while the key gives "Trip", so there is no name of its own to strip
  // and the whole folder path comes back.
  const KmlOverlayData_t elsewhere({}, geo::Box_t(), L"/ws/KmlOverlays/Other/");
  EXPECT_EQ(gdb::KmlOverlayFolderPath(trip, elsewhere), L"/ws/KmlOverlays/Other/");
}

TEST_F(SideFileFolders, PhotoPathIsRepairedOnlyToAnExistingPhoto) {
  EXPECT_FALSE(gdb::AdjustGeotaggedPhotoPath(L"").IsKnown());
  EXPECT_FALSE(gdb::AdjustGeotaggedPhotoPath(L"/elsewhere/IMG_1.JPG").IsKnown());
  // The same path found nothing just before; only the file created here changes the answer. The
  // repair keeps the file name IMG_1.JPG and looks for it in the photo folder, so "/elsewhere"
  // need not exist.
  Workspace().MakeFile("GeotaggedPhotos/IMG_1.JPG", Bytes{1, 2, 3});
  const glo::Optional_t<std::wstring> found = gdb::AdjustGeotaggedPhotoPath(L"/elsewhere/IMG_1.JPG");
  ASSERT_TRUE(found.IsKnown());
  EXPECT_EQ(found.Value(), Root() + L"GeotaggedPhotos/IMG_1.JPG");
  // Paths without a plain file name find nothing, not even the folder or its parent.
  for (wchar_t const* path : {L"/elsewhere/", L"/elsewhere/..", L"/elsewhere/."}) {
    EXPECT_FALSE(gdb::AdjustGeotaggedPhotoPath(path).IsKnown()) << base::string::ToUtf8(std::wstring(path));
  }
}

TEST_F(SideFileFolders, MoveJnxCopiesTheFileAndUpdatesOnlyTheCopy) {
  const fs::path file = Own("src") / "a.jnx";
  // The unnamed stream closes at the end of this statement, so the text is on disk before MoveJnx
  // copies the file.
  std::ofstream(file) << "jnx";
  const std::wstring source = W(file);
  JnxOverlayData_t overlay;
  overlay.JnxFilePath(source);
  // The folder "deep" does not exist yet, so the copy succeeds only if MoveJnx creates the missing
  // parent folder first.
  const std::wstring destination = W(Own("dst")) + L"/deep/A.jnx";
  auto [copied, moved] = gdb::MoveJnx(overlay, source, destination);
  EXPECT_TRUE(copied);
  ASSERT_TRUE(moved.JnxFilePath().IsKnown());
  EXPECT_EQ(moved.JnxFilePath().Value(), destination);
  EXPECT_EQ(overlay.JnxFilePath().Value(), source);
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(source)));
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(destination)));

  // With a missing source the flag is false and the returned overlay has no path, so a caller must
  // check the flag before it stores that overlay in place of the old one.
  auto [failed, empty] = gdb::MoveJnx(overlay, source + L".missing", destination + L"2");
  EXPECT_FALSE(failed);
  EXPECT_FALSE(empty.JnxFilePath().IsKnown());
}

// A ground overlay whose KML file and image lie at the given paths.
KmlGroundOverlay_t Ground(std::wstring const& file, std::wstring const& image) {
  KmlGroundOverlay_t ground;
  ground.FilePath(file);
  ground.ImagePath(image, false, false);
  return ground;
}

TEST_F(SideFileFolders, MoveKmlOverlayKeepsSubFoldersAndNeverWritesOutside) {
  const fs::path old = Own("old/Trip");
  const fs::path outside = Own("outside");
  const fs::path fresh = Own("new");
  const std::wstring oldFolder = W(old) + L"/";
  const std::wstring newFolder = W(fresh) + L"/Trip/";
  auto make = [&](fs::path const& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return W(path);
  };
  const std::wstring kml = make(old / "doc.kml");
  const std::wstring nested = make(old / "files" / "sub" / "i.png");
  const std::wstring foreign = make(outside / "far.png");
  // This text begins with the old folder, yet its three ".." steps leave "files", "Trip" and "old"
  // and end at outside/far.png, which exists. A check of the prefix alone would take it for a file
  // of the overlay, and the same steps below the new folder would lead outside again.
  const std::wstring climbing = W(old) + L"/files/../../../outside/far.png";
  // A sub-folder of the new folder that is a link to somewhere else.
  fs::create_directories(fresh / "Trip");
  // A copy to new/Trip/linked/l.png would follow this link and land in outside/l.png, although the
  // text of the target lies below the new folder.
  fs::create_symlink(outside, fresh / "Trip" / "linked");
  const std::wstring viaLink = make(old / "linked" / "l.png");

  gdb::GroundOverlayMap_t grounds;
  grounds.emplace(KmlGroundOverlayId_t("a"), Ground(kml, nested));
  grounds.emplace(KmlGroundOverlayId_t("b"), Ground(L"", foreign));
  grounds.emplace(KmlGroundOverlayId_t("c"), Ground(climbing, viaLink));
  grounds.emplace(KmlGroundOverlayId_t("d"), Ground(oldFolder + L"missing.kml", W(old) + L"/gone.png"));
  const KmlOverlayData_t overlay({}, geo::Box_t(), oldFolder);

  // The flag is about the overlay as a whole: it is true here although the files of "c" and "d"
  // are not copied. Ground overlays keep their keys, so each outcome is looked up by key.
  auto [moved, data, result] = gdb::MoveKmlOverlay(overlay, grounds, oldFolder, newFolder);
  ASSERT_TRUE(moved);
  EXPECT_EQ(data.FolderPath(), newFolder);
  ASSERT_EQ(result.size(), 4u);
  KmlGroundOverlay_t const& a = result.at(KmlGroundOverlayId_t("a"));
  EXPECT_EQ(a.FilePath(), newFolder + L"doc.kml");
  EXPECT_EQ(a.ImagePath(), newFolder + L"files/sub/i.png");
  EXPECT_TRUE(fs::exists(fresh / "Trip" / "files" / "sub" / "i.png"));
  KmlGroundOverlay_t const& b = result.at(KmlGroundOverlayId_t("b"));
  EXPECT_EQ(b.ImagePath(), newFolder + L"far.png");  // from elsewhere: directly in the new folder
  EXPECT_EQ(b.FilePath(), L"");
  // A path that climbs out of the old folder and a target behind a link are not copied.
  KmlGroundOverlay_t const& c = result.at(KmlGroundOverlayId_t("c"));
  EXPECT_EQ(c.FilePath(), climbing);
  EXPECT_EQ(c.ImagePath(), viaLink);
  EXPECT_FALSE(fs::exists(outside / "l.png"));
  // The setup put only far.png there, so a count of 1 shows that no copy landed in the folder
  // under some other name.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
  // A failed copy leaves the paths as they were.
  KmlGroundOverlay_t const& d = result.at(KmlGroundOverlayId_t("d"));
  EXPECT_EQ(d.FilePath(), oldFolder + L"missing.kml");
  EXPECT_EQ(d.ImagePath(), W(old) + L"/gone.png");
  // The sources stay where they were.
  EXPECT_TRUE(fs::exists(old / "files" / "sub" / "i.png"));

  // Moving a folder onto itself is refused, and the results are then empty, so they must not
  // replace the caller's data.
  auto [again, none, noGrounds] = gdb::MoveKmlOverlay(data, result, newFolder, newFolder);
  EXPECT_FALSE(again);
  EXPECT_TRUE(noGrounds.empty());
  EXPECT_TRUE(none.FolderPath().empty());
}

TEST_F(SideFileFolders, MoveKovlKeepsEveryOverlayFolderInsideTheDestination) {
  struct Case_t {
    std::wstring name;
    std::wstring folder;  // below the destination root
  };
  const std::vector<Case_t> cases = {
      {L"Trip", L"Trip/"},
      {L"Trip 2020/21", L"Trip 2020_21/"},
      {L"../../Escape", L".._.._Escape/"},
  };
  const fs::path old = Own("old");
  const fs::path root = Own("adventure") / "KmlOverlays";
  fs::create_directories(old);
  gdb::Database_t db(gdb::Name_t(L"Overlays"), 10);
  for (Case_t const& c : cases) {
    db.kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(c.name)), KmlOverlayData_t({}, geo::Box_t(), W(old) + L"/"), {});
  }
  db.transaction_complete();
  EXPECT_TRUE(gdb::MoveKovl(db, W(root)));
  db.transaction_complete();
  for (Case_t const& c : cases) {
    const gdb::KmlOverlayDataId_t key{gdb::Name_t(c.name)};
    // The overlay stays under its original key, slashes included; only its folder path uses the
    // cleaned name.
    auto const found = db.kovl_find(key);
    ASSERT_NE(found, db.kovl_end());
    const KmlOverlayData_t& overlay = (*found).second;
    EXPECT_EQ(overlay.FolderPath(), W(root) + L"/" + c.folder) << base::string::ToUtf8(c.name);
    // The folder the overlay names is the one its key gives, so its parent is found again.
    EXPECT_EQ(gdb::KmlOverlayFolderPath(key, overlay), W(root) + L"/") << base::string::ToUtf8(c.name);
  }
  // Nothing was created beside or above the destination.
  const fs::path mine = Own("adventure").parent_path();
  // Used uncleaned, "../../Escape" would climb from adventure/KmlOverlays to this test's own
  // folder and create Escape there; the next check covers a climb of one level.
  EXPECT_FALSE(fs::exists(mine / "Escape"));
  EXPECT_FALSE(fs::exists(mine / "adventure" / "Escape"));
  // An unreplaced slash would split "Trip 2020/21" into a folder "Trip 2020" with "21" inside it.
  EXPECT_FALSE(fs::exists(root / "Trip 2020"));
}

}  // namespace gdbsidefilefolderstest
