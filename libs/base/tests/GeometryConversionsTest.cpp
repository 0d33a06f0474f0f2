/*
 * Converts rectangles, sizes and points between the two sets of types and expects each field
 * unchanged, negative ones included; the fractions are exact in binary, so plain equality is
 * enough.
 */
#include "BASE_GeometryConversions.h"

#include <gtest/gtest.h>

using namespace base::graphics;

TEST(GeometryConversions, FieldByFieldBothWays) {
  const cg::Rect_t cgRect{{1.5, -2.25}, {30.0, 40.5}};
  const Rect_t rect = RectFromCGRect(cgRect);
  EXPECT_EQ(rect.x, 1.5);
  EXPECT_EQ(rect.y, -2.25);
  EXPECT_EQ(rect.width, 30.0);
  EXPECT_EQ(rect.height, 40.5);
  EXPECT_EQ(CGRectFromRect(rect), cgRect);

  const Size_t size = SizeFromCGSize(cg::Size_t{7, -8});
  EXPECT_TRUE(size.Equals(Size_t(7, -8)));
  EXPECT_EQ(CGSizeFromSize(size), (cg::Size_t{7, -8}));

  const Point_t point = PointFromCGPoint(cg::Point_t{0.125, 9});
  EXPECT_EQ(point.x, 0.125);
  EXPECT_EQ(point.y, 9);
  EXPECT_EQ(CGPointFromPoint(point), (cg::Point_t{0.125, 9}));
}
