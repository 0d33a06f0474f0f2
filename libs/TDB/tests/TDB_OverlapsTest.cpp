// Region boxes overlap exactly when a plain test over whole degrees says so: latitudes as
// closed intervals, longitudes as the set of degrees met walking east from the west edge
// to the east edge, which crosses the 180th meridian when the west edge lies east of the
// east edge.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "TDB_RegionDir.h"

namespace tdb_overlapstest {

struct Box_t {
  int north, east, south, west;  // whole degrees, longitudes in [-180, 180)
};

int32_t Semi(int degrees) { return static_cast<int32_t>(static_cast<int64_t>(degrees) * 2147483648LL / 180); }

tdb::BoundingBox_t ToTdb(const Box_t& box) {
  return tdb::BoundingBox_t({Semi(box.north), Semi(box.east)}, {Semi(box.south), Semi(box.west)});
}

std::set<int> Longitudes(const Box_t& box) {
  std::set<int> degrees;
  for (int lon = box.west;; lon = lon == 179 ? -180 : lon + 1) {
    degrees.insert(lon);
    if (lon == box.east) break;
  }
  return degrees;
}

bool BruteForce(const Box_t& a, const Box_t& b) {
  if (b.south > a.north || b.north < a.south) return false;
  const std::set<int> lonA = Longitudes(a);
  for (int lon : Longitudes(b)) {
    if (lonA.count(lon) != 0) return true;
  }
  return false;
}

TEST(TdbBoundingBox, OverlapsAsATable) {
  struct Case_t {
    Box_t a, b;
    bool overlap;
  } const cases[] = {
      {{10, 10, 0, 0}, {5, 5, 1, 1}, true},               // inside
      {{10, 10, 0, 0}, {20, 20, 10, 10}, true},           // corners touch
      {{10, 10, 0, 0}, {20, 20, 11, 5}, false},           // north of it
      {{10, 10, 0, 0}, {5, 30, 1, 11}, false},            // east of it
      {{10, 10, 0, 0}, {5, 30, 1, -30}, true},            // wider, around it
      {{10, -170, 0, 170}, {5, 175, 1, 172}, true},       // across the meridian, inside
      {{10, -170, 0, 170}, {5, -175, 1, -178}, true},     // across, on the other side
      {{10, -170, 0, 170}, {5, 160, 1, 150}, false},      // across, west of it
      {{10, -170, 0, 170}, {5, -100, 1, -160}, false},    // across, east of it
      {{10, -170, 0, 170}, {5, -165, 1, 165}, true},      // both across
      {{10, 10, 0, 0}, {5, 5, 1, 170}, true},             // the other reaches round to it
  };
  for (const Case_t& c : cases) {
    EXPECT_EQ(BruteForce(c.a, c.b), c.overlap) << "table row " << c.a.west << ".." << c.a.east;
    EXPECT_EQ(ToTdb(c.a).Overlaps(ToTdb(c.b)), c.overlap) << c.a.west << ".." << c.a.east << " / " << c.b.west
                                                          << ".." << c.b.east;
    EXPECT_EQ(ToTdb(c.b).Overlaps(ToTdb(c.a)), c.overlap);
  }
}

TEST(TdbBoundingBox, OverlapsAgreesWithTheBruteForceTest) {
  std::mt19937 random(20261219);
  std::uniform_int_distribution<int> lat(-90, 90);
  std::uniform_int_distribution<int> lon(-180, 179);
  for (int i = 0; i < 3000; ++i) {
    Box_t boxes[2];
    for (Box_t& box : boxes) {
      const int a = lat(random);
      const int b = lat(random);
      box = {std::max(a, b), lon(random), std::min(a, b), lon(random)};
    }
    ASSERT_EQ(ToTdb(boxes[0]).Overlaps(ToTdb(boxes[1])), BruteForce(boxes[0], boxes[1]))
        << boxes[0].west << ".." << boxes[0].east << " / " << boxes[1].west << ".." << boxes[1].east;
  }
}

}  // namespace tdb_overlapstest
