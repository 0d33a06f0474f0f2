/*
 * Checks RegionBase_t, a set of polygon contours with boolean operations, and the 3D point and
 * vector types. Regions are built from axis-parallel rectangles made by Square, so expected
 * results can be read off their corners; IsEqual compares the shapes and Count tells outer
 * contours from holes. The point tests use small numbers that can be followed by hand, with a
 * tolerance where trigonometry may round.
 */
#include "GLO_Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLO_Point3D.h"

using glo::RegionBase_t;

namespace region_test {

RegionBase_t Square(double x0, double y0, double x1, double y1, bool clockwise = false) {
  std::vector<gpc_vertex> v{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (clockwise) v = {{x1, y1}, {x1, y0}, {x0, y0}, {x0, y1}};
  RegionBase_t r;
  // The vertex list only points into v, which dies on return, so the region must hold its own
  // copy.
  r.AddContour(gpc_vertex_list{static_cast<int>(v.size()), v.data()});
  return r;
}

int Count(const RegionBase_t& r, bool positive) {
  int n = 0;
  for (auto it = r.begin(); it != r.end(); ++it) n += it.Positive() == positive;
  return n;
}

TEST(RegionTest, NewRegionIsNull) {
  const RegionBase_t r;
  EXPECT_TRUE(r.IsNull());
  EXPECT_TRUE(r.begin().Equals(r.end()));
  EXPECT_FALSE(r.Contains(gpc_vertex{0, 0}));
  gpc_vertex upper{1, 2}, lower{3, 4};
  // A null region has no extents, so the caller's values stay as they were.
  r.Extents(upper, lower);
  EXPECT_EQ(upper.x, 1);
  EXPECT_EQ(lower.y, 4);
}

TEST(RegionTest, OneSquare) {
  const RegionBase_t r = Square(0, 0, 2, 3);
  EXPECT_FALSE(r.IsNull());
  auto it = r.begin();
  EXPECT_TRUE(it.Positive());
  EXPECT_EQ(it.VertexListSize(), 4);
  int vertices = 0;
  double sumX = 0;
  for (auto v = it.VertexListBegin(); v != it.VertexListEnd(); ++v) {
    ++vertices;
    sumX += v->x;
  }
  EXPECT_EQ(vertices, 4);
  EXPECT_EQ(sumX, 4);
  ++it;
  EXPECT_TRUE(it == r.end());
  ++it;  // never past the end
  EXPECT_TRUE(it == r.end());
  gpc_vertex upper{}, lower{};
  r.Extents(upper, lower);
  EXPECT_EQ(upper.x, 2);
  EXPECT_EQ(upper.y, 3);
  EXPECT_EQ(lower.x, 0);
  EXPECT_EQ(lower.y, 0);
}

TEST(RegionTest, ContourWithoutVerticesHasNullVertexIterators) {
  RegionBase_t r;
  r.AddContour(gpc_vertex_list{0, nullptr});
  auto it = r.begin();
  EXPECT_EQ(it.VertexListSize(), 0);
  auto v = it.VertexListBegin();
  EXPECT_TRUE(v == it.VertexListEnd());
  // Stepping an iterator that has no vertices must leave it equal to the end.
  ++v;
  EXPECT_TRUE(v == it.VertexListEnd());
}

TEST(RegionTest, SubtractLeavesAHole) {
  RegionBase_t r = Square(0, 0, 10, 10);
  // The 4 by 4 hole becomes a contour of its own whose Positive() is false; (5, 5) lies in it, (1,
  // 1) does not.
  r.Subtract(Square(3, 3, 7, 7));
  EXPECT_EQ(Count(r, true), 1);
  EXPECT_EQ(Count(r, false), 1);
  EXPECT_TRUE(r.Contains(gpc_vertex{1, 1}));
  EXPECT_FALSE(r.Contains(gpc_vertex{5, 5}));

  RegionBase_t self(r);
  // Operand and target are one object here, so the operand must not be overwritten while it is
  // still being read.
  self.Subtract(self);
  EXPECT_TRUE(self.IsNull());
}

TEST(RegionTest, Operations) {
  const RegionBase_t a = Square(0, 0, 2, 2);
  const RegionBase_t b = Square(1, 0, 3, 2);
  const RegionBase_t both(a, b, RegionBase_t::eIntersection);
  EXPECT_TRUE(both.IsEqual(Square(1, 0, 2, 2)));
  RegionBase_t all(a);
  all.Union(b);
  EXPECT_TRUE(all.IsEqual(Square(0, 0, 3, 2)));
  RegionBase_t x(a);
  x.ExclusiveOr(b);
  RegionBase_t expected = Square(0, 0, 1, 2);
  // The overlap from x = 1 to 2 drops out and leaves two separate rectangles, so the expected
  // region is joined from both.
  expected.Union(Square(2, 0, 3, 2));
  EXPECT_TRUE(x.IsEqual(expected));
  RegionBase_t i(a);
  i.Intersect(Square(5, 5, 6, 6));
  EXPECT_TRUE(i.IsNull());
  EXPECT_TRUE(RegionBase_t(a, b, RegionBase_t::eDifference).IsEqual(Square(0, 0, 1, 2)));
}

TEST(RegionTest, EqualityIgnoresStartAndOrientation) {
  EXPECT_TRUE(Square(0, 0, 1, 1).IsEqual(Square(0, 0, 1, 1, true)));
  EXPECT_FALSE(Square(0, 0, 1, 1).IsEqual(Square(0, 0, 1, 2)));
  EXPECT_FALSE(Square(0, 0, 1, 1).IsEqual(RegionBase_t()));
  EXPECT_FALSE(RegionBase_t().IsEqual(Square(0, 0, 1, 1)));
  EXPECT_TRUE(RegionBase_t().IsEqual(RegionBase_t()));
}

TEST(RegionTest, AssignAndCopy) {
  RegionBase_t r = Square(0, 0, 1, 1);
  r.Assign(r);
  EXPECT_TRUE(r.IsEqual(Square(0, 0, 1, 1)));
  RegionBase_t other = Square(5, 5, 6, 6);
  other.Assign(r);
  EXPECT_TRUE(other.IsEqual(r));
  other.Assign(RegionBase_t());
  EXPECT_TRUE(other.IsNull());
  RegionBase_t copy(r);
  copy.Union(Square(1, 0, 2, 1));
  EXPECT_TRUE(r.IsEqual(Square(0, 0, 1, 1)));  // the copy is independent
}

TEST(Point3Test, PointsAndVectors) {
  glo::Point3_t p(1, 2, 3);
  EXPECT_DOUBLE_EQ(p.Distance(glo::Point3_t(4, 6, 3)), 5);
  p.Translation(glo::Vector3_t(1, 1, 1));
  EXPECT_EQ(p.z, 4);
  // The angle is in degrees. The cosine of 90 degrees computed in radians is not quite 0, hence
  // the tolerance on y.
  const glo::Point3_t r = glo::Point3_t(0, 1, 0).RotateX(90);
  EXPECT_NEAR(r.y, 0, 1e-14);
  EXPECT_NEAR(r.z, 1, 1e-15);

  // Column order: translation in m[12..14].
  const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  glo::Point3_t q(1, 0, 0);
  // x = m[0] * 1 + m[12] = 0 + 10 and y = m[1] * 1 + m[13] = 1 + 20.
  q.Transform(m);
  EXPECT_EQ(q.x, 10);
  EXPECT_EQ(q.y, 21);
  EXPECT_EQ(q.z, 30);
  glo::Point3_t s(1, 0, 0);
  // The overload for a std::vector leaves out the translation, so the same matrix gives (0, 1, 0).
  s.Transform(std::vector<double>(m, m + 16));
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(s.z, 0);
  glo::Vector3_t t(0, 1, 0);
  t.Transform(std::vector<double>(m, m + 16));
  EXPECT_EQ(t.x, -1);

  glo::Vector3_t n;
  n.Normal(glo::Point3_t(0, 0, 0), glo::Point3_t(1, 0, 0), glo::Point3_t(0, 1, 0));
  EXPECT_EQ(n.z, -1);  // (p3 - p1) x (p2 - p1)
  // (2, 0, 0) x (0, 3, 0) has z = 2 * 3 = 6: the result is not scaled to length 1.
  n.Normal(glo::Point3_t(0, 0, 0), glo::Point3_t(2, 0, 0), glo::Point3_t(0, 0, 0), glo::Point3_t(0, 3, 0));
  EXPECT_EQ(n.z, 6);
  n.Normalize();
  EXPECT_EQ(n.z, 1);
  glo::Vector3_t zero;
  // Dividing by a length of 0 would give NaN, so a zero vector must stay zero.
  zero.Normalize();
  EXPECT_EQ(zero.x, 0);
  n /= 4;
  EXPECT_EQ(n.z, 0.25);
}

TEST(Point3Test, AngleDegrees) {
  EXPECT_NEAR(glo::Vector3_t(1, 0, 0).AngleDegrees(glo::Vector3_t(0, 1, 0)), 90, 1e-12);
  // A cosine rounded just above 1 would make acos return NaN; parallel vectors must give exactly
  // 0.
  EXPECT_EQ(glo::Vector3_t(1, 2, 3).AngleDegrees(glo::Vector3_t(2, 4, 6)), 0);
  // Near -1 acos is steep: an error of 1e-16 in the cosine shifts the angle by about 1e-6 degrees.
  EXPECT_NEAR(glo::Vector3_t(1, 2, 3).AngleDegrees(glo::Vector3_t(-1, -2, -3)), 180, 1e-6);
}

TEST(Point3DeathTest, ShortMatrixIsABrokenPrecondition) {
  glo::Point3_t p;
  EXPECT_DEATH(p.Transform(std::vector<double>(9, 0.0)), "");
}

}  // namespace region_test
