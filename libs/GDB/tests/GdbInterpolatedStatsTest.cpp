// Statistics interpolated between two trackpoints, the grade at a point and the position
// at a time offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "GDB_InterpolatedTrackStats.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GEO_Distance.h"

using geo::Position_t;
using gdb::InterpolatedTrackStats;
using gdb::InterpolatedTrackStats_t;
using gdb::Track_t;
using gdb::Trackpoint_t;
using CIt = Track_t::const_iterator;

namespace gdbinterpolatedstatstest {

constexpr double kMetersPerSemi = 0.009330691929342794;
// Distances are great-circle distances corrected for the earth's flattening f: along the
// equator a semicircle of longitude is kMetersPerSemi metres, but north-south near the
// equator the meridian is flatter and a semicircle of latitude is (1 - f)^2 of that,
// 0.67 % less than on a sphere.
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kMetersPerSemiNorth = kMetersPerSemi * (1 - kFlattening) * (1 - kFlattening);
constexpr long kT0 = 1600000000;
constexpr double kPi = 3.14159265358979323846;

// A point `east` and `north` metres from the origin (0, 0) on the equator.
Trackpoint_t At(double east, double north) {
  Trackpoint_t p;
  p.Position = Position_t(static_cast<int32_t>(std::lround(north / kMetersPerSemiNorth)),
                          static_cast<int32_t>(std::lround(east / kMetersPerSemi)));
  return p;
}
Trackpoint_t At(double east, double north, long seconds) {
  Trackpoint_t p = At(east, north);
  p.Time.Value(glo::Time_t(kT0 + seconds));
  return p;
}

Track_t MakeTrack(std::vector<Trackpoint_t> const& points) {
  Track_t track;
  for (Trackpoint_t const& p : points) track.push_back(p);
  return track;
}

CIt Nth(Track_t const& track, std::size_t n) { return track.begin() + n; }

// The smaller angle between two headings, in degrees.
double AngleBetween(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

double Distance(Trackpoint_t const& a, Trackpoint_t const& b) {
  return geo::Distance(a.Position, b.Position);
}

// The log lines written while `run` runs.
template <class F>
std::string LogOf(F run) {
  testing::internal::CaptureStderr();
  run();
  return testing::internal::GetCapturedStderr();
}

TEST(GdbInterpolatedStats, HeadingTurnsTowardsTheNextLegAcrossNorth) {
  struct Case {
    double thisLeg;
    double nextLeg;
    float fraction;
    double expected;
  };
  const Case cases[] = {
      {350, 10, 0.5f, 0},                                                   // 10 becomes 370; 360 reduces to 0
      {10, 350, 0.5f, 0},                                                   // 10 becomes 370; 370 - 10 = 360
      {100, 200, 0.5f, 150},   {100, 200, 0.25f, 125}, {300, 60, 0.5f, 0},  // 60 becomes 420
      {100, 200, 1.5f, 200},                                                // clamped to 1: the heading of the next leg
      {100, 200, -0.25f, 100},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thisLeg << " -> " << c.nextLeg << " at " << c.fraction);
    const double a1 = c.thisLeg * kPi / 180;
    const double a2 = c.nextLeg * kPi / 180;
    // Headings are great-circle headings on the sphere: the legs are laid out in equal
    // semicircles north and east (not in the flattened metres of At).
    auto at = [](double east, double north, long seconds) {
      Trackpoint_t p = At(east, 0, seconds);
      p.Position.Lat(static_cast<int32_t>(std::lround(north / kMetersPerSemi)));
      return p;
    };
    const Track_t track =
        MakeTrack({at(0, 0, 0), at(1000 * std::sin(a1), 1000 * std::cos(a1), 100),
                   at(1000 * (std::sin(a1) + std::sin(a2)), 1000 * (std::cos(a1) + std::cos(a2)), 200)});
    testing::internal::CaptureStderr();
    const InterpolatedTrackStats_t r =
        InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 1), c.fraction, glo::TimeSpan_t(0));
    testing::internal::GetCapturedStderr();
    EXPECT_LT(AngleBetween(r.Heading, c.expected), 0.01) << r.Heading;
    EXPECT_GE(r.Heading, 0.0);
    EXPECT_LT(r.Heading, 360.0);
  }

  // Without a next leg the heading is that of this leg.
  const Track_t two = MakeTrack({At(0, 0, 0), At(-100, 0, 10)});
  EXPECT_LT(AngleBetween(InterpolatedTrackStats(two, Nth(two, 0), Nth(two, 1), 0.5f, glo::TimeSpan_t(0)).Heading, 270),
            0.01);
}

