// Map disk images as maps databases: built tiles written into an image file through the
// disk-image writer, listed, opened, copied and extracted by name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "FIL_File.h"
#include "MPL_Exception.h"
#include "MPL_FileMedia.h"
#include "MPL_MapsDatabase.h"
#include "THR_Cancel.h"
#include "TLX_MapImage.h"
#include "TLX_TestFolder.h"

namespace mpl_maps_database_image_tests {

using namespace tlx::mapbuild;

// Checks how a maps database over a disk image lists, opens, copies and extracts what the image
// holds. A test builds a file list, either from a generated tile or from a few literal bytes, and
// passes it to the fixture's Open, which writes the image into the temporary folder and mounts it.
// The compressed flag is state of the database: asked before a listing it can differ from the
// answer after one, so several tests open a second image to get an unlisted database.
class MplMapsDatabaseImage : public tlx::test::TempFolderTest_t {
 protected:
  MplMapsDatabaseImage() : TempFolderTest_t("tlx_mdb_image_") {}

  // The image of the files, opened read-only as a maps database.
  mpl::MapsDatabase_t Open(std::vector<ImageFile_t> const& files, std::string const& name = "map.img") {
    // A test that opens a second image gives it another name, so the first image's file is not
    // overwritten under its open disk.
    std::string const path = (mFolder / name).string();
    WriteMapImage(path, files);
    thr::CancelRequestedFunctor_t const never;
    glo::SmartPtr_t<dsk::Media_t> const medium(
        new mpl::FileMedia_t(base::string::FromUtf8(path), true, std::wstring(), never));
    mDisk = dsk::DiskPtr_t(new dsk::Disk_t(medium, 64));
    return mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseImage_t(mDisk)));
  }

  static Built_t Tile(std::string const& name, bool container) {
    Tile_t tile;
    tile.name = name;
    return container ? Build(tile, Container_t{}) : Build(tile);
  }

  // Holds the disk of the latest Open; the next Open in the same test replaces it.
  dsk::DiskPtr_t mDisk;
};

using Names = std::vector<std::wstring>;

// The tile's sub-files share one base name, so the listing must merge them, while the .MDR and
// .SRT files count as a directory and a sort, not as maps.
TEST_F(MplMapsDatabaseImage, LooseSubFilesListTheirBaseNameOnce) {
  std::vector<ImageFile_t> files = ImageFilesOf(Tile("TZ1", false));
  files.push_back({"EXTRA.MDR", {1}});
  files.push_back({"SORT.SRT", {2}});
  mpl::MapsDatabase_t const db = Open(files);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.FindAllMaps(), Names{L"TZ1"});
  EXPECT_FALSE(db.CompressedMaps());
  EXPECT_EQ(db.FindAllDirectories(), Names{L"EXTRA"});
  EXPECT_EQ(db.FindAllSort(), Names{L"SORT"});
  EXPECT_EQ(db.FindAllFiles().size(), files.size());
  EXPECT_TRUE(db.FileExists(L"TZ1.LBL"));
  EXPECT_FALSE(db.FileExists(L"tz1.LBL"));
  EXPECT_EQ(db.Path(), PathOf("map.img"));
  glo::AutoPtr<fil::FileIntf_t> const file = db.OpenFile(L"TZ1.TRE");
  // The opened size is the sub-file's exact byte count.
  EXPECT_EQ(file->Size(), Tile("TZ1", false).SubFile(".TRE").size());
}

TEST_F(MplMapsDatabaseImage, AContainerIsCompressedWhetherOrNotTheMapsWereListed) {
  std::vector<ImageFile_t> const files = ImageFilesOf(Tile("TZ1", true));
  // No listing runs before this question, so the database has to find the container by itself.
  EXPECT_TRUE(Open(files, "a.img").CompressedMaps());
  mpl::MapsDatabase_t const listed = Open(files, "b.img");
  EXPECT_EQ(listed.FindAllMaps(), Names{L"TZ1"});
  EXPECT_TRUE(listed.CompressedMaps());
}

