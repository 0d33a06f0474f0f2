// The per-thread map factory over built map images: one shared factory per thread and new
// ones on request, the product switch (the current product keeps its base map), the base
// map and the margin it gives the box index, the sort file worked out once per product and
// read into memory, maps opened by region id and by position with their error texts, and
// the bounding polygons loaded while empty.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "DSK_Disk.h"
#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "MDB_Collation.h"
#include "MPL_Exception.h"
#include "MPL_FileMedia.h"
#include "MPL_Map.h"
#include "MPL_MapFactory.h"
#include "MPL_MapSorting.h"
#include "MPL_MapsDataFactory.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TDB_ProductRecords.h"
#include "THR_Cancel.h"
#include "TLX_MapImage.h"
#include "TLX_SortFile.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"

namespace mpl_map_factory_tests {

using namespace tlx::mapbuild;

// An install type no product of the program has: the test's strategies take only its
// products, so that they never answer for the program's own.
constexpr auto kTestInstall = static_cast<tdb::InstallType_t>(0x7E);

std::atomic<int> gBaseMapOpens{0};
std::atomic<int> gPolyLoads{0};
// When set, loading a product's boxes fails after the first one, as over a damaged region list.
std::atomic<bool> gBoxesFail{false};
// Map boxes of the test products by region id (32-bit semicircles).
std::map<unsigned int, MDB_bbox_type> gBoxes;

mpl::MapsDatabase_t OpenImage(std::wstring const& path) {
  thr::CancelRequestedFunctor_t const never;
  glo::SmartPtr_t<dsk::Media_t> const medium(new mpl::FileMedia_t(path, true, std::wstring(), never));
  glo::SmartPtr_t<dsk::Disk_t> const disk(new dsk::Disk_t(medium, 64));
  return mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseImage_t(disk)));
}

// Images of a product as files "<directory>/<image name>.img", its base map the image at the
// base-map path.
class ImagesStrategy_t : public mpl::OpenMapsDbStrategyIntf_t {
 public:
  mpl::MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                       std::wstring const&) const override {
    return OpenImage(product.Directory() + L"/" + imageName + L".img");
  }
  mpl::MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                       std::wstring const& mediaName, glo::AutoPtr<dsk::MediaPrompterIntf_t>,
                                       thr::CancelRequested_t const&) const override {
    return OpenMapsDatabase(product, imageName, mediaName);
  }
  mpl::MapsDatabase_t OpenMapsDatabase(std::wstring const& path) const override { return OpenImage(path); }
  mpl::MapsDatabase_t OpenMdrDatabase(tdb::Family_t const&, thr::CancelRequested_t const&) const override {
    throw std::logic_error("no directory databases here");
  }
  mpl::MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const&) const override {
    ++gBaseMapOpens;
    return OpenImage(product.BaseMapDirectory());
  }
  bool SupportsInstallType(tdb::InstallType_t type) const override { return type == kTestInstall; }
};

// The product boxes from gBoxes; one polygon per box.
class BoxesStrategy_t : public mpl::LoadProductInfoStrategyIntf_t {
 public:
  void LoadProductBoundingPolys(tdb::Product_t const&, mpl::Map_t const&, mpl::BoundingPolys_t& polys) const override {
    ++gPolyLoads;
    for (auto const& [region, box] : gBoxes) {
      mdb_ual_type_tag area;
      area.bbox = box;
      polys.emplace(region, area);
    }
  }
  void LoadMapBoundingPoly(tdb::Product_t const&, mpl::Map_t const&, geo::Box_t const&, unsigned int,
                           mdb_ual_type_tag&) const override {}
  void LoadProductClipRegions(tdb::Product_t const&, unsigned char, mpl::Map_t const&, unsigned int,
                              mpl::SpatialAreaIndex_t&) const override {}
  void LoadProductBoundingBoxes(tdb::Product_t const&, mpl::SpatialBoxIndex_t& index) const override {
    for (auto const& entry : gBoxes) {
      index.insert(entry);
      if (gBoxesFail) throw mpl::MapException_t(__FILE__, static_cast<unsigned short>(__LINE__), L"regions");
    }
  }
  geo::Box_t ProductExtents(tdb::Product_t const&) const override { return geo::Box_t(); }
  bool SupportsProduct(tdb::Product_t const& product) const override { return product.InstallType() == kTestInstall; }
};

void RegisterStrategies() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> images(new ImagesStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(images);
    glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> boxes(new BoxesStrategy_t);
    mpl::MapsDataFactory().AddLoadProductInfoStrategy(boxes);
  });
}

