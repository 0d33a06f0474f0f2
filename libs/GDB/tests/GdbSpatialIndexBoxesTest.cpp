// The boxes the database files its indexed items under, and the area query over them:
// proximity boxes, the nowhere box of items without a box, and boxes and queries across
// the 180-degree meridian.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_KeysInBox.h"
#include "GDB_SpatialIndexBoxes.h"
#include "GDB_Track.h"
#include "GEO_Distance.h"
#include "GEO_SpatialMap.h"
#include "GdbSamplePoints.h"

namespace gdbspatialindexboxestest {

using geo::Box_t;
using geo::Position_t;
using Keys_t = std::set<std::string>;

constexpr int32_t kDeg = 11930465;
// Semicircles per metre of latitude (and of longitude on the equator).
constexpr double kPerMetre = 1.0 / geo::gcMetersPerSemicircle;

int32_t Metres(double metres) { return static_cast<int32_t>(metres * kPerMetre); }

Box_t Query(int32_t north, int32_t east, int32_t south, int32_t west) {
  return Box_t(Position_t(north, east), Position_t(south, west));
}

// A waypoint table, indexed by proximity box.
struct Waypoint_t {
  Position_t Position;
  glo::Optional_t<double> Proximity;
};
struct WaypointBox_t {
  geo::BoundingBox_t operator()(Waypoint_t const& w) const {
    return gdb::ProximityBoundingBox(w.Position, w.Proximity);
  }
};
using WaypointTable_t = geo::SpatialMap_t<std::string, Waypoint_t, WaypointBox_t>;

// A table of items that keep a box of their own, like routes and overlays.
struct Item_t {
  Box_t Box;
  Box_t const& BoundingBox() const { return Box; }
};
using ItemTable_t = geo::SpatialMap_t<std::string, Item_t, gdb::BoundingBoxAccessorFunctor_t<Item_t>>;

Waypoint_t Wpt(int32_t lat, int32_t lon, glo::Optional_t<double> proximity = {}) {
  return {Position_t(lat, lon), proximity};
}

const int32_t kDatelineLon = geo::gcMaxLon - Metres(500);  // 500 m west of 180 degrees on the equator

WaypointTable_t Waypoints() {
  WaypointTable_t table;
  table.insert({"plain", Wpt(10 * kDeg, 20 * kDeg)});
  table.insert({"prox", Wpt(0, 30 * kDeg, 1000.0)});
  table.insert({"dateline", Wpt(0, kDatelineLon, 1000.0)});
  table.insert({"minus180", Wpt(0, geo::gcMinLon)});
  return table;
}

ItemTable_t Items() {
  ItemTable_t table;
  table.insert({"route", {Query(5 * kDeg, -179 * kDeg, -5 * kDeg, 179 * kDeg)}});  // across the meridian
  table.insert({"box", {Query(31 * kDeg, 41 * kDeg, 30 * kDeg, 40 * kDeg)}});
  table.insert({"empty", {Box_t()}});
  return table;
}

struct QueryCase_t {
  std::string label;
  Box_t query;
  Keys_t waypoints;  // index candidates, each once
  Keys_t items;
};

TEST(GdbSpatialIndexBoxes, AreaQueriesFindTheItemsWhoseIndexBoxesMeetTheQuery) {
  const WaypointTable_t waypoints = Waypoints();
  const ItemTable_t items = Items();
  const int32_t west180 = geo::gcMaxLon - 10 * Metres(100);
  const int32_t east180 = geo::gcMinLon + 10 * Metres(100);
  const std::vector<QueryCase_t> cases = {
      {"touching a plain waypoint's position", Query(10 * kDeg, 20 * kDeg, 9 * kDeg, 19 * kDeg), {"plain"}, {}},
      {"one unit short of it", Query(10 * kDeg - 1, 20 * kDeg, 9 * kDeg, 19 * kDeg), {}, {}},
      {"900 m west of a 1000 m proximity waypoint",
       Query(kDeg, 30 * kDeg - Metres(900), -kDeg, 29 * kDeg),
       {"prox"},
       {}},
      {"1100 m west of it", Query(kDeg, 30 * kDeg - Metres(1100), -kDeg, 29 * kDeg), {}, {}},
      {"900 m north of it", Query(Metres(1900), 31 * kDeg, Metres(900), 29 * kDeg), {"prox"}, {}},
      {"just west of 180 degrees", Query(kDeg, geo::gcMaxLon, -kDeg, west180), {"dateline"}, {"route"}},
      // The proximity circle of the waypoint 500 m west of 180 degrees reaches 500 m east of it.
      {"just east of -180 degrees", Query(kDeg, east180, -kDeg, geo::gcMinLon + 1), {"dateline"}, {"route"}},
      {"east of -180 beyond the circle", Query(kDeg, east180, -kDeg, geo::gcMinLon + Metres(600)), {}, {"route"}},
      // A query across the meridian: its eastern half starts one unit east of -180 degrees.
      {"across the meridian", Query(kDeg, -178 * kDeg, -kDeg, 178 * kDeg), {"dateline"}, {"route"}},
      {"from -180 degrees eastwards",
       Query(kDeg, -178 * kDeg, -kDeg, geo::gcMinLon),
       {"minus180", "dateline"},
       {"route"}},
      {"the whole world",
       Query(geo::gcMaxLat, geo::gcMaxLon, geo::gcMinLat, geo::gcMinLon),
       {"plain", "prox", "dateline", "minus180"},
       {"route", "box"}},
  };
  const auto all = [](std::string const&, auto const&) { return true; };
  for (QueryCase_t const& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(gdb::KeysInBox(waypoints, c.query, all), c.waypoints);
    EXPECT_EQ(gdb::KeysInBox(items, c.query, all), c.items);
  }
  // The item without a box stays in its table.
  EXPECT_EQ(items.size(), 3u);
  EXPECT_NE(items.find("empty"), items.end());
}

TEST(GdbSpatialIndexBoxes, AQueryAcrossTheMeridianNamesAnItemOnceAndAsksTheFinerTestOnce) {
  const ItemTable_t items = Items();
  const Box_t across = Query(kDeg, -178 * kDeg, -kDeg, 178 * kDeg);
  EXPECT_EQ(items.find(across)->size(), 2u);  // the route's two rectangles, one per half
  int asked = 0;
  EXPECT_EQ(gdb::KeysInBox(items, across, [&](std::string const&, Item_t const&) { return ++asked, true; }),
            Keys_t{"route"});
  EXPECT_EQ(asked, 1);
}

TEST(GdbSpatialIndexBoxes, TheFinerTestDecidesAmongTheCandidates) {
  // The proximity box makes the waypoint a candidate; the plain waypoint find keeps only
  // waypoints whose position lies in the box.
  const WaypointTable_t waypoints = Waypoints();
  const Box_t nearProx = Query(kDeg, 30 * kDeg - Metres(900), -kDeg, 29 * kDeg);
  const auto positionInside = [&](std::string const&, Waypoint_t const& w) { return nearProx.Contains(w.Position); };
  EXPECT_TRUE(gdb::KeysInBox(waypoints, nearProx, positionInside).empty());
  EXPECT_THROW(gdb::KeysInBox(waypoints, Box_t(), positionInside), base::except::OutOfRange_t);
}

TEST(GdbSpatialIndexBoxes, ProximityBoxEdgesLieTheDistanceAway) {
  struct Case_t {
    Position_t position;
    double metres;
  };
  const std::vector<Case_t> cases = {
      {Position_t(0, 0), 1000.0},
      {Position_t(60 * kDeg, 10 * kDeg), 1000.0},
      {Position_t(-45 * kDeg, -120 * kDeg), 25000.0},
      {Position_t(0, kDatelineLon), 1000.0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.position.Lat());
    const geo::BoundingBox_t box = gdb::ProximityBoundingBox(c.position, c.metres);
    const double tolerance = c.metres * 0.002;
    EXPECT_NEAR(geo::Distance(c.position, Position_t(box.North(), c.position.Lon())), c.metres, tolerance);
    EXPECT_NEAR(geo::Distance(c.position, Position_t(box.South(), c.position.Lon())), c.metres, tolerance);
    EXPECT_NEAR(geo::Distance(c.position, Position_t(c.position.Lat(), box.East())), c.metres, tolerance);
    EXPECT_GT(box.North(), c.position.Lat());
    EXPECT_LT(box.South(), c.position.Lat());
    // The west edge mirrors the east edge about the position.
    EXPECT_EQ(geo::LonDiff(box.East(), c.position.Lon()), geo::LonDiff(c.position.Lon(), box.West()));
    EXPECT_GT(geo::LonDiff(box.East(), c.position.Lon()), 0u);
  }
  // Across the meridian: the east edge wraps below the west edge.
  const geo::BoundingBox_t dateline = gdb::ProximityBoundingBox(Position_t(0, kDatelineLon), 1000.0);
  EXPECT_LT(dateline.East(), dateline.West());
  EXPECT_LT(dateline.East(), geo::gcMinLon + Metres(600));

  // Without a distance: the position itself, as for a plain position.
  const Position_t p(123, -456);
  const geo::BoundingBox_t point(123, -456, 123, -456);
  EXPECT_EQ(gdb::ProximityBoundingBox(p, glo::Optional_t<double>()), point);
  EXPECT_EQ(gdb::PositionBoundingBoxFunctor_t()(p), point);
}

TEST(GdbSpatialIndexBoxes, ItemsWithoutABoxGoNowhere) {
  const geo::BoundingBox_t nowhere(0x40000001, 0, 0x40000001, 0);
  EXPECT_EQ(gdb::NowhereBoundingBox(), nowhere);
  EXPECT_EQ(gdb::BoundingBoxAccessorFunctor_t<Item_t>()(Item_t{Box_t()}), nowhere);
  const Box_t box = Query(2, 3, -2, -3);
  EXPECT_EQ(gdb::BoundingBoxAccessorFunctor_t<Item_t>()(Item_t{box}), geo::BoundingBox_t(2, 3, -2, -3));

  // An item without a box can be erased again: its index entry is found under the same box.
  ItemTable_t items = Items();
  EXPECT_EQ(items.erase("empty"), 1u);
  EXPECT_EQ(items.size(), 2u);
}

TEST(GdbSpatialIndexBoxes, ATrackIsFiledUnderTheBoxOfItsStatistics) {
  const gdb::BoundingBoxAccessorFunctor_t<gdb::Track_t> accessor;
  EXPECT_EQ(accessor(gdb::Track_t()), gdb::NowhereBoundingBox());

  gdb::Track_t track;
  for (int i = 0; i < 5; ++i) track.push_back(gdb_sample_points::Point(i));
  ASSERT_FALSE(track.StatsValid());  // the accessor must recalculate first
  const Position_t first = gdb_sample_points::At(0);
  const Position_t last = gdb_sample_points::At(4);
  EXPECT_EQ(accessor(track), geo::BoundingBox_t(last.Lat(), last.Lon(), first.Lat(), first.Lon()));
  EXPECT_TRUE(track.StatsValid());
}

}  // namespace gdbspatialindexboxestest
