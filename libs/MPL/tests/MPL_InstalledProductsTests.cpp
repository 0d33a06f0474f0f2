// Installed products as the strategies open them (bundle folders and legacy image files),
// their map boxes from the region directory, and the bounding polygons and clip regions
// that their maps carry as areas; product folders with missing or broken images.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "DSK_Media.h"
#include "FIL_Exception.h"
#include "GLO_Exception.h"
#include "MDB_Areas.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_Map.h"
#include "MPL_ProductFixture.h"
#include "MPL_SharedCancel.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace mpl_installed_products_tests {

using namespace mpl_product_fixture;

using mpl_shared_cancel::SharedCancel_t;

glo::AutoPtr<dsk::MediaPrompterIntf_t> NoPrompter() { return glo::AutoPtr<dsk::MediaPrompterIntf_t>(); }

TEST(MplMediaPrompterTest, AnswersTrueForAnyTexts) {
  dsk::MediaPrompter_t const prompter;
  EXPECT_TRUE(prompter.Ask(L"", L""));
  EXPECT_TRUE(prompter.Ask(L"Insert the card", L"Alpine Trails"));
}

TEST(MplOpenMapsDbStrategyTest, BundleJoinsTheImageNameToTheDataFolderPath) {
  tlx::test::TempFolder_t folder("mpl_bundle_");
  InstalledProduct_t installed(folder.Path() / "maps", 0x00110001, tdb::eBundle);
  std::filesystem::create_directories(installed.Folder());
  installed.AddMap(7, Build(ProductTile(7, {})));
  tdb::Product_t const product = installed.Product({{7, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)}});
  mpl::BundleOpenMapsDbStrategy_t const bundle;
  // The data folder path ends in a slash: the image folder lies in it.
  std::wstring const inside = folder.PathOf("maps/00000007") + L"/";
  EXPECT_EQ(bundle.OpenMapsDatabase(product, L"00000007", L"").Path(), inside);
  thr::CancelRequestedFunctor_t const never;
  EXPECT_EQ(bundle.OpenMapsDatabase(product, L"00000007", L"", NoPrompter(), never).Path(), inside);
  EXPECT_EQ(bundle.OpenMapsDatabase(product, L"00000007", L"").FindAllMaps(), std::vector<std::wstring>{L"00000007"});
  // Without the slash the image name joins the last folder name.
  std::filesystem::create_directories(folder.Path() / "maps00000007");
  tdb::Product_t const joined(L"Joined", folder.PathOf("maps"), L"", L"", {}, {}, {}, false, tdb::eDataFormatDefault,
                              tdb::eBundle, {}, false);
  EXPECT_EQ(bundle.OpenMapsDatabase(joined, L"00000007", L"").Path(), folder.PathOf("maps00000007") + L"/");
  EXPECT_TRUE(bundle.SupportsInstallType(tdb::eBundle));
  EXPECT_FALSE(bundle.SupportsInstallType(tdb::eLegacy));
  EXPECT_FALSE(bundle.SupportsInstallType(tdb::eCard));
}

