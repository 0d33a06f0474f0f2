// A route town opened as a map outside a test fixture (header-only; the user links MPL and
// the test map builder): the product the map belongs to installed in the product directory
// with the product strategies registered as start-up registers them, the town built twice
// (the second time with the road references the first gives), opened as an mpl::Map_t and
// held in a map cache of this thread's map factory.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_WString.h"
#include "MPL_InstalledProductInfo.h"
#include "MPL_Map.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MapsDatabase.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "TDB_ProductDir.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapProduct.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RouteGrid.h"

namespace tlx::mapbuild::routegrid {

class OpenedTown_t {
 public:
  static constexpr uint32_t kProduct = 0x00120001;

  explicit OpenedTown_t(Grid_t const& town) : mTown(town) {
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> bundle(new mpl::BundleOpenMapsDbStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(bundle);
    glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new mpl::LoadInstalledProductInfoStrategy_t);
    mpl::MapsDataFactory().AddLoadProductInfoStrategy(info);
    std::filesystem::create_directories(mInstalled.Folder());
    mInstalled.AddMap(1, Build(ProductTile(1, {})));
    tdb::Product_t const product = mInstalled.Product({{1, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)}});
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader([product] { return std::vector<tdb::Product_t>{product}; });
    Bytes refs;
    Open(nullptr);
    if (!RoadRefs(&map.WorkArea(), road.netIds, refs)) return;
    Open(&refs);
    nodeIds = road::BuildNod(*road.tile.roadGraph).nodeIds;
    cache = std::make_unique<mpl::MapCaching_t>(mpl::MapFactory(), 40);
    glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(map, 1));
    cache->Insert(reference, false);
  }
  OpenedTown_t(OpenedTown_t const&) = delete;
  OpenedTown_t& operator=(OpenedTown_t const&) = delete;

  // Whether the town opened with its road references.
  bool Ready() const { return cache != nullptr; }
  // The host handle of the opened tile, for a route-maps enumeration.
  MDB_user_hndl_type_struct* Host() { return mFolder.Host(); }
  std::string const& Name() const { return mName; }

 private:
  void Open(Bytes const* refs) {
    map.Close();
    Built_t const built = mTown.Build(road, refs);
    mName = built.Name();
    mFolder.Place(built);
    mDatabase = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(mFolder.PathOf(""))));
    map.Open(kProduct, mDatabase, glo::wstring(road.tile.name.c_str(), win::AsciiEncoding()), L"");
  }

  Grid_t const& mTown;
  tlx::test::TempFolder_t mProductFolder{"route_town_"};
  InstalledProduct_t mInstalled{mProductFolder.Path() / "maps", kProduct, tdb::eBundle};
  TileFolder_t mFolder;
  mpl::MapsDatabase_t mDatabase;
  std::string mName;

 public:
  mpl::Map_t map;
  linkgeo::RoadTile_t road;
  std::vector<uint32_t> nodeIds;
  std::unique_ptr<mpl::MapCaching_t> cache;
};


// A town installed as a routable product of its own: the town (built twice, the second time
// with the road references of the first) is the image of region 1 and so the product's base
// map; the product file gives region 1 the box `region` (by default the town tile's own box,
// in semicircles), so that a box smaller than the town leaves the rest of it on the base map
// alone. This thread's map factory is switched to the product with its base map open.
class TownProduct_t {
 public:
  explicit TownProduct_t(Grid_t const& town, uint32_t productId, ProductRegion_t const* region = nullptr)
      : mInstalled(mFolder.Path() / "maps", productId, tdb::eBundle) {
    drawfixture::RegisterProductStrategies();
    std::filesystem::create_directories(mInstalled.Folder());
    Bytes refs;
    {
      TileFolder_t first;
      if (first.Open(town.Build(road, nullptr, 1, ImageName(1).c_str())) != 0) return;
      if (!RoadRefs(&first.Area(), road.netIds, refs)) return;
    }
    Built_t const built = town.Build(road, &refs, 1, ImageName(1).c_str());
    mInstalled.AddMap(1, built);
    nodeIds = road::BuildNod(*road.tile.roadGraph).nodeIds;
    Tile_t const& t = road.tile;
    ProductRegion_t box{1, t.north * 256, t.east * 256, t.south * 256, t.west * 256};
    if (region != nullptr) box = *region, box.id = 1;
    product = ProductWithHeader(mInstalled, productId, {box}, ProductHeader_t{});
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::Product_t const copy = product;
    tdb::SetProductReader([copy] { return std::vector<tdb::Product_t>{copy}; });
    factory.ChangeProduct(0);
    factory.ChangeProduct(productId);
    factory.OpenBaseMap(geo::Position_t(town.nodes.front().lat, town.nodes.front().lon), 24, L"");
    ready = factory.HasBaseMap();
  }
  ~TownProduct_t() {
    factory.ChangeProduct(0);
    tdb::SetProductReader(nullptr);
    tdb::ProductDir_t::AllowNoMap(mAllowNoMap);
  }
  TownProduct_t(TownProduct_t const&) = delete;
  TownProduct_t& operator=(TownProduct_t const&) = delete;

 private:
  tlx::test::TempFolder_t mFolder{"route_town_product_"};
  InstalledProduct_t mInstalled;
  bool const mAllowNoMap = tdb::ProductDir_t::AllowNoMap();

 public:
  linkgeo::RoadTile_t road;
  std::vector<uint32_t> nodeIds;  // the graph id of each town node
  tdb::Product_t product;
  mpl::MapFactory_t factory = mpl::MapFactory();
  bool ready = false;
};

}  // namespace tlx::mapbuild::routegrid