int32_t Degrees(double degrees) { return static_cast<int32_t>(degrees * 11930464.711111112); }
geo::Position_t At(double lat, double lon) { return geo::Position_t(Degrees(lat), Degrees(lon)); }
MDB_bbox_type BoxOf(double north, double east, double south, double west) {
  return MDB_bbox_type{Degrees(north), Degrees(east), Degrees(south), Degrees(west)};
}

// A tile of one level of 24 bits (24-bit semicircles for its outline).
Built_t TileOf(std::string const& name, uint32_t mapNumber, int32_t north = 0x100000, int32_t south = -0x100000) {
  Tile_t tile;
  tile.name = name;
  tile.mapNumber = mapNumber;
  tile.north = north;
  tile.south = south;
  return Build(tile);
}

// Product ids: the map sorting keeps each product's answer for the process, so every test
// has products of its own (family 0x7E, the product number below).
class MplMapFactory : public tlx::test::TempFolderTest_t {
 protected:
  MplMapFactory() : TempFolderTest_t("tlx_mapfactory_") {
    RegisterStrategies();
    gBoxes = {{1, BoxOf(45, 45, -45, -45)}, {2, BoxOf(45, 45, -45, -45)}, {3, BoxOf(61, 1, 60, 0)}};
    // Region 1: two maps, the northern and the southern half; region 2: one map over both.
    WriteMapImage((mFolder / "00000001.img").string(),
                  std::vector<Built_t>{TileOf("MAPA", 11, 0x100000, 0), TileOf("MAPB", 12, 0, -0x100000)});
    WriteMapImage((mFolder / "00000002.img").string(), std::vector<Built_t>{TileOf("MAPC", 13)});
  }
  ~MplMapFactory() override { tdb::SetProductReader({}); }

  // Products of the test: the number (below the family), whether their base image holds a
  // sort file named as its map, or one named as no map.
  enum Sort_t { eNoSort, eSortOfTheMap, eSortOfNoMap, eBrokenSortOfTheMap };
  uint32_t AddProduct(uint16_t number, Sort_t sort = eNoSort) {
    uint32_t const id = (0x7Eu << 16) | number;
    std::string const base = "base" + std::to_string(number) + ".img";
    std::vector<ImageFile_t> files = ImageFilesOf(TileOf("BASEMAP1", 1));
    srt::File_t sortFile;
    sortFile.primary = {srt::LatinTable(0, 0)};
    if (sort == eSortOfTheMap || sort == eSortOfNoMap)
      files.push_back({sort == eSortOfTheMap ? "BASEMAP1.SRT" : "OTHER.SRT", srt::Build(sortFile)});
    if (sort == eBrokenSortOfTheMap) files.push_back({"BASEMAP1.SRT", Bytes(64, 0xEE)});
    WriteMapImage((mFolder / base).string(), files);
    mProducts.emplace_back(L"Test", id, id, tdb::Version_t(), tdb::eDataFormatDefault, kTestInstall,
                           tdb::eMapSeries2, geo::Box_t(), geo::Box_t(), false, false, false, 1252,
                           base::string::FromUtf8(mFolder.string()), PathOf(base), 32, tdb::Copyright_t(), nullptr);
    std::vector<tdb::Product_t> const products = mProducts;
    tdb::SetProductReader([products] { return products; });
    return id;
  }

  std::vector<tdb::Product_t> mProducts;
};

TEST_F(MplMapFactory, OneThreadSharesOneFactoryAndTheLastHandleEndsIt) {
  uint32_t const product = AddProduct(1);
  // On a thread of its own: the main thread's shared factory may still be held by what an
  // earlier test left there (the thread's directory map cache keeps a handle), so that its
  // last handle would not be the test's.
  std::thread([&] {
    {
      mpl::MapFactory_t const first = mpl::MapFactory();
      mpl::MapFactory_t second = mpl::MapFactory();
      EXPECT_EQ(&mpl::MapFactoryImpl(first), &mpl::MapFactoryImpl(second));
      second.ChangeProduct(product);
      EXPECT_EQ(first.ProductId(), product);
      mpl::MapFactory_t const unique = mpl::UniqueMapFactory();
      EXPECT_NE(&mpl::MapFactoryImpl(unique), &mpl::MapFactoryImpl(first));
      EXPECT_NE(&mpl::MapFactoryImpl(mpl::UniqueMapFactory()), &mpl::MapFactoryImpl(unique));
      EXPECT_EQ(unique.ProductId(), 0u);
      mpl::MapFactoryImpl_t const* other = nullptr;
      std::thread([&] {
        mpl::MapFactory_t const there = mpl::MapFactory();
        other = &mpl::MapFactoryImpl(there);
        EXPECT_EQ(there.ProductId(), 0u);
      }).join();
      EXPECT_NE(other, &mpl::MapFactoryImpl(first));
    }
    mpl::MapFactory_t const fresh = mpl::MapFactory();
    EXPECT_EQ(fresh.ProductId(), 0u);
    EXPECT_FALSE(fresh.HasBaseMap());
  }).join();
}

