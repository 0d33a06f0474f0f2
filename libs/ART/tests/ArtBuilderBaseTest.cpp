// The builder base over an installed product of tiles side by side: the map descriptions and
// the route-maps callback, the progress callback, and heights and climbing from a tile whose
// elevation model rises 10 metres per sample column from west to east.
#include <gtest/gtest.h>

#include <vector>

#include "ArtBuilderStub.h"
#include "ART_AscentDescent.h"
#include "ART_AutoRouteBuilderBase.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteProgress.h"
#include "ArtRouterStub.h"
#include "GDB_Path.h"
#include "GDB_RoutePointPosition.h"
#include "GDB_RouteWaypoint.h"
#include "GEO_Polyline.h"
#include "MDB_RouteConfig.h"
#include "MPL_MapCaching.h"
#include "THR_Cancel.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapLines.h"

namespace art_builder_base_test {

namespace df = tlx::mapbuild::drawfixture;
namespace mb = tlx::mapbuild;

// Heights by sample column: 0, 10, 20, 30, 40 metres.
std::vector<int32_t> Ramp() {
  std::vector<int32_t> heights;
  for (uint32_t row = 0; row < mb::kDemSamples; ++row)
    for (uint32_t col = 0; col < mb::kDemSamples; ++col) heights.push_back(static_cast<int32_t>(col) * 10);
  return heights;
}

// A tile with the ramp and a contour line (the maps counted as having elevation data).
mb::DemTileSpec_t RampTile(uint32_t regionId) {
  mb::DemTileSpec_t spec{regionId, Ramp(), std::nullopt};
  spec.customize = [](mb::Tile_t& t) { t.subdivisions.front().lines = {mb::LineFeature(0x20, 0, {{-100, 50}, {100, 50}})}; };
  return spec;
}

mb::ProductHeader_t WithDem() {
  mb::ProductHeader_t header;
  header.hasDem = true;
  return header;
}

struct Router_t : art::test::RouterStub_t {
  std::vector<unsigned> reported;
  std::vector<std::wstring> texts;
  void SegmentChanged(std::wstring const& text) override { texts.push_back(text); }
  void ProgressChanged(unsigned const& percent) override { reported.push_back(percent); }
};

struct NoWaypoints_t : gdb::RoutePointPositionIntf_t {
  geo::Position_t Position(gdb::WaypointId_t const&) const override { return geo::Position_t(); }
};

using Builder_t = art::test::NoCalculationBuilder_t;

class ArtBuilderBase : public ::testing::Test {
 protected:
  ArtBuilderBase() {
    mProduct.LoadBoxes(1, 3);
    glo::AutoPtr<gdb::Route_t> route(new gdb::Route_t);
    route->push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"A")), gdb::Path_t()), gdb::Path_t(),
                     false);
    glo::AutoPtr<gdb::RoutePointPositionIntf_t> waypoints(new NoWaypoints_t);
    mBuilder.reset(new Builder_t(mRouter, mProduct.factory, mCaching, route, waypoints, nullptr, kProduct));
  }
  static constexpr uint32_t kProduct = 0x00430001;
  df::DrawProduct_t mProduct{kProduct, {RampTile(1), {2, std::nullopt, std::nullopt}, RampTile(3)},
                             WithDem()};
  mpl::MapCaching_t mCaching{mProduct.factory, 40};
  Router_t mRouter;
  glo::AutoPtr<Builder_t> mBuilder;
};

double Height(geo::Position_t const& at, mpl::MapFactory_t const& factory, mpl::MapCaching_t& cache) {
  glo::Optional_t<double> const h = art::Altitude(at, factory, cache);
  return h.IsKnown() ? h.Value() : -1000.0;
}

// Heights at the sample columns the tile was built with; none where no map has a model.
TEST_F(ArtBuilderBase, AltitudeGivesTheModelsHeightsAndNothingOutsideThem) {
  for (uint32_t col = 0; col < mb::kDemSamples; ++col) {
    geo::Position_t const at = df::InTile(3, col / double(mb::kDemSamples - 1) * 0.999 + 0.0005, 0.5);
    EXPECT_NEAR(Height(at, mProduct.factory, mCaching), col * 10.0, 0.5) << col;
  }
  // Tile 2 has no model; the base map (tile 1's image) does not reach there.
  EXPECT_FALSE(art::Altitude(df::InTile(2), mProduct.factory, mCaching).IsKnown());
  // The maps read stay in the cache.
  EXPECT_TRUE(mCaching.find_region(3) != mCaching.end());
}

// A path up the ramp climbs what the model rises and falls nothing; back down the reverse;
// a path wholly in tile 2 keeps both unset.
TEST_F(ArtBuilderBase, ClimbingOfPathsFollowsTheRamp) {
  geo::Polyline_t up;
  for (double e : {0.001, 0.25, 0.5, 0.75, 0.999}) up.push_back(df::InTile(3, e, 0.5));
  gdb::Path_t path(gdb::Path_t::RoadLink, 1, gdb::ExtFeatureId_t(), 3, 2, gdb::Path_t::Forward, up);
  art::AddAscentDescent(path, mProduct.factory, mCaching);
  ASSERT_TRUE(path.Ascent().IsKnown());
  EXPECT_NEAR(path.Ascent().Value(), 40.0, 1.0);
  EXPECT_NEAR(path.Descent().Value(), 0.0, 1e-9);
  geo::Polyline_t down;
  for (std::size_t i = up.size(); i-- > 0;) down.push_back(up[i]);
  gdb::Path_t back(gdb::Path_t::RoadLink, 1, gdb::ExtFeatureId_t(), 3, 2, gdb::Path_t::Forward, down);
  art::AddAscentDescent(back, mProduct.factory, mCaching);
  EXPECT_NEAR(back.Descent().Value(), 40.0, 1.0);
  EXPECT_NEAR(back.Ascent().Value(), 0.0, 1e-9);
  gdb::Path_t outside(df::InTile(2, 0.2), df::InTile(2, 0.8));
  art::AddAscentDescent(outside, mProduct.factory, mCaching);
  EXPECT_FALSE(outside.Ascent().IsKnown());
  EXPECT_FALSE(outside.Descent().IsKnown());
}

