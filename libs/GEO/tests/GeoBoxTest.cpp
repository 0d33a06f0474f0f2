#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <random>
#include <utility>

#include "BASE_Exception.h"
#include "GEO_BoundingBox.h"
#include "GEO_Box.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Polyline.h"
#include "GEO_Semidiff.h"
#include "GeoTestStreams.h"

namespace geo_box_test {

using geo::Box_t;
using geo::Position_t;
using geotest::Bytes;

constexpr int32_t kDeg = 11930465;  // one degree in semicircles, near enough for the tables

// A box from edges given in degrees (north, east, south, west).
Box_t B(int north, int east, int south, int west) {
  auto lon = [](int degrees) {
    return degrees == 180 ? geo::gcMaxLon : degrees == -180 ? geo::gcMinLon : degrees * kDeg;
  };
  auto lat = [](int degrees) { return degrees == 90 ? geo::gcMaxLat : degrees == -90 ? geo::gcMinLat : degrees * kDeg; };
  return Box_t(Position_t(lat(north), lon(east)), Position_t(lat(south), lon(west)));
}
Position_t P(int lat, int lon) { return Position_t(lat * kDeg, lon * kDeg); }

TEST(GeoBox, EdgesOfAnEmptyBoxThrowWithTheirSourcePositions) {
  const Box_t empty;
  EXPECT_TRUE(empty.IsEmpty());
  auto expectThrow = [](auto call, int line) {
    try {
      call();
      ADD_FAILURE() << "no throw, line " << line;
    } catch (base::except::OutOfRange_t const& e) {
      EXPECT_EQ(e.File(), "libs/GEO/GEO_Box");
      EXPECT_EQ(e.Line(), line);
      EXPECT_TRUE(e.Message().empty());
    }
  };
  expectThrow([&] { (void)empty.NE(); }, 202);
  expectThrow([&] { (void)empty.North(); }, 202);
  expectThrow([&] { (void)empty.East(); }, 202);
  expectThrow([&] { (void)empty.Width(); }, 202);
  expectThrow([&] { (void)empty.Height(); }, 202);
  expectThrow([&] { (void)empty.Center(); }, 202);
  expectThrow([&] { (void)empty.SW(); }, 216);
  expectThrow([&] { (void)empty.South(); }, 216);
  expectThrow([&] { (void)empty.West(); }, 216);
  expectThrow([&] { (void)geo::BoundingBox_t(empty); }, 202);
  // The predicates answer false instead.
  EXPECT_FALSE(empty.Contains(P(0, 0)));
  EXPECT_FALSE(empty.Overlaps(empty));
  EXPECT_FALSE(empty.Equals(empty));
  EXPECT_TRUE(empty == Box_t());
}

TEST(GeoBox, ContainsOverlapsAndLonOverlapsAcrossTheMeridianAndAtThePoles) {
  const Box_t fiji = B(-10, -175, -20, 175);  // crosses the meridian, 10 degrees wide
  const Box_t europe = B(60, 30, 35, -10);
  const Box_t arctic = B(90, 180, 80, -180);  // every longitude up to the pole
  const Box_t eastOfMeridian = B(-12, -176, -14, -178);
  const Box_t westOfMeridian = B(-12, 178, -14, 176);
  const Box_t point = B(-15, 180, -15, 180);

  struct Contains_t {
    Box_t box;
    Position_t position;
    bool contained;
  };
  const Contains_t contains[] = {
      {fiji, P(-15, 178), true},
      {fiji, P(-15, -178), true},
      {fiji, Position_t(-15 * kDeg, geo::gcMinLon), true},
      {fiji, Position_t(-15 * kDeg, geo::gcMaxLon), true},
      {fiji, P(-15, 0), false},
      {fiji, P(-15, 175), true},    // west edge
      {fiji, P(-15, -175), true},   // east edge
      {fiji, P(-15, -174), false},
      {fiji, P(-15, 174), false},
      {fiji, P(-10, 180 - 1), true},  // north edge
      {fiji, P(-9, 179), false},
      {europe, P(50, 0), true},
      {europe, P(50, 179), false},
      {arctic, Position_t(geo::gcMaxLat, 12345), true},
      {arctic, Position_t(geo::gcMaxLat, geo::gcMinLon), true},
      {arctic, P(85, -179), true},
      {arctic, P(79, 0), false},
      {point, Position_t(-15 * kDeg, geo::gcMaxLon), true},
      {point, Position_t(-15 * kDeg, geo::gcMinLon), false},
  };
  for (Contains_t const& c : contains) {
    SCOPED_TRACE(testing::Message() << c.position.Lat() << "," << c.position.Lon());
    EXPECT_EQ(c.box.Contains(c.position), c.contained);
  }

  struct Overlap_t {
    Box_t a;
    Box_t b;
    bool lonOverlaps;
    bool overlaps;
  };
  const Overlap_t overlaps[] = {
      {fiji, eastOfMeridian, true, true},
      {fiji, westOfMeridian, true, true},
      {eastOfMeridian, westOfMeridian, false, false},
      {fiji, europe, false, false},
      {fiji, B(-10, -100, -20, -175), true, true},   // shares the east edge
      {fiji, B(-5, -176, -9, 176), true, false},     // longitudes meet, latitudes do not
      {fiji, B(-10, -176, -11, 176), true, true},    // shares the north edge
      {fiji, B(0, 170, -30, 160), false, false},
      {B(10, 10, -10, -10), B(5, 5, -5, -5), true, true},  // one inside the other
      {arctic, europe, true, false},
      {arctic, B(90, 1, 89, 0), true, true},
      {B(10, -170, 0, 170), B(10, 175, 0, -175), true, true},  // they meet in two pieces
      {B(10, -170, 0, 170), B(10, 160, 0, -160), false, false},  // apart on both sides
      {point, fiji, true, true},
  };
  for (Overlap_t const& c : overlaps) {
    EXPECT_EQ(c.a.LonOverlaps(c.b), c.lonOverlaps);
    EXPECT_EQ(c.b.LonOverlaps(c.a), c.lonOverlaps);
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
    EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps);
  }
  EXPECT_TRUE(fiji.Contains(eastOfMeridian));
  EXPECT_FALSE(eastOfMeridian.Contains(fiji));
  EXPECT_FALSE(fiji.Contains(Box_t()));
}

