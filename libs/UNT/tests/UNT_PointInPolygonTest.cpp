// The point-in-polygon test and the nearest point of a segment: the half-open boundary
// rule on a square, polygons across 180 degrees, vertex order, and 10^5 random polygons
// checked against shapely's verdicts (tools/make-pip-cases.py, checked in).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MDB_Nearest.h"
#include "MTH_FixedPoint.h"
#include "TLX_TestPaths.h"

namespace unt_point_in_polygon_test {

using Ring = std::vector<scposn_type>;

MDB_bbox_type BoxOf(Ring const& ring) {
  MDB_bbox_type box{ring[0].lat, ring[0].lon, ring[0].lat, ring[0].lon};
  for (auto const& v : ring) {
    box.north = std::max(box.north, v.lat);
    box.south = std::min(box.south, v.lat);
    box.east = std::max(box.east, v.lon);
    box.west = std::min(box.west, v.lon);
  }
  return box;
}

uint8_t Inside(Ring const& ring, MDB_bbox_type box, int32_t lat, int32_t lon) {
  scposn_type const p{lat, lon};
  return MDB_pnt_in_polygon(ring.data(), static_cast<uint32_t>(ring.size()), box, &p);
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Moves every longitude (and the box) by delta, wrapping.
Ring Shift(Ring ring, int64_t delta) {
  for (auto& v : ring) v.lon = Wrap(v.lon + delta);
  return ring;
}
MDB_bbox_type Shift(MDB_bbox_type box, int64_t delta) {
  box.east = Wrap(box.east + delta);
  box.west = Wrap(box.west + delta);
  return box;
}

Ring const kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

TEST(MdbPointInPolygon, SquareBoundaryRule) {
  struct Case {
    int32_t lat, lon;
    uint8_t inside;
  };
  Case const cases[] = {{5, 5, 1},  {10, 5, 1}, {5, 10, 1}, {10, 10, 1}, {0, 5, 0}, {5, 0, 0},
                        {0, 0, 0},  {0, 10, 0}, {10, 0, 0}, {11, 5, 0},  {5, 11, 0}, {-1, 5, 0}};
  Ring reversed(kSquare.rbegin(), kSquare.rend());
  for (auto const& c : cases) {
    EXPECT_EQ(c.inside, Inside(kSquare, BoxOf(kSquare), c.lat, c.lon)) << c.lat << "," << c.lon;
    EXPECT_EQ(c.inside, Inside(reversed, BoxOf(kSquare), c.lat, c.lon)) << "reversed " << c.lat << "," << c.lon;
  }
}

TEST(MdbPointInPolygon, EmptyVertexListIsOutsideEverything) {
  scposn_type const p{0, 0};
  EXPECT_EQ(0, MDB_pnt_in_polygon(nullptr, 0, kMdbWorldBbox, &p));
  EXPECT_EQ(0, MDB_pnt_in_polygon(kSquare.data(), 0, BoxOf(kSquare), &p));
}

TEST(MdbPointInPolygon, SlopingEdgeCrossingAtThePointCounts) {
  // Triangle whose east edge runs from (0, 10) to (10, 0): at latitude 5 it crosses at
  // longitude 5 exactly, so (5, 5) counts that edge and lies inside.
  Ring const triangle = {{0, 0}, {0, 10}, {10, 0}};
  EXPECT_EQ(1, Inside(triangle, BoxOf(triangle), 5, 5));
  EXPECT_EQ(0, Inside(triangle, BoxOf(triangle), 5, 6));
  EXPECT_EQ(1, Inside(triangle, BoxOf(triangle), 5, 4));
}

TEST(MdbPointInPolygon, AcrossTheMeridianAnswersLikeTheShiftedPolygon) {
  // An L-shaped polygon of 40 units centred on longitude 0, and the same moved so that its
  // centre lies on 180 degrees: the box's east is then below its west.
  Ring const shape = {{-20, -20}, {-20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, -20}};
  int64_t const delta = int64_t{1} << 31;
  Ring const moved = Shift(shape, delta);
  MDB_bbox_type const box = Shift(BoxOf(shape), delta);
  ASSERT_LT(box.east, box.west);
  for (int32_t lat = -25; lat <= 25; lat += 5) {
    for (int32_t lon = -25; lon <= 25; lon += 5) {
      EXPECT_EQ(Inside(shape, BoxOf(shape), lat, lon), Inside(moved, box, lat, Wrap(lon + delta))) << lat << "," << lon;
    }
  }
  EXPECT_EQ(1, Inside(moved, box, 10, Wrap(-10 + delta)));
  EXPECT_EQ(0, Inside(moved, box, 10, Wrap(10 + delta)));
}

// The generator of tools/make-pip-cases.py (splitmix64), step for step.
class Random_t {
 public:
  explicit Random_t(uint64_t seed) : mState(seed) {}
  uint64_t Next() {
    mState += 0x9E3779B97F4A7C15ull;
    uint64_t z = mState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int64_t Below(uint64_t n) { return static_cast<int64_t>(Next() % n); }

 private:
  uint64_t mState;
};

struct RandomCase_t {
  Ring ring;
  scposn_type position;
};

RandomCase_t MakeCase(Random_t& rnd) {
  int64_t const k = 3 + rnd.Below(10);
  int64_t const span = int64_t{1} << (8 + rnd.Below(21));
  int64_t const lat_c = rnd.Below(uint64_t{1} << 29) - (int64_t{1} << 28);
  int64_t const lon_c = rnd.Below(uint64_t{1} << 31) - (int64_t{1} << 30);
  std::vector<std::pair<int64_t, int64_t>> pts;
  for (int64_t i = 0; i < k; ++i) {
    int64_t const a = rnd.Below(static_cast<uint64_t>(span));
    int64_t const b = rnd.Below(static_cast<uint64_t>(span));
    pts.emplace_back(a, b);
  }
  bool const along_lat = rnd.Below(2) != 0;
  std::sort(pts.begin(), pts.end());
  auto const left = pts.front();
  auto const right = pts.back();
  std::vector<std::pair<int64_t, int64_t>> lower, upper;
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    auto const& p = pts[i];
    int64_t const cross = (right.first - left.first) * (p.second - left.second) -
                          (right.second - left.second) * (p.first - left.first);
    (cross > 0 ? upper : lower).push_back(p);
  }
  std::vector<std::pair<int64_t, int64_t>> order = {left};
  order.insert(order.end(), lower.begin(), lower.end());
  order.push_back(right);
  order.insert(order.end(), upper.rbegin(), upper.rend());
  int64_t const half = span / 2;
  RandomCase_t out;
  for (auto const& [a, b] : order) {
    int64_t const lat = along_lat ? a : b;
    int64_t const lon = along_lat ? b : a;
    out.ring.push_back({Wrap(lat_c + lat - half), Wrap(lon_c + lon - half)});
  }
  int64_t const margin = span / 8;
  int64_t const plat = lat_c - half - margin + rnd.Below(static_cast<uint64_t>(span + 2 * margin));
  int64_t const plon = lon_c - half - margin + rnd.Below(static_cast<uint64_t>(span + 2 * margin));
  out.position = {Wrap(plat), Wrap(plon)};
  return out;
}

struct Oracle_t {
  uint64_t seed = 0;
  std::size_t cases = 0;
  uint64_t checksum = 0;
  std::string verdicts;
};

Oracle_t ReadOracle() {
  std::ifstream in(tlx::test::SourceDir() + "/libs/UNT/tests/data/pnt_in_polygon_cases.txt");
  Oracle_t o;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    std::string key;
    words >> key;
    if (key == "seed") {
      words >> o.seed;
    } else if (key == "cases") {
      words >> o.cases;
    } else if (key == "checksum") {
      words >> o.checksum;
    } else {
      o.verdicts += line;
    }
  }
  return o;
}

TEST(MdbPointInPolygon, RandomPolygonsAgreeWithShapely) {
  Oracle_t const oracle = ReadOracle();
  ASSERT_EQ(oracle.cases, oracle.verdicts.size());
  ASSERT_GT(oracle.cases, 100000u);
  Random_t rnd(oracle.seed);
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](int32_t v) { hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull; };
  std::size_t decided = 0, wrong = 0, wrongReversed = 0, wrongMeridian = 0;
  for (std::size_t i = 0; i < oracle.cases; ++i) {
    RandomCase_t const c = MakeCase(rnd);
    for (auto const& v : c.ring) add(v.lat), add(v.lon);
    add(c.position.lat), add(c.position.lon);
    char const verdict = oracle.verdicts[i];
    if (verdict == '-') continue;
    ++decided;
    uint8_t const expected = verdict == '1' ? 1 : 0;
    MDB_bbox_type const box = BoxOf(c.ring);
    if (MDB_pnt_in_polygon(c.ring.data(), static_cast<uint32_t>(c.ring.size()), box, &c.position) != expected) ++wrong;
    Ring reversed(c.ring.rbegin(), c.ring.rend());
    if (MDB_pnt_in_polygon(reversed.data(), static_cast<uint32_t>(reversed.size()), box, &c.position) != expected) {
      ++wrongReversed;
    }
    // The same case moved so that the middle of its box lies on 180 degrees.
    int64_t const delta = (int64_t{1} << 31) - (int64_t{box.east} + box.west) / 2;
    Ring const moved = Shift(c.ring, delta);
    scposn_type const p{c.position.lat, Wrap(c.position.lon + delta)};
    if (MDB_pnt_in_polygon(moved.data(), static_cast<uint32_t>(moved.size()), Shift(box, delta), &p) != expected) {
      ++wrongMeridian;
    }
  }
  ASSERT_EQ(oracle.checksum, hash) << "the generator no longer makes the cases the verdicts were written for";
  EXPECT_EQ(100000u, decided);
  EXPECT_EQ(0u, wrong);
  EXPECT_EQ(0u, wrongReversed);
  EXPECT_EQ(0u, wrongMeridian);
}