TEST_F(MplMapsDatabaseImage, BothKindsOfOneNameListTwiceAndTheLastSetsTheFlag) {
  std::vector<ImageFile_t> files = ImageFilesOf(Tile("TZ1", true));
  for (ImageFile_t& file : ImageFilesOf(Tile("TZ1", false))) files.push_back(std::move(file));
  mpl::MapsDatabase_t const db = Open(files);
  std::vector<std::wstring> const names = db.FindAllMaps();
  // Names merge among loose sub-files, but a container and a loose tile of the same name each give
  // an entry.
  EXPECT_EQ(names, (Names{L"TZ1", L"TZ1"}));
  // The flag after the listing is that of the last map file in directory order.
  std::vector<std::wstring> const all = db.FindAllFiles();
  // Replays the rule over the actual directory order: .TMP followed by .TRE ends false, .TRE
  // followed by .TMP ends true.
  bool lastIsContainer = false;
  for (std::wstring const& name : all) {
    if (name.find(L".TMP") != std::wstring::npos) lastIsContainer = true;
    if (name.find(L".TRE") != std::wstring::npos) lastIsContainer = false;
  }
  EXPECT_EQ(db.CompressedMaps(), lastIsContainer);
  // Without a listing, one container is enough for true, whatever the order.
  EXPECT_TRUE(Open(files, "fresh.img").CompressedMaps());
}

TEST_F(MplMapsDatabaseImage, AnImageWithoutNamedMapsHasNone) {
  mpl::MapsDatabase_t const db = Open({{".TMP", {1, 2}}, {"X.MDR", {3}}});
  try {
    db.FindAllMaps();
    FAIL() << "no map error";
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"No maps found in image.\nImage: " + PathOf("map.img") + L"\n");
  }
  // The nameless container set the flag on its way, though it lists no map.
  EXPECT_TRUE(db.CompressedMaps());
  // Unlisted, the nameless container does not count, so the same kind of file gives the opposite
  // answer.
  EXPECT_FALSE(Open({{".TMP", {1, 2}}}, "fresh.img").CompressedMaps());
}

TEST_F(MplMapsDatabaseImage, CopyAndExtractFindOnlyTheExactName) {
  mpl::MapsDatabase_t const db = Open({{"DATA.BIN", {1, 2, 3, 4, 5}}});
  // A second image as the copy's target.
  WriteMapImage((mFolder / "target.img").string(), std::vector<ImageFile_t>{});
  thr::CancelRequestedFunctor_t const never;
  dsk::DiskPtr_t const target(new dsk::Disk_t(
      glo::SmartPtr_t<dsk::Media_t>(new mpl::FileMedia_t(PathOf("target.img"), false, std::wstring(), never)), 64));
  dsk::Directory_t root = target->GetPartition(0)->RootDirectory();
  db.CopyFile(L"data.bin", root);
  // A name in the wrong case raises nothing and creates no entry under either spelling.
  EXPECT_FALSE(root.FileExists(L"data.bin"));
  EXPECT_FALSE(root.FileExists(L"DATA.BIN"));
  db.CopyFile(L"DATA.BIN", root);
  ASSERT_TRUE(root.FileExists(L"DATA.BIN"));
  dsk::File_t copied(L"DATA.BIN", root, dsk::File_t::eRead);
  EXPECT_EQ(copied.Size(), 5u);

  db.ExtractFile(L"Data.bin", PathOf("out.bin"));
  // A failed match must not leave even an empty output file.
  EXPECT_FALSE(std::filesystem::exists(mFolder / "out.bin"));
  db.ExtractFile(L"DATA.BIN", PathOf("out.bin"));
  std::ifstream in(mFolder / "out.bin", std::ios::binary);
  // Stream buffer iterators take the raw bytes, without skipping those that look like white space.
  Bytes const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(MplMapsDatabaseImage, TheMediumOfAnImageIsAFileMedium) {
  // The call is the whole check: it has to return without an exception on a medium made by Open.
  Open({{"DATA.BIN", {1}}}).MediaUnavailableText(L"insert the card");
}

}  // namespace mpl_maps_database_image_tests