TEST(GeoBox, UnionMinimizeIntersectAndCenterAcrossTheMeridian) {
  struct Union_t {
    Box_t a;
    Box_t b;
    Box_t expected;
  };
  const Union_t unions[] = {
      // Apart on either side of the meridian: joined across it, the shorter way.
      {B(-10, 179, -20, 170), B(-10, -170, -20, -179), B(-10, -170, -20, 170)},
      {B(-10, -170, -20, -179), B(-10, 179, -20, 170), B(-10, -170, -20, 170)},
      // Apart the other way round: joined across Greenwich.
      {B(10, -1, 0, -10), B(20, 10, 5, 1), B(20, 10, 0, -10)},
      // Overlapping, one crossing.
      {B(0, -170, -10, 170), B(5, -160, -5, -175), B(5, -160, -10, 170)},
      // One inside the other.
      {B(0, -170, -10, 170), B(-2, 179, -3, 178), B(0, -170, -10, 170)},
      // Each reaching round to the other's west edge: every longitude.
      {B(10, -170, 0, 170), B(10, 175, 0, -175), Box_t(Position_t(10 * kDeg, geo::gcMaxLon), Position_t(0, geo::gcMinLon))},
      // Up to the poles.
      {B(90, 10, 80, 0), B(-80, 10, -90, 0), B(90, 10, -90, 0)},
      // The empty box adds nothing.
      {B(1, 2, 0, 1), Box_t(), B(1, 2, 0, 1)},
      {Box_t(), B(1, 2, 0, 1), B(1, 2, 0, 1)},
  };
  for (Union_t const& c : unions) {
    const Box_t u = c.a.Union(c.b);
    EXPECT_TRUE(u == c.expected) << u.North() << " " << u.East() << " " << u.South() << " " << u.West();
  }
  EXPECT_TRUE(Box_t().Union(Box_t()).IsEmpty());

  struct Minimize_t {
    Box_t given;
    Box_t expected;
  };
  const Minimize_t minimize[] = {
      {B(-20, 170, -10, -170), B(-10, -170, -20, 170)},  // south first, the long way round
      {B(10, 170, 20, -170), B(20, -170, 10, 170)},
      {B(10, -170, 0, 170), B(10, -170, 0, 170)},        // already minimal, crossing
      {B(10, 10, 0, -10), B(10, 10, 0, -10)},
      {B(10, -10, 0, 10), B(10, 10, 0, -10)},
      {B(90, 0, -90, 0), B(90, 0, -90, 0)},
  };
  for (Minimize_t const& c : minimize) {
    Box_t box = c.given;
    box.Minimize();
    EXPECT_TRUE(box == c.expected) << box.North() << " " << box.East() << " " << box.South() << " " << box.West();
  }
  Box_t empty;
  empty.Minimize();
  EXPECT_TRUE(empty.IsEmpty());

  EXPECT_TRUE(B(0, -170, -10, 170).Intersect(B(5, -160, -5, -175)) == B(0, -170, -5, -175));
  EXPECT_TRUE(B(0, -170, -10, 170).Intersect(B(0, 10, -10, 0)).IsEmpty());
  EXPECT_TRUE(B(0, 10, -10, 0).Intersect(B(20, 10, 1, 0)).IsEmpty());

  const Position_t centre = B(-10, -176, -20, 174).Center();
  EXPECT_EQ(centre.Lon(), geo::LonAdd(174 * kDeg, static_cast<uint32_t>(geo::LonDiff(-176 * kDeg, 174 * kDeg)) / 2));
  EXPECT_NEAR(centre.Lon(), 179 * kDeg, 200);
  EXPECT_EQ(centre.Lat(), -15 * kDeg);
}

