// What the tests of installed products share: the product strategies registered once in
// the test process as start-up registers them, tiles with bounding-polygon and clip-region
// areas, and a product directory that holds the test's products for the test's life.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "GLO_AutoPtr.h"
#include "MPL_InstalledProductInfo.h"
#include "MPL_MapCaching.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "TDB_ProductDir.h"
#include "TLX_MapLabels.h"
#include "TLX_MapProduct.h"
#include "TLX_TestFolder.h"

namespace mpl_product_fixture {

using namespace tlx::mapbuild;

inline void RegisterProductStrategies() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> legacy(new mpl::LegacyOpenMapsDbStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(legacy);
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> bundle(new mpl::BundleOpenMapsDbStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(bundle);
    glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new mpl::LoadInstalledProductInfoStrategy_t);
    mpl::MapsDataFactory().AddLoadProductInfoStrategy(info);
  });
}

// An area of the tile: classic type, vertices in level units, label text ("" for none).
struct Area_t {
  uint8_t type = 0x4A;
  std::vector<Delta_t> points;
  std::string label;
};

// A map of three levels (26, 24 and 22 bits, one subdivision each) whose areas lie in the
// most detailed level (26 bits) or in the middle one (24 bits), the tile's map id being
// the region id.
inline Tile_t ProductTile(uint32_t regionId, std::vector<Area_t> const& detail, std::vector<Area_t> const& middle = {}) {
  Tile_t t = FullTile(ImageName(regionId), {{0, false, 26, 1}, {1, false, 24, 1}, {2, false, 22, 1}});
  t.year = 2005;
  t.mapNumber = regionId;
  t.lblCoding = 9;
  t.labelData = {0};
  auto features = [&t](std::vector<Area_t> const& areas) {
    std::vector<Feature_t> out;
    for (Area_t const& area : areas) {
      Feature_t f;
      f.type = area.type;
      f.points = area.points;
      if (!area.label.empty()) {
        f.label = static_cast<uint32_t>(t.labelData.size());
        Bytes const text = EncodeLabel(area.label, 9);
        t.labelData.insert(t.labelData.end(), text.begin(), text.end());
      } else {
        f.label = 0;
      }
      out.push_back(f);
    }
    return out;
  };
  Subdivision_t top, mid, child;
  mid.parent = 0;
  child.parent = 1;
  mid.areas = features(middle);
  child.areas = features(detail);
  t.subdivisions = {top, mid, child};
  return t;
}

// A polygon of n vertices around a corner at (x, y) level units.
inline std::vector<Delta_t> Polygon(int n, int32_t x = 0, int32_t y = 0) {
  std::vector<Delta_t> points;
  for (int i = 0; i < n; ++i) points.push_back({x + (i % 2) * 8 + i, y + (i / 2) * 8});
  return points;
}

// The test's products in the product directory while it lives.
class Products_t {
 public:
  explicit Products_t(std::vector<tdb::Product_t> products) {
    RegisterProductStrategies();
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader([products] { return products; });
  }
  ~Products_t() {
    tdb::SetProductReader(nullptr);
    tdb::ProductDir_t::AllowNoMap(mAllowNoMap);
  }
  Products_t(Products_t const&) = delete;
  Products_t& operator=(Products_t const&) = delete;

 private:
  bool const mAllowNoMap = tdb::ProductDir_t::AllowNoMap();
};

// A bundle product of maps 1 to count; map 1 carries a clip region in its most detailed level.
// Maps with an even region id are drawn as background maps.
struct Installed_t {
  tlx::test::TempFolder_t folder{"mpl_cache_"};
  InstalledProduct_t installed;
  tdb::Product_t product;

  Installed_t(uint32_t productId, uint32_t count) : installed(folder.Path() / "maps", productId, tdb::eBundle) {
    std::filesystem::create_directories(installed.Folder());
    std::vector<ProductRegion_t> regions;
    for (uint32_t r = 1; r <= count; ++r) {
      Tile_t tile = ProductTile(r, r == 1 ? std::vector<Area_t>{{0x4B, Polygon(4), ""}} : std::vector<Area_t>{});
      tile.displayWord = r % 2 ? 2 : 0;
      installed.AddMap(r, Build(tile));
      regions.push_back({r, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)});
    }
    product = installed.Product(regions);
  }
};

// Two products in the directory and this thread's map factory switched to the first.
struct Fixture_t {
  Installed_t first{0x00210001, 12};
  Installed_t second{0x00220001, 2};
  Products_t products{{first.product, second.product}};
  mpl::MapFactory_t factory = mpl::MapFactory();

  Fixture_t() { factory.ChangeProduct(first.product.ProductId()); }
  ~Fixture_t() { factory.ChangeProduct(0); }

  glo::AutoPtr<mpl::MapReference_t> Reference(mpl::MapCachingIntf_t& cache, uint32_t region,
                                              unsigned char level = 24) {
    return glo::AutoPtr<mpl::MapReference_t>(new mpl::MapReference_t(cache, first.product, region, level));
  }
};

}  // namespace mpl_product_fixture
