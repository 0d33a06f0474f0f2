// The automatic router over a built product with its base map open: each edit of the vias
// sends a calculation to the worker thread, where the auto-route builder works over the
// product's maps; the result comes back on this thread's run loop and is written into the
// route, a result made stale by a later edit being dropped; a caller that reads the legs at
// once waits for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ART_AutoRouteBuilder.h"
#include "ART_AutoRouteManager.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "ART_Router.h"
#include "ArtRouterStub.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbFakeProfileManager.h"
#include "MPL_MapCaching.h"
#include "MPL_MapSorting.h"
#include "THR_Cancel.h"
#include "ThrTestSupport.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_RouteTownMap.h"

namespace art_auto_router_product_test {

using namespace tlx::mapbuild;
using drawfixture::DrawProduct_t;
using drawfixture::InTile;
using thr::test::PumpUntil;

constexpr uint32_t kProduct = 0x4D53;

gdb::WaypointId_t Key(wchar_t name) { return gdb::WaypointId_t(gdb::Name_t(std::wstring(1, name))); }

class Recording_t : public art::RouteDisplayIntf_t {
 public:
  void RouteStarted() override { events.push_back(L"started"); }
  void RouteCompleted() override { events.push_back(L"completed"); }
  void RouteCancelled(std::wstring const& reason) override { events.push_back(L"cancelled " + reason); }
  void RouteError(glo::Exception_t const& error) override { events.push_back(L"error " + error.Message()); }
  void ProgressChanged(unsigned int) override {}
  void SegmentChanged(std::wstring const& text) override { events.push_back(text); }
  std::vector<std::wstring> events;
  std::size_t Finals() const {
    std::size_t n = 0;
    for (auto const& e : events) n += e == L"completed" || e.rfind(L"cancelled", 0) == 0 || e.rfind(L"error", 0) == 0;
    return n;
  }
};

TEST(ArtAutoRouterProduct, EditsAreCalculatedOnTheWorkerAndWrittenBackInOrder) {
  thr::test::Watchdog_t watchdog;
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  std::vector<DemTileSpec_t> tiles(3);
  // Heights rising from 100 m in the west to 500 m in the east of each tile.
  std::vector<int32_t> heights;
  for (uint32_t row = 0; row < kDemSamples; ++row)
    for (uint32_t col = 0; col < kDemSamples; ++col) heights.push_back(static_cast<int32_t>(100 + 100 * col));
  for (uint32_t i = 0; i < 3; ++i) {
    tiles[i].regionId = i + 1;
    tiles[i].heights = heights;
  }
  ProductHeader_t header;
  header.hasDem = true;
  DrawProduct_t product(kProduct, tiles, header);
  ASSERT_TRUE(product.factory.HasBaseMap());

  art::AutoRouteManager_t& manager = art::AutoRouteManager();
  auto* const display = new Recording_t;
  manager.SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(display));
  gdb::Database_t db{gdb::Name_t(L"W"), 10};
  wchar_t const names[3] = {L'a', L'b', L'c'};
  // West to east across the first tile, which is the product's base map.
  double const east[3] = {0.2, 0.5, 0.8};
  for (uint32_t i = 0; i < 3; ++i) db.wpt_insert(Key(names[i]), gdb::Waypoint_t(InTile(1, east[i], 0.5)));
  gdb::Route_t route;
  gdb::RoutePreferences_t own;
  own.UseAutoroute(true);
  route.Preferences(own);
  {
    art::AutoRouter_t router(route, product.factory, db);
    for (wchar_t name : names) router.push_back(Key(name));
    // The legs are straight at once. The third via came while the first calculation ran:
    // its stale result is dropped and one more calculation covers both legs.
    EXPECT_TRUE(route.IsDirectRoute());
    ASSERT_TRUE(PumpUntil([&] { return display->Finals() >= 1 && manager.Waiting() == 0; }));
    EXPECT_EQ(display->events.front(), L"started");
    EXPECT_EQ(display->events.back(), L"completed");
    std::size_t started = 0;
    for (auto const& e : display->events) started += e == L"started";
    EXPECT_EQ(started, 2u);
    EXPECT_EQ(display->Finals(), 1u);
    // The builder reported both legs of the last calculation.
    EXPECT_NE(std::find(display->events.begin(), display->events.end(), L"a to b"), display->events.end());
    EXPECT_NE(std::find(display->events.begin(), display->events.end(), L"b to c"), display->events.end());
  }
  // No roads on these maps: the legs written back are straight, with the climbing of the
  // elevation model (about 120 m from a to b).
  ASSERT_EQ(route.Segments().size(), 3u);
  gdb::Path_t const& ab = route.via_begin()->via.Path();
  EXPECT_DOUBLE_EQ(ab.Length(), gdb::Path_t(InTile(1, 0.2, 0.5), InTile(1, 0.5, 0.5)).Length());
  ASSERT_TRUE(ab.Ascent().IsKnown());
  EXPECT_GT(ab.Ascent().Value(), 50.0);
  ASSERT_TRUE(std::next(route.via_begin())->via.Path().Ascent().IsKnown());
  // The process-wide manager stays for the tests after this one in the process.
  manager.AbortRouting();
}