// Boxes on a coarse grid (corners on multiples of 2^26 semicircles: 64 steps round the
// earth, 32 from pole to pole) against a plain model: a latitude range and the set of
// longitude half steps a box holds (2k is the grid longitude k, 2k + 1 the stretch
// between it and the next, so that the model sees ranges, not only their grid points).
struct GridBox_t {
  int north, south;  // latitude steps, -16 ... 16
  int west, width;   // longitude steps 0 ... 63, width 0 ... 63
};
using LonSet_t = std::bitset<128>;
constexpr int64_t kStep = 1LL << 26;
int32_t LonOf(int step) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(step) * kStep)); }
Box_t ToBox(GridBox_t const& g) {
  return Box_t(Position_t(static_cast<int32_t>(g.north * kStep), LonOf(g.west + g.width)),
               Position_t(static_cast<int32_t>(g.south * kStep), LonOf(g.west)));
}
LonSet_t Lons(int west, int width) {
  LonSet_t set;
  for (int k = 0; k <= 2 * width; ++k) set.set((2 * west + k) % 128);
  return set;
}
// The position of a latitude step and a longitude half step (a stretch stands for its middle).
Position_t GridPosition(int lat, int half) {
  return Position_t(static_cast<int32_t>(lat * kStep), geo::LonAdd(LonOf(half / 2), half % 2 ? kStep / 2 : 0));
}

