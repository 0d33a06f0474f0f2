// The routers: straight legs between the vias of a route after each edit, the ranges of
// legs each edit rebuilds, and the automatic router without maps behaving as the direct one.
#include <gtest/gtest.h>

#include <vector>

#include "ART_Router.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "MPL_MapFactory.h"

namespace art::routertest {

gdb::WaypointId_t Key(std::wstring const& name) { return gdb::WaypointId_t(gdb::Name_t(name)); }
geo::Position_t At(int step) { return geo::Position_t(100000 + step * 5000, 200000 + step * 3000); }
double Leg(int from, int to) { return gdb::Path_t(At(from), At(to)).Length(); }

// Records the range of every rebuild, as via indexes (the end as -1).
class Counting_t : public DirectRouter_t {
 public:
  using DirectRouter_t::DirectRouter_t;
  std::vector<std::pair<int, int>> builds;

 protected:
  void BuildRoute(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) override {
    auto index = [&](gdb::Route_t::via_iterator v) {
      return v == mRoute.via_end() ? -1 : static_cast<int>(std::distance(mRoute.via_begin(), v));
    };
    builds.emplace_back(index(first), index(last));
    DirectRouter_t::BuildRoute(first, last);
  }
};

class ArtRouter : public ::testing::Test {
 protected:
  ArtRouter() {
    for (int i = 0; i < 5; ++i) db.wpt_insert(Key(std::wstring(1, L'a' + i)), gdb::Waypoint_t(At(i)));
  }
  static std::wstring Stops(gdb::Route_t const& route) {
    std::wstring stops;
    for (auto const& segment : route.Segments()) stops += segment.via.WaypointId().Name().Str();
    return stops;
  }
  static std::vector<double> Legs(gdb::Route_t const& route) {
    std::vector<double> legs;
    for (auto const& segment : route.Segments()) legs.push_back(segment.via.Path().Length());
    return legs;
  }

  gdb::Database_t db{gdb::Name_t(L"W"), 10};
  gdb::Route_t route;
};

TEST_F(ArtRouter, EditsGiveStraightLegsAndRebuildOnlyTheChangedOnes) {
  Counting_t router(route, db);
  router.push_back(Key(L"b"));  // on an empty route: as push_front, no leg
  EXPECT_EQ(router.builds, (std::vector<std::pair<int, int>>{{0, -1}}));
  EXPECT_EQ(Legs(route), std::vector<double>{0.0});
  router.push_back(Key(L"d"));
  router.push_front(Key(L"a"));
  auto const c = router.insert(std::prev(route.via_end()), Key(L"c"));
  EXPECT_EQ(c->via.WaypointId().Name().Str(), L"c");
  EXPECT_EQ(Stops(route), L"abcd");
  EXPECT_EQ(router.builds, (std::vector<std::pair<int, int>>{{0, -1}, {0, 1}, {0, 1}, {1, 3}}));
  EXPECT_EQ(Legs(route), (std::vector<double>{Leg(0, 1), Leg(1, 2), Leg(2, 3), 0.0}));

  // Erasing the first via rebuilds nothing and gives the new first via.
  router.builds.clear();
  auto const first = router.erase(route.via_begin());
  EXPECT_TRUE(first == route.via_begin());
  EXPECT_EQ(first->via.WaypointId().Name().Str(), L"b");
  EXPECT_TRUE(router.builds.empty());
  // Erasing an inner via rebuilds the leg across the gap only.
  auto const after = router.erase(std::next(route.via_begin()));
  EXPECT_EQ(after->via.WaypointId().Name().Str(), L"d");
  EXPECT_EQ(router.builds, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(Legs(route), (std::vector<double>{Leg(1, 3), 0.0}));
  // At the end nothing happens.
  EXPECT_TRUE(router.erase(route.via_end()) == route.via_end());
  EXPECT_EQ(Stops(route), L"bd");

  // Replace puts the waypoint in the same place, with fresh legs on both sides.
  router.push_back(Key(L"e"));
  router.builds.clear();
  auto const replaced = router.replace(std::next(route.via_begin()), Key(L"c"));
  EXPECT_EQ(replaced->via.WaypointId().Name().Str(), L"c");
  EXPECT_EQ(Stops(route), L"bce");
  EXPECT_EQ(Legs(route), (std::vector<double>{Leg(1, 2), Leg(2, 4), 0.0}));

  router.reverse();
  EXPECT_EQ(Stops(route), L"ecb");
  EXPECT_EQ(Legs(route), (std::vector<double>{Leg(4, 2), Leg(2, 1), 0.0}));
}

TEST_F(ArtRouter, ARangeEndingAtTheLastViaLeavesItsLegEmpty) {
  DirectRouter_t router(route, db);
  for (wchar_t c : std::wstring(L"abcde")) router.push_back(Key(std::wstring(1, c)));
  auto after = router.erase(std::next(route.via_begin()), std::next(route.via_begin(), 3));
  EXPECT_EQ(Stops(route), L"ade");
  EXPECT_EQ(after->via.WaypointId().Name().Str(), L"d");
  EXPECT_EQ(Legs(route), (std::vector<double>{Leg(0, 3), Leg(3, 4), 0.0}));
  // A leg on the last via is dropped by a rebuild.
  std::prev(route.via_end())->via.Path(gdb::Path_t(At(4), At(0)));
  router.regenerate();
  EXPECT_EQ(Legs(route), (std::vector<double>{Leg(0, 3), Leg(3, 4), 0.0}));
  after = router.erase(std::next(route.via_begin()), route.via_end());
  EXPECT_TRUE(after == route.via_end());
  EXPECT_EQ(Stops(route), L"a");
  EXPECT_EQ(Legs(route), std::vector<double>{0.0});
}

TEST_F(ArtRouter, OneViaRoutes) {
  route.push_back(gdb::RouteWaypoint_t(Key(L"a"), gdb::Path_t(At(0), At(3))), gdb::Path_t(), false);
  gdb::Route_t const before = route;
  mpl::MapFactory_t const factory = mpl::MapFactory();
  AutoRouter_t automatic(route, factory, db);
  automatic.regenerate();  // builds nothing, not even straight legs
  EXPECT_TRUE(route.Equals(before));
  Counting_t direct(route, db);
  direct.reverse();
  EXPECT_TRUE(route.Equals(before));
  EXPECT_TRUE(direct.builds.empty());
}

TEST_F(ArtRouter, WithoutABaseMapTheAutomaticRouterIsTheDirectOne) {
  mpl::MapFactory_t const factory = mpl::MapFactory();
  ASSERT_FALSE(factory.HasBaseMap());
  gdb::Route_t other;
  AutoRouter_t automatic(route, factory, db);
  DirectRouter_t direct(other, db);
  for (DirectRouter_t* router : {static_cast<DirectRouter_t*>(&automatic), &direct}) {
    for (wchar_t c : std::wstring(L"adb")) router->push_back(Key(std::wstring(1, c)));
    router->insert(std::next(router == &direct ? other.via_begin() : route.via_begin(), 2), Key(L"c"));
    router->reverse();
  }
  EXPECT_EQ(Stops(route), L"bcda");
  EXPECT_TRUE(route.Equals(other));
  EXPECT_TRUE(route.IsDirectRoute());
}

}  // namespace art::routertest
