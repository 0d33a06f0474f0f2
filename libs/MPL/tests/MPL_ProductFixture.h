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
#include "MPL_MapsDataFactory.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "TDB_ProductDir.h"
#include "TLX_MapLabels.h"
#include "TLX_MapProduct.h"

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

}  // namespace mpl_product_fixture