TEST_F(MplMapFactory, TheCurrentProductKeepsItsBaseMapAndAnotherClosesIt) {
  uint32_t const product = AddProduct(2);
  uint32_t const other = AddProduct(3);
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(product);
  EXPECT_FALSE(factory.HasBaseMap());
  factory.OpenBaseMap(At(10, 10), 24, L"");
  ASSERT_TRUE(factory.HasBaseMap());
  EXPECT_EQ(factory.BaseMap().Name(), L"BASEMAP1");
  EXPECT_EQ(factory.BaseMap().Id(), 1u);
  int const opens = gBaseMapOpens;
  factory.OpenBaseMap(At(10, 10), 24, L"");  // open already: nothing
  factory.ChangeProduct(product);
  EXPECT_TRUE(factory.HasBaseMap());
  factory.VerifyBaseMap(At(10, 10), 24);  // the best base map is the open one
  EXPECT_EQ(gBaseMapOpens, opens);
  factory.InitBoundingBoxes(geo::Box_t(At(10, 10), At(10, 10)));
  EXPECT_EQ(factory.BoundingBoxes().size(), 2u);
  factory.VerifyBaseMap(At(10, 10), 24);
  EXPECT_EQ(factory.BoundingBoxes().size(), 2u);

  factory.ChangeProduct(other);
  EXPECT_EQ(factory.ProductId(), other);
  EXPECT_FALSE(factory.HasBaseMap());
  EXPECT_TRUE(factory.BoundingBoxes().empty());
  factory.ChangeProduct(0);
  EXPECT_EQ(factory.ProductId(), 0u);
}

TEST_F(MplMapFactory, TheBaseMapsMostDetailedLevelWidensEveryBoxItSearches) {
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(AddProduct(4));
  geo::Box_t const point(At(10, 10), At(10, 10));
  EXPECT_EQ(mpl::TileFileHandleEstimate(factory, point), 0u);  // no base map yet
  factory.OpenBaseMap(At(10, 10), 24, L"");
  ASSERT_EQ(factory.BaseMap().MaxResolution(), 24);
  auto box = [](int32_t n, int32_t e, int32_t s, int32_t w) {
    return geo::Box_t(geo::Position_t(n, e), geo::Position_t(s, w));
  };
  struct Case_t {
    geo::Box_t in, out;
  };
  int32_t const pole = 1 << 30;
  for (Case_t const& c : {
           Case_t{box(1000, 2000, -1000, -2000), box(1256, 2256, -1256, -2256)},
           Case_t{box(pole - 100, 10, -pole + 100, -10), box(pole, 266, -pole, -266)},
           Case_t{box(0, INT32_MAX - 99, 0, INT32_MIN + 100), box(256, INT32_MAX - 99, -256, INT32_MIN + 100)},
       }) {
    EXPECT_EQ(mpl::ExpandByBasemapResolution(c.in, factory.BaseMap()), c.out);
  }
  // A map box 200 semicircles north of the point is within the margin, one 300 away is not.
  gBoxes[7] = {Degrees(20), Degrees(11), Degrees(10) + 200, Degrees(9)};
  gBoxes[8] = {Degrees(20), Degrees(11), Degrees(10) + 300, Degrees(9)};
  factory.ChangeProduct(0);
  factory.ChangeProduct(AddProduct(5));
  factory.OpenBaseMap(At(10, 10), 24, L"");
  mpl::SpatialBoxIndex_t found;
  factory.FindBoundingBoxes(point, found);
  std::vector<unsigned int> regions;
  for (auto const& entry : found) regions.push_back(entry.first);
  EXPECT_EQ(regions, (std::vector<unsigned int>{1, 2, 7}));
  EXPECT_EQ(mpl::TileFileHandleEstimate(factory, point), 24u);
  // Less the maps wholly inside an area already handled.
  factory.FindBoundingBoxes(point, geo::Box_t(At(21, 12), At(9, 8)), found);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(found.count(7), 0u);
}

