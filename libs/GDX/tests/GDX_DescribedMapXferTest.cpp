// A described unit's map transfer over a folder standing for its volume: where the image
// goes with and without map sets, the overwrite question, the unit's room, named-trails
// files, and the maps read back from the unit's images. The image builder is the fake
// map services' recording builder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_TalvexXmlDevice.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_TempFile.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"

namespace gdx_described_map_xfer_test {

using namespace gdx_fake;
using gdx::Capability_t;
using Phases_t = std::vector<std::pair<int, unsigned int>>;

// A described unit whose description is the fake one, over the folder transfer.
class FolderUnit_t : public gdx::TalvexXmlDevice_t {
 public:
  // Takes ownership of the description, so the caller must not delete it. VolumeAt runs before the
  // same root is looked up in volumes, so the transfer works on the volume that a test later reads
  // and changes through the services. The transfer also keeps a pointer to lastMedia, which means
  // the services must outlive the unit.
  FolderUnit_t(const std::wstring& root, FakeDeviceServices_t& services, FakeDescription_t* description) {
    mDescriptionFile = glo::SmartPtr_t<gdx::TalvexDeviceFileIntf_t>(description);
    services.VolumeAt(root);
    mTransfer = std::make_unique<FolderXfer_t>(root, services.volumes[root], &services.lastMedia);
    mDisplayName = L"Unit";
  }
  std::wstring DisplayName() const override { return mDisplayName; }
  // The unit's files of a data type: the ones the test lists, absolute.
  std::vector<std::wstring> LocationsForXfer(const std::wstring& dataType, const std::wstring& format,
                                             const std::wstring&, const std::wstring&, int) const override {
    std::vector<std::wstring> paths;
    // Only the data type and the format choose the entry. A pair the test did not list gives an
    // empty result, as for a unit that has no such files.
    auto entry = found.find(dataType + L"/" + format);
    if (entry != found.end())
      for (const std::wstring& path : entry->second) paths.push_back(mTransfer->AbsolutePath(path));
    return paths;
  }
  std::map<std::wstring, std::vector<std::wstring>> found;  // "type/format" -> relative paths
};

// Each test gets its own temporary folder, with the unit's volume in the subfolder "unit". Tests
// change the description, the volume and the fakes after the unit is built, and the unit sees
// those changes on its next call.
class GdxDescribedMaps : public ::testing::Test {
 protected:
  GdxDescribedMaps() {
    fs::create_directories(Path("Talvex"));
    // Both image formats lead to one supplemental image, so the same path is expected whichever
    // format is used.
    description->locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat1] = L"Talvex/tmapsupp.img";
    description->locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat2] = L"Talvex/tmapsupp.img";
    // Only the folder of this location matters to a map set: the file name gives way to the set's
    // name, as in "Talvex/Maps/Alps 2.img".
    description->locations[gdx::gcNMaps][gdx::gcIMGFormat1] = L"Talvex/Maps/Temp.img";
    unit = std::make_unique<FolderUnit_t>(root, services, description);
  }

  fs::path Path(const std::string& relative) const { return folder.Path() / "unit" / relative; }
  Volume_t& Volume() { return services.VolumeAt(root); }
  // The upper 16 bits of the product id are its family: 0x10001 and 0x10002 are two products of
  // family 1.
  void AddMap(uint32_t mapId, uint32_t productId) {
    database.map_insert(gdb::Map_t(mapId, gdb::Name_t(L"Map"), productId, L"", L""));
  }
  std::unique_ptr<win::SmartTempFile_t> Image(const std::string& text, uint64_t size = 0) {
    return ImageFile(text, size);
  }
  // Builds the expected message from the same resource and size formatting, image size first and
  // free space second, so the tests do not depend on the wording.
  std::wstring TooLittleRoom(uint64_t size, uint64_t freeSpace) const {
    return win::ResourceString(L"gdx", L"IDS_GDX_47", "", 0, win::FileSizeString(size, win::FileSizeType_t(0)),
                               win::FileSizeString(freeSpace, win::FileSizeType_t(0)));
  }

  // The order of these members matters: root is computed from folder, and the unit, declared after
  // the services, is destroyed before them.
  tlx::test::TempFolder_t folder;
  std::wstring root = W((folder.Path() / "unit").string());
  FakeDeviceServices_t services;
  FakeMapServices_t maps;
  // Owned by the unit once the constructor has run. This pointer only lets tests alter the
  // description, and is valid as long as the unit is.
  FakeDescription_t* description = new FakeDescription_t();
  std::unique_ptr<FolderUnit_t> unit;
  RecordingProgress_t progress;
  RecordingMessageBox_t box;
  thr::CancelRequestedFunctor_t cancel;
  gdb::Database_t database{gdb::Name_t(L"Waypoint"), 10};
};

