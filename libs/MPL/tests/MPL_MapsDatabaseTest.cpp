// Bundle maps databases and the choice of the best tile.
#include <gtest/gtest.h>

#include <filesystem>

#include "FIL_CachedReadFile.h"
#include "FIL_Exception.h"
#include "GEO_Position.h"
#include "MPL_Exception.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "TLX_TestFolder.h"

namespace {

using namespace tlx::mapbuild;

class MplMapsDatabase : public tlx::test::TempFolderTest_t {
 protected:
  MplMapsDatabase() : TempFolderTest_t("tlx_maps_db_") {}
  glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const> Bundle() {
    return glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(PathOf("")));
  }
};

TEST_F(MplMapsDatabase, ListsFilesAndMapsOfAFolder) {
  for (char const* name : {"B.tre", "README", "A.TRE", "A.RGN", "I.MDR", "S.SRT"}) MakeFile(name, {1});
  std::filesystem::create_directory(mFolder / "SUB.TRE");
  mpl::MapsDatabase_t const db(Bundle());
  EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), db.FindAllMaps());
  EXPECT_EQ((std::vector<std::wstring>{L"A.RGN", L"A.TRE", L"B.tre", L"I.MDR", L"README", L"S.SRT"}), db.FindAllFiles());
  EXPECT_FALSE(db.FileExists(L"b.tre"));
  EXPECT_TRUE(db.FileExists(L"B.tre"));
  EXPECT_EQ((std::vector<std::wstring>{L"I"}), db.FindAllDirectories());
  EXPECT_EQ((std::vector<std::wstring>{L"S"}), db.FindAllSort());
  EXPECT_FALSE(db.CompressedMaps());
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(PathOf(""), db.Path());
  EXPECT_THROW(db.OpenFile(L"NONE"), fil::FileNotFound_t);
  EXPECT_THROW(mpl::MapsDatabaseBundle_t(PathOf("absent")), fil::FileNotFound_t);
}

TEST_F(MplMapsDatabase, ContainersAndCacheSizes) {
  for (char const* name : {"T1.TRE", "T2.TMP", "X.mdr", "X.MDR", "X.NOD", "X.nod"}) MakeFile(name, {1, 2});
  mpl::MapsDatabase_t const db(Bundle());
  EXPECT_EQ((std::vector<std::wstring>{L"T1"}), db.FindAllMaps());
  EXPECT_TRUE(db.CompressedMaps());
  glo::AutoPtr<fil::FileIntf_t> small = db.OpenFile(L"X.mdr");
  glo::AutoPtr<fil::FileIntf_t> large = db.OpenFile(L"X.MDR");
  EXPECT_EQ(12u, dynamic_cast<fil::CachedReadFile_t*>(small.get())->PageCount());
  EXPECT_EQ(128u, dynamic_cast<fil::CachedReadFile_t*>(large.get())->PageCount());
  // Routing graphs: the extension exactly; a graph keeps the pages it has read, other files
  // read through their page caches.
  glo::AutoPtr<fil::FileIntf_t> const graph = db.OpenFile(L"X.NOD");
  glo::AutoPtr<fil::FileIntf_t> const other = db.OpenFile(L"X.nod");
  EXPECT_EQ(256u, dynamic_cast<fil::CachedReadFile_t*>(graph.get())->PageCount());
  EXPECT_TRUE(dynamic_cast<fil::CachedReadFile_t*>(graph.get())->HoldsPages());
  EXPECT_EQ(12u, dynamic_cast<fil::CachedReadFile_t*>(other.get())->PageCount());
  EXPECT_FALSE(dynamic_cast<fil::CachedReadFile_t*>(other.get())->HoldsPages());
  EXPECT_FALSE(dynamic_cast<fil::CachedReadFile_t*>(large.get())->HoldsPages());
  EXPECT_EQ(2u, large.get()->Size());
}

TEST_F(MplMapsDatabase, NoMapsAndEmptyHandles) {
  MakeFile("README", {1});
  mpl::MapsDatabase_t const db(Bundle());
  try {
    db.FindAllMaps();
    FAIL();
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(L"No maps found in image.\nImage: " + PathOf("") + L"\n", e.Message());
  }
  EXPECT_THROW(db.FindBestMap(0, geo::Position_t(0, 0), 20), mpl::MapException_t);
  EXPECT_FALSE(mpl::MapsDatabase_t().IsOpen());
}

TEST(MplMapsDatabaseDeathTest, AnEmptyHandleHasNoPath) {
  mpl::MapsDatabase_t const empty;
  EXPECT_DEATH(empty.Path(), "");
}