TEST(MplOpenMapsDbStrategyTest, LegacyOpensTheImageFileOfTheDataFolder) {
  tlx::test::TempFolder_t folder("mpl_legacy_");
  InstalledProduct_t installed(folder.Path(), 0x00110002, tdb::eLegacy);
  installed.AddMap(7, Build(ProductTile(7, {})));
  tdb::Product_t const product = installed.Product({{7, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)}});
  mpl::LegacyOpenMapsDbStrategy_t const legacy;
  std::wstring const image = folder.PathOf("00000007.img");
  EXPECT_EQ(mpl::LegacyOpenMapsDbStrategy_t::ImagePath(product, L"00000007"), image);
  mpl::MapsDatabase_t const three = legacy.OpenMapsDatabase(product, L"00000007", L"card");
  EXPECT_EQ(three.Path(), image);
  EXPECT_EQ(three.FindAllMaps(), std::vector<std::wstring>{L"00000007"});
  thr::CancelRequestedFunctor_t const never;
  EXPECT_EQ(legacy.OpenMapsDatabase(product, L"00000007", L"card", NoPrompter(), never).Path(), image);
  EXPECT_TRUE(legacy.SupportsInstallType(tdb::eLegacy));
  EXPECT_FALSE(legacy.SupportsInstallType(tdb::eBundle));
  EXPECT_DEATH(legacy.OpenMapsDatabase(folder.PathOf("")), "");

  // The caller's cancel test reaches the medium: a cancel stops the read.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  SharedCancel_t const cancel(flag);
  EXPECT_THROW(legacy.OpenMapsDatabase(product, L"00000007", L"card", NoPrompter(), cancel), glo::Terminate_t);
  *flag = false;
  EXPECT_EQ(legacy.OpenMapsDatabase(product, L"00000007", L"card", NoPrompter(), cancel).Path(), image);
}

TEST(MplOpenMapsDbStrategyTest, MissingAndBrokenImagesGiveTheirErrors) {
  tlx::test::TempFolder_t folder("mpl_broken_");
  InstalledProduct_t legacyFolder(folder.Path() / "legacy", 0x00120001, tdb::eLegacy);
  InstalledProduct_t bundleFolder(folder.Path() / "bundle", 0x00120002, tdb::eBundle);
  std::filesystem::create_directories(legacyFolder.Folder());
  std::filesystem::create_directories(bundleFolder.Folder());
  std::vector<ProductRegion_t> const regions{{3, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)}};
  // An image file of garbage, one cut short and one that cannot be read.
  folder.MakeFile("legacy/00000004.img", Bytes(100, 0x5A));
  legacyFolder.AddMap(5, Build(ProductTile(5, {})));
  std::filesystem::resize_file(legacyFolder.Folder() / "00000005.img", 700);
  legacyFolder.AddMap(6, Build(ProductTile(6, {})));
  std::filesystem::permissions(legacyFolder.Folder() / "00000006.img", std::filesystem::perms::none);
  Products_t const products({legacyFolder.Product(regions), bundleFolder.Product(regions)});

  mpl::MapsDataFactory_t& factory = mpl::MapsDataFactory();
  for (uint32_t const id : {0x00120001u, 0x00120002u}) {
    try {
      factory.OpenMapsDatabase(id, L"00000003", L"");
      ADD_FAILURE() << "a missing image opened";
    } catch (mpl::MapException_t const& e) {
      std::wstring const text = e.Message();
      EXPECT_NE(text.find(L"File not found looking for image 00000003\n"), std::wstring::npos) << text;
      EXPECT_NE(text.find(L"Product id: " + std::to_wstring(id) + L"\n"), std::wstring::npos) << text;
      EXPECT_NE(text.find(L"Path: "), std::wstring::npos) << text;
    }
  }
  // The lower layers' errors of broken images pass out; none crashes.
  EXPECT_THROW(factory.OpenMapsDatabase(0x00120001u, L"00000004", L""), glo::Exception_t);
  EXPECT_THROW(factory.OpenMapsDatabase(0x00120001u, L"00000005", L"").FindAllMaps(), glo::Exception_t);
  if (::geteuid() != 0) { EXPECT_THROW(factory.OpenMapsDatabase(0x00120001u, L"00000006", L""), glo::Exception_t); }
  EXPECT_THROW(factory.OpenMapsDatabase(0x0012FFFFu, L"00000003", L""), mpl::MapException_t);
}

TEST(MplInstalledProductInfoTest, RegionIdsFromLabels) {
  struct Case_t {
    char const* label;
    unsigned int id;
  };
  for (Case_t const c : {Case_t{"12", 12}, {"  10", 10}, {"+5", 5}, {"-1", 0xFFFFFFFFu}, {"12abc", 12}, {"abc", 0},
                         {"", 0}, {"4294967295", 0xFFFFFFFFu}}) {
    EXPECT_EQ(mpl::LoadInstalledProductInfoStrategy_t::RegionIdFromLabel(c.label), c.id) << c.label;
  }
  EXPECT_THROW(mpl::LoadInstalledProductInfoStrategy_t::RegionIdFromLabel("4294967296"), base::except::OutOfRange_t);
}

