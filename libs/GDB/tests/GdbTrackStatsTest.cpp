// Running statistics of track segments: legs, folds, merges and derived values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "GDB_MovingSpeed.h"
#include "GDB_TrackSegment.h"
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

using gdb::Trackpoint_t;
using gdb::TrackSegment_t;
using Stats_t = gdb::TrackSegment_t::Stats_t;

namespace gdbtrackstatstest {

// Scale on the sphere, used directly for the expected area; lengths along the meridian use
// kMetersPerSemiNorth instead.
constexpr double kMetersPerSemi = 0.009330691929342794;
constexpr double kSemisPerRadian = 683565275.5764323;
constexpr int32_t kLat = 500000000;  // about 41.9 degrees north
constexpr int32_t kLon = 100000000;
// Base of the times in this file. Points give seconds relative to it, so only differences between
// them matter to the expected values.
constexpr long kT0 = 1600000000;
// Distances are great-circle distances corrected for the earth's flattening f. North-south
// at latitude p the meridian's radius of curvature is, to first order in f, the sphere's
// times 1 - f (2 - 3 sin^2 p): at kLat a semicircle of latitude is 0.22 % shorter than on
// the sphere.
constexpr double kFlattening = 1 / 298.257223563;
// The bracket evaluates to about 0.9978 at kLat, giving roughly 0.00931 m per semicircle. It holds
// near kLat only, so North() is accurate for short offsets from there.
const double kMetersPerSemiNorth =
    kMetersPerSemi * (1 - kFlattening * (2 - 3 * std::pow(std::sin(kLat / kSemisPerRadian), 2)));

// A trackpoint built field by field.
struct Pt {
  // Position is set by the constructor; every other field stays unknown unless its setter is
  // called, which is how the tests describe points without a time, altitude or heart rate.
  Trackpoint_t p;
  Pt(int32_t lat, int32_t lon) { p.Position = geo::Position_t(lat, lon); }
  // The setters return a reference to this object so that calls can be chained. On a temporary
  // such as North(0).t(0) that reference lasts only to the end of the full expression, so the
  // result has to be copied, not bound to a reference.
  Pt& t(long s) { p.Time.Value(glo::Time_t(kT0 + s)); return *this; }
  Pt& alt(double v) { p.Altitude.Value(v); return *this; }
  Pt& hr(unsigned char v) { p.HeartRate.Value(v); return *this; }
  Pt& speed(double v) { p.Speed.Value(v); return *this; }
  Pt& temp(double v) { p.Temperature.Value(v); return *this; }
  // Lets a Pt stand wherever a Trackpoint_t is expected, including vector initialisers. The
  // reference points into this Pt and shares its lifetime.
  operator Trackpoint_t const&() const { return p; }  // NOLINT
};

// A point `metres` north of (kLat, kLon), to the nearest semicircle.
Pt North(double metres) { return Pt(kLat + static_cast<int32_t>(std::lround(metres / kMetersPerSemiNorth)), kLon); }

// Builds the segment one push_back at a time, so its statistics are the running ones. The first
// point enters as a leg to itself, which makes its heart rate count twice; RecalcStats() places
// that degenerate leg at the last point instead.
TrackSegment_t PushedBack(std::vector<Trackpoint_t> const& points) {
  TrackSegment_t s;
  for (Trackpoint_t const& p : points) s.push_back(p);
  return s;
}

// Counts and distances of empty statistics are plain zeros, while values that need data are
// unknown rather than zero. Derived values follow: no speed and no grade, but an area of 0.
TEST(GdbTrackStats, EmptyStatistics) {
  Stats_t s;
  EXPECT_TRUE(s.Box.IsEmpty());
  EXPECT_EQ(s.Distance, 0.0);
  EXPECT_EQ(s.PointCount, 0u);
  EXPECT_FALSE(s.ElapsedTime.IsKnown());
  EXPECT_FALSE(s.FirstPoint.IsKnown());
  EXPECT_FALSE(s.AverageSpeed().IsKnown());
  EXPECT_FALSE(s.Grade().IsKnown());
  EXPECT_EQ(s.Area(), 0.0);
}

// A segment of one point holds the leg from that point to itself. Its times are therefore known
// and zero, there is no speed because no time passes, and the heart rate of 100 is added for both
// ends: sum 200, count 2, average still 100.
TEST(GdbTrackStats, OnePoint) {
  TrackSegment_t seg(North(0).t(0).hr(100));
  Stats_t const& s = seg.stats();
  EXPECT_EQ(s.PointCount, 1u);
  EXPECT_EQ(s.Distance, 0.0);
  EXPECT_EQ(s.ElapsedTime.Value().Seconds(), 0.0);
  EXPECT_EQ(s.MovingTime.Value().Seconds(), 0.0);
  EXPECT_EQ(s.StoppedTime.Value().Seconds(), 0.0);
  EXPECT_FALSE(s.MaxSpeed.IsKnown());
  EXPECT_FALSE(s.MinSpeed3D.IsKnown());
  EXPECT_EQ(s.HeartRateSum.Value(), 200u);
  EXPECT_EQ(s.HeartRateCount.Value(), 2u);
  EXPECT_EQ(s.AverageHeartRate().Value(), 100.0);
  EXPECT_EQ(s.Area(), 0.0);
  ASSERT_FALSE(s.Box.IsEmpty());
  EXPECT_EQ(s.Box.North(), kLat);
  EXPECT_EQ(s.Box.West(), kLon);
}

// Each leg's time goes wholly to moving or wholly to stopped, decided by comparing the leg's speed
// with the threshold of 0.25 m/s; a speed equal to it is moving. A speed recorded at the first
// point takes precedence over distance divided by time, even when the positions say otherwise.
TEST(GdbTrackStats, LegSpeedsAndMovingTime) {
  struct Row {
    const char* what;
    Pt a;
    Pt b;
    double speed;  // < 0: no speed
    double moving;
    double stopped;
  };
  // Reversed times are taken by magnitude, so they give the same 3 m/s as the first row. Equal
  // times give zero but known durations and no speed, which the -1 marks.
  const Row rows[] = {
      {"30 m in 10 s", North(0).t(0), North(30).t(10), 3.0, 10, 0},
      {"2 m in 10 s", North(0).t(0), North(2).t(10), 0.2, 0, 10},
      {"times equal", North(0).t(5), North(30).t(5), -1, 0, 0},
      {"times reversed", North(0).t(10), North(30).t(0), 3.0, 10, 0},
      {"recorded speed at the threshold", North(0).t(0).speed(0.25), North(0).t(10), 0.25, 10, 0},
      {"recorded speed below the threshold", North(0).t(0).speed(0.2499), North(30).t(10), 0.2499, 0, 10},
      {"the second point's speed is not used", North(0).t(0), North(30).t(10).speed(0.1), 3.0, 10, 0},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.what);
    const Stats_t s(r.a, r.b);
    // A leg counts one point, not two. The degenerate leg supplies the missing one, so a segment's
    // count equals its number of points.
    EXPECT_EQ(s.PointCount, 1u);
    EXPECT_EQ(s.MovingTime.Value().Seconds(), r.moving);
    EXPECT_EQ(s.StoppedTime.Value().Seconds(), r.stopped);
    EXPECT_EQ(s.ElapsedTime.Value().Seconds(), r.moving + r.stopped);
    if (r.speed < 0) {
      EXPECT_FALSE(s.MaxSpeed.IsKnown());
      EXPECT_FALSE(s.AverageSpeed().IsKnown());
    } else {
      // North() rounds to a whole semicircle, an error of at most about 5 mm, or 0.0005 m/s over
      // 10 s. That stays inside the tolerance of 0.001.
      EXPECT_NEAR(s.MaxSpeed.Value(), r.speed, 0.001);
      EXPECT_EQ(s.MinSpeed.Value(), s.MaxSpeed.Value());
      EXPECT_EQ(s.MaxSpeed3D.Value(), s.MaxSpeed.Value());  // no altitudes
    }
  }
  // Without both times nothing about time is known.
  const Stats_t noTime(North(0).t(0), North(30));
  // Unlike the row with equal times, a missing time leaves the durations unknown instead of zero.
  // The distance needs positions only and is still computed.
  EXPECT_FALSE(noTime.ElapsedTime.IsKnown());
  EXPECT_FALSE(noTime.MovingTime.IsKnown());
  EXPECT_FALSE(noTime.StoppedTime.IsKnown());
  EXPECT_FALSE(noTime.MaxSpeed.IsKnown());
  EXPECT_NEAR(noTime.Distance, 30.0, 0.01);
}

