// The routers: direct legs between the via points of a route, the automatic router's legs
// timed by its leg calculator, and erasing ranges of via points.
#include <gtest/gtest.h>

#include "ART_Router.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "MPL_MapFactory.h"

namespace art::routertest {

gdb::WaypointId_t Key(std::wstring const& name) { return gdb::WaypointId_t(gdb::Name_t(name)); }
geo::Position_t At(int step) { return geo::Position_t(100000 + step * 5000, 200000 + step * 3000); }

class ArtRouter : public ::testing::Test {
 protected:
  ArtRouter() {
    for (int i = 0; i < 5; ++i) db.wpt_insert(Key(std::wstring(1, L'a' + i)), gdb::Waypoint_t(At(i)));
  }
  ~ArtRouter() override { AutoRouter_t::SetLegCalculator(nullptr); }

  std::wstring Stops() const {
    std::wstring stops;
    for (auto const& segment : route.Segments()) stops += segment.via.WaypointId().Name().Str();
    return stops;
  }

  gdb::Database_t db{gdb::Name_t(L"W"), 10};
  gdb::Route_t route;
};

TEST_F(ArtRouter, DirectRouterConnectsPointsByStraightLegs) {
  DirectRouter_t router(route, db);
  router.push_back(Key(L"a"));
  router.push_back(Key(L"c"));
  router.insert(std::next(route.via_begin()), Key(L"b"));
  EXPECT_EQ(Stops(), L"abc");
  EXPECT_DOUBLE_EQ(route.Segments().front().via.Path().Length(), gdb::Path_t(At(0), At(1)).Length());
  EXPECT_DOUBLE_EQ(std::next(route.via_begin())->via.Path().Length(), gdb::Path_t(At(1), At(2)).Length());
  EXPECT_EQ(route.Segments().back().via.Path().Length(), 0.0);
}

TEST_F(ArtRouter, EraseRebuildsTheLegAcrossTheGapUnlessItReachedTheEnd) {
  DirectRouter_t router(route, db);
  for (wchar_t c : std::wstring(L"abcde")) router.push_back(Key(std::wstring(1, c)));
  auto after = router.erase(std::next(route.via_begin()), std::next(route.via_begin(), 3));
  EXPECT_EQ(Stops(), L"ade");
  EXPECT_EQ(after->via.WaypointId().Name().Str(), L"d");
  EXPECT_DOUBLE_EQ(route.Segments().front().via.Path().Length(), gdb::Path_t(At(0), At(3)).Length());
  after = router.erase(std::next(route.via_begin()), route.via_end());
  EXPECT_TRUE(after == route.via_end());
  EXPECT_EQ(Stops(), L"a");
  EXPECT_EQ(route.Segments().front().via.Path().Length(), 0.0);
}

TEST_F(ArtRouter, AutomaticRouterTimesItsLegs) {
  const mpl::MapFactory_t factory = mpl::MapFactory();
  EXPECT_EQ(factory.ProductId(), 0u);
  AutoRouter_t router(route, factory, db);
  router.push_back(Key(L"a"));
  router.push_back(Key(L"b"));
  const double metres = gdb::Path_t(At(0), At(1)).Length();
  EXPECT_NEAR(route.Segments().back().via.CalculatedTravelTime().Value().Seconds(), metres / (60.0 / 3.6), 1e-6);
  AutoRouter_t::SetLegCalculator([](gdb::Path_t const& leg, int) { return glo::TimeSpan_t(leg.Length()); });
  router.regenerate();
  EXPECT_NEAR(route.Segments().back().via.CalculatedTravelTime().Value().Seconds(), metres, 1e-6);
  EXPECT_LT(AutoRouter_t::DefaultSpeed(3), AutoRouter_t::DefaultSpeed(5));
  EXPECT_LT(AutoRouter_t::DefaultSpeed(5), AutoRouter_t::DefaultSpeed(1));
}

}  // namespace art::routertest
