// The legs of an adventure's routes over the worker thread: a moved waypoint turns the legs
// of the stored routes through it straight at once, and once this thread's run loop has
// delivered the worker's result the stored routes carry the calculated legs, although the
// router of the edit is long gone. The worker runs a routing double in place of the
// builder over a generated product whose base map is open.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ART_AutoRouteManager.h"
#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "AdvTestItems.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "TLX_MapDrawFixture.h"
#include "ThrTestSupport.h"

namespace adv::routedlegstest {

using adv_test_items::Key;
using adv_test_items::RouteThrough;
using adv_test_items::TrackKey;

constexpr uint32_t kProduct = 0x4144;
// How far north of the straight line the double's road runs through the middle of a leg.
constexpr int32_t kBend = 900;

// Stands for the road network: every leg in the range bends through one node north of its
// middle.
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
                            glo::TimeSpan_t(300.0), std::wstring(), gdb::Maneuver_t());
    via->via.Path(gdb::Path_t(a, mid));
  }
  router.RouteCompleted(request.route.release(), request.waypoints.release());
}

// A short track inside the product's first tile.
gdb::Track_t ShortTrack() {
  gdb::Track_t track;
  for (int i = 0; i < 3; ++i) {
    gdb::Trackpoint_t point;
    point.Position = tlx::mapbuild::drawfixture::InTile(1, 0.3 + 0.1 * i, 0.4);
    point.Time = glo::Time_t(1.0e9 + 60.0 * i);
    track.push_back(point);
  }
  return track;
}

TEST(AdvRoutedLegs, TheStoredRoutesFollowTheRoadsOnceTheRunLoopHasDeliveredTheResult) {
  thr::test::Watchdog_t watchdog;
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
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

  {
    using tlx::mapbuild::drawfixture::InTile;
    Adventure_t adventure(TrackKey(L"M"), ShortTrack(), L"", "rl1");
    adventure.AddWaypoint(Key(L"A"), gdb::Waypoint_t(InTile(1, 0.2, 0.5)));
    adventure.AddWaypoint(Key(L"W"), gdb::Waypoint_t(InTile(1, 0.4, 0.5)));
    adventure.AddWaypoint(Key(L"B"), gdb::Waypoint_t(InTile(1, 0.8, 0.5)));
    gdb::Database_t& db = adventure.Database();
    adventure.AddRoute(gdb::RouteId_t(gdb::Name_t(L"R1")), RouteThrough(db, {L"A", L"W", L"B"}), db);
    adventure.AddRoute(gdb::RouteId_t(gdb::Name_t(L"R2")), RouteThrough(db, {L"A", L"B"}), db);
    auto route = [&](wchar_t const* name) -> gdb::Route_t const& {
      return db.rte_find(gdb::RouteId_t(gdb::Name_t(name)))->second;
    };

    gdb::Waypoint_t moved = db.wpt_find(Key(L"W"))->second;
    moved.Position(InTile(1, 0.5, 0.6));
    adventure.UpdateWaypoint(Key(L"W"), moved);
    // Straight at once: the legs run from via to via without nodes.
    gdb::Route_t const straight = route(L"R1");
    ASSERT_EQ(straight.Segments().size(), 3u);
    EXPECT_TRUE(straight.via_begin()->nodes.empty());
    EXPECT_EQ(straight.via_begin()->via.Path().Length(), gdb::Path_t(InTile(1, 0.2, 0.5), moved.Position()).Length());

    ASSERT_TRUE(display->Running());
    ASSERT_TRUE(thr::test::PumpUntil([&] { return display->Outcome() != art::RouteStatusDisplay_t::eNone; }));
    EXPECT_EQ(display->Outcome(), art::RouteStatusDisplay_t::eCompleted);
    gdb::Route_t const& routed = route(L"R1");
    ASSERT_EQ(routed.Segments().size(), 3u);
    for (auto via = routed.via_begin(); std::next(via) != routed.via_end(); ++via) {
      ASSERT_EQ(via->nodes.size(), 1u);
      // The statistics time the leg by its road.
      EXPECT_EQ(std::next(via)->via.CalculatedTravelTime().Value().Seconds(), 300.0);
    }
    geo::Position_t const w = moved.Position();
    geo::Position_t const a = InTile(1, 0.2, 0.5);
    EXPECT_EQ(routed.via_begin()->nodes.front().Position().Lat(), (a.Lat() + w.Lat()) / 2 + kBend);
    EXPECT_TRUE(std::prev(routed.via_end())->nodes.empty());
    // A route that does not pass the moved waypoint is left alone.
    EXPECT_TRUE(route(L"R2").via_begin()->nodes.empty());
  }
  art::AutoRouteWorker_t::SetCalculation(nullptr);
}

}  // namespace adv::routedlegstest
