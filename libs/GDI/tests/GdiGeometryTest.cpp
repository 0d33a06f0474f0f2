// Points, sizes, rectangles and point buffers: normalising, containment, intersection,
// polyline clipping into runs and simplification.
#include <gtest/gtest.h>

#include <vector>

#include "GDI_Rect.h"
#include "THR_Stack.h"

namespace gdi_geometry_test {

using gdi::Point_t;
using gdi::PointBuffer_t;
using gdi::Rect_t;

// Lets the cases below be written as braced point lists.
PointBuffer_t Buffer(std::vector<Point_t> points) {
  PointBuffer_t b;
  b.assign(points.begin(), points.end());
  return b;
}

// The list holds pointers to buffers; copying the points out lets whole results be compared by
// value.
std::vector<std::vector<Point_t>> Runs(const gdi::PointBufferList_t& list) {
  std::vector<std::vector<Point_t>> runs;
  for (const PointBuffer_t* b : list) runs.emplace_back(b->begin(), b->end());
  return runs;
}

void ExpectRect(const Rect_t& r, double x, double y, double w, double h) {
  EXPECT_TRUE(r.Equals(Rect_t(x, y, w, h))) << r.x << " " << r.y << " " << r.width << " " << r.height;
}

TEST(GdiGeometry, RectanglesNormaliseInflateAndCountTheirEdgesInside) {
  // The corners are taken in the order given, so the size is negative until NormalizeRect moves
  // the origin to the smaller corner.
  Rect_t r(Point_t(10, 10), Point_t(0, 0));
  EXPECT_EQ(r.width, -10);
  r.NormalizeRect();
  ExpectRect(r, 0, 0, 10, 10);
  // Each side moves outwards, so the size grows by twice the amount: 10 + 2 * 1 = 12 and 10 + 2 *
  // 2 = 14.
  r.Inflate(1, 2);
  ExpectRect(r, -1, -2, 12, 14);
  Rect_t backwards(5, 5, -5, -5);
  // Inflating normalises as well, even by nothing.
  backwards.Inflate(gdi::Size_t(0, 0));
  ExpectRect(backwards, 0, 0, 5, 5);

  const Rect_t box(0, 0, 10, 10);
  EXPECT_TRUE(box.Contains(Point_t(10, 10)));
  EXPECT_TRUE(box.Contains(Point_t(0, 5)));
  EXPECT_FALSE(box.Contains(Point_t(10.001, 5)));
  EXPECT_TRUE(box.Contains(Rect_t(2, 2, 8, 8)));
  // 2 + 9 = 11 passes the right edge at 10, while the rectangle before it ends exactly on the edge
  // and still counts as inside.
  EXPECT_FALSE(box.Contains(Rect_t(2, 2, 9, 8)));
  Point_t p(-3, 30);
  box.Clip(p);
  EXPECT_EQ(p, Point_t(0, 10));

  Rect_t d(0, 0, 10, 10);
  // The arguments are left, top, right and bottom: the width is 10 - 1 - 3 = 6 and the height 10 -
  // 2 - 4 = 4.
  d.DeflateRect(1, 2, 3, 4);
  ExpectRect(d, 1, 2, 6, 4);
  EXPECT_EQ(box.CenterPoint(), Point_t(5, 5));
  // y grows downwards, so the bottom is at y + height.
  EXPECT_EQ(box.BottomLeft(), Point_t(0, 10));
  EXPECT_EQ(Point_t(1, 2) + gdi::Size_t(3, 4), Point_t(4, 6));
  EXPECT_EQ(Point_t(4, 6) - Point_t(1, 2), gdi::Size_t(3, 4));
  EXPECT_EQ(-gdi::Size_t(3, -4), gdi::Size_t(-3, 4));
}

TEST(GdiGeometry, UnionAndIntersection) {
  Rect_t u(0, 0, 2, 2);
  u.Union(Rect_t(5, 5, -1, 3));  // normalised to (4, 5, 1, 3)
  ExpectRect(u, 0, 0, 5, 8);

  Rect_t i(0, 0, 10, 10);
  // Vertically -5 to 5 meets 0 to 10 in 0 to 5; horizontally 5 to 15 meets 0 to 10 in 5 to 10.
  i.Intersect(Rect_t(5, -5, 10, 10));
  ExpectRect(i, 5, 0, 5, 5);
  Rect_t none(0, 0, 10, 10);
  none.Intersect(Rect_t(20, 20, 1, 1));
  ExpectRect(none, 0, 0, 0, 0);  // all zero, not an inverted rectangle

  const Rect_t box(0, 0, 10, 10);
  EXPECT_TRUE(box.IntersectsWith(Rect_t(9, 9, 5, 5)));
  EXPECT_FALSE(box.IntersectsWith(Rect_t(11, 0, 5, 5)));
  EXPECT_FALSE(box.IntersectsAny({}));
  EXPECT_TRUE(box.IntersectsAny({Rect_t(30, 30, 1, 1), Rect_t(1, 1, 1, 1)}));
  EXPECT_TRUE(Rect_t(3, 3, 0, 5).IsEmptyArea());
  // Only a zero side makes the area empty; a negative one still spans an area once normalised.
  EXPECT_FALSE(Rect_t(3, 3, -1, 5).IsEmptyArea());
}

TEST(GdiGeometry, PolylinesClipIntoRunsThatBreakAtEveryExit) {
  struct Case_t {
    const char* what;
    std::vector<Point_t> polyline;
    std::vector<std::vector<Point_t>> runs;
  };
  // A run starts where the line enters and ends where it leaves, with the crossing points added.
  // In the first case the line leaves at (10, 5) and returns at (10, 8), which gives two runs. In
  // the second it returns at the very point where it left, so the run goes on and that point is
  // not doubled. The diagonal touches only the corner (0, 0), yet still gives a run of two equal
  // points.
  const Case_t cases[] = {
      {"out, in, out and back in",
       {{-5, 5}, {5, 5}, {15, 5}, {15, 8}, {5, 8}},
       {{{0, 5}, {5, 5}, {10, 5}}, {{10, 8}, {5, 8}}}},
      {"coming back where it left", {{-5, 5}, {5, 5}, {15, 5}, {5, 5}}, {{{0, 5}, {5, 5}, {10, 5}, {5, 5}}}},
      {"never inside", {{-5, -5}, {-1, 20}, {30, 20}}, {}},
      {"one point inside", {{3, 3}}, {{{3, 3}}}},
      {"one point outside", {{30, 3}}, {}},
      {"a standing point inside", {{3, 3}, {3, 3}}, {{{3, 3}, {3, 3}}}},
      {"along the right edge", {{10, -5}, {10, 15}}, {{{10, 0}, {10, 10}}}},
      {"crossing a corner diagonally", {{-5, 5}, {5, -5}}, {{{0, 0}, {0, 0}}}},
      {"through and through", {{-10, 5}, {20, 5}}, {{{0, 5}, {10, 5}}}},
  };
  const Rect_t box(0, 0, 10, 10);
  for (const Case_t& c : cases) {
    gdi::PointBufferList_t list;
    box.ClipPolyline(Buffer(c.polyline), list);
    EXPECT_EQ(Runs(list), c.runs) << c.what;
  }
  gdi::PointBufferList_t kept;
  kept.Append();
  kept.Last().push_back(Point_t(1, 1));
  // Clipping appends to the caller's list, so runs from earlier calls have to survive a line
  // wholly outside and an empty buffer.
  box.ClipPolyline(Buffer({{-5, -5}, {-1, -1}}), kept);
  box.ClipPolyline(PointBuffer_t(), kept);
  EXPECT_EQ(kept.size(), 1u);  // nothing added, nothing taken
}

TEST(GdiGeometry, SimplifyDropsPointsNearTheLineButKeepsTurnsBack) {
  struct Case_t {
    std::vector<Point_t> in;
    double tolerance;
    std::vector<Point_t> out;
  };
  // A point goes when its triangle with its neighbours is smaller than the tolerance: 0.1 is below
  // 1, but not below 0. In the second case the area is zero, yet (3, 0) lies farther from the
  // start than (2, 0), and dropping it would lose the turn back.
  const Case_t cases[] = {
      {{{0, 0}, {1, 0.1}, {2, 0}}, 1, {{0, 0}, {2, 0}}},
      {{{0, 0}, {3, 0}, {2, 0}}, 1, {{0, 0}, {3, 0}, {2, 0}}},  // farther than the next
      {{{0, 0}, {1, 0.1}, {2, 0}}, 0, {{0, 0}, {1, 0.1}, {2, 0}}},
      {{{0, 0}, {1, 5}}, 1, {{0, 0}, {1, 5}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 4}, {3, 5}}, 0.5, {{0, 0}, {3, 0}, {3, 5}}},
      {{{0, 0}, {1, 3}, {2, 0}}, 1, {{0, 0}, {1, 3}, {2, 0}}},  // area 3 >= 1
  };
  for (const Case_t& c : cases) {
    PointBuffer_t b = Buffer(c.in);
    b.Simplify(c.tolerance);
    EXPECT_EQ(std::vector<Point_t>(b.begin(), b.end()), c.out);
  }
  PointBuffer_t clipped = Buffer({{-3, 300}, {5, 6}});
  // x and y are each limited to the same range, so -3 becomes 0 and 300 becomes 255.
  clipped.Clip(0, 255);
  EXPECT_EQ(clipped[0], Point_t(0, 255));
  EXPECT_EQ(clipped[1], Point_t(5, 6));
  EXPECT_EQ(PointBuffer_t(3).size(), 3u);
}

TEST(GdiGeometry, SizesCrossThreadsWidthFirstAndPopHeightFirst) {
  thr::Stack_t stack;
  // Two doubles make 16 bytes, with the width in the first eight. Popping takes from the end, so
  // the height has to be read back first.
  stack << gdi::Size_t(1.5, -2.25);
  ASSERT_EQ(stack.size(), 16u);
  double first = 0;
  std::copy(stack.begin(), stack.begin() + 8, reinterpret_cast<unsigned char*>(&first));
  EXPECT_EQ(first, 1.5);
  gdi::Size_t back;
  stack >> back;
  EXPECT_EQ(back, gdi::Size_t(1.5, -2.25));
  EXPECT_TRUE(stack.empty());
}

}  // namespace gdi_geometry_test
