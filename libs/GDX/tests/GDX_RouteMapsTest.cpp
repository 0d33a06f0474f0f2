// Which routes none of the installed map products can recalculate, on products of maps the
// test builds and installs.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "GDB_Waypoint.h"
#include "GDX_DeviceFiles.h"
#include "MPL_ProductFixture.h"

namespace {

using mpl_product_fixture::Installed_t;
using mpl_product_fixture::Products_t;

gdb::RouteWaypoint_t Via(const std::wstring& name) {
  return gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(name)), gdb::Path_t());
}

gdb::RouteNode_t Node(uint32_t mapId) {
  return gdb::RouteNode_t(geo::Position_t(1000, 1000), glo::Optional_t<double>(), gdb::WaypointType_t::Type_t(10),
                          mapId, 2u, 3u, gdb::ExtFeatureId_t(), 0, glo::TimeSpan_t(0.0), L"", gdb::Maneuver_t(0));
}

// A route from A to B; with a map id, one node on that map between them.
gdb::Route_t Routed(const glo::Optional_t<uint32_t>& mapId) {
  gdb::Route_t route;
  route.push_back(Via(L"A"), gdb::Path_t(), false);
  if (mapId.IsKnown()) route.push_back(Node(mapId.Value()), gdb::Path_t());
  route.push_back(Via(L"B"), gdb::Path_t(), false);
  return route;
}

class GdxRouteMaps : public ::testing::Test {
 protected:
  GdxRouteMaps() {
    database.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"A")), gdb::Waypoint_t(geo::Position_t(0, 0)));
    database.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"B")), gdb::Waypoint_t(geo::Position_t(2000, 2000)));
  }
  void Add(const std::wstring& name, const gdb::Route_t& route) {
    gdb::RouteId_t key{gdb::Name_t(name)};
    database.rte_insert(key, route);
  }
  static gdb::RouteId_t Key(const std::wstring& name) { return gdb::RouteId_t(gdb::Name_t(name)); }

  Installed_t first{0x00310001, 3};
  Installed_t second{0x00320001, 5};
  Products_t products{{first.product, second.product}};
  gdb::Database_t database{gdb::Name_t(L"Routes"), 10};
};

TEST_F(GdxRouteMaps, RoutesOnMapsOfNoProductAreListed) {
  struct Case_t {
    const wchar_t* name;
    glo::Optional_t<uint32_t> mapId;
    bool listed;
  };
  const std::vector<Case_t> cases = {
      {L"ON FIRST", 2u, false},       // map 2 of the first product
      {L"ON SECOND", 5u, false},      // only the second product has map 5
      {L"UNKNOWN MAP", 99u, true},    // no product has map 99
      {L"NO MAP", 0u, false},         // a node without a map is skipped
      {L"DIRECT", {}, false},         // a direct route is skipped
  };
  for (const Case_t& c : cases) Add(c.name, Routed(c.mapId));
  gdb::Route_t single;
  single.push_back(Via(L"A"), gdb::Path_t(), false);
  Add(L"SINGLE", single);

  std::set<gdb::RouteId_t> out{Key(L"KEPT")};
  gdx::FindRoutesWithNoMatchingMaps(database, {first.product.ProductId(), second.product.ProductId()}, out);
  for (const Case_t& c : cases) EXPECT_EQ(out.count(Key(c.name)), c.listed ? 1u : 0u) << c.name;
  EXPECT_EQ(out.count(Key(L"SINGLE")), 0u);
  EXPECT_EQ(out.count(Key(L"KEPT")), 1u);
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(GdxRouteMaps, AProductThatCannotBeOpenedMatchesNothing) {
  Add(L"ON FIRST", Routed(2u));
  Add(L"ON SECOND", Routed(4u));
  std::set<gdb::RouteId_t> out;
  // The first product alone has no map 4; a product that is not installed has no map.
  gdx::FindRoutesWithNoMatchingMaps(database, {first.product.ProductId()}, out);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(out.count(Key(L"ON SECOND")), 1u);
  gdx::FindRoutesWithNoMatchingMaps(database, {0x00FF0001u}, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out.count(Key(L"ON FIRST")), 1u);
  out.clear();
  gdx::FindRoutesWithNoMatchingMaps(database, {}, out);
  EXPECT_EQ(out.size(), 2u);
}

}  // namespace