TEST(GdbTrackStats, SpeedsAlongTheSlope) {
  // 30 m and 40 m up in 10 s: 5 m/s along the slope.
  const Stats_t climb(North(0).t(0).alt(100), North(30).t(10).alt(140));
  EXPECT_NEAR(climb.MaxSpeed.Value(), 3.0, 0.001);
  // The 1600 is the squared rise of 40 m. The leg's own Distance is used instead of 30 so that
  // rounding in North() does not enter, which permits the tight tolerance.
  EXPECT_NEAR(climb.MaxSpeed3D.Value(), std::sqrt(climb.Distance * climb.Distance + 1600) / 10, 1e-12);
  EXPECT_NEAR(climb.MinSpeed3D.Value(), 5.0, 0.001);
  // A recorded speed of the first point stands for both, altitudes or not.
  const Stats_t recorded(North(0).t(0).alt(100).speed(7.5), North(30).t(10).alt(140));
  EXPECT_EQ(recorded.MaxSpeed.Value(), 7.5);
  EXPECT_EQ(recorded.MinSpeed.Value(), 7.5);
  EXPECT_EQ(recorded.MaxSpeed3D.Value(), 7.5);
  EXPECT_EQ(recorded.MinSpeed3D.Value(), 7.5);
}

// A grade is the rise divided by the horizontal distance, and exists only from 3 m upwards. Below
// that, extremes, sum and count stay unknown as well, so short legs do not affect them.
TEST(GdbTrackStats, GradeThreshold) {
  // North-south 321 semicircles are 2.988 m, 323 are 3.007 m (on a sphere 322 would
  // already be 3.004 m, but the flattening makes semicircles of latitude shorter here).
  const Stats_t shortLeg(Pt(kLat, kLon).alt(10), Pt(kLat + 321, kLon).alt(11));
  EXPECT_LT(shortLeg.Distance, 3.0);
  EXPECT_FALSE(shortLeg.Grade().IsKnown());
  EXPECT_FALSE(shortLeg.MaxGrade.IsKnown());
  EXPECT_FALSE(shortLeg.GradeCount.IsKnown());

  const Stats_t longLeg(Pt(kLat, kLon).alt(10), Pt(kLat + 323, kLon).alt(11));
  EXPECT_GE(longLeg.Distance, 3.0);
  // The rise is 11 - 10 = 1 m over about 3.007 m, a grade near 0.333. With one leg, the minimum,
  // maximum and sum all equal it.
  EXPECT_DOUBLE_EQ(longLeg.Grade().Value(), 1.0 / longLeg.Distance);
  EXPECT_EQ(longLeg.MaxGrade.Value(), longLeg.Grade().Value());
  EXPECT_EQ(longLeg.MinGrade.Value(), longLeg.Grade().Value());
  EXPECT_EQ(longLeg.GradeSum.Value(), longLeg.Grade().Value());
  EXPECT_EQ(longLeg.GradeCount.Value(), 1u);

  // A leg without both altitudes has none.
  EXPECT_FALSE(Stats_t(Pt(kLat, kLon).alt(10), Pt(kLat + 3000, kLon)).GradeCount.IsKnown());

  // The boundary itself: exactly 3.0 m gives a grade, 2.99 m none.
  Stats_t exact = longLeg;
  // Grade() is worked out from the current Distance at each call, so changing that field on a copy
  // is enough to probe the limit without searching for positions exactly 3 m apart.
  exact.Distance = 3.0;
  EXPECT_DOUBLE_EQ(exact.Grade().Value(), 1.0 / 3.0);
  exact.Distance = 2.99;
  EXPECT_FALSE(exact.Grade().IsKnown());
  exact.Distance = -3.0;
  // The limit applies to the magnitude of the distance, so a negative one of 3 m still yields a
  // grade.
  EXPECT_TRUE(exact.Grade().IsKnown());
}