TEST(MdbNearestSegmentPoint, EndsAndDegenerateSegments) {
  int32_t const k = 0x7FFFFFFF;
  scposn_type const a{100, 100}, b{100, 200};
  scposn_type out{};
  // A = B: A itself, at the distance to A (a pure latitude difference here).
  scposn_type const p{150, 100};
  uint32_t d = mdb_nearest_segpnt(&a, &a, &p, &out, k);
  EXPECT_EQ(100, out.lat);
  EXPECT_EQ(100, out.lon);
  EXPECT_EQ(50u, d);
  // Beyond either end: that end.
  scposn_type const west{130, 50}, east{104, 230};
  d = mdb_nearest_segpnt(&a, &b, &west, &out, k);
  EXPECT_EQ(100, out.lon);
  EXPECT_EQ(100, out.lat);
  EXPECT_EQ(mdb_seglen(50, 30, k), d);
  d = mdb_nearest_segpnt(&a, &b, &east, &out, k);
  EXPECT_EQ(200, out.lon);
  EXPECT_EQ(100, out.lat);
  EXPECT_EQ(mdb_seglen(30, 4, k), d);
  // The position on A: A.
  d = mdb_nearest_segpnt(&a, &b, &a, &out, k);
  EXPECT_EQ(0u, d);
  EXPECT_EQ(a.lon, out.lon);
}

