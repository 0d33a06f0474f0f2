// Feature iteration of mpl::Map_t over a built tile: ranges of areas, lines and points by
// criteria (empty, inclusive and exclusive filters, a box beside every subdivision), the
// resetting of the exclusion box, the one-type area filter, the walk over the areas that
// contain a position, point-in-area tests, reads by location, the presence of data and
// the records a range hands out (freed once when a range is left: ASan and LeakSanitizer
// watch the test program).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GEO_Box.h"
#include "MPL_Exception.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapTileFolder.h"

namespace mpl_map_iteration_tests {

using namespace tlx::mapbuild;

Feature_t Square(uint8_t type, int32_t west, int32_t south, int32_t east, int32_t north) {
  Feature_t f;
  f.type = type;
  f.points = {{west, south}, {east, south}, {east, north}, {west, north}};
  return f;
}

Tile_t IterationTile() {
  Tile_t t = FullTile("ITER", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x5151;
  Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x100;
  a.areas = {Square(0x0D, -50, -50, 50, 50)};
  a.extAreas = {Square(0x0D, -40, -40, 40, 40), Square(0x0D, -20, -20, 60, 60), Square(0x13, 70, 70, 90, 90)};
  Feature_t line;
  line.type = 0x06;
  line.points = {{0, 0}, {10, 10}};
  a.lines = {line};
  a.points = {{0x2C, 3, 30, 40, 0}, {0x2D, 4, -30, -40, 0}};
  ExtPoint_t x;
  x.type = 0x05, x.subtype = 1, x.lon = 5, x.lat = 5;
  a.extPoints = {x};
  t.subdivisions = {a};
  return t;
}

// Level units of 24 bits are 256 semicircles.
geo::Position_t At(int32_t lon, int32_t lat) { return scposn_type{lat * 256, lon * 256}; }
geo::Box_t Box(int32_t west, int32_t south, int32_t east, int32_t north) {
  return MDB_bbox_type{north * 256, east * 256, south * 256, west * 256};
}

class MplMapIteration : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Place(Build(IterationTile()));
    database = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder.PathOf(""))));
    map.Open(1, database, L"ITER", L"");
  }
  mpl::Criteria_t All(mpl::Filter_t const& types = mpl::Filter_t(mpl::Filter_t::Exclusive)) const {
    mpl::Criteria_t c;
    c.resolution = 24;
    c.box = Box(-0x100, -0x100, 0x100, 0x100);
    c.types = types;
    return c;
  }
  std::vector<uint16_t> AreaTypes(mpl::Criteria_t const& c) const {
    std::vector<uint16_t> types;
    for (mpl::Area_t const& a : map.FindAreas(c)) types.push_back(a.record.type);
    return types;
  }
  TileFolder_t folder;
  mpl::MapsDatabase_t database;
  mpl::Map_t map;
};

TEST_F(MplMapIteration, FiltersOfTheCriteria) {
  using F = mpl::Filter_t;
  struct Case {
    F types;
    std::vector<uint16_t> want;
  };
  for (Case const& c : {Case{F(F::Exclusive), {0x0D, 0x8D, 0x8D, 0x93}}, Case{F(F::Inclusive), {0x0D, 0x8D, 0x8D, 0x93}},
                        Case{F(mpl::FilterElement_t(0x8D, 0), F::Inclusive), {0x8D, 0x8D}},
                        Case{F(mpl::FilterElement_t(0x8D, 0), F::Exclusive), {0x0D, 0x93}}}) {
    EXPECT_EQ(AreaTypes(All(c.types)), c.want);
  }
  std::vector<uint16_t> points;
  for (mpl::Point_t const& p : map.FindPoints(All(F(mpl::FilterElement_t(0x2C, 0), F::Exclusive))))
    points.push_back(p.record.type);
  EXPECT_EQ(points, (std::vector<uint16_t>{0x2D, 0x105}));
  std::vector<uint32_t> lines;
  for (mpl::Line_t const& l : map.FindLines(All())) lines.push_back(l.record.ual.lctn);
  EXPECT_EQ(lines, (std::vector<uint32_t>{0x10001}));
  // The criteria's filter is now the work area's.
  EXPECT_TRUE(map.PointTypes().exclusive());
  EXPECT_FALSE(map.PointTypes().has(0x2C, 0));
}

TEST_F(MplMapIteration, ABoxBesideEverySubdivisionGivesAnEmptyRange) {
  mpl::Criteria_t c = All();
  c.box = Box(0x4000, 0x4000, 0x4100, 0x4100);
  EXPECT_TRUE(map.FindAreas(c).empty());
  EXPECT_TRUE(map.FindLines(c).empty());
  EXPECT_TRUE(map.FindPoints(c).empty());
}

