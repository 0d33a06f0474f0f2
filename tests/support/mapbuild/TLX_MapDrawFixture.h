// What tests over installed drawing products share (header-only; the user links MPL): the
// product strategies registered once as start-up registers them, the test's products in
// the product directory while the fixture lives, and a product of tiles side by side (TLX_MapDrawProduct.h) with
// this thread's map factory switched to it and its base map open.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "MPL_InstalledProductInfo.h"
#include "MPL_MapFactory.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "TDB_ProductDir.h"
#include "TLX_MapDrawProduct.h"
#include "TLX_TestFolder.h"

namespace tlx::mapbuild::drawfixture {

inline void RegisterProductStrategies() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> bundle(new mpl::BundleOpenMapsDbStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(bundle);
    glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new mpl::LoadInstalledProductInfoStrategy_t);
    mpl::MapsDataFactory().AddLoadProductInfoStrategy(info);
  });
}

// A position inside tile n (from 1): fractions of the tile's width from its west edge and
// of its height from its south edge.
inline geo::Position_t InTile(uint32_t n, double east = 0.5, double north = 0.5) {
  ProductRegion_t const r = DemTileRegion(n);
  return geo::Position_t(static_cast<int32_t>(r.south + north * kDemTileWidth),
                         static_cast<int32_t>(r.west + east * kDemTileWidth));
}

// The inner part of tiles first to last: an eighth of a tile in from every edge, beyond the
// margin by which the factory widens the boxes it searches.
inline geo::Box_t TileBox(uint32_t first, uint32_t last) {
  ProductRegion_t const a = DemTileRegion(first), b = DemTileRegion(last);
  int32_t const inset = kDemTileWidth / 8;
  return geo::Box_t(geo::Position_t(a.north - inset, b.east - inset), geo::Position_t(a.south + inset, a.west + inset));
}

// The product of the tiles, in the product directory, and this thread's factory on it with
// its base map open (the image of the first tile) and the boxes of tiles first to last loaded.
class DrawProduct_t {
 public:
  DrawProduct_t(uint32_t productId, std::vector<DemTileSpec_t> const& tiles, ProductHeader_t const& header)
      : mInstalled(mFolder.Path() / "maps", productId, tdb::eBundle) {
    RegisterProductStrategies();
    std::filesystem::create_directories(mInstalled.Folder());
    std::vector<ProductRegion_t> regions;
    for (DemTileSpec_t const& spec : tiles) {
      mInstalled.AddMap(spec.regionId, Build(DemTile(spec)));
      regions.push_back(DemTileRegion(spec.regionId));
    }
    product = ProductWithHeader(mInstalled, productId, regions, header);
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::Product_t const copy = product;
    tdb::SetProductReader([copy] { return std::vector<tdb::Product_t>{copy}; });
    // The thread's factory may still stand on an earlier product of this id (a test or
    // benchmark that keeps products of several sizes): a change to the current product
    // does nothing and an open base map keeps its boxes, so it lets go of that product
    // first and loads this one's base map and tile boxes afresh.
    factory.ChangeProduct(0);
    factory.ChangeProduct(productId);
    factory.OpenBaseMap(InTile(tiles.front().regionId), 24, L"");
  }
  ~DrawProduct_t() {
    factory.ChangeProduct(0);
    tdb::SetProductReader(nullptr);
    tdb::ProductDir_t::AllowNoMap(mAllowNoMap);
  }
  DrawProduct_t(DrawProduct_t const&) = delete;
  DrawProduct_t& operator=(DrawProduct_t const&) = delete;

  void LoadBoxes(uint32_t first, uint32_t last) { factory.InitBoundingBoxes(TileBox(first, last)); }
  // Takes the map of a tile away, as a medium that has gone would.
  void RemoveMap(uint32_t regionId) { std::filesystem::remove_all(mInstalled.Folder() / ImageName(regionId)); }

 private:
  tlx::test::TempFolder_t mFolder{"map_draw_"};
  InstalledProduct_t mInstalled;
  bool const mAllowNoMap = tdb::ProductDir_t::AllowNoMap();

 public:
  tdb::Product_t product;
  mpl::MapFactory_t factory = mpl::MapFactory();
};

}  // namespace tlx::mapbuild::drawfixture
