// Plane geometry of map points: conversions with their rounding and clamping, symbol sizes,
// segment crossings (collinear and T-junction cases), crossing points, segments against
// boxes and against outlines.
#include <gtest/gtest.h>

#include <cmath>

#include "GEO_Box.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Position.h"
#include "MAP_GeoRegion.h"
#include "MAP_Point.h"
#include "MAP_Utilities.h"
#include "MDB_Coordinates.h"
#include "MDB_Coordinates.h"

namespace map_geometry_test {

using map::Point_t;

TEST(MapPoint, ConversionsRoundHalfAwayAndClampOnlyTheLatitudeOfPositions) {
  Point_t const beyondPole(0.49, double(1 << 30) + 10);
  geo::Position_t const position = beyondPole;
  EXPECT_EQ(position.Lat(), 1 << 30);
  EXPECT_EQ(position.Lon(), 0);
  scposn_type const engine = beyondPole;
  EXPECT_EQ(engine.lat, (1 << 30) + 10);
  struct Case_t {
    double x;
    int32_t lon;
  };
  for (Case_t c : {Case_t{-0.5, -1}, {0.49, 0}, {0.5, 1}, {-0.49, 0}, {-2.5, -3}, {1e6 + 0.7, 1000001}}) {
    EXPECT_EQ(static_cast<geo::Position_t>(Point_t(c.x, 0)).Lon(), c.lon) << c.x;
    EXPECT_EQ(static_cast<scposn_type>(Point_t(c.x, 0)).lon, c.lon) << c.x;
  }
  EXPECT_EQ(static_cast<geo::Position_t>(Point_t(0, -double(1 << 30) - 0.6)).Lat(), -(1 << 30));
  Point_t const back(geo::Position_t(-123, 456));
  EXPECT_TRUE(back.Equals(Point_t(456, -123)));
  // A quarter turn clockwise about (1, 1): (2, 1) goes to (1, 0).
  Point_t turned(2, 1);
  turned.Rotate(Point_t(1, 1), 1.0, 0.0);
  EXPECT_TRUE(turned.Equals(Point_t(1, 0)));
}

TEST(MapGeometry, PointSymbolSizes) {
  EXPECT_EQ(map::MaxPointDiameterForLineWidth(5.0f), 2.0f);
  EXPECT_EQ(map::MaxPointDiameterForLineWidth(5.01f), 3.0f);
  EXPECT_EQ(map::DrawnPointDiameter(0, 8), 1.0f);
  // 100 m over 0.0093 m per semicircle at 1000 semicircles per pixel: about 10.7 pixels.
  EXPECT_NEAR(map::DrawnPointDiameter(1000, 20), 100.0 / (1000 * 0.009330691929342794), 1e-4);
  EXPECT_EQ(map::DrawnPointDiameter(1000, 8), 8.0f);
  float const tiny = map::DrawnPointDiameter(1e6, 8);
  EXPECT_GT(tiny, 0.0f);
  EXPECT_LT(tiny, 1.0f);
}

struct Segments_t {
  char const* name;
  Point_t a, b, c, d;
  bool meet;
};

TEST(MapGeometry, SegmentIntersect) {
  Segments_t const cases[] = {
      {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
      {"apart", {0, 0}, {1, 1}, {5, 0}, {6, 0}, false},
      {"collinear overlapping", {0, 0}, {6, 0}, {4, 0}, {10, 0}, true},
      {"collinear touching at an end", {0, 0}, {4, 0}, {4, 0}, {10, 0}, false},
      {"collinear vertical overlapping", {0, 0}, {0, 6}, {0, 4}, {0, 10}, true},
      {"T-junction slanted", {5, 0}, {7, 10}, {0, 0}, {10, 0}, true},
      {"T-junction vertical", {5, 0}, {5, 10}, {0, 0}, {10, 0}, false},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
  };
  for (Segments_t const& c : cases) EXPECT_EQ(map::SegmentIntersect(c.a, c.b, c.c, c.d), c.meet) << c.name;
  EXPECT_GT(map::CrossProd2D({0, 0}, {1, 0}, {0, 1}), 0);
  EXPECT_LT(map::CrossProd2D({0, 0}, {1, 0}, {0, -1}), 0);
}

TEST(MapGeometry, IntersectionPoint) {
  EXPECT_FALSE(map::IntersectionPoint({0, 0}, {10, 0}, {0, 1}, {10, 1}).IsKnown());
  glo::Optional_t<Point_t> const middle = map::IntersectionPoint({5, 0}, {5, 10}, {0, 5}, {10, 5});
  ASSERT_TRUE(middle.IsKnown());
  EXPECT_TRUE(middle.Value().Equals(Point_t(5, 5)));
  // The lines cross at (20, 20), beyond the end of the first segment.
  EXPECT_FALSE(map::IntersectionPoint({0, 0}, {10, 10}, {20, 0}, {20, 40}).IsKnown());
  // A crossing at an end point counts.
  glo::Optional_t<Point_t> const end = map::IntersectionPoint({0, 0}, {10, 10}, {10, 0}, {10, 20});
  ASSERT_TRUE(end.IsKnown());
  EXPECT_DOUBLE_EQ(end.Value().y, 10);
  // A constant coordinate is not tested: slightly off by rounding, the crossing still holds.
  glo::Optional_t<Point_t> const slanted = map::IntersectionPoint({0.1, 0.3}, {0.7, 0.9}, {0, 0.6}, {1, 0.6});
  ASSERT_TRUE(slanted.IsKnown());
  EXPECT_NEAR(slanted.Value().x, 0.4, 1e-12);
}

TEST(MapGeometry, SegmentInBoxAndAcrossOutlines) {
  geo::Box_t const box(geo::Position_t(100, 100), geo::Position_t(0, 0));
  EXPECT_TRUE(map::SegmentInBox(box, Point_t(10, 10), Point_t(90, 90)));
  EXPECT_TRUE(map::SegmentInBox(box, Point_t(-50, 50), Point_t(150, 50)));
  EXPECT_FALSE(map::SegmentInBox(box, Point_t(-50, 150), Point_t(150, 150)));
  EXPECT_FALSE(map::SegmentInBox(box, Point_t(110, -10), Point_t(110, 120)));
  EXPECT_TRUE(map::SegmentInBox(box, geo::Line_t(geo::Position_t(200, 50), geo::Position_t(-200, 50))));
  // An empty box holds nothing, not even a segment through the corners it was made with.
  EXPECT_FALSE(map::SegmentInBox(geo::Box_t(), Point_t(-10, -10), Point_t(10, 10)));

  // A square outline closed by repeating its first vertex, and an open one without its last edge.
  geo::Polyline_t closed, open;
  for (auto [lat, lon] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}) closed.push_back(geo::Position_t(lat, lon));
  open.assign(closed.begin(), closed.end() - 1);
  geo::Polyline_t single;
  single.push_back(geo::Position_t(5, 5));
  std::vector<Point_t> const across = map::IntersectionPoints({-5, 5}, {15, 5}, {closed, single});
  ASSERT_EQ(across.size(), 2u);
  EXPECT_TRUE(across[0].Equals(Point_t(10, 5)));
  EXPECT_TRUE(across[1].Equals(Point_t(0, 5)));
  EXPECT_EQ(map::IntersectionPoints({-5, 5}, {15, 5}, {open}).size(), 1u);
  // Through a shared vertex: listed once for each of its edges.
  EXPECT_EQ(map::IntersectionPoints({-5, -5}, {5, 5}, {closed}).size(), 2u);
}

// A square of engine positions, south-west corner first.
std::vector<scposn_type> Square(int32_t lat, int32_t lon, int32_t side) {
  return {{lat, lon}, {lat, lon + side}, {lat + side, lon + side}, {lat + side, lon}};
}

TEST(MapGeometry, RegionsJoinOverlappingOutlinesAndKeepApartOthers) {
  geo::Region_t joined(Square(0, 0, 10));
  joined += geo::Region_t(Square(0, 5, 10));
  auto const outlines = joined.CreateMdbPolylineList();
  ASSERT_EQ(outlines->size(), 1u);
  int32_t west = INT32_MAX, east = INT32_MIN, south = INT32_MAX, north = INT32_MIN;
  for (scposn_type const& p : outlines->front()) {
    west = std::min(west, p.lon), east = std::max(east, p.lon);
    south = std::min(south, p.lat), north = std::max(north, p.lat);
  }
  EXPECT_EQ((std::vector<int32_t>{0, 15, 0, 10}), (std::vector<int32_t>{west, east, south, north}));
  // Apart: two outer outlines; the crossings of a segment are those of its outlines' edges
  // between listed vertices (an outline here does not repeat its first vertex).
  geo::Region_t apart(Square(0, 0, 10));
  apart += geo::Region_t(Square(0, 20, 10));
  auto const both = apart.CreatePolylineList();
  ASSERT_EQ(both->size(), 2u);
  EXPECT_TRUE((*both)[0].second && (*both)[1].second);
  std::vector<geo::Polyline_t> lines;
  for (auto const& entry : *both) lines.push_back(entry.first);
  EXPECT_EQ(map::IntersectionPoints({-5, 5}, {40, 5}, apart).size(), map::IntersectionPoints({-5, 5}, {40, 5}, lines).size());
  EXPECT_GE(map::IntersectionPoints({-5, 5}, {40, 5}, apart).size(), 2u);
  EXPECT_TRUE(geo::Region_t().IsEmpty());
  EXPECT_TRUE(geo::Region_t(std::vector<scposn_type>{{0, 0}, {1, 1}}).IsEmpty());  // no area
}

}  // namespace map_geometry_test