TEST_F(MplMapFactory, MapsOfARegionOpenByIdAndAnUnknownIdListsTheNames) {
  uint32_t const product = AddProduct(6);
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(product);
  EXPECT_EQ(factory.OpenMap(1, {}, L"").Id(), 11u);
  EXPECT_EQ(factory.OpenMap(1, glo::Optional_t<unsigned int>(12u), L"").Name(), L"MAPB");
  std::wstring const leaf = L"Map product, leaf: " + std::to_wstring(product) + L", 1\n";
  try {
    factory.OpenMap(1, glo::Optional_t<unsigned int>(99u), L"");
    ADD_FAILURE() << "opened";
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(),
              L"Failed to find map in 00000001\nMap names (2):\nMAPA, MAPB, \nOpening map\n" + leaf + L"Map id: 99\n");
  }
  // An image without maps: the listing's text, then the map's.
  WriteMapImage((mFolder / "00000004.img").string(), std::vector<ImageFile_t>{{"NOTES.TXT", Bytes(10, 1)}});
  try {
    factory.OpenMap(4, {}, L"");
    ADD_FAILURE() << "opened";
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"No maps found in image.\nImage: " + PathOf("00000004.img") +
                               L"\nError finding all maps.\nOpening map\nMap product, leaf: " +
                               std::to_wstring(product) + L", 4\n");
  }
  // An image the product does not have: the maps data factory's text, then the map's.
  try {
    factory.OpenMap(9, {}, L"");
    ADD_FAILURE() << "opened";
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message().rfind(L"File not found looking for image 00000009\n", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(L"Opening map\nMap product, leaf: " + std::to_wstring(product) + L", 9\n"),
              std::wstring::npos);
  }
}

TEST_F(MplMapFactory, TheMapAtAPositionIsTheLowestRegionWhoseMapHoldsIt) {
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(AddProduct(7));
  // Without the base map there are no candidates.
  EXPECT_THROW(factory.OpenMapAt(At(10, 10), L"", 24), mpl::MapException_t);
  factory.OpenBaseMap(At(10, 10), 24, L"");
  EXPECT_EQ(factory.OpenMapAt(At(10, 10), L"", 24).Name(), L"MAPA");
  EXPECT_EQ(factory.OpenMapAt(At(-10, 10), L"", 24).Name(), L"MAPB");
  // Inside the boxes of regions 1 and 2 but outside each of their maps.
  try {
    factory.OpenMapAt(At(30, 10), L"", 24);
    ADD_FAILURE() << "opened";
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message(), L"Labels (2):\n00000001\n00000002\nOpening map at (lat,lon): 30, 10\nResolution: 24\n");
  }
  // Region 3 has no image: it drops out.
  try {
    factory.OpenMapAt(At(60.5, 0.5), L"", 24);
    ADD_FAILURE() << "opened";
  } catch (mpl::MapException_t const& e) {
    EXPECT_EQ(e.Message().rfind(L"Labels (1):\n00000003\n", 0), 0u) << e.Message();
  }
}

// A map keeps the sort order it was opened with when the factory moves on to another
// product or goes away: its sort work area reads the factory's copy of the sort file.
TEST_F(MplMapFactory, AMapOutlivesTheFactorysSortFile) {
  uint32_t const sorted = AddProduct(14, eSortOfTheMap);
  std::unique_ptr<mpl::Map_t> map;
  int order = 0;
  {
    mpl::MapFactory_t factory = mpl::UniqueMapFactory();
    factory.ChangeProduct(sorted);
    map = std::make_unique<mpl::Map_t>(factory.OpenMap(2, {}, L""));
    ASSERT_NE(map->SortWorkArea().mem_image, nullptr);
    order = mdb_chr_strncmp_lvls(&map->SortWorkArea(), "abc", "ABD", 3, 3);
    factory.ChangeProduct(0);
    EXPECT_EQ(mdb_chr_strncmp_lvls(&map->SortWorkArea(), "abc", "ABD", 3, 3), order);
  }
  EXPECT_EQ(mdb_chr_strncmp_lvls(&map->SortWorkArea(), "abc", "ABD", 3, 3), order);
}

