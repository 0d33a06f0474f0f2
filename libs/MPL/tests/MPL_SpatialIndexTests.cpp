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

TEST(MplStreamForm, APointListIsItsCountAndItsPointsAndReadingAppends) {
  bin::stringstream out;
  out << std::vector<scposn_type>{{1, -1}, {0x100, 0x7FFFFFFF}};
  EXPECT_EQ(out.Buffer(), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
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
    EXPECT_LT(points.capacity(), 16u);
  }
}

TEST(MplBoxIndex, ABoxAcrossTheMeridianIsFoundFromBothSidesAndAKeyKeepsItsFirstBox) {
  auto semis = [](double degrees) { return static_cast<int32_t>(degrees * (2147483648.0 / 180.0)); };
  mpl::SpatialBoxIndex_t index;
  // 170 east to 170 west, 10 to 20 north.
  MDB_bbox_type const across{semis(20), semis(-170), semis(10), semis(170)};
  EXPECT_TRUE(index.insert({7, across}).second);
  EXPECT_FALSE(index.insert({7, MDB_bbox_type{semis(1), semis(1), semis(0), semis(0)}}).second);
  EXPECT_EQ(index.find(7)->second.west, across.west);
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
  elsewhere.LatDegrees(15);
  elsewhere.LonDegrees(160);
  EXPECT_TRUE(index.find(geo::Box_t(elsewhere, elsewhere))->empty());
}

}  // namespace mpl_spatial_index_tests
