/*
 * Checks positions, boxes and areas on a globe whose angles are 32-bit integers, with 2^31 units
 * to 180 degrees. Longitude uses the full range and wraps, so a box runs eastward from its west
 * edge to its east edge, and west may be the greater number. Latitude does not wrap and is
 * clamped. Many box cases therefore sit at the 180 degree meridian, where a plain signed
 * comparison of longitudes gives the wrong order.
 */
#include "BASE_Location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace base::location;

namespace base_locationtest {

constexpr int32_t kHalf = gcMaxLon;  // 2^31 - 1
// Rounds to the nearest unit: 0.01 degrees is 119304.6 and becomes 119305. The argument must stay
// below 180, whose 2^31 units no longer fit.
int32_t Semis(double degrees) { return static_cast<int32_t>(std::llround(degrees * 2147483648.0 / 180.0)); }

// A west greater than east is valid and means a box across the meridian.
Box_t MakeBox(int32_t north, int32_t east, int32_t south, int32_t west) {
  return Box_t(Position_t(north, east), Position_t(south, west));
}

TEST(LocationTest, DerivedConstants) {
  EXPECT_NEAR(gcWGS84Equator, 40075016.68557849, 1e-6);
  // This is the equator divided by 2^32 units; the next value is 2^31 divided by pi.
  EXPECT_NEAR(gcMetersPerSemi, 0.009330691929342804, 1e-15);
  EXPECT_NEAR(gcSemisPerRadian, 683565275.5764316, 1e-6);
  EXPECT_NEAR(gcAngularEpsilon, 1.567855942887398e-10, 1e-22);
}

TEST(LocationTest, PositionClampsLatitudeOnly) {
  const Position_t p(gcMaxLat + 5, gcMinLon);
  EXPECT_EQ(p.Lat(), gcMaxLat);
  EXPECT_EQ(p.Lon(), gcMinLon);
  Position_t q(0, 7);
  q.Lat(gcMinLat - 1);
  EXPECT_EQ(q.Lat(), gcMinLat);
  EXPECT_TRUE(Position_t(1, 2).Equals(Position_t(1, 2)));
  EXPECT_TRUE(Position_t(1, 5).LessThan(Position_t(2, -5)));
  EXPECT_TRUE(Position_t(1, -5).LessThan(Position_t(1, 5)));
  EXPECT_FALSE(Position_t(1, 5).LessThan(Position_t(1, 5)));
}

TEST(LocationTest, BoxAcrossTheMeridian) {
  // West is 2^31 - 100 and east is -2^31 + 100, so the arc is 200 units wide and its middle wraps
  // to gcMinLon.
  const Box_t box = MakeBox(100, gcMinLon + 100, -100, kHalf - 99);
  EXPECT_TRUE(box.LonSpans(kHalf - 49));
  EXPECT_TRUE(box.LonSpans(gcMinLon + 50));
  EXPECT_FALSE(box.LonSpans(0));
  EXPECT_TRUE(box.SpansATM());
  EXPECT_EQ(box.Width(), 200u);
  EXPECT_EQ(box.Height(), 200u);
  EXPECT_TRUE(box.Contains(Position_t(0, gcMinLon)));
  EXPECT_FALSE(box.Contains(Position_t(101, gcMinLon)));
  EXPECT_EQ(box.Center().Lon(), gcMinLon);
  EXPECT_EQ(box.Center().Lat(), 0);
  EXPECT_TRUE(box.Contains(MakeBox(10, gcMinLon + 10, -10, kHalf - 10)));
  EXPECT_TRUE(box.Overlaps(MakeBox(300, gcMinLon + 150, 50, gcMinLon + 90)));
  // The longitudes still meet, but the south edge at 101 lies just above the box's north edge at
  // 100.
  EXPECT_FALSE(box.Overlaps(MakeBox(300, gcMinLon + 150, 101, gcMinLon + 90)));
  EXPECT_FALSE(box.LonOverlaps(MakeBox(0, 20, 0, 10)));
  // One box inside the other's arc: only the outer one's ends are on no arc of the inner.
  EXPECT_TRUE(box.LonOverlaps(MakeBox(0, gcMinLon + 10, 0, kHalf - 10)));
  EXPECT_TRUE(MakeBox(0, gcMinLon + 10, 0, kHalf - 10).LonOverlaps(box));
}

TEST(LocationTest, UnionCases) {
  // Latitudes are 1 and 0 in all cases, so only west and east need expected values.
  struct Case {
    const char* name;
    Box_t a, b;
    int32_t west, east;
  };
  // Arcs that lie apart are joined over the shorter gap: 200 units across the meridian in the
  // fifth case, not the long way round. In the last case the arcs overlap at both ends and leave
  // no gap, so the result is the full range.
  const Case cases[] = {
      {"overlapping", MakeBox(1, 20, 0, 10), MakeBox(1, 30, 0, 15), 10, 30},
      {"overlapping the other way", MakeBox(1, 20, 0, 10), MakeBox(1, 15, 0, 0), 0, 20},
      {"inside", MakeBox(1, 100, 0, 0), MakeBox(1, 20, 0, 10), 0, 100},
      {"apart, gap to the east is shorter", MakeBox(1, 20, 0, 10), MakeBox(1, 50, 0, 40), 10, 50},
      {"apart across the meridian", MakeBox(1, kHalf - 99, 0, kHalf - 199),
       MakeBox(1, gcMinLon + 200, 0, gcMinLon + 100), kHalf - 199, gcMinLon + 200},
      {"apart across the meridian, swapped", MakeBox(1, gcMinLon + 200, 0, gcMinLon + 100),
       MakeBox(1, kHalf - 99, 0, kHalf - 199), kHalf - 199, gcMinLon + 200},
      {"same arc", MakeBox(1, 20, 0, 10), MakeBox(1, 20, 0, 10), 10, 20},
      {"same single longitude", MakeBox(1, 5, 0, 5), MakeBox(1, 5, 0, 5), 5, 5},
      {"arcs covering everything together", MakeBox(1, gcMinLon + 10, 0, 0),
       MakeBox(1, 10, 0, gcMinLon + 5), gcMinLon, gcMaxLon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box_t u = c.a.Union(c.b);
    EXPECT_EQ(u.West(), c.west);
    EXPECT_EQ(u.East(), c.east);
    EXPECT_EQ(u.North(), 1);
    EXPECT_EQ(u.South(), 0);
  }
  const Box_t lat = MakeBox(5, 1, -3, 0).Union(MakeBox(9, 1, 2, 0));
  EXPECT_EQ(lat.North(), 9);
  EXPECT_EQ(lat.South(), -3);
}

TEST(LocationTest, Expand) {
  Box_t b = MakeBox(gcMaxLat - 10, 20, gcMinLat + 10, 10);
  // The latitude amount comes first, and each amount applies to both sides. Both latitudes are 10
  // units from their limit, so growing by 100 stops there.
  b.Expand(100, 5);
  EXPECT_EQ(b.North(), gcMaxLat);
  EXPECT_EQ(b.South(), gcMinLat);
  EXPECT_EQ(b.West(), 5);
  EXPECT_EQ(b.East(), 25);

  // Growing across the meridian wraps the east end.
  Box_t w = MakeBox(0, kHalf - 10, 0, kHalf - 100);
  w.Expand(0, 20);
  EXPECT_EQ(w.West(), kHalf - 120);
  // The old east edge is 2^31 - 11; adding 20 gives 2^31 + 9, which wraps to gcMinLon + 9.
  EXPECT_EQ(w.East(), gcMinLon + 9);
  EXPECT_TRUE(w.SpansATM());

  // A single longitude next to the meridian grows into a small box across it.
  Box_t p = MakeBox(0, kHalf - 10, 0, kHalf - 10);
  p.Expand(0, 100);
  EXPECT_EQ(p.West(), kHalf - 110);
  EXPECT_EQ(p.East(), gcMinLon + 89);
  EXPECT_EQ(p.Width(), 200u);

  // Growing past a whole turn takes every longitude, starting opposite the middle.
  Box_t all = MakeBox(0, 1000, 0, 0);
  all.Expand(0, 0x80000000u);
  // The middle is 500, so west lies half a turn from it and east is the unit just before west.
  EXPECT_EQ(all.West(), static_cast<int32_t>(0x80000000u + 500u));
  EXPECT_EQ(all.East(), static_cast<int32_t>(0x80000000u + 499u));
  EXPECT_EQ(all.Width(), 0xFFFFFFFFu);
  Box_t centred = MakeBox(0, 1000, 0, -1000);
  centred.Expand(0, 0x80000000u);
  EXPECT_EQ(centred.West(), gcMinLon);
  EXPECT_EQ(centred.East(), gcMaxLon);
}

TEST(LocationTest, BoundingBoxes) {
  EXPECT_FALSE(BoundingBox(Polyline_t{}).has_value());
  const Polyline_t one{Position_t(5, 7)};
  const Box_t single = BoundingBox(one).value();
  EXPECT_EQ(single.North(), 5);
  EXPECT_EQ(single.South(), 5);
  EXPECT_EQ(single.East(), 7);
  EXPECT_EQ(single.West(), 7);

  Polyline_t line;
  line.push_back(Position_t(0, 0));
  line.push_back(Position_t(10, -20));
  line.push_back(Position_t(-5, 30));
  const Box_t box = BoundingBox(line).value();
  EXPECT_EQ(box.North(), 10);
  EXPECT_EQ(box.South(), -5);
  EXPECT_EQ(box.West(), -20);
  EXPECT_EQ(box.East(), 30);

  // Empty lines in the list are passed over; a list with nothing else gives no box.
  std::vector<Polyline_t> lines{Polyline_t{}, line, Polyline_t{Position_t(50, 60)}};
  const Box_t all = BoundingBox(lines).value();
  EXPECT_EQ(all.North(), 50);
  EXPECT_EQ(all.East(), 60);
  EXPECT_EQ(all.West(), -20);
  EXPECT_FALSE(BoundingBox(std::vector<Polyline_t>{Polyline_t{}}).has_value());
}

TEST(LocationTest, PolylineArea) {
  EXPECT_EQ(PolylineArea(Polyline_t{}), 0.0);
  // A square of 0.01 degrees at the equator: about 1113.2 m on a side.
  const int32_t d = Semis(0.01);
  Polyline_t square{Position_t(0, 0), Position_t(0, d), Position_t(d, d), Position_t(d, 0)};
  const double side = d * gcMetersPerSemi;
  // East-west lengths shrink with the cosine of the latitude, taken at the middle of the square, d
  // / 2, in radians.
  const double expected = side * side * std::cos(d / 2.0 / gcSemisPerRadian);
  EXPECT_NEAR(PolylineArea(square), expected, expected * 1e-12);
  EXPECT_NEAR(PolylineArea(square), 1113.19 * 1113.19, 1113.19 * 1113.19 * 1e-4);
  // The other direction gives the same area; at 60 degrees the width shrinks by half.
  Polyline_t reversed(square.rbegin(), square.rend());
  EXPECT_DOUBLE_EQ(PolylineArea(reversed), PolylineArea(square));
  const int32_t l = Semis(60.0);
  Polyline_t north{Position_t(l, 0), Position_t(l, d), Position_t(l + d, d), Position_t(l + d, 0)};
  // The cosine of 60 degrees is 0.5; the middle of this square lies 0.005 degrees further north,
  // so the ratio is slightly lower.
  EXPECT_NEAR(PolylineArea(north) / PolylineArea(square), 0.5, 1e-3);
}

}  // namespace base_locationtest