TEST(GdbInterpolatedStats, SpeedsFromRecordedValuesOrFromTheLegs) {
  struct Case {
    const char* name;
    std::vector<Trackpoint_t> points;
    float fraction;
    glo::Optional_t<double> speed;
    glo::Optional_t<double> speed3D;
  };
  auto withSpeed = [](Trackpoint_t p, double s, double alt) {
    p.Speed.Value(s);
    p.Altitude.Value(alt);
    return p;
  };
  auto withAlt = [](Trackpoint_t p, double alt) {
    p.Altitude.Value(alt);
    return p;
  };
  const std::vector<Case> cases = {
      // 10 m in 1 s, then 20 m in 1 s: halfway between the two leg speeds.
      {"next leg", {At(0, 0, 0), At(0, 10, 1), At(0, 30, 2)}, 0.5f, 15.0, 15.0},
      // The next leg has the same time stamps: this leg's speed alone.
      {"next leg without time", {At(0, 0, 0), At(0, 10, 1), At(0, 30, 1)}, 0.5f, 10.0, 10.0},
      {"no next point", {At(0, 0, 0), At(0, 10, 1)}, 0.5f, 10.0, 10.0},
      {"next point untimed", {At(0, 0, 0), At(0, 10, 1), At(0, 30)}, 0.5f, 10.0, 10.0},
      // Recorded speeds win and give the same 3-D speed, even on a climb.
      {"recorded", {withSpeed(At(0, 0, 0), 4, 0), withSpeed(At(0, 10, 1), 8, 50), At(0, 30, 2)}, 0.25f, 5.0, 5.0},
      // A climb of 10 m over 10 m in 2 s.
      {"climb", {withAlt(At(0, 0, 0), 100), withAlt(At(0, 10, 2), 110)}, 0.5f, 5.0, std::sqrt(200.0) / 2},
      {"no time difference", {At(0, 0, 5), At(0, 10, 5), At(0, 30, 6)}, 0.5f, {}, {}},
      {"one time missing", {At(0, 0), At(0, 10, 5)}, 0.5f, {}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    const Track_t track = MakeTrack(c.points);
    const InterpolatedTrackStats_t r =
        InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 1), c.fraction, glo::TimeSpan_t(0));
    ASSERT_EQ(r.Speed.IsKnown(), c.speed.IsKnown());
    ASSERT_EQ(r.Speed3D.IsKnown(), c.speed3D.IsKnown());
    if (c.speed.IsKnown()) {
      EXPECT_NEAR(r.Speed.Value(), c.speed.Value(), 0.005);
    }
    if (c.speed3D.IsKnown()) {
      EXPECT_NEAR(r.Speed3D.Value(), c.speed3D.Value(), 0.005);
    }
  }
}