TEST_F(GdxDescribedMaps, MapSetsGetTheSetNameAndAFreeNumber) {
  description->capabilities = {Capability_t::SendNMaps};
  // The build at the end needs a selected map, since an empty database ends it with ExitThread_t.
  AddMap(1, 0x10001);
  // With "Alps.img" taken, numbering starts at 2. The next send finds "Alps 2.img" as well and
  // moves on to 3.
  WriteAll(Path("Talvex/Maps/Alps.img"), "1");
  auto image = Image("second");
  unit->SendMapImage(*image, database, L"Alps", cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/Maps/Alps 2.img")), "second");
  auto third = Image("third");
  unit->SendMapImage(*third, database, L"Alps", cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/Maps/Alps 3.img")), "third");
  EXPECT_EQ(ReadAll(Path("Talvex/Maps/Alps.img")), "1");
  EXPECT_TRUE(maps.overwriteAsked.empty());  // no question: a new name is chosen
  // The second number of each pair is the size sent: 6 bytes for "second" and 5 for "third".
  EXPECT_EQ(progress.phases, (Phases_t{{13, 6}, {13, 5}}));

  // The build goes to the map-set folder, without a question.
  unit->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_EQ(maps.builds, 1);
  EXPECT_TRUE(maps.overwriteAsked.empty());
}

TEST_F(GdxDescribedMaps, WithoutMapSetsTheUserIsAskedBeforeReplacing) {
  AddMap(1, 0x10001);
  maps.overwriteAnswer = false;
  auto image = Image("new");
  EXPECT_THROW(unit->BuildMapImage(database, cancel, progress, box, *image), glo::ExitThread_t);
  EXPECT_THROW(unit->SendMapImage(*image, database, L"Alps", cancel, progress, box), glo::ExitThread_t);
  EXPECT_EQ(maps.builds, 0);
  // Building and sending each ask for themselves, so two refused calls leave two entries. The
  // question goes out although the folder holds no image yet.
  EXPECT_EQ(maps.overwriteAsked, (std::vector<std::wstring>{L"Talvex/tmapsupp.img", L"Talvex/tmapsupp.img"}));
  EXPECT_TRUE(Volume().sent.empty());

  maps.overwriteAnswer = true;
  Volume().freeSpace = 4321;
  unit->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_EQ(maps.builtPath, image->Path());
  EXPECT_EQ(maps.builtName, L"Unit");
  EXPECT_EQ(maps.builtFreeSpace.Value(), 4321u);
  EXPECT_EQ(maps.switches, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(progress.Numbers(), (std::vector<int>{2, 3, 1}));
  // Without map sets the name "Alps" has no part in the path; the image goes to the supplemental
  // location.
  unit->SendMapImage(*image, database, L"Alps", cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/tmapsupp.img")), "new");
}

TEST_F(GdxDescribedMaps, AnEmptySelectionBuildsNothing) {
  auto image = Image("");
  // The empty selection is noticed before the overwrite question, so the user is not asked about a
  // build that cannot happen.
  EXPECT_THROW(unit->BuildMapImage(database, cancel, progress, box, *image), glo::ExitThread_t);
  EXPECT_EQ(maps.builds, 0);
  EXPECT_TRUE(maps.overwriteAsked.empty());
}

TEST_F(GdxDescribedMaps, AnImageOfExactlyTheFreeSpaceIsSent) {
  AddMap(1, 0x10001);
  Volume().freeSpace = 1000;
  auto exact = Image("x", 1000);
  unit->SendMapImage(*exact, database, L"Set", cancel, progress, box);
  EXPECT_EQ(Volume().sent, std::vector<std::wstring>{L"Talvex/tmapsupp.img"});
  EXPECT_TRUE(box.asked.empty());
  // Were the first image left in place, its 1000 bytes would add to the 1000 free and 1001 would
  // fit.
  fs::remove(Path("Talvex/tmapsupp.img"));  // the free space counts a file it replaces
  auto larger = Image("x", 1001);
  EXPECT_THROW(unit->SendMapImage(*larger, database, L"Set", cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(TooLittleRoom(1001, 1000), 48u));
  EXPECT_EQ(Volume().sent.size(), 1u);
}

TEST_F(GdxDescribedMaps, NamedTrailsOnlyWithCapability6AndOneProduct) {
  const std::wstring trails = W((folder.Path() / "trails" / "alps.db").string());
  WriteAll(N(trails), "trails");
  // Keyed by family, so both products used below share this one trails file.
  maps.families = {{1, trails}};
  maps.partNumbers[trails] = L"nt12";
  description->locations[gdx::gcNamedTrails][gdx::gcNTRL] = L"Talvex/SQL/Temp.db";
  AddMap(1, 0x10001);
  // Two maps but a single product: the condition counts distinct products, not maps.
  AddMap(2, 0x10001);
  auto image = Image("");
  unit->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_FALSE(maps.builtPartNumber.IsKnown());  // no capability 6
  gdx::AdditionalFiles_t files;
  // Starts at a value other than zero to show that the call resets the total instead of adding to
  // it.
  uint64_t total = 7;
  unit->AdditionalFilesInfo({0x10001}, files, total);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(total, 0u);

  description->capabilities = {Capability_t::SendNamedTrails};
  unit->BuildMapImage(database, cancel, progress, box, *image);
  ASSERT_TRUE(maps.builtPartNumber.IsKnown());
  // The part number is put in upper case, and it also names the file on the unit, replacing "Temp"
  // in the described location.
  EXPECT_EQ(maps.builtPartNumber.Value(), L"NT12");
  AddMap(3, 0x10002);  // a second product of the same family
  unit->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_FALSE(maps.builtPartNumber.IsKnown());

  unit->AdditionalFilesInfo({0x10001, 0x10002}, files, total);
  EXPECT_EQ(files.size(), 2u);
  // The shared file is counted once for each product: 2 times 6 bytes.
  EXPECT_EQ(total, 12u);
  // Drops the phases recorded by the builds, leaving only those of the send to compare.
  progress.phases.clear();
  unit->SendAdditionalFiles({0x10001}, cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/SQL/NT12.db")), "trails");
  EXPECT_EQ(progress.phases, (Phases_t{{13, 6}, {16, 0}}));
  // One byte less than the 12 needed. The NT12.db already on the unit does not add to the room
  // here.
  Volume().freeSpace = 11;
  EXPECT_THROW(unit->SendAdditionalFiles({0x10001, 0x10002}, cancel, progress, box), glo::ExitThread_t);
  EXPECT_EQ(box.asked.back(), std::make_pair(TooLittleRoom(12, 11), 48u));
}

TEST_F(GdxDescribedMaps, ReceivingTheMapsOfTheUnitsImages) {
  description->capabilities = {Capability_t::SendNMaps};
  // The unit's map sets: one of its own and one the description lists as a system map;
  // its supplemental image is missing at first.
  unit->found[std::wstring(gdx::gcNMaps) + L"/" + gdx::gcIMGFormat1] = {L"Talvex/Maps/Alps.img", L"Talvex/Maps/Base.img"};
  // Being listed here keeps Base.img out of the supplemental maps, so its map 7 never reaches the
  // database.
  description->identifierFiles[gdx::gcIMG] = {L"Talvex/Maps/Base.img"};
  WriteAll(Path("Talvex/Maps/Base.img"), "map 7 65537\n");
  // Neither image to be read exists yet; missing files are passed over without an error.
  unit->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_TRUE(database.Maps().empty());
  EXPECT_EQ(progress.phases, (Phases_t{{13, 4}, {16, 0}}));  // Alps and the supplemental image
  EXPECT_EQ(unit->ReceiveSystemMapNames(), (gdx::MapNames_t{L"Talvex/Maps/Base.img"}));

  // Each line gives the fake reader a map id and a product id; 65537 is 0x10001.
  WriteAll(Path("Talvex/Maps/Alps.img"), "map 1 65537\nmap 2 65537\n");
  unit->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_EQ(database.Maps().size(), 2u);

  WriteAll(Path("Talvex/tmapsupp.img"), "DAMAGED");
  unit->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_TRUE(database.Maps().empty());  // the damaged image removes the maps of the first too

  // The names cover system maps too, but not the supplemental image, although it exists by now.
  EXPECT_EQ(unit->ReceiveMapNames(), (gdx::MapNames_t{L"Talvex/Maps/Alps.img", L"Talvex/Maps/Base.img"}));
  thr::CancelRequestedFunctor_t stop;
  stop.Set();
  // A cancelled transfer ends with Terminate_t, unlike a refusal or lack of room, which end with
  // ExitThread_t.
  EXPECT_THROW(unit->ReceiveSupplementalMaps(database, stop, progress, box), glo::Terminate_t);
}

}  // namespace gdx_described_map_xfer_test
