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

}  // namespace tlx::mapbuild::routegrid
