#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "BASE_Exception.h"
#include "GEO_AscentDescent.h"
#include "GEO_Distance.h"
#include "GEO_FilteredPolyline.h"
#include "GEO_Polyline.h"
#include "GEO_PolylineWithAlt.h"
#include "GeoTestStreams.h"

namespace geo_polyline_test {

using geo::Polyline_t;
using geo::Position_t;
using geotest::Bytes;

Position_t D(double lat, double lon) {
  Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

TEST(GeoPolyline, AppendReverseAndLength) {
  Polyline_t line{D(0, 0), D(0, 1)};
  line += Polyline_t{D(1, 1)};
  line += line;
  ASSERT_EQ(line.size(), 6u);
  EXPECT_EQ(line[3], D(0, 0));
  EXPECT_NEAR(line.length(), 2 * (geo::Distance(D(0, 0), D(0, 1)) + geo::Distance(D(0, 1), D(1, 1))) +
                                 geo::Distance(D(1, 1), D(0, 0)),
              1e-6);
  line.reverse();
  EXPECT_EQ(line.front(), D(1, 1));
  EXPECT_EQ(Polyline_t().length(), 0.0);
}

TEST(GeoPolyline, ProjectedPositionIsTheNearestFootOrVertex) {
  const Polyline_t line{D(0, 0), D(0, 1), D(1, 1), D(1, 2)};
  struct Case_t {
    const char* name;
    Position_t position;
    Position_t foot;
    Position_t segmentEnd;
  };
  const Case_t cases[] = {
      {"foot on the first segment", D(0.1, 0.5), D(0, 0.5), D(0, 1)},
      {"foot on the second segment", D(0.5, 1.2), D(0.5, 1), D(1, 1)},
      {"the outer corner of a bend: the vertex", D(-0.2, 1.2), D(0, 1), D(1, 1)},
      {"before the start: the first vertex", D(0, -0.5), D(0, 0), D(0, 1)},
      {"past the end: the last position ends its own segment", D(1, 3), D(1, 2), D(1, 2)},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    Position_t foot;
    Position_t segmentEnd;
    double distance = -1;
    ASSERT_TRUE(line.ProjectedPosition(c.position, foot, segmentEnd, distance));
    // Feet lie on great circles, not on parallels: within a metre of the expectation.
    EXPECT_NEAR(foot.Lat(), c.foot.Lat(), 100);
    EXPECT_NEAR(foot.Lon(), c.foot.Lon(), 100);
    EXPECT_EQ(segmentEnd, c.segmentEnd);
    EXPECT_NEAR(distance, geo::Distance(c.position, foot), 1e-6);
  }
  Position_t foot(1, 1);
  Position_t end(1, 1);
  double distance = 5;
  // Across the meridian.
  const Polyline_t acrossMeridian{D(0, 179), D(0, -179)};
  ASSERT_TRUE(acrossMeridian.ProjectedPosition(D(0.1, 180), foot, end, distance));
  EXPECT_EQ(foot, D(0, 180));
  EXPECT_EQ(end, D(0, -179));
  EXPECT_NEAR(distance, 0.1 * 110574.0, 50.0);
  distance = 5;
  EXPECT_FALSE(Polyline_t().ProjectedPosition(D(0, 0), foot, end, distance));
  EXPECT_EQ(distance, 5);
  ASSERT_TRUE(Polyline_t{D(3, 3)}.ProjectedPosition(D(0, 0), foot, end, distance));
  EXPECT_EQ(foot, D(3, 3));
  EXPECT_EQ(end, D(3, 3));
}

TEST(GeoFilteredPolyline, KeepsTheSpacingAndTheLatestPosition) {
  // Positions 10 m apart along the equator, filtered at 25 m.
  const double step = 10.0 / geo::gcMetersPerSemicircle;
  auto at = [&](int i) { return Position_t(0, static_cast<int32_t>(i * step)); };
  geo::FilteredPolyline_t filtered(25.0);
  for (int i = 0; i <= 10; ++i) filtered.push_back(at(i));
  // Kept: 0, then the first at least 25 m on (30), then 60, 90, and the latest (100).
  ASSERT_EQ(filtered.size(), 5u);
  EXPECT_EQ(filtered[0], at(0));
  EXPECT_EQ(filtered[1], at(3));
  EXPECT_EQ(filtered[2], at(6));
  EXPECT_EQ(filtered[3], at(9));
  EXPECT_EQ(filtered[4], at(10));
  for (size_t i = 1; i + 1 < filtered.size(); ++i) EXPECT_GE(geo::Distance(filtered[i - 1], filtered[i]), 25.0);

  geo::FilteredPolyline_t appended(25.0);
  Polyline_t all;
  for (int i = 0; i <= 10; ++i) all.push_back(at(i));
  appended += all;
  EXPECT_EQ(static_cast<Polyline_t const&>(appended), static_cast<Polyline_t const&>(filtered));
}

TEST(GeoPolyline, StreamFormsWithAndWithoutAltitudes) {
  const Polyline_t line{D(1, 2), D(-3, -4)};
  Bytes expected;
  geotest::Append<uint32_t>(expected, 2);
  for (Position_t const& p : line) {
    geotest::Append<int32_t>(expected, p.Lat());
    geotest::Append<int32_t>(expected, p.Lon());
  }
  EXPECT_EQ(geotest::Write(line), expected);
  {
    geotest::Reader_t reader(expected);
    Polyline_t read;
    reader.In() >> read;
    EXPECT_TRUE(reader.Good());
    EXPECT_EQ(read, line);
  }
  // A damaged second position, or a count beyond the data: the stream fails, the target stays.
  Bytes pastPole = expected;
  pastPole[15] = 0x50;
  for (Bytes const& bytes : {pastPole, Bytes(expected.begin(), expected.end() - 2), Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
    geotest::Reader_t reader(bytes);
    Polyline_t read{D(5, 5)};
    reader.In() >> read;
    EXPECT_FALSE(reader.Good());
    EXPECT_EQ(read, Polyline_t{D(5, 5)});
  }

  geo::PolylineWithAlt_t withAlt(line);
  EXPECT_FALSE(withAlt[0].Altitude().IsKnown());
  EXPECT_EQ(withAlt.ToPolyline(), line);
  withAlt[1] = geo::PositionWithAlt_t(line[1], glo::Optional_t<double>(-7.5));
  for (unsigned short version : {101, 102}) {
    const Bytes bytes = geotest::Write(withAlt, version);
    EXPECT_EQ(bytes.size(), 4u + (8 + 1 + (version <= 101 ? 8 : 0)) + (8 + 1 + 8));
    geotest::Reader_t reader(bytes, version);
    geo::PolylineWithAlt_t read;
    reader.In() >> read;
    EXPECT_TRUE(reader.Good());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0] == withAlt[0]);
    EXPECT_TRUE(read[1] == withAlt[1]);
  }
}

TEST(GeoAscentDescent, SumsRisesAndFallsAndSmoothsNoise) {
  double ascent = -1;
  double descent = -1;
  EXPECT_FALSE(geo::AscentDescent({{0, 100}}, ascent, descent, false));
  EXPECT_EQ(ascent, -1);
  EXPECT_TRUE(geo::AscentDescent({{0, 100}, {10, 110}, {20, 105}, {30, 125}, {40, 100}}, ascent, descent, false));
  EXPECT_DOUBLE_EQ(ascent, 30);
  EXPECT_DOUBLE_EQ(descent, 30);

  // A steady climb of 100 m over 1 km with ±2 m of alternating noise: the raw sums
  // count the noise, the smoothed ones nearly only the climb.
  std::vector<std::pair<double, double>> profile;
  for (int i = 0; i <= 100; ++i) profile.push_back({i * 10.0, i * 1.0 + (i % 2 ? 2.0 : -2.0)});
  ASSERT_TRUE(geo::AscentDescent(profile, ascent, descent, false));
  EXPECT_DOUBLE_EQ(ascent, 250);
  EXPECT_DOUBLE_EQ(descent, 150);
  ASSERT_TRUE(geo::AscentDescent(profile, ascent, descent, true));
  // The filter passes a 13/35 share of the alternating noise; the two end samples stay.
  EXPECT_NEAR(ascent - descent, 100.0, 1e-9);
  EXPECT_LT(ascent, 130);
  EXPECT_LT(descent, 30);
}

// The form over two arrays gives the very doubles of the form over pairs, for profiles
// of every length around the resampling's limits, with legs of no length (also at either
// end and in runs), steps that skip several pairs, altitudes both ways, and a profile
// over no distance; one set of work arrays is reused from a long profile to short ones.
TEST(GeoAscentDescent, ArraysGiveTheSameDoublesAsPairs) {
  std::mt19937 rng(1050);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  geo::AscentWork_t work;
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = round < 12 ? static_cast<std::size_t>(round) : 1 + static_cast<std::size_t>(pick(1100));
    std::vector<std::pair<double, double>> pairs;
    double distance = pick(3) == 0 ? 0.0 : pick(1000) * 0.37;
    double altitude = 200.0;
    const bool flat = pick(20) == 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && !flat) distance += pick(4) == 0 ? 0.0 : pick(100) == 0 ? 250.0 : pick(1000) * 0.013;
      altitude += (pick(2000) - 1000) * 0.0071;
      pairs.emplace_back(distance, altitude);
    }
    std::vector<double> distances;
    std::vector<double> altitudes;
    for (auto const& [d, a] : pairs) {
      distances.push_back(d);
      altitudes.push_back(a);
    }
    for (const bool smooth : {false, true}) {
      double up = -1.0;
      double down = -1.0;
      const bool ok = geo::AscentDescent(pairs, up, down, smooth);
      // Both the plain and (where the processor has them) the wide-vector passes.
      for (const bool wide : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << n << " pairs, smooth " << smooth
                                          << ", wide " << wide);
        geo::AscentDescentWideVectors(wide);
        double arrayUp = -1.0;
        double arrayDown = -1.0;
        const bool arrayOk = geo::AscentDescent(distances.data(), altitudes.data(), n, arrayUp, arrayDown, smooth, work);
        geo::AscentDescentWideVectors(true);
        ASSERT_EQ(arrayOk, ok);
        EXPECT_TRUE(same(arrayUp, up)) << arrayUp << " " << up;
        EXPECT_TRUE(same(arrayDown, down)) << arrayDown << " " << down;
        compared += ok ? 1 : 0;
      }
    }
  }
  EXPECT_GT(compared, 1400);
}