TEST(GeoBox, PredicatesAndUnionAgreeWithAGridModel) {
  static LonSet_t arcs[64][64];
  for (int west = 0; west < 64; ++west) {
    for (int width = 0; width < 64; ++width) arcs[west][width] = Lons(west, width);
  }
  std::mt19937 random(20261);
  auto randomBox = [&] {
    GridBox_t g;
    const int a = static_cast<int>(random() % 33) - 16;
    const int b = static_cast<int>(random() % 33) - 16;
    g.north = std::max(a, b);
    g.south = std::min(a, b);
    g.west = static_cast<int>(random() % 64);
    g.width = static_cast<int>(random() % (random() % 2 ? 8 : 64));
    return g;
  };
  for (int round = 0; round < 3000; ++round) {
    const GridBox_t ga = randomBox();
    const GridBox_t gb = randomBox();
    const Box_t a = ToBox(ga);
    const Box_t b = ToBox(gb);
    const LonSet_t la = arcs[ga.west][ga.width];
    const LonSet_t lb = arcs[gb.west][gb.width];
    const LonSet_t lonCommon = la & lb;
    const int north = std::min(ga.north, gb.north);
    const int south = std::max(ga.south, gb.south);
    const bool latsMeet = south <= north;
    ASSERT_EQ(a.LonOverlaps(b), lonCommon.any()) << round;
    ASSERT_EQ(a.Overlaps(b), latsMeet && lonCommon.any()) << round;
    // Containment of a box is containment of both its corners; a box held whole is
    // contained.
    const bool corners = ga.south <= gb.south && gb.north <= ga.north && la[2 * gb.west] &&
                         la[(2 * (gb.west + gb.width)) % 128];
    ASSERT_EQ(a.Contains(b), corners) << round;
    if (ga.south <= gb.south && gb.north <= ga.north && (lb & ~la).none()) { ASSERT_TRUE(a.Contains(b)) << round; }

    // The union holds both and is as narrow as the narrowest range that does.
    const Box_t u = a.Union(b);
    int narrowest = 64;
    for (int width = 0; width < 64 && narrowest == 64; ++width) {
      for (int west = 0; west < 64; ++west) {
        if (((la | lb) & ~arcs[west][width]).none()) {
          narrowest = width;
          break;
        }
      }
    }
    const uint64_t unionWidth = u.Width() == 0xFFFFFFFFu ? 64 * kStep : u.Width();
    ASSERT_EQ(unionWidth, static_cast<uint64_t>(narrowest) * kStep) << round;
    ASSERT_EQ(u.North(), std::max(a.North(), b.North()));
    ASSERT_EQ(u.South(), std::min(a.South(), b.South()));
    for (int half = 0; half < 128; ++half) {
      if (la[half] || lb[half]) { ASSERT_TRUE(u.Contains(GridPosition(u.South() / kStep, half))) << round; }
    }

    // The intersection holds every common point.
    const Box_t i = a.Intersect(b);
    ASSERT_EQ(i.IsEmpty(), !(latsMeet && lonCommon.any())) << round;
    if (i.IsEmpty()) continue;
    for (int half = 0; half < 128; ++half) {
      if (lonCommon[half]) {
        ASSERT_TRUE(i.Contains(GridPosition(north, half))) << round;
        ASSERT_TRUE(i.Contains(GridPosition(south, half))) << round;
      }
    }
  }
}

TEST(GeoBox, BoxOfAPolylineLeavesOutTheWidestGap) {
  EXPECT_TRUE(Box_t(geo::Polyline_t()).IsEmpty());
  EXPECT_TRUE(Box_t(geo::Polyline_t{P(5, 6)}) == B(5, 6, 5, 6));
  EXPECT_TRUE(Box_t(geo::Polyline_t{P(5, 6), P(-5, -6), P(0, 1)}) == B(5, 6, -5, -6));
  // A track across the meridian.
  EXPECT_TRUE(Box_t(geo::Polyline_t{P(1, 178), P(2, 179), P(3, -179), P(0, -177)}) == B(3, -177, 0, 178));
  // The gap across the meridian is the widest: the plain range.
  EXPECT_TRUE(Box_t(geo::Polyline_t{P(0, 0), P(0, 100), P(0, -100), P(0, -20)}) == B(0, 100, 0, -100));
  // Two widest gaps inside: the first one is left out.
  EXPECT_TRUE(Box_t(geo::Polyline_t{P(0, 10), P(0, -170), P(0, 170), P(0, -10)}) == B(0, -170, 0, -10));
}

