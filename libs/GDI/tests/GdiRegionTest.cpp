// Regions over the polygon clipper: containment, holes, cached bounds, rounding, and the
// areas of combined regions against shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "GDI_Region.h"

namespace gdi_region_test {

using gdi::Point_t;
using gdi::Rect_t;
using gdi::Region_t;

// Outer contours count positive, holes negative.
double Area(const Region_t& region) {
  double area = 0;
  const glo::RegionBase_t& clipper = region.Clipper();
  for (auto c = clipper.begin(); c != clipper.end(); ++c) {
    // Shoelace sum, twice the contour's signed area. The square (0, 0), (10, 0), (10, 10), (0, 10)
    // gives 0 + 100 + 100 + 0 = 200, so an area of 100 after the halving below.
    double twice = 0;
    const int n = c.VertexListSize();
    for (int i = 0; i < n; ++i) {
      const gpc_vertex& a = (*c).vertex[i];
      // The modulo closes the contour by pairing the last vertex with the first.
      const gpc_vertex& b = (*c).vertex[(i + 1) % n];
      twice += a.x * b.y - b.x * a.y;
    }
    // fabs drops the winding direction, so the sign comes only from the contour's kind.
    area += (c.Positive() ? 1 : -1) * std::fabs(twice) / 2;
  }
  return area;
}

// Shapely's box takes two opposite corners where Rect_t holds an origin and a size: Rect_t(2, -3,
// 3, 20) becomes box(2,-3,5,17).
std::string Wkt(const Rect_t& r) {
  std::ostringstream s;
  s << "box(" << r.x << "," << r.y << "," << r.x + r.width << "," << r.y + r.height << ")";
  return s.str();
}

// The area shapely gives for the expression over boxes.
double ShapelyArea(const std::string& expression) {
  // The shell passes the program to Python in single quotes, so an expression must not contain
  // one.
  const std::string command = "/usr/bin/python3 -c 'from shapely.geometry import box, Polygon; print((" +
                              expression + ").area)'";
  FILE* pipe = ::popen(command.c_str(), "r");
  // No region has an area of -1, so a process that cannot start, or prints nothing, fails the
  // comparison.
  if (pipe == nullptr) return -1;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  return read ? std::stod(line) : -1;
}

TEST(GdiRegion, DifferenceContainsWhatIsLeftInOneContour) {
  // The second square covers (5, 5) to (10, 10) of the first, leaving an L of 100 - 25 = 75 with a
  // single outline.
  const Region_t region = Region_t(Rect_t(0, 0, 10, 10)) - Region_t(Rect_t(5, 5, 10, 10));
  EXPECT_TRUE(region.Contains(Point_t(2, 2)));
  EXPECT_FALSE(region.Contains(Point_t(7, 7)));
  EXPECT_EQ(region.CreatePointBufferList()->size(), 1u);
  EXPECT_DOUBLE_EQ(Area(region), 75);
}

TEST(GdiRegion, ARectangleInsideAHoleMissesTheRegion) {
  Region_t ring(Rect_t(0, 0, 10, 10));
  ring -= Region_t(Rect_t(3, 3, 4, 4));
  // The hole runs from (3, 3) to (7, 7). This rectangle ends at (6, 6) and stays within it, while
  // the next one starts at (1, 1) on the solid rim.
  EXPECT_FALSE(ring.RectIntersectsRegion(Rect_t(4, 4, 2, 2)));
  EXPECT_TRUE(ring.RectIntersectsRegion(Rect_t(1, 1, 3, 3)));
  EXPECT_FALSE(ring.Contains(Point_t(5, 5)));
  const glo::AutoPtr<gdi::PointBufferList_t> contours = ring.CreatePointBufferList();
  EXPECT_EQ(contours->size(), 2u);  // the outline and the hole, without their kind
}

TEST(GdiRegion, BoundsAreCachedUntilTheRegionChanges) {
  Region_t region(Rect_t(1, 2, 3, 4));
  EXPECT_FALSE(region.BoundsStale());
  EXPECT_TRUE(region.BoundingRect().Equals(Rect_t(1, 2, 3, 4)));
  // The right edge, 10 + 1.1, has no exact float value, which is why the expected corner below
  // passes through a float too.
  region += Region_t(Rect_t(10, 10, 1.1, 1));
  EXPECT_TRUE(region.BoundsStale());
  region.CalculateBoundingRect();
  EXPECT_FALSE(region.BoundsStale());
  // Corners in single precision.
  EXPECT_TRUE(region.BoundingRect().Equals(Rect_t(Point_t(1, 2), Point_t(static_cast<float>(11.1), 11))));

  // Two separate squares share nothing. The empty result still starts out stale, and calculating
  // its bounds yields the default rectangle.
  Region_t empty = Region_t(Rect_t(0, 0, 1, 1)) & Region_t(Rect_t(5, 5, 1, 1));
  EXPECT_TRUE(empty.BoundsStale());
  empty.CalculateBoundingRect();
  EXPECT_FALSE(empty.BoundsStale());
  EXPECT_TRUE(empty.BoundingRect().Equals(Rect_t()));
  EXPECT_FALSE(empty.Contains(Point_t(0.5, 0.5)));

  const Region_t copy(region);
  EXPECT_TRUE(copy.BoundingRect().Equals(region.BoundingRect()));
  // A stale region does not calculate its bounds on request. Copying carries the stale flag over,
  // and the copy answers with the default rectangle.
  const Region_t stale(region + Region_t(Rect_t(-5, -5, 1, 1)));
  const Region_t staleCopy(stale);
  EXPECT_TRUE(staleCopy.BoundsStale());
  EXPECT_TRUE(staleCopy.BoundingRect().Equals(Rect_t()));
}

TEST(GdiRegion, RoundingTakesHalvesAwayFromZero) {
  gdi::PointBuffer_t points;
  // The halves tell the rounding modes apart: rounding to even would turn 0.5 into 0 and -2.5 into
  // -2, where the test expects 1 and -3.
  points.assign({{0.5, -0.5}, {1.4, 2.6}, {-2.5, 2.5}});
  const Region_t rounded(points, true);
  EXPECT_TRUE(rounded.BoundsStale());
  const glo::AutoPtr<gdi::PointBufferList_t> contours = rounded.CreatePointBufferList();
  ASSERT_EQ(contours->size(), 1u);
  const gdi::PointBuffer_t& c = *(*contours)[0];
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], Point_t(1, -1));
  EXPECT_EQ(c[1], Point_t(1, 3));
  EXPECT_EQ(c[2], Point_t(-3, 3));
  const Region_t plain(points, false);
  EXPECT_EQ((*plain.CreatePointBufferList())[0]->at(1), Point_t(1.4, 2.6));
}

