// The box index and the stream form of engine boxes and point lists: bytes checked against
// the layout written out by hand, a damaged count refused before anything is reserved, and
// boxes across the 180th meridian found from both sides.
#include <gtest/gtest.h>

#include "BIN_StringStream.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "MPL_SpatialIndex.h"

namespace mpl_spatial_index_tests {

using Bytes = std::vector<unsigned char>;

// Each edge is a little-endian 32-bit integer, so -2 becomes FE FF FF FF and INT32_MIN becomes 00
// 00 00 80. The four values all differ, so two swapped edges would show in the bytes.
TEST(MplStreamForm, ABoxIsSixteenBytesNorthEastSouthWest) {
  bin::stringstream out;
  MDB_bbox_type const box{0x01020304, -2, 0x0A0B0C0D, INT32_MIN};
  out << box;
  EXPECT_EQ(out.Buffer(), (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x0D, 0x0C, 0x0B, 0x0A, 0x00, 0x00,
                                 0x00, 0x80}));
  MDB_bbox_type back;
  out >> back;
  EXPECT_TRUE(out.good());
  EXPECT_EQ(back.north, box.north);
  EXPECT_EQ(back.east, box.east);
  EXPECT_EQ(back.south, box.south);
  EXPECT_EQ(back.west, box.west);
}

// The form is a 32-bit count, then latitude and longitude of each point at four bytes apiece: two
// points take 4 + 2 * 8 = 20 bytes.
TEST(MplStreamForm, APointListIsItsCountAndItsPointsAndReadingAppends) {
  bin::stringstream out;
  out << std::vector<scposn_type>{{1, -1}, {0x100, 0x7FFFFFFF}};
  EXPECT_EQ(out.Buffer(), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  // The point already in the list stays at index 0, so the two that are read land at 1 and 2. A
  // caller that wants only the streamed points must pass an empty list.
  std::vector<scposn_type> points{{9, 9}};
  out >> points;
  EXPECT_TRUE(out.good());
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2].lat, 0x100);
  EXPECT_EQ(points[2].lon, 0x7FFFFFFF);
  bin::stringstream empty;
  empty << std::vector<scposn_type>{};
  EXPECT_EQ(empty.Buffer(), (Bytes{0, 0, 0, 0}));
}

// A point takes eight bytes, so the count can be checked against what is left. The first case
// announces 0x7FFFFFFF points with eight bytes behind the count, enough for one.
TEST(MplStreamForm, ACountBeyondTheBytesLeftIsRefusedBeforeAnythingIsReserved) {
  struct Case_t {
    Bytes bytes;
  };
  Case_t const cases[] = {
      {{0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0}},  // two billion points announced
      {{3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0}},  // 2.5 points of 3
      {{1, 0}},                                                               // a cut count
  };
  for (Case_t const& c : cases) {
    bin::stringstream in(c.bytes);
    std::vector<scposn_type> points;
    in >> points;
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(points.empty());
    // An empty list alone would not show a reservation made before the refusal; the small capacity
    // does.
    EXPECT_LT(points.capacity(), 16u);
  }
}