// The work arrays filled with values no pass computes, so that a value a pass leaves
// unwritten shows in its results instead of one a pass before it wrote there.
void PoisonAscentWork(geo::AscentWork_t work[4]) {
  for (int lane = 0; lane < 4; ++lane) {
    std::fill(work[lane].Even.begin(), work[lane].Even.end(), std::nan(""));
    std::fill(work[lane].Resampled.begin(), work[lane].Resampled.end(), std::nan(""));
    std::fill(work[lane].Legs.begin(), work[lane].Legs.end(), 0xFFFFFFFFu);
  }
}

// Four profiles computed side by side give, lane by lane, the very doubles of the form over
// pairs: the same length in every lane, each lane a profile of its own kind (legs of no
// length, in runs long enough that the walk passes many pairs at once, long legs that
// hold many even distances, a profile over no distance or one out of distance order in
// some lanes only, now and then an altitude that is not a number or is infinite), with and
// without smoothing and the wide passes. Lanes of equal
// inputs would hide a swap: every lane's profile differs.
TEST(GeoAscentDescent, LanesGiveEachLaneTheDoublesOfItsPairs) {
  std::mt19937 rng(96);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  geo::AscentWork_t work[4];
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = round < 14 ? static_cast<std::size_t>(round) : 1 + static_cast<std::size_t>(pick(1100));
    std::vector<double> distances[4];
    std::vector<double> altitudes[4];
    std::vector<std::pair<double, double>> pairs[4];
    for (int lane = 0; lane < 4; ++lane) {
      // 0 noisy even legs, 1 runs of tiny legs and long jumps, 2 legs of no length now
      // and then, 3 over no distance, 4 a step back in distance.
      const int kind = pick(9) == 0 ? 3 + pick(1) : pick(2);
      double distance = pick(3) == 0 ? 0.0 : pick(1000) * 0.37;
      double altitude = 150.0 + lane * 10.0;
      int run = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
          switch (kind) {
            case 0: distance += 9.0 + pick(1000) * 1e-6; break;
            case 1:
              if (run == 0 && pick(40) == 0) run = 5 + pick(40);
              distance += run > 0 ? (--run, pick(3) * 0.001) : pick(20) == 0 ? 400.0 : pick(1000) * 0.02;
              break;
            case 2: distance += pick(4) == 0 ? 0.0 : pick(1000) * 0.013; break;
            case 3: break;
            default: distance += i == n / 2 ? -3.0 : pick(1000) * 0.013; break;
          }
        }
        altitude += (pick(2000) - 1000) * 0.0071 * (lane + 1);
        distances[lane].push_back(distance);
        altitudes[lane].push_back(altitude);
        pairs[lane].emplace_back(distance, altitude);
      }
    }
    // Now and then an altitude that is not a number or is infinite (a rise or fall of NaN,
    // and infinity less infinity, go to the falls), in one lane.
    if (n >= 3 && round % 25 == 7) {
      altitudes[round % 4][n / 3] = std::numeric_limits<double>::quiet_NaN();
      pairs[round % 4][n / 3].second = altitudes[round % 4][n / 3];
    }
    if (n >= 3 && round % 25 == 19) {
      altitudes[(round / 25) % 4][n / 2] = std::numeric_limits<double>::infinity();
      pairs[(round / 25) % 4][n / 2].second = altitudes[(round / 25) % 4][n / 2];
    }
    // Each profile in a block of exactly its length, so that a read past its end shows
    // under AddressSanitizer.
    for (int lane = 0; lane < 4; ++lane) {
      distances[lane].shrink_to_fit();
      altitudes[lane].shrink_to_fit();
    }
    double const* const d[4] = {distances[0].data(), distances[1].data(), distances[2].data(), distances[3].data()};
    double const* const a[4] = {altitudes[0].data(), altitudes[1].data(), altitudes[2].data(), altitudes[3].data()};
    for (const bool smooth : {false, true}) {
      // The plain passes, four doubles a register and (where the processor has them) eight.
      for (const int doubles : {1, 4, 8}) {
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << n << " pairs, smooth " << smooth
                                          << ", " << doubles << " doubles a register");
        geo::AscentDescentWideVectors(doubles > 1);
        geo::AscentDescentWidestVectors(doubles > 4);
        PoisonAscentWork(work);
        double up[4] = {-1.0, -1.0, -1.0, -1.0};
        double down[4] = {-1.0, -1.0, -1.0, -1.0};
        bool ok[4] = {true, true, true, true};
        geo::AscentDescentLanes(d, a, n, smooth, up, down, ok, work);
        geo::AscentDescentWideVectors(true);
        geo::AscentDescentWidestVectors(true);
        for (int lane = 0; lane < 4; ++lane) {
          double pairUp = -1.0;
          double pairDown = -1.0;
          ASSERT_EQ(ok[lane], geo::AscentDescent(pairs[lane], pairUp, pairDown, smooth)) << "lane " << lane;
          EXPECT_TRUE(same(up[lane], pairUp)) << "lane " << lane << ": " << up[lane] << " " << pairUp;
          EXPECT_TRUE(same(down[lane], pairDown)) << "lane " << lane << ": " << down[lane] << " " << pairDown;
          compared += ok[lane] ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GT(compared, 6000);
}

// The walk over the legs four lanes at once, with every lane in distance order (the case
// the wide copies walk without branches), around the places where a copy's window of pairs
// ends: clusters of 6 to 10 and of 14 to 18 pairs at one distance or a hair apart (so that
// four even distances pass up to ten pairs, around the window of the copy of four doubles a
// register, and eight up to eighteen, around that of eight), clusters at a profile's end,
// long legs that hold many even distances, legs of no length at either end, lengths around
// the copies' steps.
// Each lane against the form over pairs, bit for bit, in every width.
TEST(GeoAscentDescent, LanesInDistanceOrderWalkPastClustersOfPairs) {
  std::mt19937 rng(9617);
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  geo::AscentWork_t work[4];
  int compared = 0;
  for (int round = 0; round < 240; ++round) {
    const std::size_t n = round < 40 ? 5 + static_cast<std::size_t>(round) : 990 + static_cast<std::size_t>(pick(20));
    std::vector<double> distances[4];
    std::vector<double> altitudes[4];
    std::vector<std::pair<double, double>> pairs[4];
    for (int lane = 0; lane < 4; ++lane) {
      double distance = pick(1) * 12.5;
      double altitude = 300.0 - lane * 7.0;
      int cluster = 0;
      const bool tiny = pick(1) == 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
          if (cluster == 0 && (pick(25) == 0 || (i + 18 >= n && pick(3) == 0))) cluster = (pick(1) == 0 ? 6 : 14) + pick(4);
          if (cluster > 0) {
            --cluster;
            distance += tiny ? pick(2) * 1e-9 : 0.0;
          } else {
            distance += pick(30) == 0 ? 90.0 + pick(100) : 4.0 + pick(1000) * 0.004;
          }
        }
        altitude += (pick(2000) - 1000) * 0.011;
        distances[lane].push_back(distance);
        altitudes[lane].push_back(altitude);
        pairs[lane].emplace_back(distance, altitude);
      }
    }
    // Each profile in a block of exactly its length, so that a read past its end shows
    // under AddressSanitizer.
    for (int lane = 0; lane < 4; ++lane) {
      distances[lane].shrink_to_fit();
      altitudes[lane].shrink_to_fit();
    }
    double const* const d[4] = {distances[0].data(), distances[1].data(), distances[2].data(), distances[3].data()};
    double const* const a[4] = {altitudes[0].data(), altitudes[1].data(), altitudes[2].data(), altitudes[3].data()};
    for (const int doubles : {1, 4, 8}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", " << n << " pairs, " << doubles
                                        << " doubles a register");
      geo::AscentDescentWideVectors(doubles > 1);
      geo::AscentDescentWidestVectors(doubles > 4);
      PoisonAscentWork(work);
      double up[4] = {-1.0, -1.0, -1.0, -1.0};
      double down[4] = {-1.0, -1.0, -1.0, -1.0};
      bool ok[4] = {false, false, false, false};
      geo::AscentDescentLanes(d, a, n, true, up, down, ok, work);
      geo::AscentDescentWideVectors(true);
      geo::AscentDescentWidestVectors(true);
      for (int lane = 0; lane < 4; ++lane) {
        double pairUp = -1.0;
        double pairDown = -1.0;
        ASSERT_TRUE(geo::AscentDescent(pairs[lane], pairUp, pairDown, true));
        ASSERT_TRUE(ok[lane]) << "lane " << lane;
        EXPECT_TRUE(same(up[lane], pairUp)) << "lane " << lane << ": " << up[lane] << " " << pairUp;
        EXPECT_TRUE(same(down[lane], pairDown)) << "lane " << lane << ": " << down[lane] << " " << pairDown;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 240 * 3 * 4);
}

}  // namespace geo_polyline_test