TEST(GdbInterpolatedStats, SensorValuesTimeAndPosition) {
  Trackpoint_t a = At(0, 0, 0);
  Trackpoint_t b = At(100, 200, 10);
  a.HeartRate.Value(100);
  b.HeartRate.Value(101);
  a.Cadence.Value(80);
  b.Cadence.Value(90);
  a.Power.Value(300);
  b.Power.Value(200);
  a.Altitude.Value(10);
  b.Altitude.Value(20);
  a.Temperature.Value(20);
  b.Temperature.Value(30);
  a.AmbientTemperature.Value(5);
  b.AmbientTemperature.Value(6);
  a.WaterTemperature.Value(12);  // only one point has it
  const Track_t track = MakeTrack({a, b});

  const InterpolatedTrackStats_t r =
      InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 1), 0.99f, glo::TimeSpan_t(0));
  EXPECT_EQ(r.HeartRate.Value(), 100);  // 100.99 truncated
  EXPECT_EQ(r.Cadence.Value(), 89);     // 89.9 truncated
  EXPECT_EQ(r.Power.Value(), 200);      // 300 - 99.0000001 truncated (f is 0.99 in float precision)
  const double f = static_cast<double>(0.99f);
  EXPECT_DOUBLE_EQ(r.Altitude.Value(), 10 + 10 * f);
  EXPECT_DOUBLE_EQ(r.Temperature.Value(), 20 + 10 * f);
  EXPECT_DOUBLE_EQ(r.AmbientTemperature.Value(), 5 + f);
  EXPECT_FALSE(r.WaterTemperature.IsKnown());
  EXPECT_DOUBLE_EQ(r.Time.Value(), kT0 + 10 * f);
  // Latitude and longitude in double, rounded half away from zero.
  EXPECT_EQ(r.Position.Lat(), std::lround(a.Position.Lat() + (double(b.Position.Lat()) - a.Position.Lat()) * f));
  EXPECT_EQ(r.Position.Lon(), std::lround(a.Position.Lon() + (double(b.Position.Lon()) - a.Position.Lon()) * f));
  EXPECT_FALSE(r.Acceleration.IsKnown());

  // Missing values stay unset; nothing at all for an end iterator.
  const Track_t bare = MakeTrack({At(0, 0), At(0, 10)});
  const InterpolatedTrackStats_t none =
      InterpolatedTrackStats(bare, Nth(bare, 0), Nth(bare, 1), 0.5f, glo::TimeSpan_t(0));
  EXPECT_FALSE(none.Time.IsKnown() || none.HeartRate.IsKnown() || none.Altitude.IsKnown() || none.Grade.IsKnown() ||
               none.Speed.IsKnown() || none.Distance.IsKnown() || none.ElapsedTime.IsKnown());
  const InterpolatedTrackStats_t end =
      InterpolatedTrackStats(track, Nth(track, 1), track.end(), 0.5f, glo::TimeSpan_t(0));
  EXPECT_EQ(end.Position.Lat(), 0);
  EXPECT_EQ(end.Position.Lon(), 0);
  EXPECT_EQ(end.Heading, 0.0);
  EXPECT_FALSE(end.Time.IsKnown());
}

TEST(GdbInterpolatedStats, PositionAcrossTheDateLineStaysOnTheLeg) {
  Trackpoint_t a = At(0, 0, 0);
  Trackpoint_t b = At(0, 0, 10);
  a.Position = Position_t(1000, 2147483000);
  b.Position = Position_t(3000, -2147483000);  // 1296 semicircles further east
  const Track_t track = MakeTrack({a, b});
  const InterpolatedTrackStats_t r =
      InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 1), 0.5f, glo::TimeSpan_t(0));
  EXPECT_EQ(r.Position.Lat(), 2000);
  EXPECT_EQ(r.Position.Lon(), std::numeric_limits<int32_t>::min());  // 2147483648 wraps to -2^31
  const InterpolatedTrackStats_t q =
      InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 1), 0.75f, glo::TimeSpan_t(0));
  EXPECT_EQ(q.Position.Lon(), -2147483000 - 324);
}