TEST(MplFindBestResolution, RangesForTheWantedLevel) {
  using R = mpl::MapsDatabaseImpl_t::Resolution_t;
  struct Case_t {
    uint8_t wanted;
    R candidate, current, best;
  };
  Case_t const cases[] = {
      {21, {20, 24}, {18, 22}, {20, 24}},  // both cover: the larger maximum
      {21, {18, 22}, {20, 24}, {20, 24}},
      {21, {18, 22}, {18, 22}, {18, 22}},
      {21, {22, 24}, {18, 22}, {18, 22}},  // only the current one covers
      {17, {19, 24}, {18, 20}, {18, 20}},  // both above: the smaller minimum
      {17, {18, 24}, {18, 20}, {18, 20}},  // a tie keeps the current one
      {25, {20, 24}, {18, 22}, {20, 24}},  // both below: the larger maximum
      {21, {10, 12}, {22, 23}, {22, 23}},  // one above, one below: above
      {21, {22, 23}, {10, 12}, {22, 23}},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(c.best, mpl::MapsDatabaseImpl_t::FindBestResolution(c.wanted, c.candidate, c.current)) << int(c.wanted);
  }
}

// Tiles of a folder, each with its outline and one qualifying level pair.
class MplFindBestMap : public MplMapsDatabase {
 protected:
  void Tile(std::string const& name, int32_t north, int32_t east, int32_t south, int32_t west, uint8_t lowBits,
            uint8_t highBits) {
    Tile_t tile;
    tile.name = name;
    tile.north = north, tile.east = east, tile.south = south, tile.west = west;
    tile.levels = {{0, false, highBits, 4}, {1, false, lowBits, 1}};
    Build(tile).Write(mFolder.string());
  }
  static geo::Position_t At(int32_t lat24, int32_t lon24) { return geo::Position_t(lat24 * 256, lon24 * 256); }
};

TEST_F(MplFindBestMap, ChoosesByPositionThenResolution) {
  Tile("A", 0x1000, 0x1000, 0, 0, 18, 22);
  Tile("B", 0x2000, 0x2000, 0, 0, 20, 24);
  Tile("C", 0x3000, 0x3000, 0x2800, 0x2800, 10, 12);
  mpl::MapsDatabase_t const db(Bundle());
  EXPECT_EQ(L"B", db.FindBestMap(0, At(0x800, 0x800), 21));
  EXPECT_EQ(L"B", db.FindBestMap(0, At(0x800, 0x800), 25));
  EXPECT_EQ(L"B", db.FindBestMap(0, At(0x1800, 0x1800), 21));  // only B holds it
  EXPECT_EQ(L"A", db.FindBestMap(0, At(-0x100, -0x100), 21));  // nobody: the first tile
  EXPECT_EQ(L"C", db.FindBestMap(0, At(0x2900, 0x2900), 21));
}

TEST_F(MplFindBestMap, PrefersTheRangeAboveTheWantedLevel) {
  Tile("A", 0x1000, 0x1000, 0, 0, 18, 20);
  Tile("B", 0x1000, 0x1000, 0, 0, 19, 24);
  mpl::MapsDatabase_t const db(Bundle());
  EXPECT_EQ(L"A", db.FindBestMap(0, At(0x800, 0x800), 17));
}

TEST_F(MplFindBestMap, OneTileIsNeverOpened) {
  MakeFile("ONLY.TRE", {0xFF});  // not even a tile
  mpl::MapsDatabase_t const db(Bundle());
  EXPECT_EQ(L"ONLY", db.FindBestMap(0, At(0x7000, 0x7000), 21));
}

// A tile that does not open raises what its map open raises, naming the database and the
// tile; a name outside ASCII opens no other tile of the folder in its place.
TEST_F(MplFindBestMap, ABrokenTileRaisesTheEngineStatus) {
  Tile("A", 0x1000, 0x1000, 0, 0, 18, 22);
  for (std::string const broken : {"B", "\xC5\x81"}) {  // "B", then a capital L with stroke
    MakeFile(broken + ".TRE", {0xFF});
    mpl::MapsDatabase_t const db(Bundle());
    std::wstring const name = db.FindAllMaps().back();
    try {
      db.FindBestMap(0, At(0x800, 0x800), 21);
      ADD_FAILURE() << "no exception for " << broken;
    } catch (mpl::MdbException_t const& e) {
      EXPECT_EQ(L"Image: " + PathOf("") + L"\nMap: " + name + L"\nSort: \nError code: 1\n", e.Message()) << broken;
    }
    std::filesystem::remove(mFolder / (broken + ".TRE"));
  }
}

}  // namespace