TEST(GeoBox, InitBoxAndExpandClampAtThePolesAndWrapAtTheMeridian) {
  Box_t box;
  box.InitBox(P(0, 179), geo::Semidiff_t(2 * kDeg), geo::Semidiff_t(3 * kDeg));
  EXPECT_EQ(box.North(), 2 * kDeg);
  EXPECT_EQ(box.South(), -2 * kDeg);
  EXPECT_EQ(box.West(), 176 * kDeg);
  EXPECT_EQ(box.East(), geo::LonAdd(179 * kDeg, 3 * kDeg));
  EXPECT_TRUE(box.Contains(P(0, -179)));
  EXPECT_EQ(box.Width(), 6u * kDeg);

  box.InitBox(Position_t(geo::gcMaxLat - 5, 0), geo::Semidiff_t(100), geo::Semidiff_t(0x80000000u));
  EXPECT_EQ(box.North(), geo::gcMaxLat);
  EXPECT_EQ(box.South(), geo::gcMaxLat - 105);
  EXPECT_EQ(box.Width(), 0xFFFFFFFFu);  // every longitude
  EXPECT_TRUE(box.Contains(Position_t(geo::gcMaxLat, geo::gcMinLon)));

  Box_t grown = B(-10, -175, -20, 175);
  grown.Expand(geo::Semidiff_t(85 * kDeg), geo::Semidiff_t(kDeg));
  EXPECT_TRUE(grown == Box_t(Position_t(75 * kDeg, -174 * kDeg), Position_t(geo::gcMinLat, 174 * kDeg)));
  grown.Expand(geo::Semidiff_t(0), geo::Semidiff_t(0x7FFFFFFFu));
  EXPECT_EQ(grown.Width(), 0xFFFFFFFFu);
  Box_t empty;
  empty.Expand(geo::Semidiff_t(1), geo::Semidiff_t(1));
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(GeoBox, StreamFormsAndDamagedBoxes) {
  const Box_t box = B(-10, -175, -20, 175);
  Bytes expected{0};
  geotest::Append<int32_t>(expected, box.North());
  geotest::Append<int32_t>(expected, box.East());
  geotest::Append<int32_t>(expected, box.South());
  geotest::Append<int32_t>(expected, box.West());
  EXPECT_EQ(geotest::Write(box), expected);
  EXPECT_EQ(geotest::Write(Box_t()), Bytes{1});
  for (Box_t const& value : {box, Box_t()}) {
    geotest::Reader_t reader(geotest::Write(value));
    Box_t read = B(1, 1, 0, 0);
    reader.In() >> read;
    EXPECT_TRUE(reader.Good());
    EXPECT_TRUE(read == value);
  }

  // Damaged: an empty flag that is no bool, a corner past the pole, north below south,
  // a cut-off stream. The stream fails and the target keeps its value.
  std::vector<Bytes> damaged;
  damaged.push_back(Bytes{2});
  Bytes pastPole = expected;
  pastPole[4] = 0x40;  // north latitude 0x40xxxxxx with a set low byte: beyond 2^30
  pastPole[1] = 0x01;
  damaged.push_back(pastPole);
  Bytes upsideDown{0};
  for (int32_t v : {-20 * kDeg, 0, -10 * kDeg, 0}) geotest::Append<int32_t>(upsideDown, v);
  damaged.push_back(upsideDown);
  damaged.push_back(Bytes(expected.begin(), expected.end() - 1));
  damaged.push_back(Bytes{});
  for (Bytes const& bytes : damaged) {
    geotest::Reader_t reader(bytes);
    Box_t read = B(1, 1, 0, 0);
    reader.In() >> read;
    EXPECT_FALSE(reader.Good());
    EXPECT_TRUE(read == B(1, 1, 0, 0));
  }
}

TEST(GeoBoxWithAlt, ConvertsAndStreamsWithAltitudes) {
  const Box_t box = B(10, 20, 0, 5);
  const geo::BoxWithAlt_t withAlt(box);
  EXPECT_FALSE(withAlt.NE().Altitude().IsKnown());
  EXPECT_TRUE(Box_t(withAlt) == box);
  EXPECT_TRUE(Box_t(geo::BoxWithAlt_t()).IsEmpty());

  const geo::BoxWithAlt_t high(geo::PositionWithAlt_t(P(10, 20), glo::Optional_t<double>(100.0)),
                               geo::PositionWithAlt_t(P(0, 5), glo::Optional_t<double>()));
  Bytes expected{0};
  geotest::Append<int32_t>(expected, 10 * kDeg);
  geotest::Append<int32_t>(expected, 20 * kDeg);
  expected.push_back(1);
  geotest::Append<double>(expected, 100.0);
  geotest::Append<int32_t>(expected, 0);
  geotest::Append<int32_t>(expected, 5 * kDeg);
  expected.push_back(0);
  EXPECT_EQ(geotest::Write(high), expected);
  Bytes old = expected;
  geotest::Append<double>(old, 0.0);
  EXPECT_EQ(geotest::Write(high, 101), old);
  EXPECT_EQ(geotest::Write(geo::BoxWithAlt_t()), Bytes{1});

  for (auto const& [bytes, version] : {std::pair{expected, 102}, std::pair{old, 101}}) {
    geotest::Reader_t reader(bytes, static_cast<unsigned short>(version));
    geo::BoxWithAlt_t read;
    reader.In() >> read;
    EXPECT_TRUE(reader.Good());
    EXPECT_TRUE(read == high);
  }
  Bytes bad = expected;
  bad[0] = 7;
  geotest::Reader_t reader(bad);
  geo::BoxWithAlt_t read(box);
  reader.In() >> read;
  EXPECT_FALSE(reader.Good());
  EXPECT_TRUE(read == geo::BoxWithAlt_t(box));
}

}  // namespace geo_box_test