// A straight leg of the route sampled along the ramp: the same climb, reported per sample,
// the via's name as its status and one segment completed per point.
TEST_F(ArtBuilderBase, StraightLegsOfARouteAreSampledOverTheMaps) {
  gdb::Route_t route;
  geo::Position_t const a = df::InTile(3, 0.001), b = df::InTile(3, 0.999);
  // The leg given with a via is the previous point's.
  route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"West")), gdb::Path_t()), gdb::Path_t(), false);
  route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"East")), gdb::Path_t()), gdb::Path_t(a, b),
                  false);
  ASSERT_EQ(route.begin()->Path().Polyline().size(), 2u);
  thr::CancelRequestedFunctor_t cancel;
  art::AutoRouteBuilderBase_t::Progress_t progress(mRouter, cancel, route);
  art::AddAscentDescent(route, mProduct.factory, mCaching, progress);
  gdb::Path_t const& leg = route.begin()->Path();
  ASSERT_TRUE(leg.Ascent().IsKnown());
  EXPECT_NEAR(leg.Ascent().Value(), 40.0, 1.0);
  ASSERT_EQ(mRouter.texts.size(), 2u);
  EXPECT_EQ(mRouter.texts[0], L"West");
  EXPECT_NE(mRouter.texts[1].find(L"West"), std::wstring::npos);
  EXPECT_NE(mRouter.texts[1].find(L"East"), std::wstring::npos);
  ASSERT_FALSE(mRouter.reported.empty());
  EXPECT_EQ(mRouter.reported.back(), 100u);
}

// Without descriptions the first call offers the base map and the next ends the list,
// leaving the maximum number of maps at one; with the product's descriptions each map the
// search boxes meet is opened into the cache and offered.
TEST_F(ArtBuilderBase, RouteMapsOffersTheBaseMapThenTheProductsMaps) {
  MDB_rte_cfg_type cfg{};
  MDB_rte_map_info_type info{};
  MDB_bbox_type const box{0x1000, 0x1000, -0x1000, -0x1000};
  using B = art::AutoRouteBuilderBase_t;
  EXPECT_EQ(B::RouteMapsCallback(1, &info, &box, nullptr, &cfg, mBuilder.get()), 0);
  EXPECT_EQ(info.is_base, 1);
  EXPECT_EQ(info.user_hndl, &mProduct.factory.BaseMap().UserHandle());
  EXPECT_EQ(cfg.map_cache_cap2, 40);
  EXPECT_EQ(B::RouteMapsCallback(0, &info, &box, nullptr, &cfg, mBuilder.get()), 1);
  EXPECT_EQ(cfg.map_slot_cnt, 1);

  mBuilder->CreateAvailableMapsList(mProduct.product);
  ASSERT_EQ(mBuilder->MapDescriptions().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mBuilder->MapDescriptions()[i].map_id, i + 1);
    EXPECT_EQ(mBuilder->MapDescriptions()[i].map_flags, 0x4000u);
  }
  // A box in tile 3 only: the base map, then tile 3's map, then the end.
  geo::Position_t const in3 = df::InTile(3);
  scposn_type p{};
  p.cvt(in3);
  MDB_bbox_type const three{p.lat + 0x100, p.lon + 0x100, p.lat - 0x100, p.lon - 0x100};
  EXPECT_EQ(B::RouteMapsCallback(1, &info, &three, nullptr, &cfg, mBuilder.get()), 0);
  EXPECT_EQ(B::RouteMapsCallback(0, &info, &three, nullptr, &cfg, mBuilder.get()), 0);
  EXPECT_EQ(info.map_id, 3u);
  EXPECT_NE(info.user_hndl, nullptr);
  EXPECT_TRUE(mCaching.find_map(3) != mCaching.end());
  EXPECT_EQ(B::RouteMapsCallback(0, &info, &three, nullptr, &cfg, mBuilder.get()), 1);
  EXPECT_EQ(cfg.map_slot_cnt, 4);
}

// The engine's progress: kind 7 reports the share of the search; a cancel stops it.
TEST_F(ArtBuilderBase, ProgressGoesOnUntilCancelled) {
  using B = art::AutoRouteBuilderBase_t;
  EXPECT_DEATH(B::ProgressCallback(7, 0, 0, 50, mBuilder.get()), "");
  thr::CancelRequestedFunctor_t cancel;
  glo::AutoPtr<B::Progress_t> progress(new B::Progress_t(mRouter, cancel, mBuilder->Route()));
  mBuilder->Progress(progress);
  EXPECT_EQ(B::ProgressCallback(7, 0, 0, 50, mBuilder.get()), 1);
  EXPECT_EQ(B::ProgressCallback(3, 0, 0, 90, mBuilder.get()), 1);
  EXPECT_EQ(mRouter.reported, (std::vector<unsigned>{50}));
  cancel.Set();
  EXPECT_EQ(B::ProgressCallback(7, 0, 0, 60, mBuilder.get()), 0);
  EXPECT_EQ(mRouter.reported, (std::vector<unsigned>{50}));
}

}  // namespace art_builder_base_test
