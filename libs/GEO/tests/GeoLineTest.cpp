#include <gtest/gtest.h>

#include <cmath>

#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Vector.h"

namespace geo_line_test {

using geo::Line_t;
using geo::Position_t;

constexpr double kDegree = geo::gcPi / 180.0;
constexpr double kR = 6378137.0;

Position_t D(double lat, double lon) {
  Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

TEST(GeoLine, ProjectGivesTheSignedCrossTrackDistanceFootAndRelation) {
  struct Case_t {
    const char* name;
    Position_t a, b, position;
    double cross;  // metres, positive to the left
    Position_t foot;
    int relation;
  };
  const double metresPerDegree = kDegree * kR;
  const Case_t cases[] = {
      {"equator, north of the middle", D(0, 0), D(0, 10), D(1, 5), metresPerDegree, D(0, 5), 1},
      {"equator, south before the start", D(0, 0), D(0, 10), D(-2, -3), -2 * metresPerDegree, D(0, -3), 0},
      {"equator, beyond the end", D(0, 0), D(0, 10), D(0.5, 12), 0.5 * metresPerDegree, D(0, 12), 2},
      {"equator, at the end", D(0, 0), D(0, 10), D(0, 10), 0.0, D(0, 10), 1},
      {"equator, at the start", D(0, 0), D(0, 10), D(0, 0), 0.0, D(0, 0), 1},
      {"westward: north is on the right", D(0, 10), D(0, 0), D(1, 5), -metresPerDegree, D(0, 5), 1},
      {"meridian northwards, west is left", D(0, 0), D(10, 0), D(5, -1),
       std::asin(std::cos(5 * kDegree) * std::sin(kDegree)) * kR,
       D(std::atan2(std::sin(5 * kDegree), std::cos(5 * kDegree) * std::cos(kDegree)) / kDegree, 0), 1},
      {"across the meridian", D(0, 170), D(0, -170), D(3, 180), 3 * metresPerDegree, D(0, -180), 1},
      {"across the meridian, before", D(0, 170), D(0, -170), D(0, 160), 0.0, D(0, 160), 0},
      {"across the meridian, beyond", D(0, 170), D(0, -170), D(-1, -160), -metresPerDegree, D(0, -160), 2},
      {"no direction", D(10, 10), D(10, 10), D(11, 10), metresPerDegree, D(10, 10), 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    double cross = -1;
    Position_t foot(1, 1);
    Line_t::Relation_t relation = Line_t::On;
    Line_t(c.a, c.b).Project(c.position, cross, foot, relation);
    // Positions hold whole semicircles (9 mm): the expectations are that exact.
    EXPECT_NEAR(cross, c.cross, 0.02);
    EXPECT_NEAR(foot.Lat(), c.foot.Lat(), 2);
    EXPECT_LE(geo::LonDiff(foot.Lon(), c.foot.Lon()) + 2u, 4u) << foot.Lon() << " " << c.foot.Lon();
    EXPECT_EQ(static_cast<int>(relation), c.relation);
  }
}

TEST(GeoVector, HeadingReductionAtItsBounds) {
  struct Case_t {
    double heading;
    double reduced;
  };
  const Case_t cases[] = {
      {0.0, 0.0},
      {90.0, 90.0},
      {-90.0, 270.0},
      {360.0, 0.0},
      {720.5, 0.5},
      {-0.0001, 359.9999},       // bound excluded: negative, 360 added
      {-0.00005, 0.0},
      {0.000009, 0.0},
      {0.00001, 0.00001},        // bound excluded
      {359.9999, 359.9999},      // bound excluded
      {359.99995, 0.0},
      {360.00001, 0.0},          // reduced to 0.00000999..., inside the lower band
      {-360.00001, 0.0},
      {-359.99995, 0.00005},     // negative only after the bands are tested
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.heading);
    const geo::Vector_t v(D(1, 2), 100.0, c.heading);
    EXPECT_NEAR(v.Heading(), c.reduced, 1e-9);
    EXPECT_GE(v.Heading(), 0.0);
    EXPECT_LT(v.Heading(), 360.0);
  }
}

TEST(GeoVector, FromALineAndBackAgain) {
  // Headings of lines in the four directions and across the meridian.
  struct Case_t {
    Position_t a, b;
    double heading;
  };
  const Case_t cases[] = {
      {D(0, 0), D(1, 0), 0.0},
      {D(0, 0), D(0, 1), 90.0},
      {D(0, 0), D(-1, 0), 180.0},
      {D(0, 0), D(0, -1), 270.0},
      {D(0, 179.5), D(0, -179.5), 90.0},
      {D(0, -179.5), D(0, 179.5), 270.0},
  };
  for (Case_t const& c : cases) {
    const geo::Vector_t v{Line_t(c.a, c.b)};
    EXPECT_NEAR(v.Heading(), c.heading, 1e-6);
    EXPECT_EQ(v.Start(), c.a);
    EXPECT_DOUBLE_EQ(v.Distance(), geo::Distance(c.a, c.b));
  }
  // A line from a vector ends at the vector's distance along its heading, so that the
  // vector of that line is the vector again, for short and long vectors alike.
  for (double metres : {1.0, 850.0, 25000.0, 2.5e6, 1.5e7}) {
    for (double heading : {0.0, 33.0, 90.0, 181.0, 300.0}) {
      SCOPED_TRACE(testing::Message() << metres << " m at " << heading);
      const geo::Vector_t v(D(47.5, 179.9), metres, heading);
      const Line_t line(v);
      const geo::Vector_t back(line);
      EXPECT_NEAR(back.Distance(), metres, 0.01);
      const double turn = std::fabs(back.Heading() - heading);
      // The end is rounded to whole semicircles (up to 7 mm off), which turns the heading.
      EXPECT_LT(std::min(turn, 360.0 - turn), 1e-6 + 0.007 / metres / kDegree);
    }
  }
  EXPECT_EQ(Line_t(geo::Vector_t(D(3, 4), 0.0, 45.0)).B(), D(3, 4));
}

TEST(GeoLine, GreatCircleFollowsTheCircleInStepsOfAtMostOneDegree) {
  const Line_t line(D(50, 170), D(40, -120));  // across the meridian
  const geo::Polyline_t points = line.GreatCircle();
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points.front(), line.A());
  EXPECT_EQ(points.back(), line.B());
  double total = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    double cross = 1;
    Position_t foot;
    Line_t::Relation_t relation = Line_t::Before;
    line.Project(points[i], cross, foot, relation);
    EXPECT_NEAR(cross, 0.0, 0.5);
    EXPECT_EQ(relation, Line_t::On);
    if (i > 0) {
      const double step = geo::Distance(points[i - 1], points[i]);
      EXPECT_LE(step, kDegree * kR * 1.01);
      total += step;
    }
  }
  EXPECT_NEAR(total, geo::Distance(line.A(), line.B()), 1.0);
  EXPECT_EQ(Line_t(D(1, 1), D(1, 1)).GreatCircle().size(), 2u);
}

}  // namespace geo_line_test