TEST(GdiRegion, AreasOfCombinedRegionsAgreeWithShapely) {
  // b overlaps a corner of a, c is a strip that cuts a into two pieces, and d lies apart from a.
  // The union of a and b, for instance, has the area 100 + 100 - 25 = 175.
  const Rect_t a(0, 0, 10, 10), b(5, 5, 10, 10), c(2, -3, 3, 20), d(20, 20, 1, 1);
  struct Case_t {
    Region_t region;
    std::string expression;
  };
  const Case_t cases[] = {
      {Region_t(a) + Region_t(b), Wkt(a) + ".union(" + Wkt(b) + ")"},
      {Region_t(a) - Region_t(b), Wkt(a) + ".difference(" + Wkt(b) + ")"},
      {Region_t(a) & Region_t(b), Wkt(a) + ".intersection(" + Wkt(b) + ")"},
      {(Region_t(a) + Region_t(b)) - Region_t(c), Wkt(a) + ".union(" + Wkt(b) + ").difference(" + Wkt(c) + ")"},
      {(Region_t(a) - Region_t(c)) & Region_t(b), Wkt(a) + ".difference(" + Wkt(c) + ").intersection(" + Wkt(b) + ")"},
      {Region_t(a) + Region_t(d), Wkt(a) + ".union(" + Wkt(d) + ")"},
  };
  for (const Case_t& k : cases) EXPECT_NEAR(Area(k.region), ShapelyArea(k.expression), 1e-9) << k.expression;
}

}  // namespace gdi_region_test
