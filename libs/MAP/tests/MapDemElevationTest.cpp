// The elevation lookup: only products with an elevation model ask the installed source,
// and a failing source gives no height.
#include <gtest/gtest.h>

#include <stdexcept>

#include "GEO_Position.h"
#include "MAP_DemElevation.h"
#include "TDB_ProductDir.h"

namespace map_dem_elevation_test {

class Source_t : public map::DemElevationSourceIntf_t {
 public:
  glo::Optional_t<double> Elevation(geo::Position_t const& position, tdb::Product_t const&,
                                    map::MapCache_t&) override {
    ++mCalls;
    if (mFail) throw std::runtime_error("map unreadable");
    return glo::Optional_t<double>(static_cast<double>(position.Lat()));
  }
  int mCalls = 0;
  bool mFail = false;
};

namespace {

// A product that has an elevation model or not.
tdb::Product_t ElevationProduct(bool hasDem) {
  return tdb::Product_t(L"Elevation", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                        geo::Box_t(), geo::Box_t(), false, false, hasDem, 1252, L"", L"", 32, tdb::Copyright_t(),
                        nullptr);
}
}  // namespace

TEST(MapDemElevation, OnlyProductsWithAModelAskTheSource) {
  map::MapCache_t cache;
  tdb::Product_t product = ElevationProduct(true);
  geo::Position_t const position(1234, 5);
  EXPECT_FALSE(map::GetDemElevation(position, product, cache).IsKnown());  // nothing installed

  Source_t source;
  map::InstallDemElevationSource(&source);
  ASSERT_TRUE(map::GetDemElevation(position, product, cache).IsKnown());
  EXPECT_EQ(map::GetDemElevation(position, product, cache).Value(), 1234.0);

  product = ElevationProduct(false);
  EXPECT_FALSE(map::GetDemElevation(position, product, cache).IsKnown());
  EXPECT_EQ(source.mCalls, 2);

  product = ElevationProduct(true);
  source.mFail = true;
  EXPECT_FALSE(map::GetDemElevation(position, product, cache).IsKnown());
  map::InstallDemElevationSource(nullptr);
}

}  // namespace map_dem_elevation_test