// A base map whose bounding polygons lie only in its most detailed level (26 bits): two of
// region 7 (3 and 5 points), one of a region named by a text, two of region 12 with
// equally many points, and a clip region.
struct BaseMap_t {
  tlx::test::TempFolder_t folder{"mpl_polys_"};
  InstalledProduct_t installed{folder.Path() / "maps", 0x00130001, tdb::eBundle};
  std::unique_ptr<Products_t> products;
  tdb::Product_t product;
  mpl::Map_t map;

  explicit BaseMap_t(std::vector<Area_t> const& areas, std::vector<Area_t> const& middle = {}) {
    std::filesystem::create_directories(installed.Folder());
    installed.AddMap(1, Build(ProductTile(1, areas, middle)));
    product = installed.Product({{1, 1 << 29, 1 << 29, -(1 << 29), -(1 << 29)}});
    products = std::make_unique<Products_t>(std::vector<tdb::Product_t>{product});
    mpl::MapsDatabase_t const database = mpl::MapsDataFactory().OpenMapsDatabase(product, L"00000001", L"");
    map.Open(product.ProductId(), database, L"00000001", L"");
  }
};

std::vector<Area_t> PolygonAreas() {
  return {{0x4A, Polygon(3), "7"},      {0x4A, Polygon(5, 20), "7"},  {0x4A, Polygon(4, 40), "North"},
          {0x4A, Polygon(4, 60), "12"}, {0x4A, Polygon(4, 80), "12"}, {0x4B, Polygon(3, 100), ""}};
}

TEST(MplInstalledProductInfoTest, BoundingPolysKeepTheLargestPolygonOfEachRegion) {
  BaseMap_t base(PolygonAreas());
  mpl::LoadInstalledProductInfoStrategy_t const strategy;
  mpl::BoundingPolys_t polys;
  mdb_ual_type_tag kept;
  kept.pnts.resize(2);
  polys.emplace(99, kept);
  strategy.LoadProductBoundingPolys(base.product, base.map, polys);
  ASSERT_EQ(polys.size(), 4u);
  EXPECT_EQ(polys.at(7).pnts.size(), 5u);
  EXPECT_EQ(polys.at(0).pnts.size(), 4u);  // "North" is no number
  EXPECT_EQ(polys.count(99), 1u);
  // Of equally large polygons the first found stays.
  std::vector<uint32_t> locations;
  mpl::Map_t search = base.map;
  search.Resolution(26);
  search.BoundingBox(search.Extents());
  search.WorkArea().area_filter = mpl::BoundingPolyFilter();
  mdb_ual_type_tag record;
  for (unsigned s = MDB_get_1st_area(&search.WorkArea(), &record, 0x101, nullptr); s == MDB_OK;
       s = MDB_get_nxt_area(&search.WorkArea(), &record, 0x101, nullptr)) {
    locations.push_back(record.lctn);
  }
  ASSERT_EQ(locations.size(), 5u);
  EXPECT_EQ(polys.at(12).lctn, locations[3]);

  // One region near a box: the largest polygon; a larger one the caller has stays.
  mdb_ual_type_tag area;
  strategy.LoadMapBoundingPoly(base.product, base.map, base.map.Extents(), 7, area);
  EXPECT_EQ(area.pnts.size(), 5u);
  mdb_ual_type_tag larger;
  larger.pnts.resize(9);
  strategy.LoadMapBoundingPoly(base.product, base.map, base.map.Extents(), 7, larger);
  EXPECT_EQ(larger.pnts.size(), 9u);
}

