// Map images on a removable medium: where the image goes (standard place, the hosting
// unit's description, one image or many), building it, copying it with its named-trails
// databases, and reading back which maps a card's image holds.
#include <gtest/gtest.h>

#include "GDB_Broadcaster.h"
#include "GDB_Map.h"
#include "GDB_Observer.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_RemovableMedia.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_TempFile.h"

namespace gdx_removable_media_map_test {

using namespace gdx_fake;
using gdx::Capability_t;
using Phases_t = std::vector<std::pair<int, unsigned int>>;

// Counts the completed transactions of the database it is attached to.
// ReceivingTheMapListOfTheCardsImage reads the count to see that a receive closes its transaction
// even when the card holds no image.
class TransactionCounter_t : public gdb::StdObserver_t {
 public:
  void transaction_complete(const gdb::TableChanges_t&) override { ++completed; }
  int completed = 0;
};

// Declaration order matters here. root is initialized from folder, so folder comes first. services
// and maps stand before medium, so the medium is destroyed while both fakes still exist.
// transactions is declared after database and dies before it, which is why the destructor detaches
// it first.
class GdxMediaMaps : public ::testing::Test {
 protected:
  GdxMediaMaps() {
    fs::create_directories(Path(""));
    // The length 7 keeps the terminating 0 byte, which a string built from the literal alone would
    // drop. The file has to exist before the medium is constructed, because the constructor reads
    // the id and writes a new one when it finds none.
    WriteAll(Path("Id.txt"), std::string("CARD-1\0", 7));
    medium = std::make_unique<gdx::RemovableMedia_t>(root, L"CARD");
    database.Broadcaster().Attach(&transactions);
  }
  ~GdxMediaMaps() override { database.Broadcaster().Detach(&transactions); }

  fs::path Path(const std::string& relative) const { return folder.Path() / "card" / relative; }
  Volume_t& Volume() { return services.VolumeAt(root); }
  // Hosts the card in a unit with the capabilities and "SupplementalMaps"/"NMaps" places.
  FakeDescription_t& Host(gdx::Capabilities_t capabilities) {
    auto* unit = new FakeDescription_t();
    unit->capabilities = std::move(capabilities);
    // The smart pointer takes the new unit, and the tests keep only the returned reference. The
    // medium sees the unit as const, but a test can go on changing locations and externalPath
    // through that reference, and later calls follow the change.
    medium->ParentDeviceFile(glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>(unit));
    return *unit;
  }
  void AddMap(uint32_t mapId, uint32_t productId) {
    database.map_insert(gdb::Map_t(mapId, gdb::Name_t(L"Map"), productId, L"", L""));
  }
  // An image file of the size (sparse beyond its text).
  std::unique_ptr<win::SmartTempFile_t> Image(const std::string& text, uint64_t size = 0) {
    return ImageFile(text, size);
  }

  tlx::test::TempFolder_t folder;
  std::wstring root = W((folder.Path() / "card").string());
  FakeDeviceServices_t services;
  FakeMapServices_t maps;
  std::unique_ptr<gdx::RemovableMedia_t> medium;
  RecordingProgress_t progress;
  RecordingMessageBox_t box;
  thr::CancelRequestedFunctor_t cancel;
  gdb::Database_t database{gdb::Name_t(L"Waypoint"), 10};
  TransactionCounter_t transactions;
};

TEST_F(GdxMediaMaps, ACardInAReaderUsesTheStandardImage) {
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Send), root + L"/Talvex/tmapsupp.img");
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Receive), root + L"/Talvex/tmapsupp.img");
  // An image already in the standard place is replaced without a question from SendMapImage, so
  // box.asked stays empty. The overwrite question belongs to BuildMapImage and SupportsMapXfer.
  WriteAll(Path("Talvex/tmapsupp.img"), "old image");
  auto image = Image("new");
  medium->SendMapImage(*image, database, L"Europe", cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/tmapsupp.img")), "new");
  // The second number is the size sent: "new" has 3 bytes, and the 9 bytes of the replaced "old
  // image" play no part.
  EXPECT_EQ(progress.phases, (Phases_t{{12, 3}}));
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(GdxMediaMaps, TheHostingUnitsDescriptionPlacesTheImageByFormat) {
  FakeDescription_t& unit = Host({});
  unit.locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat1] = L"Talvex/Special/gmap.img";
  // Pairs a product id with its data format. The unit lists a place under gcIMGFormat1 only, and
  // that place does not serve a map of data format 1: product 0x10001 throws, while product
  // 0x20001 with data format 2 gets the path.
  maps.dataFormats = {{0x10001, 1}, {0x20001, 2}};
  AddMap(1, 0x10001);
  EXPECT_THROW(medium->LocationForMapXfer(database, gdx::Send), glo::CommunicationsError_t);
  // The formats of the maps in the database decide the place, so map 1 has to go before map 2 can
  // be judged alone.
  database.map_clear();
  AddMap(2, 0x20001);
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Send), root + L"/Talvex/Special/gmap.img");
  database.map_clear();  // no map: the formats of any data format but 1
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Send), root + L"/Talvex/Special/gmap.img");
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Receive), root + L"/Talvex/Special/gmap.img");
  // The external path wins over the locations table, whose entry for gmap.img is still set.
  unit.externalPath = std::wstring(L"Talvex/External/ext.img");
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Send), root + L"/Talvex/External/ext.img");
}