// Extremes take in both ends of a leg regardless of their order: 30 then 20 gives a minimum of 20.
// When only one end has a value, it serves as both minimum and maximum.
TEST(GdbTrackStats, TemperaturesAndAltitudes) {
  const Stats_t both(North(0).temp(30).alt(5), North(10).temp(20).alt(7));
  EXPECT_EQ(both.MinTemperature.Value(), 20.0);
  EXPECT_EQ(both.MaxTemperature.Value(), 30.0);
  EXPECT_EQ(both.MinAltitude.Value(), 5.0);
  EXPECT_EQ(both.MaxAltitude.Value(), 7.0);
  const Stats_t first(North(0).temp(30), North(10));
  EXPECT_EQ(first.MinTemperature.Value(), 30.0);
  EXPECT_EQ(first.MaxTemperature.Value(), 30.0);
  const Stats_t second(North(0), North(10).alt(3));
  EXPECT_EQ(second.MinAltitude.Value(), 3.0);
  EXPECT_EQ(second.MaxAltitude.Value(), 3.0);
  // Ambient temperature has extremes of its own and stays unknown when no point carries it.
  EXPECT_FALSE(second.MaxAmbientTemperature.IsKnown());
}

// The averages follow the fold that produced the statistics.
TEST(GdbTrackStats, HeartRateFolds) {
  const std::vector<Trackpoint_t> points = {North(0).t(0).hr(100), North(10).t(5).hr(110), North(20).t(10).hr(120)};

  TrackSegment_t back = PushedBack(points);
  // The legs are 100+100, 100+110 and 110+120, so the sum is 200 + 210 + 230 = 640 over 6 values.
  EXPECT_EQ(back.stats().HeartRateSum.Value(), 640u);
  EXPECT_EQ(back.stats().HeartRateCount.Value(), 6u);
  // 640 / 6 is 106.67; the average drops the fraction and does not round.
  EXPECT_EQ(back.stats().AverageHeartRate().Value(), 106.0);
  EXPECT_EQ(back.stats().MinHeartRate.Value(), 100);
  EXPECT_EQ(back.stats().MaxHeartRate.Value(), 120);

  back.RecalcStats();
  // After recalculation the legs are 100+110, 110+120 and 120+120, so the last point is the one
  // counted twice: 210 + 230 + 240 = 680, and 680 / 6 = 113.33 becomes 113.
  EXPECT_EQ(back.stats().HeartRateSum.Value(), 680u);
  EXPECT_EQ(back.stats().AverageHeartRate().Value(), 113.0);

  TrackSegment_t front;
  // Pushing to the front in reverse order yields the same point sequence. The first point pushed
  // is the last of the track, so the leg to itself sits there, as after RecalcStats().
  for (auto p = points.rbegin(); p != points.rend(); ++p) front.push_front(*p);
  EXPECT_EQ(front.stats().HeartRateSum.Value(), 680u);  // the leg of 120 to itself
  EXPECT_EQ(front.stats().AverageHeartRate().Value(), 113.0);

  // Every other fold keeps distance, time and count.
  for (TrackSegment_t const* s : {&back, &front}) {
    EXPECT_EQ(s->stats().PointCount, 3u);
    EXPECT_DOUBLE_EQ(s->stats().Distance, PushedBack(points).stats().Distance);
    EXPECT_EQ(s->stats().ElapsedTime.Value().Seconds(), 10.0);
    EXPECT_TRUE(s->stats().FirstPoint.Value() == points.front());
    EXPECT_TRUE(s->stats().LastPoint.Value() == points.back());
  }
}