TEST_F(MplMapIteration, LeavingARangeAfterItsFirstItem) {
  for (int round = 0; round < 2; ++round) {
    auto range = map.FindAreas(All());
    auto it = range.begin();
    ASSERT_NE(it, range.end());
    EXPECT_EQ(it->record.type, 0x0D);
    EXPECT_EQ(it->record.pnts.size(), 4u);
  }
  // The walk restarts each time.
  EXPECT_EQ(AreaTypes(All()).size(), 4u);
}

TEST_F(MplMapIteration, FindAreasResetsTheExclusionaryBox) {
  map.ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t>(Box(-1, -1, 1, 1)));
  ASSERT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
  EXPECT_FALSE(map.FindAreas(All()).empty());
  EXPECT_FALSE(map.ExclusionaryBoundingBox().IsKnown());
}

TEST_F(MplMapIteration, OneAreaTypeAndTheCriteriaOfTheMap) {
  map.ValidAreaType(0x8D);
  mpl::Criteria_t const c = map.AreaCriteria();
  EXPECT_FALSE(c.types.exclusive());
  EXPECT_EQ(c.types.size(), 1u);
  EXPECT_EQ(AreaTypes(c), (std::vector<uint16_t>{0x8D, 0x8D}));
  // The map's filter itself: setting it from itself keeps it.
  map.ValidAreaTypes(map.AreaTypes());
  EXPECT_EQ(map.AreaTypes().size(), 1u);
}

TEST_F(MplMapIteration, AreasThatContainAPosition) {
  mpl::NrstCriteria_t c;
  static_cast<mpl::Criteria_t&>(c) = All(mpl::Filter_t(mpl::FilterElement_t(0x8D, 0), mpl::Filter_t::Inclusive));
  c.position = At(10, 10);
  std::vector<uint32_t> found;
  for (mpl::Area_t const& a : map.FindNrstAreas(c)) {
    EXPECT_EQ(a.record.type, 0x8D);
    EXPECT_TRUE(a.Contains(c.position));
    found.push_back(a.record.lctn);
  }
  EXPECT_EQ(found, (std::vector<uint32_t>{0x18001, 0x18002}));
  // Only the first contains (-30, -30); none contains the far corner.
  c.position = At(-30, -30);
  int n = 0;
  for (mpl::Area_t const& a : map.FindNrstAreas(c)) n += a.record.lctn == 0x18001 ? 1 : 100;
  EXPECT_EQ(n, 1);
  c.position = At(200, 200);
  EXPECT_TRUE(map.FindNrstAreas(c).empty());
  // A criteria box that does not hold the position yields nothing.
  c.position = At(10, 10);
  c.box = Box(0x20, 0x20, 0x80, 0x80);
  EXPECT_TRUE(map.FindNrstAreas(c).empty());
  // The first area at the map's state.
  map.BoundingBox(Box(-0x100, -0x100, 0x100, 0x100));
  mdb_ual_type_tag record;
  ASSERT_TRUE(map.GetNrstArea(At(10, 10), record));
  EXPECT_EQ(record.type, 0x8D);
  EXPECT_FALSE(map.GetNrstArea(At(-60, -60), record));
}

TEST_F(MplMapIteration, ContainsAndReadsByLocation) {
  mpl::Area_t const area = map.Area(0x18001);
  EXPECT_EQ(area.record.type, 0x8D);
  EXPECT_TRUE(area.Contains(At(0, 0)));
  EXPECT_FALSE(area.Contains(At(41, 0)));    // outside the box
  EXPECT_FALSE(area.Contains(At(0, -300)));  // far outside
  mpl::Area_t copy;
  copy.Main(area.record);
  copy.Main(copy.record);
  EXPECT_EQ(copy.record.pnts.size(), 4u);
  EXPECT_EQ(map.Line(0x10001).record.ual.type, 0x06);
  mpl::Point_t const point = map.Point(0x18001);
  EXPECT_EQ(point.record.type, 0x105);
  EXPECT_EQ(point.record.subtype, 1);
  EXPECT_THROW(map.Point(0x18002), mpl::MdbException_t);
  EXPECT_THROW(map.Area(0x10009), mpl::MdbException_t);
}

TEST_F(MplMapIteration, PresenceOfData) {
  EXPECT_TRUE(map.HaveAreaData());
  EXPECT_TRUE(map.HaveLineData());
  EXPECT_TRUE(map.HavePointData());
  mpl::Filter_t none(mpl::Filter_t::Inclusive);
  none.insert(mpl::FilterElement_t(0x60, 0));
  map.ValidPointTypes(none);
  EXPECT_FALSE(map.HavePointData());
  map.ValidLineTypes(none);
  EXPECT_FALSE(map.HaveLineData());
}

TEST(MplMapIterationClosed, WalksNeedAnOpenMap) {
  mpl::Map_t map;
  EXPECT_DEATH(map.FindAreas(mpl::Criteria_t{}), "");
  EXPECT_DEATH((void)map.HaveAreaData(), "");
  mdb_ual_type_tag record;
  EXPECT_FALSE(map.GetNrstArea(geo::Position_t(), record));
}

}  // namespace mpl_map_iteration_tests
