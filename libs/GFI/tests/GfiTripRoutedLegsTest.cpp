// The legs of a trip's day route over the worker thread: a waypoint put into the day turns
// the changed legs straight at once, and once this thread's run loop has delivered the
// worker's result the stored day route carries the calculated legs and the times that
// follow from them, although the router of the edit is long gone. The worker runs a
// routing double in place of the builder over a generated product whose base map is open.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ART_AutoRouteManager.h"
#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GfiTripSupport.h"
#include "THR_Cancel.h"
#include "TLX_MapDrawFixture.h"
#include "ThrTestSupport.h"

namespace gfi::triproutedlegstest {

using namespace gfitrip;

constexpr uint32_t kProduct = 0x5452;
// How far north of the straight line the double's road runs through the middle of a leg.
constexpr int32_t kBend = 900;

// Stands for the road network: every leg in the range bends through one node of 20
// minutes north of its middle.
void RoadDouble(art::AutoRouterImplIntf_t& router, art::AutoRouteRequest_t& request, thr::CancelRequested_t&) {
  gdb::Route_t& route = *request.route;
  art::RouteWaypoints_t& waypoints = *request.waypoints;
  for (auto via = request.first; via != request.last && std::next(via) != route.via_end(); ++via) {
    geo::Position_t const a = waypoints.Position(via->via.WaypointId());
    geo::Position_t const b = waypoints.Position(std::next(via)->via.WaypointId());
    geo::Position_t const mid((a.Lat() + b.Lat()) / 2 + kBend, (a.Lon() + b.Lon()) / 2);
    route.erase_nodes(via);
    via->nodes.emplace_back(mid, glo::Optional_t<double>(), gdb::RouteNode_t::gcDefaultType, 0u,
                            gdb::RouteNode_t::gcNoId, gdb::RouteNode_t::gcNoId, gdb::ExtFeatureId_t(), uint16_t(0),
                            glo::TimeSpan_t(1200.0), std::wstring(), gdb::Maneuver_t());
    via->via.Path(gdb::Path_t(a, mid));
  }
  router.RouteCompleted(request.route.release(), request.waypoints.release());
}

class GfiTripRoutedLegs : public TripTest {
 protected:
  void SetUp() override {
    TripTest::SetUp();
    mTrip = CreateTrip(L"T", 3, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  }
  int mTrip = -1;
};

TEST_F(GfiTripRoutedLegs, TheDayRouteFollowsTheRoadsOnceTheRunLoopHasDeliveredTheResult) {
  thr::test::Watchdog_t watchdog;
  // The day's profile routes over the roads.
  mProfiles.Preferences(1).UseAutoroute(true);
  std::vector<tlx::mapbuild::DemTileSpec_t> tiles(1);
  tiles[0].regionId = 1;
  tiles[0].heights = std::vector<int32_t>(std::size_t(tlx::mapbuild::kDemSamples) * tlx::mapbuild::kDemSamples, 200);
  tlx::mapbuild::ProductHeader_t header;
  header.hasDem = true;
  tlx::mapbuild::drawfixture::DrawProduct_t product(kProduct, tiles, header);
  ASSERT_TRUE(product.factory.HasBaseMap());
  art::AutoRouteWorker_t::SetCalculation(&RoadDouble);
  art::AutoRouteManager_t& manager = art::AutoRouteManager();
  auto* const display = new art::RouteStatusDisplay_t;
  manager.SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(display));
  const int day =
      Store().GetFolder(MakeHub(mTrip, L"Hub", 1, 1, glo::Time_t(2015, 6, 10, 0, 0, 0), Folder_t::HubFolder))
          .ChildListIds()
          .front();
  AddStandardWaypointToDay(Wpt(L"a", 0, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  AddStandardWaypointToDay(Wpt(L"b", 10, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  {
    gdb::Route_t const& straight = RouteOf(day);
    ASSERT_EQ(straight.Segments().size(), 2u);
    EXPECT_TRUE(straight.via_begin()->nodes.empty());
  }
  ASSERT_TRUE(thr::test::PumpUntil([&] { return display->Outcome() != art::RouteStatusDisplay_t::eNone; }));
  EXPECT_EQ(display->Outcome(), art::RouteStatusDisplay_t::eCompleted);
  gdb::Route_t const& routed = RouteOf(day);
  ASSERT_EQ(routed.via_begin()->nodes.size(), 1u);
  EXPECT_EQ(std::next(routed.via_begin())->via.CalculatedTravelTime().Value().Seconds(), 1200.0);
  // The arrival follows the road's time from the day's start.
  glo::Optional_t<glo::Time_t> const start = routed.via_begin()->via.CalculatedDeparture();
  glo::Optional_t<glo::Time_t> const arrival = std::next(routed.via_begin())->via.CalculatedArrival();
  ASSERT_TRUE(start.IsKnown() && arrival.IsKnown());
  EXPECT_EQ(arrival.Value().Seconds() - start.Value().Seconds(), 1200.0);
  art::AutoRouteWorker_t::SetCalculation(nullptr);
}

}  // namespace gfi::triproutedlegstest