// The route nodes of each leg, by node id, and the travel time that arrives at each via.
std::vector<std::vector<uint32_t>> LegNodeIds(gdb::Route_t const& route) {
  std::vector<std::vector<uint32_t>> legs;
  for (auto const& segment : route.Segments()) {
    legs.emplace_back();
    for (gdb::RouteNode_t const& node : segment.nodes) legs.back().push_back(node.NodeId());
  }
  return legs;
}
std::vector<double> Arrivals(gdb::Route_t const& route) {
  std::vector<double> times;
  for (auto const& segment : route.Segments()) times.push_back(segment.via.TravelTime().Seconds());
  return times;
}

// A caller that reads the legs at once (the trip planner times the route to a hub by them)
// waits for the calculation: the route is straight until the result has been written back,
// then it carries the legs the builder gives for the same vias over the town's roads, with
// their travel times; a second wait finds nothing to wait for.
TEST(ArtAutoRouterProduct, AWaitingCallerReadsTheLegsOverTheRoads) {
  namespace rg = tlx::mapbuild::routegrid;
  thr::test::Watchdog_t watchdog;
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  constexpr uint32_t kSide = 8;
  rg::Grid_t town{0x01000000, 0x02000000, 0x2000, kSide, kSide, 0};
  rg::TownProduct_t product(town, 0x4D62);
  ASSERT_TRUE(product.ready);
  art::AutoRouteManager_t& manager = art::AutoRouteManager();
  auto* const display = new Recording_t;
  manager.SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(display));
  // Just off three town nodes, along their rows.
  auto near = [&](uint32_t node) {
    return geo::Position_t(town.nodes[node].lat + 40, town.nodes[node].lon + 700);
  };
  uint32_t const at[3] = {kSide + 1, 4 * kSide + 5, 6 * kSide + 2};
  gdb::Database_t db{gdb::Name_t(L"W"), 10};
  wchar_t const names[3] = {L'a', L'b', L'c'};
  for (uint32_t i = 0; i < 3; ++i) db.wpt_insert(Key(names[i]), gdb::Waypoint_t(near(at[i])));
  gdb::RoutePreferences_t own;
  own.UseAutoroute(true);
  gdb::Route_t route;
  route.Preferences(own);
  gdb::Route_t straight;
  {
    art::AutoRouter_t router(route, product.factory, db);
    router.push_back(Key(L'a'));
    router.push_back(Key(L'b'));
    router.push_back(Key(L'c'));
    EXPECT_TRUE(route.IsDirectRoute());
    straight = route;
    ASSERT_TRUE(router.WaitForCalculation());
    EXPECT_FALSE(manager.Pending(router));
    EXPECT_EQ(display->events.back(), L"completed");
    EXPECT_TRUE(router.WaitForCalculation(std::chrono::milliseconds(0)));
  }
  EXPECT_FALSE(route.IsDirectRoute());

  // The same vias through the builder on this thread.
  glo::AutoPtr<gdb::Route_t> copy(new gdb::Route_t(straight));
  glo::AutoPtr<art::RouteWaypoints_t> waypoints(new art::RouteWaypoints_t);
  for (uint32_t i = 0; i < 3; ++i) waypoints->emplace(Key(names[i]), gdb::Waypoint_t(near(at[i])));
  art::test::RecordingRouter_t builderRouter;
  {
    mpl::MapCaching_t cache(product.factory, 40);
    gdb::Route_t& sent = *copy;
    art::AutoRouteBuilder_t builder(builderRouter, product.factory, cache, copy, waypoints, sent.via_begin(),
                                    std::prev(sent.via_end()), &own, nullptr, 0x4D62);
    thr::CancelRequestedFunctor_t cancel;
    builder.Calculate(cancel);
  }
  ASSERT_TRUE(builderRouter.route);
  std::vector<std::vector<uint32_t>> const legs = LegNodeIds(route);
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_GE(legs[0].size(), 2u);
  EXPECT_GE(legs[1].size(), 2u);
  EXPECT_EQ(legs, LegNodeIds(*builderRouter.route));
  std::vector<double> const arrivals = Arrivals(route);
  EXPECT_GT(arrivals[1], 0.0);
  EXPECT_GT(arrivals[2], 0.0);
  EXPECT_EQ(arrivals, Arrivals(*builderRouter.route));
  // The process-wide manager stays for the tests after this one in the process.
  manager.AbortRouting();
}