// The area is that of the closed outline, although the four points do not return to the start. It
// is positive whichever way the outline runs, and does not depend on which end the points were
// added to or where the degenerate leg sits.
TEST(GdbTrackStats, AreaInBothDirections) {
  constexpr int32_t side = 10000;
  const std::vector<Trackpoint_t> square = {Pt(kLat, kLon), Pt(kLat, kLon + side), Pt(kLat + side, kLon + side),
                                            Pt(kLat + side, kLon)};
  const int32_t middle = kLat + side / 2;
  // East-west sides shrink with the cosine of the latitude, taken at the middle of the square. The
  // plain spherical scale applies in both directions here, without the flattening. The result is
  // about 6,480 square metres.
  const double expected = double(side) * side * std::cos(middle / kSemisPerRadian) * kMetersPerSemi * kMetersPerSemi;

  const double forward = PushedBack(square).stats().Area();
  const double backward = PushedBack({square.rbegin(), square.rend()}).stats().Area();
  EXPECT_GT(forward, 0.0);
  EXPECT_NEAR(forward, expected, expected * 1e-9);
  EXPECT_NEAR(backward, expected, expected * 1e-9);

  TrackSegment_t front;
  for (auto p = square.rbegin(); p != square.rend(); ++p) front.push_front(*p);
  EXPECT_NEAR(front.stats().Area(), expected, expected * 1e-9);
  TrackSegment_t recalculated = PushedBack(square);
  recalculated.RecalcStats();
  EXPECT_NEAR(recalculated.stats().Area(), expected, expected * 1e-9);

  // A single leg encloses nothing.
  EXPECT_EQ(Stats_t(square[0], square[2]).Area(), 0.0);
  // The segment also holds the first point's leg to itself, and that must not add any area either.
  EXPECT_EQ(PushedBack({square[0], square[2]}).stats().Area(), 0.0);
}

// Stats() takes a half-open range, as the standard algorithms do, whereas CalcStats() with an end
// before the segment's end also reads the point that end refers to. Mixing up the two conventions
// shifts the result by one leg.
TEST(GdbTrackStats, RangeStatistics) {
  const std::vector<Trackpoint_t> points = {North(0).t(0).hr(90), North(10).t(10).hr(100), North(20).t(20).hr(110),
                                            North(30).t(30).hr(120)};
  TrackSegment_t seg = PushedBack(points);
  auto second = std::next(seg.begin());

  // One point of several: counted, nothing else.
  const Stats_t one = seg.Stats(second, std::next(second));
  // No leg to itself is made here, in contrast to a segment of one point. That is why time and
  // heart rate are unknown rather than zero and doubled.
  EXPECT_EQ(one.PointCount, 1u);
  EXPECT_TRUE(one.Box.IsEmpty());
  EXPECT_EQ(one.Distance, 0.0);
  EXPECT_FALSE(one.ElapsedTime.IsKnown());
  EXPECT_FALSE(one.HeartRateSum.IsKnown());
  EXPECT_FALSE(one.FirstPoint.IsKnown());

  // Points 2 and 3: their one leg, both counted.
  const Stats_t two = seg.Stats(second, std::next(second, 2));
  // The single leg counts one point and the last point of the range is added to it. The heart
  // rates are those of the leg alone, 100 + 110 = 210.
  EXPECT_EQ(two.PointCount, 2u);
  EXPECT_EQ(two.ElapsedTime.Value().Seconds(), 10.0);
  EXPECT_EQ(two.HeartRateSum.Value(), 210u);
  EXPECT_TRUE(two.LastPoint.Value() == points[2]);

  // From the second point to the end: legs up to the last point, no leg to itself.
  const Stats_t tail = seg.Stats(second, seg.end());
  EXPECT_EQ(tail.PointCount, 3u);
  // Two legs, 100+110 and 110+120, give 210 + 230 = 440. A fold with the last point's leg to
  // itself would add another 240.
  EXPECT_EQ(tail.HeartRateSum.Value(), 440u);

  // The whole segment is its running statistics; an empty range is empty.
  EXPECT_EQ(seg.Stats(seg.begin(), seg.end()).HeartRateSum.Value(), seg.stats().HeartRateSum.Value());
  EXPECT_EQ(seg.Stats(second, second).PointCount, 0u);

  // CalcStats ending before the end counts the point it ends at.
  const Stats_t calc = seg.CalcStats(seg.begin(), second);
  // Both points count and their heart rates add up to 90 + 100 = 190, although the iterator passed
  // as the end refers to the second one.
  EXPECT_EQ(calc.PointCount, 2u);
  EXPECT_EQ(calc.HeartRateSum.Value(), 190u);
}

