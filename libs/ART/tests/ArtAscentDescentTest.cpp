// Altitude profiles of straight legs and paths over a stand-in elevation model: a ramp that
// rises one metre per 1,000 units of latitude north of the equator, no data south of it; and
// the altitude look-up's use of the maps a map cache holds, over a product of town tiles.
#include <gtest/gtest.h>

#include "ART_AscentDescent.h"
#include "GDB_Path.h"
#include "GEO_Polyline.h"
#include "GEO_Position.h"
#include "MDB_HostPort.h"
#include "MPL_MapCaching.h"
#include "MPL_MapReference.h"
#include "TLX_RouteTownMap.h"

namespace art::ascentdescenttest {

constexpr int kUnitsPerMetre = 108;  // a little more than a metre along a meridian

glo::Optional_t<double> Ramp(geo::Position_t const& p) {
  if (p.Lat() < 0) return glo::Optional_t<double>();
  return glo::Optional_t<double>(p.Lat() / 1000.0);
}

geo::Position_t North(int units) { return geo::Position_t(units, 0); }

TEST(ArtAscentDescent, ShortLegsHaveNoSamplesBetween) {
  for (int metres : {3, 7}) {
    std::vector<int> reported;
    Profile_t const p = StraightLegProfile(North(0), North(metres * kUnitsPerMetre), Ramp,
                                           [&](int percent) { reported.push_back(percent); });
    ASSERT_EQ(p.size(), 2u) << metres;
    EXPECT_EQ(p[0].first, 0.0);
    EXPECT_EQ(p[0].second, 0.0);
    EXPECT_NEAR(p[1].first, metres, 0.05);
    EXPECT_DOUBLE_EQ(p[1].second, metres * kUnitsPerMetre / 1000.0);
    EXPECT_TRUE(reported.empty());
  }
}

TEST(ArtAscentDescent, LongLegSampledEvery10MetresWithProgress) {
  std::vector<int> reported;
  int const end = 1000 * kUnitsPerMetre;
  Profile_t const p = StraightLegProfile(North(0), North(end), Ramp, [&](int percent) { reported.push_back(percent); });
  ASSERT_EQ(p.size(), 101u);
  double const d = p.back().first;
  EXPECT_NEAR(d, 1000.0, 10.0);
  for (int i = 1; i < 100; ++i) {
    EXPECT_NEAR(p[i].first, i * d / 100, 1e-6) << i;
    EXPECT_NEAR(p[i].second, end / 1000.0 * i / 100, 0.01) << i;  // the sample lies on the leg
  }
  ASSERT_EQ(reported.size(), 99u);
  EXPECT_EQ(reported.front(), 1);
  EXPECT_EQ(reported.back(), 99);

  // A leg of 400 metres: 80 samples, every 5 metres.
  EXPECT_EQ(StraightLegProfile(North(0), North(400 * kUnitsPerMetre), Ramp, nullptr).size(), 81u);
}

TEST(ArtAscentDescent, PathAscentDescentOrUnsetOutsideTheData) {
  geo::Polyline_t up;
  for (int lat : {0, 50000, 20000, 90000}) up.push_back(North(lat));
  gdb::Path_t path;
  ASSERT_TRUE(SetAscentDescent(path, PathProfile(up, Ramp)));
  EXPECT_DOUBLE_EQ(path.Ascent().Value(), 50.0 + 70.0);
  EXPECT_DOUBLE_EQ(path.Descent().Value(), 30.0);

  geo::Polyline_t south;
  for (int lat : {-50000, -20000}) south.push_back(North(lat));
  gdb::Path_t outside;
  EXPECT_TRUE(PathProfile(south, Ramp).empty());
  EXPECT_FALSE(SetAscentDescent(outside, PathProfile(south, Ramp)));
  EXPECT_FALSE(outside.Ascent().IsKnown());
  EXPECT_FALSE(outside.Descent().IsKnown());
  // A leg that ends outside the data has only its start.
  EXPECT_EQ(StraightLegProfile(North(100), North(-100000), Ramp, nullptr).size(), 1u);
}

// A product whose base map is also one of its regions, held under region 0 as the auto-route
// builder holds it: the first look-up meets the base map's region and finds it held, and
// later look-ups at positions there take the held map without opening any file (before,
// every position opened and closed the base map's files once more), with the same answer.
TEST(ArtAscentDescent, AltitudeTakesTheBaseMapHeldUnderRegionZeroWithoutOpeningItAgain) {
  namespace rg = tlx::mapbuild::routegrid;
  rg::TownTilesProduct_t product(2, 1, 6, 0x4D72);
  ASSERT_TRUE(product.ready);
  mpl::MapCaching_t cache(product.factory, 40);
  glo::AutoPtr<mpl::MapReference_t> base(new mpl::MapReference_t(product.factory.BaseMap(), 0));
  cache.Insert(base, false);
  std::vector<geo::Position_t> const at = {product.Position(1, 1), product.Position(2, 3), product.Position(8, 4)};
  std::vector<glo::Optional_t<double>> first;
  for (geo::Position_t const& p : at) first.push_back(Altitude(p, product.factory, cache));
  auto const held = cache.find_region_or_held(rg::TownTilesProduct_t::kBaseMapId);
  ASSERT_NE(held, cache.end());
  EXPECT_EQ((*held)->RegionId(), 0u);
  uint32_t const files = mdb_file_generation();
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < at.size(); ++i) {
      glo::Optional_t<double> const again = Altitude(at[i], product.factory, cache);
      ASSERT_EQ(again.IsKnown(), first[i].IsKnown()) << i;
      if (again.IsKnown()) { EXPECT_EQ(again.Value(), first[i].Value()) << i; }
    }
  }
  EXPECT_EQ(mdb_file_generation(), files);
}

}  // namespace art::ascentdescenttest
