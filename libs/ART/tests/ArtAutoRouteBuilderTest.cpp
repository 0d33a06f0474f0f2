// The auto-route builder on a built product of three tiles side by side without routable
// data: a product that is not installed ends the request with one report; an automatically
// routed route whose vias lie on no routable data searches no leg and completes with its
// straight legs and fresh statistics; a route that is not routed automatically gets the
// climbing of its straight legs from the elevation model. The region list on its own.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ART_AutoRouteBuilder.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteWaypoints.h"
#include "ArtRouterStub.h"
#include "GDB_Path.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbFakeProfileManager.h"
#include "MPL_MapCaching.h"
#include "THR_Cancel.h"
#include "TLX_MapDrawFixture.h"

namespace art_auto_route_builder_test {

using namespace tlx::mapbuild;
using drawfixture::DrawProduct_t;
using drawfixture::InTile;

constexpr uint32_t kProduct = 0x4D52;
// The product whose maps the map layer never routes on.
constexpr uint32_t kUnroutable = 0x00120001;

gdb::WaypointId_t Key(wchar_t name) { return gdb::WaypointId_t(gdb::Name_t(std::wstring(1, name))); }

// The reports of one request, on the calling thread.
using Router_t = art::test::RecordingRouter_t;

class ArtAutoRouteBuilder : public ::testing::Test {
 protected:
  void Make(bool elevation, uint32_t productId = kProduct) {
    std::vector<DemTileSpec_t> tiles(3);
    for (uint32_t i = 0; i < 3; ++i) {
      tiles[i].regionId = i + 1;
      if (elevation) {
        // Rising from west to east within each tile.
        std::vector<int32_t> heights;
        for (uint32_t row = 0; row < kDemSamples; ++row)
          for (uint32_t col = 0; col < kDemSamples; ++col) heights.push_back(static_cast<int32_t>(100 + 50 * col));
        tiles[i].heights = heights;
      }
    }
    ProductHeader_t header;
    header.hasDem = elevation;
    product = std::make_unique<DrawProduct_t>(productId, tiles, header);
    product->LoadBoxes(1, 3);
  }
  // A route through points in tiles 1 to 3, with straight legs and no statistics.
  void Route(bool automatic) {
    route.reset(new gdb::Route_t);
    waypoints.reset(new art::RouteWaypoints_t);
    wchar_t const names[3] = {L'a', L'b', L'c'};
    for (uint32_t i = 0; i < 3; ++i) {
      waypoints->emplace(Key(names[i]), gdb::Waypoint_t(InTile(i + 1, 0.2, 0.5)));
      route->push_back(gdb::RouteWaypoint_t(Key(names[i]), gdb::Path_t()), gdb::Path_t(), false);
    }
    for (auto via = route->via_begin(); std::next(via) != route->via_end(); ++via)
      via->via.Path(gdb::Path_t(via->via.WaypointId(), std::next(via)->via.WaypointId(), *waypoints));
    gdb::RoutePreferences_t own;
    own.UseAutoroute(automatic);
    route->Preferences(own);
    preferences = own;
  }
  void Run(uint32_t productId, std::size_t firstVia = 0, std::size_t lastVia = 3) {
    mpl::MapCaching_t cache(product->factory, 40);
    auto const first = route->Via(firstVia);
    auto const last = route->Via(lastVia);
    art::AutoRouteBuilder_t builder(router, product->factory, cache, route, waypoints, first, last, &preferences,
                                    nullptr, productId);
    thr::CancelRequestedFunctor_t cancel;
    builder.Calculate(cancel);
  }

  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed{profiles};
  std::unique_ptr<DrawProduct_t> product;
  glo::AutoPtr<gdb::Route_t> route;
  glo::AutoPtr<art::RouteWaypoints_t> waypoints;
  gdb::RoutePreferences_t preferences;
  Router_t router;
};

TEST_F(ArtAutoRouteBuilder, AProductThatIsNotInstalledEndsTheRequestWithOneReport) {
  Make(false);
  Route(true);
  Run(kProduct + 1);
  EXPECT_EQ(router.events, std::vector<std::wstring>{L"cancelled Product doesn't exist"});
}

TEST_F(ArtAutoRouteBuilder, NoRoutableDataSearchesNoLegAndKeepsTheStraightLegs) {
  Make(false, kUnroutable);
  Route(true);
  Run(kUnroutable);
  ASSERT_FALSE(router.events.empty());
  EXPECT_EQ(router.events.back(), L"completed");
  EXPECT_EQ(router.Segments(), 0u) << "no leg was searched";
  ASSERT_TRUE(router.route);
  gdb::Route_t const& result = *router.route;
  EXPECT_TRUE(result.IsDirectRoute());
  ASSERT_EQ(result.Segments().size(), 3u);
  auto const b = std::next(result.via_begin());
  double const ab = gdb::Path_t(InTile(1, 0.2, 0.5), InTile(2, 0.2, 0.5)).Length();
  EXPECT_DOUBLE_EQ(result.via_begin()->via.Path().Length(), ab);
  // The statistics were brought up to date: the leg distances are known.
  ASSERT_TRUE(b->via.LegDistance().IsKnown());
  EXPECT_DOUBLE_EQ(result.via_begin()->via.LegDistance().Value(), ab);
  EXPECT_EQ(router.waypoints->size(), 3u);
}

TEST_F(ArtAutoRouteBuilder, LegsAreSearchedFromTheFirstViaUpToTheOneBeforeTheLast) {
  struct Case_t {
    std::size_t first, last;
    std::vector<std::wstring> segments;
  } const cases[] = {
      {0, 3, {L"segment a to b", L"segment b to c"}},
      {0, 1, {L"segment a to b"}},
      {1, 2, {L"segment b to c"}},
  };
  Make(false);
  for (Case_t const& c : cases) {
    router.events.clear();
    Route(true);
    Run(kProduct, c.first, c.last);
    std::vector<std::wstring> segments;
    for (auto const& e : router.events) {
      if (e.rfind(L"segment ", 0) == 0) segments.push_back(e);
    }
    EXPECT_EQ(segments, c.segments) << c.first << " " << c.last;
    ASSERT_FALSE(router.events.empty());
    EXPECT_EQ(router.events.back(), L"completed");
    // No route on these maps: the searched legs stay straight.
    ASSERT_TRUE(router.route);
    EXPECT_TRUE(router.route->IsDirectRoute());
    EXPECT_DOUBLE_EQ(router.route->via_begin()->via.Path().Length(),
                     gdb::Path_t(InTile(1, 0.2, 0.5), InTile(2, 0.2, 0.5)).Length());
    EXPECT_EQ(std::prev(router.route->via_end())->via.Path().Length(), 0.0);
  }
}

TEST_F(ArtAutoRouteBuilder, ADirectRouteGetsTheClimbingOfItsStraightLegs) {
  Make(true);
  Route(false);
  Run(kProduct);
  ASSERT_FALSE(router.events.empty());
  EXPECT_EQ(router.events.back(), L"completed");
  ASSERT_TRUE(router.route);
  gdb::Path_t const& leg = router.route->via_begin()->via.Path();
  ASSERT_TRUE(leg.Ascent().IsKnown());
  EXPECT_GT(leg.Ascent().Value(), 0.0);
  EXPECT_TRUE(router.route->IsDirectRoute());
}

TEST(ArtViaRegionList, TwoConsecutiveCoveredViasNeedAutomaticRouting) {
  std::list<gdb::Route_t::Segment_t> segments(4);
  auto at = [&](int n) { return std::next(segments.begin(), n); };
  art::AutoRouteBuilder_t::ViaRegionList_t list;
  list.Insert(at(0), glo::Optional_t<unsigned>(3u));
  list.Insert(at(1), glo::Optional_t<unsigned>());
  list.Insert(at(2), glo::Optional_t<unsigned>(0u));
  EXPECT_FALSE(list.NeedToAutoRoute()) << "no two consecutive vias both covered";
  list.Insert(at(3), glo::Optional_t<unsigned>(0u));
  EXPECT_TRUE(list.NeedToAutoRoute());
  auto const found = list.Find(at(2));
  ASSERT_TRUE(found != list.end());
  EXPECT_EQ(found->second.Value(), 0u);
  EXPECT_TRUE(list.Find(segments.end()) == list.end());
}

}  // namespace art_auto_route_builder_test

namespace art_auto_route_builder_test {

TEST_F(ArtAutoRouteBuilder, ALegThatFindsItsProductGoneEndsTheRequestWithThatReport) {
  Make(false);
  Route(true);
  mpl::MapCaching_t cache(product->factory, 40);
  art::AutoRouteBuilder_t builder(router, product->factory, cache, route, waypoints, route->via_begin(),
                                  route->via_end(), &preferences, nullptr, kProduct + 1);
  thr::CancelRequestedFunctor_t cancel;
  EXPECT_FALSE(builder.BuildSegment(cancel, builder.Route().via_begin()));
  EXPECT_EQ(router.events, std::vector<std::wstring>{L"cancelled Product doesn't exist"});
}

}  // namespace art_auto_route_builder_test