TEST(GdbInterpolatedStats, FractionOutsideTheRangeIsLoggedOncePerRunAndClamped) {
  const Track_t track = MakeTrack({At(0, 0, 0), At(0, 100, 10), At(100, 100, 20)});
  const Track_t other = MakeTrack({At(0, 0, 0), At(0, 100, 10)});
  auto at = [&](Track_t const& t, float fraction) {
    return InterpolatedTrackStats(t, Nth(t, 0), Nth(t, 1), fraction, glo::TimeSpan_t(0));
  };
  at(track, 0.5f);
  at(other, 0.5f);

  InterpolatedTrackStats_t r;
  EXPECT_EQ(LogOf([&] { r = at(track, 1.5f); }), "Log: Interpolating outside of range 0 to 1: 1.5\n");
  // Computed at f = 1: the position of `second`, the heading of the next leg.
  EXPECT_EQ(r.Position.Lat(), track[1].Position.Lat());
  EXPECT_EQ(r.Position.Lon(), track[1].Position.Lon());
  EXPECT_LT(AngleBetween(r.Heading, 90), 0.01);
  EXPECT_DOUBLE_EQ(r.Time.Value(), kT0 + 10.0);

  // The frames that follow in the same run write nothing; another track has its own run.
  EXPECT_EQ(LogOf([&] {
              at(track, 1.7f);
              at(track, 2.0f);
            }),
            "");
  EXPECT_EQ(LogOf([&] { r = at(other, -0.25f); }), "Log: Interpolating outside of range 0 to 1: -0.25\n");
  EXPECT_EQ(r.Position.Lat(), 0);
  EXPECT_DOUBLE_EQ(r.Time.Value(), static_cast<double>(kT0));

  // A call within the range ends the run; the next one outside it is logged again.
  EXPECT_EQ(LogOf([&] {
              at(track, 1.0f);
              at(track, 0.0f);
            }),
            "");
  EXPECT_EQ(LogOf([&] { at(track, 1.25f); }), "Log: Interpolating outside of range 0 to 1: 1.25\n");
  at(track, 0.5f);
  at(other, 0.5f);

  // Not a number counts as outside the range and computes at 0.
  std::string log = LogOf([&] { r = at(track, std::numeric_limits<float>::quiet_NaN()); });
  EXPECT_EQ(log.rfind("Log: Interpolating outside of range 0 to 1: ", 0), 0u) << log;
  EXPECT_EQ(r.Position.Lat(), 0);
  EXPECT_DOUBLE_EQ(r.Time.Value(), static_cast<double>(kT0));
  at(track, 0.5f);
}

TEST(GdbInterpolatedStats, AccelerationBetweenTheSamplesOfNeighbouringPoints) {
  using A = Trackpoint_t::AccelerationVector_t;
  Trackpoint_t p0 = At(0, 0, 0);
  Trackpoint_t p1 = At(0, 10, 1);
  Trackpoint_t p2 = At(0, 20, 2);
  p0.Accelerations = {{-100, A{9, 9, 9}}, {400, A{-4, 0, 4}}};
  p1.Accelerations = {{0, A{0, 0, 0}}, {500, A{10, 20, 30}}};
  p2.Accelerations = {{0, A{20, 0, 0}}, {300, A{99, 99, 99}}};
  const Track_t track = MakeTrack({p0, p1, p2});
  auto at = [&](float f) { return InterpolatedTrackStats(track, Nth(track, 1), Nth(track, 2), f, glo::TimeSpan_t(0)); };

  struct Case {
    float fraction;
    A expected;
  };
  const Case cases[] = {
      {0.0f, A{0, 0, 0}},      // on p1's first sample
      {0.25f, A{5, 10, 15}},   // halfway between 0 and 500 ms
      {0.75f, A{15, 10, 15}},  // halfway from p1's 500 ms sample to p2's first, at 1000 ms
      {1.0f, A{0, 0, 0}},      // past the last pair: the first sample of the map (p0's, at -600 ms)
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.fraction);
    const InterpolatedTrackStats_t r = at(c.fraction);
    ASSERT_TRUE(r.Acceleration.IsKnown());
    if (c.fraction == 1.0f) {
      // p0's last sample lands at 400 - 1000 = -600 ms and leads the map.
      EXPECT_EQ(r.Acceleration.Value(), (A{-4, 0, 4}));
    } else {
      EXPECT_EQ(r.Acceleration.Value(), c.expected);
    }
  }

  // No samples at `first`: nothing, even though `second` has samples.
  const InterpolatedTrackStats_t fromP0 =
      InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 1), 0.5f, glo::TimeSpan_t(0));
  EXPECT_TRUE(fromP0.Acceleration.IsKnown());
  Trackpoint_t bare = At(0, 0, 0);
  const Track_t noSamples = MakeTrack({bare, p1});
  EXPECT_FALSE(InterpolatedTrackStats(noSamples, Nth(noSamples, 0), Nth(noSamples, 1), 0.5f, glo::TimeSpan_t(0))
                   .Acceleration.IsKnown());

  // A neighbour more than 32.767 s away: its sample would not fit a 16-bit key (40000 ms
  // would wrap to -25536 and lead the map); it is left out, so the value stays with
  // first's own samples.
  Trackpoint_t far = At(0, 500, 41);
  far.Accelerations = {{0, A{7, 7, 7}}};
  Trackpoint_t near = At(0, 10, 1);
  near.Accelerations = {{0, A{1, 2, 3}}};
  const Track_t gap = MakeTrack({near, far});
  const InterpolatedTrackStats_t g = InterpolatedTrackStats(gap, Nth(gap, 0), Nth(gap, 1), 0.5f, glo::TimeSpan_t(0));
  ASSERT_TRUE(g.Acceleration.IsKnown());
  EXPECT_EQ(g.Acceleration.Value(), (A{1, 2, 3}));
}