TEST_F(GdxMediaMaps, APlaceOutsideTheCardCountsAsNoPlace) {
  FakeDescription_t& unit = Host({});
  for (const wchar_t* path : {L"../../escape.img", L"Talvex/../../escape.img", L"/../etc/escape.img"}) {
    // The first path climbs out at once, the second enters Talvex and then climbs one folder too
    // many, and the third hides the climb behind a leading slash. Each ends in the same exception
    // as a description without any place.
    unit.locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat1] = path;
    EXPECT_THROW(medium->LocationForMapXfer(database, gdx::Send), glo::CommunicationsError_t) << N(path);
  }
  fs::create_directories(folder.Path() / "outside");
  fs::create_directories(Path("Talvex"));
  // As text, Talvex/link/gmap.img stays on the card, but the link leads to a folder beside it. The
  // check therefore has to follow links and not just count the ".." parts.
  fs::create_symlink(folder.Path() / "outside", Path("Talvex/link"));
  unit.locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat1] = L"Talvex/link/gmap.img";
  EXPECT_THROW(medium->LocationForMapXfer(database, gdx::Send), glo::CommunicationsError_t);
  // Dots that stay within the card are allowed and are resolved as text: "Talvex/./a/../gmap.img"
  // becomes "Talvex/gmap.img" although no folder Talvex/a exists.
  unit.locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat1] = L"Talvex/./a/../gmap.img";
  EXPECT_EQ(medium->LocationForMapXfer(database, gdx::Send), root + L"/Talvex/gmap.img");
  // The external path is held to the same rule. A bad one throws and does not fall back to the
  // valid location set just before.
  unit.externalPath = std::wstring(L"../outside/ext.img");
  EXPECT_THROW(medium->LocationForMapXfer(database, gdx::Send), glo::CommunicationsError_t);
}