TEST(MdbNearestSegmentPoint, AlongTheEquatorTheDistanceIsTheLatitudeDifference) {
  int32_t const k = mdb_fxd_cos_s32(0);
  scposn_type const a{0, -100000}, b{0, 100000};
  for (int32_t lat : {1, 17, 1000, 54321}) {
    for (int32_t lon : {-99000, -5, 0, 777, 99999}) {
      scposn_type const p{lat, lon};
      scposn_type out{};
      EXPECT_EQ(static_cast<uint32_t>(lat), mdb_nearest_segpnt(&a, &b, &p, &out, k)) << lat << "," << lon;
      EXPECT_EQ(0, out.lat);
      EXPECT_NEAR(lon, out.lon, 1);
    }
  }
}

TEST(MdbNearestSegmentPoint, ScaledLongitudesAtSixtyDegrees) {
  // At 60 degrees a unit of longitude is half a unit of latitude: a point 2000 units of
  // longitude east of a north-south segment lies about 1000 away.
  int32_t const lat60 = static_cast<int32_t>((int64_t{1} << 31) / 3);
  int32_t const k = mdb_fxd_cos_s32(lat60);
  scposn_type const a{lat60 - 5000, 0}, b{lat60 + 5000, 0}, p{lat60, 2000};
  scposn_type out{};
  uint32_t const d = mdb_nearest_segpnt(&a, &b, &p, &out, k);
  EXPECT_NEAR(1000, static_cast<int>(d), 1);
  EXPECT_NEAR(lat60, out.lat, 1);
  EXPECT_EQ(0, out.lon);
}

TEST(MdbPointInBox, EdgesAndTheMeridian) {
  MDB_bbox_type const box{100, 100, -100, -100};
  MDB_bbox_type const across{100, Wrap(-(int64_t{1} << 31) + 100), -100, 0x7FFFFFFF - 100};
  struct Case {
    MDB_bbox_type box;
    int32_t lat, lon;
    uint8_t inside;
  };
  Case const cases[] = {{box, 0, 0, 1},         {box, 100, -100, 1},       {box, 101, 0, 0},
                        {box, 0, 101, 0},       {box, -100, 100, 1},       {box, 0, -101, 0},
                        {across, 0, 0x7FFFFFFF, 1}, {across, 0, INT32_MIN, 1}, {across, 0, 0, 0},
                        {across, 0, Wrap(-(int64_t{1} << 31) + 101), 0}};
  for (auto const& c : cases) {
    scposn_type const p{c.lat, c.lon};
    uint8_t inside = 7;
    MDB_pnt_in_bbx(&c.box, &p, &inside);
    EXPECT_EQ(c.inside, inside) << c.lat << "," << c.lon;
  }
}

}  // namespace unt_point_in_polygon_test