// The 31 bytes are type 2, subtype 1, location 4, label 4, box 16 and point count 4. Each point
// adds eight.
TEST(MplStreamForm, AnAreaIsThirtyOneBytesAndItsPointsAndReadsBackWithoutEngineFields) {
  mdb_ual_type_tag area;
  area.type = 0x8D, area.subtype = 3, area.lctn = 0x00018001, area.lbl = 0x11223344;
  area.bbox = {4, 3, 2, 1};
  // Set to show that it isn't written: 77 appears nowhere in the expected bytes, and the area read
  // back has 0.
  area.tz_ref = 77;
  bin::stringstream out;
  out << area;
  EXPECT_EQ(out.Buffer(), (Bytes{0x8D, 0x00, 0x03, 0x01, 0x80, 0x01, 0x00, 0x44, 0x33, 0x22, 0x11, 4, 0, 0, 0, 3, 0,
                                 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  area.pnts = {{5, 6}};
  bin::stringstream withPoint;
  withPoint << area;
  EXPECT_EQ(withPoint.Buffer().size(), 31u + 8u);
  mdb_ual_type_tag back;
  // A stale value in the target. Reading must reset the engine's own fields, not just leave them
  // alone, or an area reused for reading would keep state from its previous content.
  back.lcl_flds.pos_c = 9;
  withPoint >> back;
  ASSERT_TRUE(withPoint.good());
  EXPECT_EQ(back.type, 0x8D);
  EXPECT_EQ(back.subtype, 3);
  EXPECT_EQ(back.lctn, 0x00018001u);
  EXPECT_EQ(back.lbl, 0x11223344u);
  EXPECT_EQ(back.bbox.west, 1);
  ASSERT_EQ(back.pnts.size(), 1u);
  EXPECT_EQ(back.pnts[0].lon, 6);
  EXPECT_EQ(back.tz_ref, 0u);
  EXPECT_EQ(back.lcl_flds.pos_c, 0u);
  // Cut inside the points: type, location and label stay as they were.
  Bytes cut = withPoint.Buffer();
  // Leaves 36 of 39 bytes: the count still says one point, but only five of its eight bytes
  // remain. The fields before it were readable, so unchanged values show that nothing is stored
  // until the whole area has been read.
  cut.resize(cut.size() - 3);
  bin::stringstream damaged(cut);
  mdb_ual_type_tag kept;
  kept.type = 1, kept.lctn = 2, kept.lbl = 3;
  damaged >> kept;
  EXPECT_FALSE(damaged.good());
  EXPECT_EQ(kept.type, 1);
  EXPECT_EQ(kept.lctn, 2u);
  EXPECT_EQ(kept.lbl, 3u);
  EXPECT_TRUE(kept.pnts.empty());
}

// The location is the key, so the second insert is dropped together with its box. The position
// (50, 50) lies in the first box (0 to 100) and outside the second (900 to 1000), so the search
// also shows which box was indexed.
TEST(MplAreaIndex, TwoAreasOfOneLocationKeepTheFirst) {
  mdb_ual_type_tag first, second;
  first.lctn = second.lctn = 0x10001;
  first.bbox = {100, 100, 0, 0};
  second.bbox = {1000, 1000, 900, 900};
  mpl::SpatialAreaIndex_t index;
  index.insert(std::vector<mdb_ual_type_tag>{first, second});
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.begin()->second.bbox.north, 100);
  geo::Position_t p(50, 50);
  EXPECT_EQ(index.find(geo::Box_t(p, p))->size(), 1u);
}

TEST(MplBoxIndex, ABoxAcrossTheMeridianIsFoundFromBothSidesAndAKeyKeepsItsFirstBox) {
  // Converts degrees to semicircles, where 180 degrees is 2^31; 90 degrees gives 1073741824.
  // Exactly 180 would not fit in int32_t, so arguments must stay below it.
  auto semis = [](double degrees) { return static_cast<int32_t>(degrees * (2147483648.0 / 180.0)); };
  mpl::SpatialBoxIndex_t index;
  // 170 east to 170 west, 10 to 20 north.
  MDB_bbox_type const across{semis(20), semis(-170), semis(10), semis(170)};
  EXPECT_TRUE(index.insert({7, across}).second);
  // A refused insert returns false and leaves the stored box alone, so the west edge is still 170
  // degrees.
  EXPECT_FALSE(index.insert({7, MDB_bbox_type{semis(1), semis(1), semis(0), semis(0)}}).second);
  EXPECT_EQ(index.find(7)->second.west, across.west);
  // A plain box from 0 to 10 east at the same latitudes; it must not turn up in any of the
  // searches below.
  index.insert({8, MDB_bbox_type{semis(20), semis(10), semis(10), semis(0)}});
  for (double lon : {175.0, -175.0}) {
    geo::Position_t point;
    point.LatDegrees(15);
    point.LonDegrees(lon);
    auto const found = index.find(geo::Box_t(point, point));
    ASSERT_EQ(found->size(), 1u) << lon;
    EXPECT_EQ(found->front()->first, 7u) << lon;
  }
  geo::Position_t elsewhere;
  // The latitude is inside both boxes, so only the longitude, 160 east and ten degrees short of
  // the west edge, can rule them out.
  elsewhere.LatDegrees(15);
  elsewhere.LonDegrees(160);
  EXPECT_TRUE(index.find(geo::Box_t(elsewhere, elsewhere))->empty());
}

}  // namespace mpl_spatial_index_tests