TEST(GdbInterpolatedStats, GradeClimbsToTheFirstPointMoreThanThreeMetresAway) {
  auto alt = [](Trackpoint_t p, double a) {
    p.Altitude.Value(a);
    return p;
  };
  const Track_t track = MakeTrack({alt(At(0, 0, 0), 100), alt(At(0, 1, 1), 500), At(0, 3.5, 2), alt(At(0, 10, 3), 101),
                                   alt(At(0, 20, 4), 103), alt(At(0, 21, 5), 50), alt(At(0, 22, 6), 50)});
  const double d03 = Distance(track[0], track[3]);
  const glo::Optional_t<double> g0 = gdb::CalculateGrade(track, Nth(track, 0));
  // The point at 1 m is too near, the one at 3.5 m has no altitude: the point at 10 m counts.
  ASSERT_TRUE(g0.IsKnown());
  EXPECT_DOUBLE_EQ(g0.Value(), 1.0 / d03);
  const glo::Optional_t<double> g3 = gdb::CalculateGrade(track, Nth(track, 3));
  ASSERT_TRUE(g3.IsKnown());
  EXPECT_DOUBLE_EQ(g3.Value(), 2.0 / Distance(track[3], track[4]));
  // Followed only by points within 3 m, at the last point, without altitude, at end().
  EXPECT_FALSE(gdb::CalculateGrade(track, Nth(track, 4)).IsKnown());
  EXPECT_FALSE(gdb::CalculateGrade(track, Nth(track, 6)).IsKnown());
  EXPECT_FALSE(gdb::CalculateGrade(track, Nth(track, 2)).IsKnown());
  EXPECT_FALSE(gdb::CalculateGrade(track, track.end()).IsKnown());

  // Interpolated between the grades of both points.
  const InterpolatedTrackStats_t r =
      InterpolatedTrackStats(track, Nth(track, 0), Nth(track, 3), 0.5f, glo::TimeSpan_t(0));
  ASSERT_TRUE(r.Grade.IsKnown());
  EXPECT_DOUBLE_EQ(r.Grade.Value(), g0.Value() + (g3.Value() - g0.Value()) * 0.5);
  // No grade at `second`: none.
  EXPECT_FALSE(InterpolatedTrackStats(track, Nth(track, 3), Nth(track, 4), 0.5f, glo::TimeSpan_t(0)).Grade.IsKnown());
}