TEST(GdbTrackStats, Merges) {
  // Unset extremes merged into empty statistics stay unset.
  Stats_t empty;
  // Adding must keep unknown values unknown: treating them as zero would invent an altitude or a
  // heart rate of 0. Distance and point count have no unknown state and simply add.
  empty += Stats_t(North(0), North(10));
  EXPECT_FALSE(empty.MaxAltitude.IsKnown());
  EXPECT_FALSE(empty.HeartRateSum.IsKnown());
  EXPECT_FALSE(empty.ElapsedTime.IsKnown());
  EXPECT_EQ(empty.PointCount, 1u);
  EXPECT_FALSE(empty.FirstPoint.IsKnown());  // the merge leaves the ends alone

  // Merged into statistics with unset extremes, the other's are copied.
  Stats_t noValues(North(0), North(10));
  // An unknown value on the left takes over the known one from the right, so the elapsed time
  // becomes 20 s even though the left leg has no times at all.
  noValues += Stats_t(North(10).t(0).alt(4).hr(80).temp(9), North(20).t(20).alt(6).hr(90).temp(11));
  EXPECT_EQ(noValues.MinAltitude.Value(), 4.0);
  EXPECT_EQ(noValues.MaxAltitude.Value(), 6.0);
  EXPECT_EQ(noValues.HeartRateSum.Value(), 170u);
  EXPECT_EQ(noValues.HeartRateCount.Value(), 2u);
  EXPECT_EQ(noValues.MaxTemperature.Value(), 11.0);
  EXPECT_EQ(noValues.ElapsedTime.Value().Seconds(), 20.0);
  EXPECT_EQ(noValues.PointCount, 2u);
  EXPECT_NEAR(noValues.Distance, 20.0, 0.01);

  // Set on both sides: sums add, extremes widen.
  Stats_t both(North(0).t(0).hr(100), North(10).t(10).hr(150));
  both += Stats_t(North(10).t(10).hr(150), North(20).t(30).hr(60));
  // The shared point belongs to both legs and is counted in each: (100 + 150) + (150 + 60) = 460
  // over 4 values.
  EXPECT_EQ(both.HeartRateSum.Value(), 460u);
  EXPECT_EQ(both.HeartRateCount.Value(), 4u);
  EXPECT_EQ(both.MaxHeartRate.Value(), 150);
  EXPECT_EQ(both.MinHeartRate.Value(), 60);
  EXPECT_EQ(both.ElapsedTime.Value().Seconds(), 30.0);
  ASSERT_FALSE(both.Box.IsEmpty());
  EXPECT_EQ(both.Box.South(), kLat);
  EXPECT_EQ(both.Box.North(), North(20).p.Position.Lat());
}

TEST(GdbTrackStats, EditsRecomputeTheStatistics) {
  const std::vector<Trackpoint_t> points = {North(0).t(0).hr(90), North(10).t(10).hr(100), North(20).t(20).hr(110),
                                            North(30).t(30).hr(120)};
  // Compares a segment's statistics with those of a new one built from the same points. Edits
  // recompute from scratch, so the heart rate sums match as well as the distances. An empty
  // segment has no heart rate sum to read, hence the guard.
  auto expectRecomputed = [](TrackSegment_t const& s) {
    TrackSegment_t copy(s.begin(), s.end());
    EXPECT_EQ(s.stats().PointCount, s.size());
    EXPECT_DOUBLE_EQ(s.stats().Distance, copy.stats().Distance);
    if (!s.empty()) {
      EXPECT_EQ(s.stats().HeartRateSum.Value(), copy.stats().HeartRateSum.Value());
    }
  };

  TrackSegment_t seg = PushedBack(points);
  // The new point goes before the second one and the returned iterator refers to it. The iterator
  // is used again further down, so it has to survive the empty erase in between.
  auto inserted = seg.insert(std::next(seg.begin()), North(5).t(5).hr(200));
  EXPECT_EQ(inserted->HeartRate.Value(), 200);
  // Recomputed: the first point once, inner points twice, the last three times.
  EXPECT_EQ(seg.stats().HeartRateSum.Value(), 90u + 2 * (200 + 100 + 110) + 3 * 120);
  expectRecomputed(seg);

  EXPECT_EQ(seg.erase(seg.begin(), seg.begin()), seg.begin());  // nothing to erase
  seg.erase(inserted);
  EXPECT_EQ(seg.stats().HeartRateSum.Value(), 90u + 2 * (100 + 110) + 3 * 120);
  expectRecomputed(seg);

  seg.pop_front();
  EXPECT_EQ(seg.stats().PointCount, 3u);
  expectRecomputed(seg);

  TrackSegment_t other = PushedBack({North(100).t(100).hr(70), North(110).t(110).hr(75)});
  // Splicing moves the points, so both segments change. The source ends up empty with its
  // statistics reset to the unknown state, not to leftover sums.
  seg.splice(seg.end(), other, other.begin(), other.end());
  EXPECT_EQ(seg.size(), 5u);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(other.stats().PointCount, 0u);
  EXPECT_FALSE(other.stats().HeartRateSum.IsKnown());
  expectRecomputed(seg);

  TrackSegment_t none;
  // Removing from an empty segment and erasing at end() do nothing here, whereas a standard list
  // leaves both undefined.
  none.pop_front();  // nothing to remove
  EXPECT_EQ(none.erase(none.end()), none.end());
  EXPECT_EQ(none.stats().PointCount, 0u);
}