// A product whose maps lie on a medium that goes away between two edits: the product folder
// (maps and search index) is moved away, and the next calculation, whose worker switches its
// map factory to the product afresh and so opens the family's search-index folder for the
// sort order, ends cancelled as a removed medium, the route keeping the legs it had; with the
// folder back, the next edit is calculated over the roads again.
TEST(ArtAutoRouterProduct, AProductFolderMovedAwayEndsTheCalculationAsARemovedMedium) {
  namespace rg = tlx::mapbuild::routegrid;
  thr::test::Watchdog_t watchdog;
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  constexpr uint32_t kSide = 8;
  rg::Grid_t town{0x01000000, 0x02000000, 0x2000, kSide, kSide, 0};
  rg::TownProduct_t product(town, 0x4D640001, nullptr, true);
  ASSERT_TRUE(product.ready);
  ASSERT_EQ(mpl::MapSorting().Find(0x4D640001).fromDirectory, 1u) << "the sort order comes from the search index";
  art::AutoRouteManager_t& manager = art::AutoRouteManager();
  auto* const display = new Recording_t;
  manager.SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(display));
  auto near = [&](uint32_t node) {
    return geo::Position_t(town.nodes[node].lat + 40, town.nodes[node].lon + 700);
  };
  gdb::Database_t db{gdb::Name_t(L"W"), 10};
  wchar_t const names[4] = {L'a', L'b', L'c', L'd'};
  uint32_t const at[4] = {kSide + 1, 4 * kSide + 5, 6 * kSide + 2, 2 * kSide + 4};
  for (uint32_t i = 0; i < 4; ++i) db.wpt_insert(Key(names[i]), gdb::Waypoint_t(near(at[i])));
  gdb::RoutePreferences_t own;
  own.UseAutoroute(true);
  gdb::Route_t route;
  route.Preferences(own);
  std::filesystem::path const folder = product.Folder();
  std::filesystem::path const away = folder.string() + ".removed";
  {
    art::AutoRouter_t router(route, product.factory, db);
    router.push_back(Key(L'a'));
    router.push_back(Key(L'b'));
    ASSERT_TRUE(router.WaitForCalculation());
    ASSERT_EQ(display->events.back(), L"completed");
    ASSERT_FALSE(route.IsDirectRoute());
    std::vector<std::vector<uint32_t>> const before = LegNodeIds(route);

    std::filesystem::rename(folder, away);
    router.push_back(Key(L'c'));
    ASSERT_TRUE(router.WaitForCalculation());
    EXPECT_EQ(display->events.back(), L"cancelled Media Removed");
    // Nothing was written back: the first leg keeps its roads, the new one is straight.
    std::vector<std::vector<uint32_t>> const after = LegNodeIds(route);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_TRUE(after[1].empty());

    std::filesystem::rename(away, folder);
    router.push_back(Key(L'd'));
    ASSERT_TRUE(router.WaitForCalculation());
    EXPECT_EQ(display->events.back(), L"completed");
  }
  // Only the leg the last edit changed is calculated again: the one the cancel left straight
  // stays so.
  std::vector<std::vector<uint32_t>> const legs = LegNodeIds(route);
  ASSERT_EQ(legs.size(), 4u);
  EXPECT_GE(legs[0].size(), 2u);
  EXPECT_TRUE(legs[1].empty());
  EXPECT_GE(legs[2].size(), 2u);
  // The process-wide manager stays for the tests after this one in the process.
  manager.AbortRouting();
}

}  // namespace art_auto_router_product_test