TEST(GdbInterpolatedStats, DistanceAndElapsedTimeSinceTheReferenceMoment) {
  // 10 m per second northwards, then 30 m in 2 s.
  const Track_t track = MakeTrack({At(0, 0, 0), At(0, 10, 1), At(0, 20, 2), At(0, 30, 3), At(0, 60, 5)});
  const double d23 = Distance(track[2], track[3]);
  const double d12 = Distance(track[1], track[2]);
  const double d34 = Distance(track[3], track[4]);

  // The reference on `first` (fB = 0): f * d and f * dt.
  InterpolatedTrackStats_t r = InterpolatedTrackStats(track, Nth(track, 2), Nth(track, 3), 0.25f, glo::TimeSpan_t(2));
  ASSERT_TRUE(r.Distance.IsKnown());
  EXPECT_DOUBLE_EQ(r.Distance.Value(), 0.25 * d23);
  EXPECT_DOUBLE_EQ(r.ElapsedTime.Value().Seconds(), 0.25);

  // The reference halfway between points 1 and 2, the moment a quarter into the leg 3-4.
  r = InterpolatedTrackStats(track, Nth(track, 3), Nth(track, 4), 0.25f, glo::TimeSpan_t(1.5));
  EXPECT_NEAR(r.Distance.Value(), 0.5 * d12 + d23 + 0.25 * d34, 1e-9);
  EXPECT_NEAR(r.ElapsedTime.Value().Seconds(), 0.5 + 1 + 0.5, 1e-9);

  // A reference after `first`, before the track's start, or after its end: unset.
  for (double reference : {2.5, -1.0, 6.0}) {
    SCOPED_TRACE(reference);
    r = InterpolatedTrackStats(track, Nth(track, 1), Nth(track, 2), 0.5f, glo::TimeSpan_t(reference));
    EXPECT_FALSE(r.Distance.IsKnown());
    EXPECT_FALSE(r.ElapsedTime.IsKnown());
  }
  // A reference on the same leg just after the moment: the distance would be negative
  // (unset); the elapsed time becomes 0.
  r = InterpolatedTrackStats(track, Nth(track, 1), Nth(track, 2), 0.25f, glo::TimeSpan_t(1.5));
  EXPECT_FALSE(r.Distance.IsKnown());
  EXPECT_EQ(r.ElapsedTime.Value().Seconds(), 0.0);
  // `second` before `first`: no range to measure.
  r = InterpolatedTrackStats(track, Nth(track, 3), Nth(track, 1), 0.5f, glo::TimeSpan_t(0));
  EXPECT_FALSE(r.Distance.IsKnown());
}