TEST(MplInstalledProductInfoTest, SearchRaisesTheResolutionUntilPolygonsAreFound) {
  // Only at 26 bits are there polygons: found after 24 and 25 gave nothing.
  BaseMap_t detailed(PolygonAreas());
  mpl::LoadInstalledProductInfoStrategy_t const strategy;
  mpl::BoundingPolys_t polys;
  uint8_t const level = detailed.map.WorkArea().cur_lvl;
  strategy.LoadProductBoundingPolys(detailed.product, detailed.map, polys);
  EXPECT_EQ(polys.size(), 3u);
  EXPECT_EQ(detailed.map.WorkArea().cur_lvl, level);  // the search settings are restored

  // Polygons at 24 bits are found there, and the detailed level's are not looked at.
  BaseMap_t middle({{0x4A, Polygon(6), "8"}}, {{0x4A, Polygon(3), "9"}});
  polys.clear();
  strategy.LoadProductBoundingPolys(middle.product, middle.map, polys);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys.count(9), 1u);
}

TEST(MplInstalledProductInfoTest, ClosedMapLeavesTheCallersAreaAndPolygonsUntouched) {
  mpl::LoadInstalledProductInfoStrategy_t const strategy;
  tdb::Product_t const product(5);
  mpl::Map_t const closed;
  mdb_ual_type_tag area;
  area.lctn = 1234;
  area.pnts.resize(2);
  strategy.LoadMapBoundingPoly(product, closed, geo::Box_t(), 7, area);
  EXPECT_EQ(area.lctn, 1234u);
  EXPECT_EQ(area.pnts.size(), 2u);
  mpl::BoundingPolys_t polys;
  strategy.LoadProductBoundingPolys(product, closed, polys);
  EXPECT_TRUE(polys.empty());
  EXPECT_DEATH(strategy.ProductExtents(product), "");
  EXPECT_TRUE(strategy.SupportsProduct(product));
}

TEST(MplInstalledProductInfoTest, ClipRegionsOfTheMapOrNone) {
  BaseMap_t base(PolygonAreas());
  mpl::LoadInstalledProductInfoStrategy_t const strategy;
  mpl::SpatialAreaIndex_t index;
  strategy.LoadProductClipRegions(base.product, 26, base.map, 1, index);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.begin()->second.type, 0x4B);
  // At 24 bits the map has no clip region, and this thread's base map (none) has no
  // polygon of the region either.
  mpl::SpatialAreaIndex_t none;
  strategy.LoadProductClipRegions(base.product, 24, base.map, 1, none);
  EXPECT_TRUE(none.empty());
  // Through the maps data factory by product id.
  mpl::SpatialAreaIndex_t forwarded;
  mpl::MapsDataFactory().LoadProductClipRegion(base.product.ProductId(), 26, base.map, 1, forwarded);
  EXPECT_EQ(forwarded.size(), 1u);
}

TEST(MplInstalledProductInfoTest, BoundingBoxesFromTheRegionDirectory) {
  tlx::test::TempFolder_t folder("mpl_boxes_");
  InstalledProduct_t installed(folder.Path(), 0x00140001, tdb::eLegacy);
  tdb::Product_t const product =
      installed.Product({{21, 1000, 2000, -1000, -2000}, {22, 1 << 24, 1 << 25, 1 << 23, 1 << 22}});
  Products_t const products({product});
  mpl::SpatialBoxIndex_t index;
  mpl::MapsDataFactory().LoadProductBoundingBoxes(product, index);
  ASSERT_EQ(index.size(), 2u);
  MDB_bbox_type const& box = index.find(22)->second;
  EXPECT_EQ(box.north, 1 << 24);
  EXPECT_EQ(box.east, 1 << 25);
  EXPECT_EQ(box.south, 1 << 23);
  EXPECT_EQ(box.west, 1 << 22);
  EXPECT_EQ(index.find(21)->second.west, -2000);
}

}  // namespace mpl_installed_products_tests
