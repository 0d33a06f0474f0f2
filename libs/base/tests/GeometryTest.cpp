/*
 * Checks the value types for points, sizes, rectangles and colours, and the helpers that bring
 * angles and numbers into a range. Rectangles run right and down from x and y, with the right and
 * bottom edges outside. Intersect, Union, Inflate and Offset change the object they are called on,
 * so later expectations can build on earlier steps.
 */
#include "BASE_Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::Size_t;
namespace bm = base::math;

TEST(GeometryTest, RectContainsIsHalfOpen) {
  const Rect_t r(0, 0, 10, 10);
  EXPECT_TRUE(r.Contains(Point_t(0, 0)));
  EXPECT_FALSE(r.Contains(Point_t(10, 5)));
  EXPECT_FALSE(r.Contains(Point_t(5, 10)));
  EXPECT_TRUE(r.Contains(Rect_t(1, 1, 2, 2)));
  // The far corner at 10, 10 is already outside the half-open area, so a rectangle does not
  // contain itself.
  EXPECT_FALSE(r.Contains(r));
  EXPECT_EQ(r.Right(), 10);
  EXPECT_EQ(r.Bottom(), 10);
  EXPECT_EQ(r.Center().x, 5);
  EXPECT_EQ(r.BottomLeft().y, 10);
  EXPECT_EQ(r.TopRight().x, 10);
}

TEST(GeometryTest, TouchingRectanglesDoNotIntersect) {
  Rect_t a(0, 0, 10, 10);
  const Rect_t b(10, 0, 5, 10);
  EXPECT_FALSE(a.IntersectsWith(b));
  EXPECT_FALSE(a.IntersectsAny(std::vector<Rect_t>{b, Rect_t(0, 10, 3, 3)}));
  EXPECT_TRUE(a.IntersectsAny(std::vector<Rect_t>{b, Rect_t(9, 9, 3, 3)}));
  a.Intersect(b);
  EXPECT_EQ(a.width, 0);
  EXPECT_EQ(a.height, 0);
  EXPECT_EQ(a.x, 0);

  Rect_t c(0, 0, 10, 10);
  c.Intersect(Rect_t(5, -5, 10, 10));
  EXPECT_TRUE(c.Equals(Rect_t(5, 0, 5, 5)));
}

TEST(GeometryTest, RectArithmetic) {
  Rect_t r(Point_t(1, 2), Point_t(0, 5));  // size may come out negative
  EXPECT_EQ(r.width, -1);
  EXPECT_EQ(r.height, 3);

  Rect_t u(0, 0, 1, 1);
  u.Union(Rect_t(5, 5, 0, 0));  // an empty rectangle takes part too
  EXPECT_TRUE(u.Equals(Rect_t(0, 0, 5, 5)));

  Rect_t i(10, 10, 2, 2);
  // The amounts are left, top, right, bottom: x becomes 10 - 1 and the width 2 + 1 + 3.
  i.Inflate(1, 2, 3, 4);
  EXPECT_TRUE(i.Equals(Rect_t(9, 8, 6, 8)));
  i.Inflate(1, 1);
  EXPECT_TRUE(i.Equals(Rect_t(8, 7, 8, 10)));
  i.Offset(-8, -7);
  EXPECT_TRUE(i.Equals(Rect_t(0, 0, 8, 10)));

  // One side below 1e-6 makes a rectangle empty, even though the product here is about 5e-6. A
  // size is empty only when both sides are that small.
  EXPECT_TRUE(Rect_t(0, 0, 5, 9.9e-7).IsEmptyArea());
  EXPECT_FALSE(Rect_t(0, 0, 5, 1e-6).IsEmptyArea());
  EXPECT_TRUE(Size_t().Empty());
  EXPECT_FALSE(Size_t(0, 1e-6).Empty());
  EXPECT_TRUE(Size_t(9.9e-7, -9.9e-7).Empty());
  EXPECT_TRUE(Size_t(1, 2).Equals(Rect_t(0, 0, 1, 2).Size()));
}

TEST(GeometryTest, ColorPacking) {
  const Color_t c(static_cast<int32_t>(0x80FF0000u));
  EXPECT_FLOAT_EQ(c.Red(), 1.0f);
  EXPECT_FLOAT_EQ(c.Green(), 0.0f);
  EXPECT_NEAR(c.Alpha(), 128 / 255.0, 1e-7);
  EXPECT_EQ(c.ARGB(), static_cast<int32_t>(0x80FF0000u));
  const Color_t d;
  EXPECT_EQ(d.ARGB(), static_cast<int32_t>(0xFF000000u));
  // The bytes go in as red, green, blue, alpha, and alpha ends up in the top byte.
  EXPECT_EQ(Color_t(1, 2, 3, 4).ARGB(), 0x04010203);
}

TEST(GeometryTest, AngleAndRangeHelpers) {
  EXPECT_DOUBLE_EQ(bm::NormalizeAngle(-30), 330);
  EXPECT_DOUBLE_EQ(bm::NormalizeAngle(370), 10);
  // 360 is kept and not turned into 0, so both ends of the range can occur.
  EXPECT_DOUBLE_EQ(bm::NormalizeAngle(360), 360);
  EXPECT_DOUBLE_EQ(bm::NormalizeAngle(45), 45);
  // Beyond one turn either way the angle still lands in 0 ... 360.
  EXPECT_DOUBLE_EQ(bm::NormalizeAngle(-400), 320);
  EXPECT_DOUBLE_EQ(bm::NormalizeAngle(1090), 10);
  EXPECT_DOUBLE_EQ(bm::NormalizeRadians(-bm::gcPi / 2), 3 * bm::gcPi / 2);
  EXPECT_DOUBLE_EQ(bm::NormalizeRadians(5 * bm::gcPi), bm::gcPi);

  base::containers::optional<double> none;
  // The lower bound comes first; an empty one sets no limit.
  EXPECT_EQ(bm::AdjustToRange(5, 10.0, none), 10);
  EXPECT_EQ(bm::AdjustToRange(5, none, 3.0), 3);
  EXPECT_EQ(bm::AdjustToRange(5, 1.0, 7.0), 5);
  EXPECT_EQ(bm::AdjustToRange(5, none, none), 5);
}
