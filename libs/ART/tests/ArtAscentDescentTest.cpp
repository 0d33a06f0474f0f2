// Altitude profiles of straight legs and paths over a stand-in elevation model: a ramp that
// rises one metre per 1,000 units of latitude north of the equator, no data south of it.
#include <gtest/gtest.h>

#include "ART_AscentDescent.h"
#include "GDB_Path.h"
#include "GEO_Polyline.h"
#include "GEO_Position.h"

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

}  // namespace art::ascentdescenttest