// The summed distances and elapsed times agree bit for bit with the range statistics of
// the track and the position counts from its start, on random tracks and moments.
TEST(GdbInterpolatedStats, FastRangeSumsMatchTheRangeStatistics) {
  std::mt19937 random(20240611);
  int measured = 0;
  for (int round = 0; round < 4; ++round) {
    Track_t track;
    double north = 0;
    long time = 0;
    const int count = 250 + 300 * round;
    for (int i = 0; i < count; ++i) {
      north += std::uniform_real_distribution<double>(0, 25)(random);
      time += std::uniform_int_distribution<int>(0, 3)(random);
      Trackpoint_t p = At(std::uniform_real_distribution<double>(-5, 5)(random), north);
      if (random() % 17 != 0) p.Time.Value(glo::Time_t(kT0 + time));
      if (i > 0 && random() % 97 == 0) {
        p.NewSegment = true;
        time += 600;  // a recording pause
        p.Time.Value(glo::Time_t(kT0 + time));
      }
      track.push_back(p);
    }
    const double span = (round + 1) * 700.0;
    for (int query = 0; query < 300; ++query) {
      const std::size_t i = std::uniform_int_distribution<std::size_t>(0, count - 2)(random);
      const CIt first = Nth(track, i);
      const CIt second = first + 1;
      const float fraction = std::uniform_real_distribution<float>(0, 1)(random);
      // Mostly before `first` (its offset is about the elapsed time up to it), some after.
      // Every other query takes one of six fixed references, as the frames of a few clips
      // do: their sums continue runs kept from earlier queries (more runs than are kept).
      const auto upTo = gdb::Stats(track, track.begin(), second).ElapsedTime;
      const double limit = upTo.IsKnown() ? upTo.Value().Seconds() + 5 : span;
      const double fixed[] = {-3.0, 0.0, 2.5, span * 0.1, span * 0.25, span * 0.4};
      const glo::TimeSpan_t reference(query % 2 == 0 ? fixed[(query / 2) % 6]
                                                     : std::uniform_real_distribution<double>(-10, limit)(random));
      const InterpolatedTrackStats_t r = InterpolatedTrackStats(track, first, second, fraction, reference);

      // The plain form: counts from the start and three range statistics.
      CIt a;
      CIt b;
      float fB = 0.0f;
      gdb::PointsSurroundingTimeOffset(track, reference, a, b, fB);
      const std::size_t countA =
          a.IsEnd() ? Track_t::distance(track.begin(), track.end()) : Track_t::distance(track.begin(), a);
      const std::size_t countFirst = Track_t::distance(track.begin(), first);
      SCOPED_TRACE(testing::Message() << "round " << round << " first " << i << " reference " << reference.Seconds());
      if (countA > countFirst || b.IsEnd()) {
        EXPECT_FALSE(r.Distance.IsKnown());
        EXPECT_FALSE(r.ElapsedTime.IsKnown());
        continue;
      }
      const auto sAB = gdb::Stats(track, a, b + 1);
      const auto sA1 = gdb::Stats(track, a, first + 1);
      const auto s12 = gdb::Stats(track, first, second + 1);
      const double f = fraction;
      const double distance = s12.Distance * f + sA1.Distance - double(fB) * sAB.Distance;
      ASSERT_EQ(r.Distance.IsKnown(), !(distance < 0));
      ++measured;
      if (r.Distance.IsKnown()) {
        EXPECT_EQ(r.Distance.Value(), distance);
      }
      ASSERT_EQ(r.ElapsedTime.IsKnown(), sA1.ElapsedTime.IsKnown() && s12.ElapsedTime.IsKnown());
      if (r.ElapsedTime.IsKnown()) {
        double elapsed = f * s12.ElapsedTime.Value().Seconds() + sA1.ElapsedTime.Value().Seconds();
        if (sAB.ElapsedTime.IsKnown()) elapsed -= double(fB) * sAB.ElapsedTime.Value().Seconds();
        EXPECT_EQ(r.ElapsedTime.Value().Seconds(), elapsed < 0 ? 0.0 : elapsed);
      }
    }
  }
  // Most queries measure something (the others lie before the reference or past the end).
  EXPECT_GT(measured, 500);
}

TEST(GdbInterpolatedStats, PositionAtAnElapsedTime) {
  const Track_t track = MakeTrack({At(0, 0, 0), At(0, 100, 10), At(100, 100, 20)});
  struct Case {
    double offset;
    bool known;
    double east;
    double north;
  };
  const Case cases[] = {
      {0, true, 0, 0},     {5, true, 0, 50},  {12.5, true, 25, 100}, {10, true, 0, 100},
      {19, true, 90, 100}, {-1, false, 0, 0}, {20.5, false, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.offset);
    const glo::Optional_t<Position_t> p = gdb::InterpolatePositionFromElapsedTime(track, glo::TimeSpan_t(c.offset));
    ASSERT_EQ(p.IsKnown(), c.known);
    if (!c.known) continue;
    // On the great circle between the two points, to the semicircle.
    EXPECT_NEAR(p.Value().Lat(), c.north / kMetersPerSemiNorth, 1.5);
    EXPECT_NEAR(p.Value().Lon(), c.east / kMetersPerSemi, 1.5);
  }
  EXPECT_FALSE(gdb::InterpolatePositionFromElapsedTime(MakeTrack({At(0, 0, 0)}), glo::TimeSpan_t(0)).IsKnown());
}

}  // namespace gdbinterpolatedstatstest