TEST_F(GdxMediaMaps, SeveralImagesGetTheMapSetNameAndAFreeNumber) {
  FakeDescription_t& unit = Host({Capability_t::SendNMaps});
  // With SendNMaps the gcNMaps entry is used, and only its folder and extension count. The name
  // Temp gives way to the map set's name, here Europe. Europe.img and Europe 2.img are taken, so
  // the image becomes Europe 3.img and the older ones stay as they are.
  unit.locations[gdx::gcNMaps][gdx::gcIMGFormat1] = L"Talvex/Temp.img";
  WriteAll(Path("Talvex/Europe.img"), "1");
  WriteAll(Path("Talvex/Europe 2.img"), "2");
  auto image = Image("third");
  medium->SendMapImage(*image, database, L"Europe", cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/Europe 3.img")), "third");
  EXPECT_EQ(ReadAll(Path("Talvex/Europe.img")), "1");
  EXPECT_EQ(Volume().sent, std::vector<std::wstring>{L"Talvex/Europe 3.img"});
}

TEST_F(GdxMediaMaps, TooLargeAnImageOrTooLittleRoomStopsBeforeWriting) {
  // 5000000000 is more than 4294967295, the largest 32-bit size. This is refused with an exception
  // alone, whereas lack of room is also told to the user.
  auto huge = Image("x", 5000000000ull);
  EXPECT_THROW(medium->SendMapImage(*huge, database, L"Set", cancel, progress, box), base::except::OutOfRange_t);
  EXPECT_TRUE(box.asked.empty());

  Volume().freeSpace = 100000000;
  auto large = Image("x", 200000000);
  EXPECT_THROW(medium->SendMapImage(*large, database, L"Set", cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  // The message takes the needed size first and the free space second, both formatted as the
  // medium formats them.
  const std::wstring expected = win::ResourceString(L"gdx", L"IDS_GDX_47", "", 0,
                                                    win::FileSizeString(200000000, win::FileSizeType_t(0)),
                                                    win::FileSizeString(100000000, win::FileSizeType_t(0)));
  EXPECT_EQ(box.asked[0], std::make_pair(expected, 48u));
  // The room is compared before the target is opened, so neither a recorded send nor a partial
  // file may be left.
  EXPECT_TRUE(Volume().sent.empty());
  EXPECT_FALSE(fs::exists(Path("Talvex/tmapsupp.img")));
}

TEST_F(GdxMediaMaps, BuildingAsksBeforeOverwritingAndReportsTheBuildersPhases) {
  maps.overwriteAnswer = false;
  auto image = Image("");
  // A refused overwrite ends in ExitThread_t before the builder runs. The question is put even
  // though no image lies on this card.
  EXPECT_THROW(medium->BuildMapImage(database, cancel, progress, box, *image), glo::ExitThread_t);
  EXPECT_EQ(maps.builds, 0);
  EXPECT_EQ(maps.overwriteAsked, std::vector<std::wstring>{L"Talvex/tmapsupp.img"});

  maps.overwriteAnswer = true;
  Volume().freeSpace = 12345;
  medium->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_EQ(maps.builds, 1);
  EXPECT_EQ(progress.Numbers(), (std::vector<int>{2, 3, 1}));
  // The builder writes into the temporary image file and not onto the card; SendMapImage is the
  // separate step that copies it there.
  EXPECT_EQ(maps.builtPath, image->Path());
  EXPECT_EQ(maps.builtName, L"CARD");
  EXPECT_EQ(maps.builtFreeSpace.Value(), 12345u);
  EXPECT_FALSE(maps.builtPartNumber.IsKnown());  // no map records
  EXPECT_EQ(maps.switches, (std::vector<bool>{true, false, false}));
}

TEST_F(GdxMediaMaps, NamedTrailsPartNumberOnlyForMapsOfOneProduct) {
  const std::wstring trails = W((folder.Path() / "trails" / "alps.db").string());
  WriteAll(N(trails), "trails");
  // Both families share one database file, so a missing file cannot explain the different results
  // below. Maps 1 and 2 have the same product and give "ab12" in upper case. Map 3 brings in a
  // second product, and the part number becomes unknown.
  maps.families = {{1, trails}, {2, trails}};
  maps.partNumbers[trails] = L"ab12";
  auto image = Image("");
  AddMap(1, 0x10001);
  AddMap(2, 0x10001);
  medium->BuildMapImage(database, cancel, progress, box, *image);
  ASSERT_TRUE(maps.builtPartNumber.IsKnown());
  EXPECT_EQ(maps.builtPartNumber.Value(), L"AB12");
  AddMap(3, 0x20001);
  medium->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_FALSE(maps.builtPartNumber.IsKnown());
}

TEST_F(GdxMediaMaps, NamedTrailsDatabasesGoToTheSqlFolderUnderTheirPartNumber) {
  // The source name has two dots, yet the target is AB12.db: the part number in upper case
  // replaces the whole name and only the last extension is kept.
  const std::wstring trails = W((folder.Path() / "trails" / "alps.v2.db").string());
  WriteAll(N(trails), "trails");
  maps.families = {{1, trails}};
  maps.partNumbers[trails] = L"ab12";
  gdx::AdditionalFiles_t files;
  // The start value 99 shows that the call sets the total and does not add to it. Both products
  // belong to family 1, whose file of 6 bytes is listed and counted for each: 6 + 6 = 12.
  uint64_t total = 99;
  medium->AdditionalFilesInfo({0x10001, 0x10002}, files, total);
  EXPECT_EQ(files.size(), 2u);  // one family twice
  EXPECT_EQ(total, 12u);
  medium->SendAdditionalFiles({0x10001}, cancel, progress, box);
  EXPECT_EQ(ReadAll(Path("Talvex/SQL/AB12.db")), "trails");
  EXPECT_EQ(progress.phases, (Phases_t{{13, 6}, {16, 0}}));

  // A part number that would leave the folder is passed over.
  for (const wchar_t* bad : {L"../x", L"a/b", L".."}) {
    maps.partNumbers[trails] = bad;
    // Cleared in each round, so a file sent for one bad part number cannot be blamed on another.
    // The transfer still ends normally with phase 16.
    Volume().sent.clear();
    progress.phases.clear();
    medium->SendAdditionalFiles({0x10001}, cancel, progress, box);
    EXPECT_TRUE(Volume().sent.empty()) << N(bad);
    EXPECT_EQ(progress.phases, (Phases_t{{16, 0}}));
  }
  // From Talvex/SQL, the part number "../x" would have led to this very path.
  EXPECT_FALSE(fs::exists(Path("Talvex/x.db")));
}

TEST_F(GdxMediaMaps, WithoutNamedTrailsThereAreNoAdditionalFiles) {
  // A hosting unit without capabilities takes the named trails from the card. The database file of
  // family 1 exists, but it is neither listed nor sent, and total is set to 0.
  Host({});
  const std::wstring trails = W((folder.Path() / "alps.db").string());
  WriteAll(N(trails), "trails");
  maps.families = {{1, trails}};
  gdx::AdditionalFiles_t files;
  uint64_t total = 99;
  medium->AdditionalFilesInfo({0x10001}, files, total);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(total, 0u);
  medium->SendAdditionalFiles({0x10001}, cancel, progress, box);
  EXPECT_EQ(progress.phases, (Phases_t{{16, 0}}));
}

TEST_F(GdxMediaMaps, ReceivingTheMapListOfTheCardsImage) {
  // A waypoint from before the receive must be gone afterwards, even though the card has no image:
  // the database is emptied first and then filled with what was found.
  database.wpt_insert(WptKey(L"Old"), Wpt(1));
  medium->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_EQ(database.wpt_begin(), database.wpt_end());
  EXPECT_EQ(progress.phases, (Phases_t{{16, 0}}));
  EXPECT_EQ(transactions.completed, 1);

  // The fake reads one map per line, as map id and product id; 65537 is 0x10001.
  WriteAll(Path("Talvex/tmapsupp.img"), "map 1 65537\nmap 2 65537\n");
  progress.phases.clear();
  medium->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_EQ(database.Maps().size(), 2u);
  EXPECT_EQ(progress.phases, (Phases_t{{12, 2}, {16, 0}}));
  EXPECT_EQ(progress.Completed(), 0u);

  WriteAll(Path("Talvex/tmapsupp.img"), "DAMAGED");
  // Map 9 proves that a damaged image also leaves an empty list and a normal end with phase 16. An
  // unreadable image, in contrast, throws, and the user is not asked anything.
  AddMap(9, 65537);
  progress.phases.clear();
  medium->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_TRUE(database.Maps().empty());
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));

  WriteAll(Path("Talvex/tmapsupp.img"), "UNREADABLE");
  EXPECT_THROW(medium->ReceiveSupplementalMaps(database, cancel, progress, box), glo::Exception_t);
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(GdxMediaMaps, MapTransferNeedsAMapCapabilityAndAnAnswer) {
  EXPECT_TRUE(medium->SupportsMapXfer(box));
  EXPECT_EQ(maps.overwriteAsked, std::vector<std::wstring>{L"Talvex/tmapsupp.img"});
  // Only the answer changes between the two calls, so it alone turns the result from true to
  // false.
  maps.overwriteAnswer = false;
  EXPECT_FALSE(medium->SupportsMapXfer(box));
}

}  // namespace gdx_removable_media_map_test