TEST_F(MplMapFactory, TheSortFileIsWorkedOutOnceAndReadWhole) {
  uint32_t const sorted = AddProduct(8, eSortOfTheMap);
  uint32_t const unsorted = AddProduct(9, eSortOfNoMap);
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  EXPECT_EQ(factory.Encoding(), win::AsciiEncoding());
  int const before = gBaseMapOpens;
  factory.ChangeProduct(sorted);
  EXPECT_EQ(mpl::MapSorting().Find(sorted).baseName, "BASEMAP1");
  ASSERT_NE(factory.SortWorkArea().file, nullptr);
  srt::File_t file;
  file.primary = {srt::LatinTable(0, 0)};
  EXPECT_EQ(factory.SortWorkArea().mem_image_sz, srt::Build(file).size());
  EXPECT_EQ(factory.Encoding(), win::EncodingFromWindowsCodePage(1252));
  // A map opened through the factory reads with a copy of its sort work area.
  mpl::Map_t const map = factory.OpenMap(2, {}, L"");
  EXPECT_EQ(map.SortWorkArea().mem_image, factory.SortWorkArea().mem_image);
  EXPECT_NE(map.SortWorkArea().file, factory.SortWorkArea().file);
  // Worked out once: the base-map database is opened for the sort information and for
  // the sort file itself, and not again when the product comes back.
  int const afterFirst = gBaseMapOpens;
  EXPECT_EQ(afterFirst - before, 2);
  factory.ChangeProduct(0);
  EXPECT_EQ(factory.SortWorkArea().file, nullptr);
  factory.ChangeProduct(sorted);
  EXPECT_EQ(gBaseMapOpens - afterFirst, 1);

  // A sort file named as no map: the product has no sort order.
  factory.ChangeProduct(unsorted);
  EXPECT_EQ(mpl::MapSorting().Find(unsorted).baseName, "");
  EXPECT_EQ(factory.SortWorkArea().file, nullptr);
  // A sort file the engine refuses: the switch fails and leaves the factory without a product.
  uint32_t const broken = AddProduct(12, eBrokenSortOfTheMap);
  EXPECT_THROW(factory.ChangeProduct(broken), mpl::MdbException_t);
  EXPECT_EQ(factory.ProductId(), 0u);
  EXPECT_EQ(factory.SortWorkArea().file, nullptr);
}

TEST_F(MplMapFactory, ABaseMapWhoseBoxesFailToLoadIsOpenedAgainByTheNextCall) {
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(AddProduct(13));
  gBoxesFail = true;
  EXPECT_THROW(factory.OpenBaseMap(At(10, 10), 24, L""), mpl::MapException_t);
  gBoxesFail = false;
  EXPECT_FALSE(factory.HasBaseMap());
  factory.OpenBaseMap(At(10, 10), 24, L"");
  ASSERT_TRUE(factory.HasBaseMap());
  // Both boxes at the point, not only the one loaded before the failure.
  mpl::SpatialBoxIndex_t found;
  factory.FindBoundingBoxes(geo::Box_t(At(10, 10), At(10, 10)), found);
  EXPECT_EQ(found.size(), 2u);
}

TEST_F(MplMapFactory, BoundingPolygonsAreLoadedWhileThereAreNone) {
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(AddProduct(10));
  factory.OpenBaseMap(At(10, 10), 24, L"");
  int const loads = gPolyLoads;
  EXPECT_EQ(factory.BoundingPolys().size(), gBoxes.size());
  EXPECT_EQ(factory.BoundingPolys().size(), gBoxes.size());
  EXPECT_EQ(gPolyLoads - loads, 1);
  // An empty result is asked for again on the next call.
  gBoxes.clear();
  factory.ChangeProduct(AddProduct(11));
  factory.OpenBaseMap(At(10, 10), 24, L"");
  EXPECT_TRUE(factory.BoundingPolys().empty());
  EXPECT_TRUE(factory.BoundingPolys().empty());
  EXPECT_EQ(gPolyLoads - loads, 3);
}

TEST(MplMapFactoryHandle, WithoutAProductThereAreNoBoxes) {
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ProductRemoved(8);
  EXPECT_EQ(factory.ProductId(), 0u);
  geo::Position_t p;
  p.LatDegrees(10);
  geo::Box_t const box(p, p);
  factory.InitBoundingBoxes(box);
  EXPECT_EQ(factory.BoundingBoxesSearchBox(), box);
  EXPECT_TRUE(factory.BoundingBoxes().empty());
  factory.ClearBoundingBoxes();
  EXPECT_TRUE(factory.BoundingBoxesSearchBox().IsEmpty());
  EXPECT_EQ(mpl::ImageFileBaseName(42), L"00000042");
  EXPECT_EQ(mpl::ImageFileBaseName(4294967295u), L"42949672");
}

}  // namespace mpl_map_factory_tests
