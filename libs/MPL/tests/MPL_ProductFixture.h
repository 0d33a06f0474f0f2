// What the tests of installed products share: the product strategies registered once in
// the test process as start-up registers them, a product directory that holds the test's
// products for the test's life, and a product of maps with this thread's map factory on it.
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

// A product of maps 1 to count (a bundle unless said otherwise); map 1 carries a clip region in its most detailed level.
// Maps with an even region id are drawn as background maps.
struct Installed_t {
  tlx::test::TempFolder_t folder{"mpl_cache_"};
  InstalledProduct_t installed;
  tdb::Product_t product;

  Installed_t(uint32_t productId, uint32_t count, tdb::InstallType_t type = tdb::eBundle)
      : installed(folder.Path() / "maps", productId, type) {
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

  // Maps 1 to 3 in the cache, loaded, and map 4 moved to its second level.
  void Fill(mpl::MapCachingIntf_t& cache) {
    for (uint32_t region = 1; region <= 4; ++region) {
      glo::AutoPtr<mpl::MapReference_t> made = Reference(cache, region);
      mpl::MapReference_t& held = **cache.Insert(made, true);
      if (region == 4) cache.Erase(held);
    }
  }
};

}  // namespace mpl_product_fixture