// equal() demands the same points, while FuzzyEquals() accepts small differences in position: 300
// semicircles are about 2.8 m to the north. Neither accepts a different number of points.
TEST(GdbTrackStats, SegmentComparisons) {
  const std::vector<Trackpoint_t> points = {North(0).t(0), North(10).t(10)};
  TrackSegment_t a = PushedBack(points);
  TrackSegment_t b = PushedBack(points);
  EXPECT_TRUE(a.equal(b));
  EXPECT_TRUE(a.FuzzyEquals(b));
  TrackSegment_t moved = PushedBack({Pt(kLat + 300, kLon - 300).t(0), points[1]});
  EXPECT_FALSE(a.equal(moved));
  EXPECT_TRUE(a.FuzzyEquals(moved));
  TrackSegment_t shorter = PushedBack({points[0]});
  EXPECT_FALSE(a.equal(shorter));
  EXPECT_FALSE(a.FuzzyEquals(shorter));
}

// The threshold comes from the installed source, read once; this runs in a fresh process.
TEST(GdbTrackStatsDeathTest, ThresholdFromTheSettings) {
  // The threadsafe style runs the binary again for the child process, so no earlier test can have
  // read the threshold there. A plain fork would inherit a value already read in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The recorded 0.5 m/s is below 1.0, so the 10 s are stopped time. Had the second source taken
  // effect, 0.5 would exceed 0.1 and the second leg would be moving. The exit code carries the
  // outcome because failed expectations in the child are not seen by the parent.
  EXPECT_EXIT(
      {
        gdb::SetMovingSpeedThresholdSource([] { return 1.0; });
        const Stats_t leg(North(0).t(0).speed(0.5), North(5).t(10));
        gdb::SetMovingSpeedThresholdSource([] { return 0.1; });  // too late: read once
        const Stats_t again(North(0).t(0).speed(0.5), North(5).t(10));
        std::exit(leg.StoppedTime.Value().Seconds() == 10 && again.StoppedTime.Value().Seconds() == 10 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(gdb::gcDefaultMovingSpeedThreshold, 0.25);
}

// ---- Agreement with an independent computation ----

using Values_t = std::map<std::string, glo::Optional_t<double>>;

// Turns an optional number into an optional double and keeps unknown as unknown. It also makes an
// unsigned char heart rate print as a number instead of a character.
template <class T>
glo::Optional_t<double> D(glo::Optional_t<T> const& v) {
  glo::Optional_t<double> d;
  if (v.IsKnown()) d.Value(static_cast<double>(v.Value()));
  return d;
}

// A time span has to be read through Seconds(); as a non-template, this overload is preferred to
// the template above.
glo::Optional_t<double> D(glo::Optional_t<glo::TimeSpan_t> const& v) {
  glo::Optional_t<double> d;
  if (v.IsKnown()) d.Value(v.Value().Seconds());
  return d;
}

// Puts the statistics under the names the script prints, so they can be compared in one loop. A
// name changed or added here needs the same change in the script, since both unmatched names and a
// differing count fail the test.
Values_t Flatten(Stats_t const& s) {
  Values_t v;
  v["points"] = static_cast<double>(s.PointCount);
  v["distance"] = s.Distance;
  v["elapsed"] = D(s.ElapsedTime);
  v["moving"] = D(s.MovingTime);
  v["stopped"] = D(s.StoppedTime);
  v["maxspeed"] = s.MaxSpeed;
  v["minspeed"] = s.MinSpeed;
  v["maxspeed3d"] = s.MaxSpeed3D;
  v["minspeed3d"] = s.MinSpeed3D;
  v["maxalt"] = s.MaxAltitude;
  v["minalt"] = s.MinAltitude;
  v["maxhr"] = D(s.MaxHeartRate);
  v["minhr"] = D(s.MinHeartRate);
  v["sumhr"] = D(s.HeartRateSum);
  v["counthr"] = D(s.HeartRateCount);
  v["maxcad"] = D(s.MaxCadence);
  v["mincad"] = D(s.MinCadence);
  v["sumcad"] = D(s.CadenceSum);
  v["countcad"] = D(s.CadenceCount);
  v["maxap"] = s.MaxAmbientPressure;
  v["minap"] = s.MinAmbientPressure;
  v["sumap"] = s.AmbientPressureSum;
  v["countap"] = D(s.AmbientPressureCount);
  v["maxbp"] = s.MaxBarometricPressure;
  v["minbp"] = s.MinBarometricPressure;
  v["sumbp"] = s.BarometricPressureSum;
  v["countbp"] = D(s.BarometricPressureCount);
  v["maxpower"] = D(s.MaxPower);
  v["minpower"] = D(s.MinPower);
  v["sumpower"] = D(s.PowerSum);
  v["countpower"] = D(s.PowerCount);
  v["maxtemp"] = s.MaxTemperature;
  v["mintemp"] = s.MinTemperature;
  v["maxamb"] = s.MaxAmbientTemperature;
  v["minamb"] = s.MinAmbientTemperature;
  v["maxwater"] = s.MaxWaterTemperature;
  v["minwater"] = s.MinWaterTemperature;
  v["avghr"] = s.AverageHeartRate();
  v["avgcad"] = s.AverageCadence();
  v["avgap"] = s.AverageAmbientPressure();
  v["avgbp"] = s.AverageBarometricPressure();
  v["avgpower"] = s.AveragePower();
  v["maxgrade"] = s.MaxGrade;
  v["mingrade"] = s.MinGrade;
  v["sumgrade"] = s.GradeSum;
  v["countgrade"] = D(s.GradeCount);
  v["avgspeed"] = s.AverageSpeed();
  v["movingspeed"] = s.MovingSpeed();
  v["grade"] = s.Grade();
  // The edges are left out for an empty box, which would also make the map smaller. The final
  // count in the comparison therefore relies on all three boxes being filled.
  if (!s.Box.IsEmpty()) {
    v["north"] = static_cast<double>(s.Box.North());
    v["south"] = static_cast<double>(s.Box.South());
    v["east"] = static_cast<double>(s.Box.East());
    v["west"] = static_cast<double>(s.Box.West());
  }
  v["area"] = s.Area();
  return v;
}

// A 1,000-point run from a fixed seed: walking and standing legs, pauses, repeated times,
// points without a time, and every optional value now present, now absent.
std::vector<Trackpoint_t> GeneratedRun() {
  std::mt19937 rng(20240611);
  // The modulo is used on the raw generator output because the standard fixes the sequence of
  // mt19937 but not the results of its distributions. The run depends on the order of these calls:
  // adding or removing one changes everything after it.
  auto r = [&rng](uint32_t n) { return rng() % n; };
  std::vector<Trackpoint_t> run;
  int32_t lat = kLat;
  int32_t lon = kLon;
  long t = 0;
  double alt = 300.0;
  for (int i = 0; i < 1000; ++i) {
    Trackpoint_t p;
    p.Position = geo::Position_t(lat, lon);
    if (r(50) != 0) p.Time.Value(glo::Time_t(kT0 + t));
    if (r(15) != 0) p.Altitude.Value(alt);
    if (r(7) != 0) p.HeartRate.Value(static_cast<unsigned char>(60 + r(140)));
    if (r(3) != 0) p.Cadence.Value(static_cast<unsigned char>(50 + r(60)));
    if (r(12) == 0) p.Speed.Value(r(1000) / 100.0);
    if (i % 97 == 0) p.Speed.Value(0.25);  // exactly the moving speed: moving
    // These fixed speeds override a random one. At i = 0 both conditions hold and this later line
    // wins; within 1,000 points they do not coincide again.
    if (i % 89 == 0) p.Speed.Value(0.2499);
    if (r(4) != 0) p.Temperature.Value(15 + r(200) / 10.0);
    if (r(2) != 0) p.AmbientTemperature.Value(5 + r(300) / 10.0);
    if (r(5) == 0) p.WaterTemperature.Value(10 + r(100) / 10.0);
    if (r(3) != 0) p.AmbientPressure.Value(1000 + r(500) / 10.0);
    if (r(3) != 0) p.BarometricPressure.Value(990 + r(500) / 10.0);
    if (r(2) != 0) p.Power.Value(static_cast<unsigned short>(r(600)));
    run.push_back(p);

    if (r(5) == 0) {  // standing: well under the moving speed
      // The cast comes before the subtraction because r() is unsigned and 0 - 5 would wrap round.
      // The step is -5 to 5 semicircles, under 5 cm northward or southward.
      lat += static_cast<int32_t>(r(11)) - 5;
      lon += static_cast<int32_t>(r(11)) - 5;
    } else {
      // Latitude steps run from -300 to 1100 and so drift north, while longitude steps are
      // symmetric around zero.
      lat += static_cast<int32_t>(r(1401)) - 300;
      lon += static_cast<int32_t>(r(1401)) - 700;
    }
    // The clock advances even when the point just stored has no time: usually by 1 s, sometimes by
    // 5 s as a pause, and sometimes not at all, which gives a leg without a speed.
    t += r(20) == 0 ? 0 : r(25) == 0 ? 5 : 1;
    alt += (static_cast<int>(r(41)) - 20) / 10.0;
  }
  return run;
}

// Seventeen significant digits identify a double exactly, so the script computes with the same
// inputs and formatting adds no difference. A dash stands for an unknown value.
std::string Field(glo::Optional_t<double> const& v) {
  if (!v.IsKnown()) return "-";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v.Value());
  return text;
}

std::string Field(long v) { return std::to_string(v); }

TEST(GdbTrackStats, AgreesWithIndependentScript) {
  const std::vector<Trackpoint_t> run = GeneratedRun();
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/gdb_track_run_XXXXXX";
  // mkstemp() replaces the six X characters in place, so path holds the real name afterwards. It
  // also creates the file, and the descriptor is closed because the stream below opens it by name.
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The surrounding block closes the stream, which flushes the file before the script reads it.
    std::ofstream out(path);
    for (Trackpoint_t const& p : run) {
      // One line per point with 13 fields separated by spaces. Their order is a contract with the
      // script, and an unknown value still takes its place as a dash.
      out << p.Position.Lat() << ' ' << p.Position.Lon() << ' '
          << (p.Time.IsKnown() ? Field(p.Time.Value().Seconds()) : "-") << ' ' << Field(p.Altitude)
          << ' ' << Field(D(p.HeartRate)) << ' ' << Field(D(p.Cadence)) << ' ' << Field(p.Speed) << ' '
          << Field(p.Temperature) << ' ' << Field(p.AmbientTemperature) << ' ' << Field(p.WaterTemperature) << ' '
          << Field(p.AmbientPressure) << ' ' << Field(p.BarometricPressure) << ' ' << Field(D(p.Power)) << '\n';
    }
  }
  constexpr int kFirst = 100;
  constexpr int kLast = 600;
  const std::vector<std::string> command = {"python3", tlx::test::SourceDir() + "/libs/GDB/tests/track_stats.py",
                                            path, std::to_string(kFirst), std::to_string(kLast)};
  int status = -1;
  const std::string output = tlx::test::SpawnOutput(command, &status);
  // Removed before the status is checked, because a failing ASSERT leaves the function at once and
  // would keep the file behind.
  std::remove(path.c_str());
  ASSERT_EQ(status, 0) << command[1];
  std::map<std::string, std::string> script;
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    const auto space = text.find(' ');
    if (space == std::string::npos) continue;
    // Splits at the first space and cuts trailing carriage returns. For "recalc.points 1000\r" the
    // space is at 13 and the last kept character at 17, so 4 characters remain.
    script[text.substr(0, space)] = text.substr(space + 1, text.find_last_not_of('\r') - space);
  }

  TrackSegment_t pushed = PushedBack(run);
  // Recalculates a copy, since pushed must keep its running fold for the comparison and for the
  // range taken from it.
  TrackSegment_t recalc = pushed;
  recalc.RecalcStats();
  const Stats_t range = pushed.Stats(std::next(pushed.begin(), kFirst), std::next(pushed.begin(), kLast));
  const std::map<std::string, Values_t> ours = {
      {"pushback", Flatten(pushed.stats())}, {"recalc", Flatten(recalc.stats())}, {"range", Flatten(range)}};

  // The two folds differ only in where the degenerate leg sits.
  EXPECT_NE(ours.at("pushback").at("sumhr").Value(), ours.at("recalc").at("sumhr").Value());

  std::size_t compared = 0;
  for (auto const& [key, text] : script) {
    // Keys have the form fold.name, and the part before the dot selects one of the three sets
    // above.
    const std::string run = key.substr(0, key.find('.'));
    const std::string name = key.substr(key.find('.') + 1);
    ASSERT_TRUE(ours.count(run)) << key;
    auto found = ours.at(run).find(name);
    ASSERT_NE(found, ours.at(run).end()) << key;
    glo::Optional_t<double> const& mine = found->second;
    if (text == "none") {
      EXPECT_FALSE(mine.IsKnown()) << key;
    } else {
      ASSERT_TRUE(mine.IsKnown()) << key;
      const double expected = std::stod(text);
      // The tolerance is relative, with an absolute floor of 1e-8. For most values the floor
      // governs up to a magnitude of 10; for the area only up to 0.01.
      const double tolerance = name == "area" ? 1e-6 : 1e-9;
      // The two computations of a leg's length agree to about 1e-9 m, whatever its length:
      // the difference of two reduced latitudes keeps about 16 digits of the radius. That
      // shows relative to the speeds of legs a few centimetres long, not to anything else.
      EXPECT_NEAR(mine.Value(), expected, std::max(1e-8, std::fabs(expected) * tolerance)) << key;
    }
    ++compared;
  }
  // Every script key was found among ours and map keys are unique, so an equal count means that no
  // value of ours went unchecked.
  EXPECT_EQ(compared, 3 * ours.at("pushback").size());
  // The run exercises what it should: stopped legs, grades, pauses and recorded speeds.
  EXPECT_GT(ours.at("recalc").at("stopped").Value(), 0.0);
  // Without enough legs of at least 3 m with both altitudes, the grade values would agree without
  // testing much.
  EXPECT_GT(ours.at("recalc").at("countgrade").Value(), 100.0);
  EXPECT_GT(ours.at("recalc").at("area").Value(), 0.0);
}

}  // namespace gdbtrackstatstest
