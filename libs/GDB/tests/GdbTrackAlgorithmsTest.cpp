// Track algorithms: time-offset searches, range statistics, ascent and descent, circle
// and position searches, Douglas-Peucker thinning.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "GDB_LegSpeeds.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"

using geo::Position_t;
using geo::Circle_t;
using gdb::Track_t;
using gdb::Trackpoint_t;
using CIt = Track_t::const_iterator;
using It = Track_t::iterator;
using Stats_t = gdb::TrackSegment_t::Stats_t;

namespace gdbtrackalgorithmstest {

constexpr double kMetersPerSemi = 0.009330691929342794;
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int32_t kLat = 0;  // on the equator a longitude semicircle is kMetersPerSemi metres
constexpr int32_t kLon = 100000000;
constexpr long kT0 = 1600000000;

int32_t Semis(double metres) { return static_cast<int32_t>(std::lround(metres / kMetersPerSemi)); }

// A circle of a radius in metres, rounded to whole semicircles.
Circle_t Circle(Position_t const& centre, double metres) {
  return Circle_t(centre, geo::Semidiff_t(static_cast<uint32_t>(Semis(metres))));
}

// A point `east` metres east and `north` metres north of (kLat, kLon).
Trackpoint_t At(double east, double north) {
  Trackpoint_t p;
  p.Position = Position_t(kLat + Semis(north), kLon + Semis(east));
  return p;
}
Trackpoint_t At(double east, double north, long seconds) {
  Trackpoint_t p = At(east, north);
  p.Time = glo::Time_t(kT0 + seconds);
  return p;
}

// A straight line east, one point every `step` metres and every second.
Track_t Line(std::size_t n, double step = 10.0) {
  Track_t track;
  for (std::size_t i = 0; i < n; ++i) track.push_back(At(step * static_cast<double>(i), 0, static_cast<long>(i)));
  track.RecalcStats();
  return track;
}

std::vector<Position_t> Positions(Track_t const& track) {
  std::vector<Position_t> result;
  for (Trackpoint_t const& p : track) result.push_back(p.Position);
  return result;
}

bool SamePositions(std::vector<Position_t> const& a, std::vector<Position_t> const& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](Position_t const& x, Position_t const& y) { return x.Equals(y); });
}

std::size_t IndexOf(Track_t const& track, CIt it) { return Track_t::distance(track.begin(), it); }

struct Surrounding {
  CIt before;
  CIt after;
  float fraction = -7.0f;
};
Surrounding Around(Track_t const& track, double offset) {
  Surrounding s;
  gdb::PointsSurroundingTimeOffset(track, glo::TimeSpan_t(offset), s.before, s.after, s.fraction);
  return s;
}

// The literal recursive thinning step, as a reference for the iterative one.
gdb::DouglasResult_t RecursiveReference(Track_t& track, It first, It& last, double posTol, double altTol,
                                        double speedTol) {
  gdb::DouglasResult_t result;
  if (first == last || first + 1 == last) return result;
  CIt split;
  const gdb::Deviation_t dev = gdb::CalcMaxDistanceFromLine(track, first, last, split);
  const bool p = dev.Position > posTol;
  const bool a = dev.Altitude > altTol;
  const bool s = dev.Speed > speedTol;
  if (p || a || s) {
    It splitIt = first;
    while (CIt(splitIt) != split) ++splitIt;
    const gdb::DouglasResult_t left = RecursiveReference(track, first, splitIt, posTol, altTol, speedTol);
    const gdb::DouglasResult_t right = RecursiveReference(track, splitIt, last, posTol, altTol, speedTol);
    if (p) result.MinPosition = std::min({dev.Position, left.MinPosition, right.MinPosition});
    if (a) result.MinAltitude = std::min({dev.Altitude, left.MinAltitude, right.MinAltitude});
    if (s) result.MinSpeed = std::min({dev.Speed, left.MinSpeed, right.MinSpeed});
    result.Kept = left.Kept + right.Kept + 1;
    return result;
  }
  last = track.ErasePoints(first + 1, last);
  return result;
}

// A zigzag whose deviation from every chord is largest next to the chord's end, so that
// each stretch splits off a single point: the thinning nests as deep as the track is long.
Track_t Zigzag(std::size_t n) {
  Track_t track;
  for (std::size_t i = 0; i < n; ++i) {
    const double amplitude = (i % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(i);
    track.push_back(At(2.0 * static_cast<double>(i), amplitude));
  }
  track.RecalcStats();
  return track;
}

// Runs f on a thread with a small stack.
template <class F>
void OnSmallStack(std::size_t stackBytes, F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<F*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// ---- Time offsets ----

TEST(GdbTrackAlgorithms, SurroundingOffsetsOnOneSegment) {
  Track_t track;
  for (long i = 0; i < 6; ++i) track.push_back(At(10.0 * i, 0, 10 * i));
  track.RecalcStats();
  struct Case {
    double offset;
    long before;  // index, -1 for end()
    long after;
    float fraction;  // -7 means unchanged
  } const cases[] = {
      {20.0, 2, 3, 0.0f},   // exactly on the third point
      {25.0, 2, 3, 0.5f},   // halfway between the third and the fourth
      {0.0, 0, 1, 0.0f},    // on the first point
      {47.5, 4, 5, 0.75f},  // within the last leg
      {-1.0, -1, 0, -7.0f}, // before the first point
      {60.0, -1, -1, -7.0f},// past the last point
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.offset);
    const Surrounding s = Around(track, c.offset);
    if (c.before < 0) {
      EXPECT_TRUE(s.before.IsEnd());
    } else {
      ASSERT_FALSE(s.before.IsEnd());
      EXPECT_EQ(IndexOf(track, s.before), static_cast<std::size_t>(c.before));
    }
    if (c.after < 0) {
      EXPECT_TRUE(s.after.IsEnd());
    } else {
      ASSERT_FALSE(s.after.IsEnd());
      EXPECT_EQ(IndexOf(track, s.after), static_cast<std::size_t>(c.after));
    }
    EXPECT_FLOAT_EQ(s.fraction, c.fraction);
  }
  // Within the match tolerance of the last point: the last leg at fraction 1.
  const Surrounding last = Around(track, 50.0 - 0.00005);
  ASSERT_FALSE(last.before.IsEnd());
  ASSERT_FALSE(last.after.IsEnd());
  EXPECT_EQ(IndexOf(track, last.before), 4u);
  EXPECT_EQ(IndexOf(track, last.after), 5u);
  EXPECT_FLOAT_EQ(last.fraction, 1.0f);
  // A track of one point has no surrounding points.
  Track_t one;
  one.push_back(At(0, 0, 0));
  const Surrounding none = Around(one, 0.0);
  EXPECT_TRUE(none.before.IsEnd());
  EXPECT_TRUE(none.after.IsEnd());
}

TEST(GdbTrackAlgorithms, PauseBetweenRecordingSegmentsDropsOutPauseWithinOneStays) {
  // Points 0-4 every second; a 1000 s pause inside the recording; points 5-9; then the
  // recording stops for 5000 s and a new recording segment holds points 10-14.
  Track_t track;
  long t = 0;
  for (int i = 0; i < 15; ++i) {
    Trackpoint_t p = At(5.0 * i, 0, t);
    if (i == 10) p.NewSegment = true;
    track.push_back(p);
    t += i == 4 ? 1000 : i == 9 ? 5000 : 1;
  }
  track.RecalcStats();
  ASSERT_EQ(track.Segments().size(), 2u);
  // The offsets: points 0-4 at 0-4, point 5 at 1004 (the pause inside is kept), point 9
  // at 1008, point 10 at 1008 (the pause between recordings is gone), point 14 at 1012.
  glo::TimeSpan_t pointOffset;
  CIt p = gdb::PointAtOrGreaterThanTimeOffset(track, glo::TimeSpan_t(500.0), pointOffset);
  ASSERT_FALSE(p.IsEnd());
  EXPECT_EQ(IndexOf(track, p), 5u);
  EXPECT_DOUBLE_EQ(pointOffset.Seconds(), 1004.0);
  p = gdb::PointAtOrLessThanTimeOffset(track, glo::TimeSpan_t(500.0), pointOffset);
  EXPECT_EQ(IndexOf(track, p), 4u);
  EXPECT_DOUBLE_EQ(pointOffset.Seconds(), 4.0);
  // Within the pause: interpolated across it.
  Surrounding s = Around(track, 504.0);
  EXPECT_EQ(IndexOf(track, s.before), 4u);
  EXPECT_EQ(IndexOf(track, s.after), 5u);
  EXPECT_FLOAT_EQ(s.fraction, 0.5f);
  // Across the recording break no time passes.
  s = Around(track, 1008.5);
  EXPECT_EQ(IndexOf(track, s.before), 10u);
  EXPECT_EQ(IndexOf(track, s.after), 11u);
  EXPECT_FLOAT_EQ(s.fraction, 0.5f);
  p = gdb::PointAtOrGreaterThanTimeOffset(track, glo::TimeSpan_t(1012.0), pointOffset);
  EXPECT_TRUE(p.IsEnd());
  p = gdb::PointAtOrGreaterThanTimeOffset(track, glo::TimeSpan_t(1011.0), pointOffset);
  EXPECT_EQ(IndexOf(track, p), 13u);
  EXPECT_DOUBLE_EQ(pointOffset.Seconds(), 1011.0);
  EXPECT_TRUE(gdb::PointAtOrLessThanTimeOffset(track, glo::TimeSpan_t(-0.5)).IsEnd());
}

TEST(GdbTrackAlgorithms, OffsetOfPointInSecondStorageSegment) {
  // Storage segments of 100 and 60 points: the second starts a recording segment after
  // a 1000 s break.
  Track_t track;
  for (int i = 0; i < 160; ++i) {
    Trackpoint_t p = At(3.0 * i, 0, i < 100 ? i : 1000 + i);
    if (i == 100) p.NewSegment = true;
    track.push_back(p);
  }
  track.RecalcStats();
  ASSERT_EQ(track.Segments().size(), 2u);
  ASSERT_EQ(track.Segments().front().size(), 100u);
  const double elapsed = track.Segments().front().stats().ElapsedTime.Value().Seconds();
  EXPECT_DOUBLE_EQ(elapsed, 99.0);
  // The 150th point: the first segment's elapsed time plus the time since the first point
  // of its own segment.
  const double expected = elapsed + 49.0;
  glo::TimeSpan_t pointOffset;
  CIt p = gdb::PointAtOrGreaterThanTimeOffset(track, glo::TimeSpan_t(expected), pointOffset);
  EXPECT_EQ(IndexOf(track, p), 149u);
  EXPECT_DOUBLE_EQ(pointOffset.Seconds(), expected);
  p = gdb::PointAtOrLessThanTimeOffset(track, glo::TimeSpan_t(expected), pointOffset);
  EXPECT_EQ(IndexOf(track, p), 149u);
}

TEST(GdbTrackAlgorithms, OffsetOnStorageSegmentBoundaryFindsThatPoint) {
  // 250 points every second in storage segments led by overlap copies: an offset on the
  // last point of a storage segment lies on that point, not on the one after it.
  Track_t track = Line(250);
  ASSERT_EQ(track.Segments().size(), 3u);
  for (double offset : {99.0, 198.0, 98.5, 99.25}) {
    SCOPED_TRACE(offset);
    const Surrounding s = Around(track, offset);
    ASSERT_FALSE(s.before.IsEnd());
    ASSERT_FALSE(s.after.IsEnd());
    const auto whole = static_cast<std::size_t>(std::floor(offset));
    EXPECT_EQ(IndexOf(track, s.before), whole);
    EXPECT_EQ(IndexOf(track, s.after), whole + 1);
    EXPECT_FLOAT_EQ(s.fraction, static_cast<float>(offset - std::floor(offset)));
  }
}

TEST(GdbTrackAlgorithms, SurroundingOffsetsMatchBruteForceOnRandomTracks) {
  std::mt19937 rng(23);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int n = 2 + static_cast<int>(rng() % 400);
    Track_t track;
    long t = 0;
    for (int i = 0; i < n; ++i) {
      Trackpoint_t p = At(4.0 * i, 0, t);
      if (i > 0 && rng() % 40 == 0) p.NewSegment = true;
      track.push_back(p);
      // Mostly a few seconds apart, now and then a pause of ten minutes.
      t += 1 + static_cast<long>(rng() % 5) + (rng() % 30 == 0 ? 600 : 0);
    }
    // The expected offsets: every step between points counts, except into a point that
    // starts a new recording.
    std::vector<double> offsets;
    double acc = 0.0;
    const Trackpoint_t* prev = nullptr;
    for (Trackpoint_t const& p : track) {
      if (prev != nullptr && !p.NewSegment) acc += static_cast<double>(p.Time.Value().Seconds() - prev->Time.Value().Seconds());
      offsets.push_back(acc);
      prev = &p;
    }
    for (int q = 0; q < 30; ++q) {
      const double query = std::uniform_real_distribution<double>(-1.0, acc + 1.0)(rng);
      const Surrounding s = Around(track, query);
      if (query < 0) {
        EXPECT_TRUE(s.before.IsEnd());
        continue;
      }
      if (query >= acc) {
        EXPECT_TRUE(s.after.IsEnd());
        continue;
      }
      ASSERT_FALSE(s.before.IsEnd());
      ASSERT_FALSE(s.after.IsEnd());
      ASSERT_TRUE(Track_t::InOrder(s.before, s.after));
      const std::size_t b = IndexOf(track, s.before);
      const std::size_t a = IndexOf(track, s.after);
      EXPECT_LE(offsets[b], query + 1e-9);
      EXPECT_GE(offsets[a], query - 1e-9);
      ASSERT_GE(s.fraction, 0.0f);
      ASSERT_LE(s.fraction, 1.0f);
      EXPECT_NEAR(offsets[b] + s.fraction * (offsets[a] - offsets[b]), query, 1e-3);
    }
  }
}

TEST(GdbTrackAlgorithms, UntimedPointsAreSkipped) {
  Track_t track;
  for (long i = 0; i < 6; ++i) {
    Trackpoint_t p = At(10.0 * i, 0, 10 * i);
    if (i == 2 || i == 3) p.Time.MakeUnknown();
    track.push_back(p);
  }
  track.RecalcStats();
  // The storage segment's elapsed time counts only the legs with both times (20 s); the
  // untimed points are passed over.
  Surrounding s = Around(track, 15.0);
  EXPECT_EQ(IndexOf(track, s.before), 1u);
  EXPECT_EQ(IndexOf(track, s.after), 4u);
  EXPECT_FLOAT_EQ(s.fraction, 1.0f / 6.0f);
  s = Around(track, 5.0);
  EXPECT_EQ(IndexOf(track, s.before), 0u);
  EXPECT_EQ(IndexOf(track, s.after), 1u);
  EXPECT_FLOAT_EQ(s.fraction, 0.5f);
}

// ---- Range statistics ----

TEST(GdbTrackAlgorithms, RangeStatisticsAcrossStorageSegments) {
  Track_t track;
  for (long i = 0; i < 350; ++i) {
    Trackpoint_t p = At(7.0 * i + (i % 3), (i * 13) % 17, 2 * i);
    p.Altitude = 100.0 + (i % 11);
    track.push_back(p);
  }
  track.RecalcStats();
  ASSERT_GE(track.Segments().size(), 4u);
  // One point: zero times.
  const Stats_t one = gdb::Stats(track, track.begin() + 5, track.begin() + 6);
  EXPECT_EQ(one.PointCount, 1u);
  EXPECT_EQ(one.ElapsedTime.Value().Seconds(), 0.0);
  EXPECT_EQ(one.MovingTime.Value().Seconds(), 0.0);
  EXPECT_EQ(one.StoppedTime.Value().Seconds(), 0.0);
  EXPECT_TRUE(one.Box.IsEmpty());
  // The whole track.
  const Stats_t whole = gdb::Stats(track, track.begin(), track.end());
  EXPECT_EQ(whole.PointCount, track.Stats().PointCount);
  EXPECT_DOUBLE_EQ(whole.Distance, track.Stats().Distance);
  EXPECT_EQ(gdb::Stats(track, track.end(), track.end()).PointCount, 0u);
  EXPECT_EQ(gdb::Stats(track, track.begin(), track.begin()).PointCount, 0u);
  // Ranges within and across storage segments agree with a segment of the same points.
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    std::size_t i = rng() % 349;
    std::size_t j = i + 2 + rng() % (350 - i - 1);
    if (round == 0) {
      i = 99;
      j = 101;
    }
    if (round == 1) {
      i = 0;
      j = 200;
    }
    SCOPED_TRACE(testing::Message() << i << ".." << j);
    const CIt first = track.begin() + i;
    const CIt last = track.begin() + j;
    const Stats_t got = gdb::Stats(track, first, last);
    const Stats_t want = gdb::TrackSegment_t(first, last).stats();
    EXPECT_EQ(got.PointCount, j - i);
    EXPECT_EQ(got.PointCount, want.PointCount);
    EXPECT_NEAR(got.Distance, want.Distance, 1e-6);
    EXPECT_DOUBLE_EQ(got.ElapsedTime.Value().Seconds(), want.ElapsedTime.Value().Seconds());
    EXPECT_DOUBLE_EQ(got.MaxAltitude.Value(), want.MaxAltitude.Value());
    EXPECT_DOUBLE_EQ(got.MinAltitude.Value(), want.MinAltitude.Value());
  }
  // The leg statistics of a point, and of the last point alone.
  const Stats_t leg = gdb::Stats(track, track.begin() + 99);
  EXPECT_EQ(leg.PointCount, 2u);
  EXPECT_DOUBLE_EQ(leg.ElapsedTime.Value().Seconds(), 2.0);
  EXPECT_EQ(gdb::Stats(track, track.end() - 1).PointCount, 1u);
  EXPECT_EQ(gdb::Stats(track, track.end()).PointCount, 0u);
}

// ---- Ascent and descent ----

TEST(GdbTrackAlgorithms, AscentDescentOfRanges) {
  // Untimed (no smoothing): up 1 m per point for 2500 points, so three batches that share
  // their end points.
  Track_t climb;
  for (int i = 0; i < 2500; ++i) {
    Trackpoint_t p = At(5.0 * i, 0);
    p.Altitude = static_cast<double>(i);
    climb.push_back(p);
  }
  double ascent = -1;
  double descent = -1;
  ASSERT_TRUE(gdb::AscentDescentImpl(climb, climb.begin(), climb.end(), ascent, descent));
  EXPECT_NEAR(ascent, 2499.0, 1e-6);
  EXPECT_NEAR(descent, 0.0, 1e-6);
  ASSERT_TRUE(gdb::AscentDescent(climb, climb.begin() + 100, climb.begin() + 300, ascent, descent));
  EXPECT_NEAR(ascent, 199.0, 1e-6);
  // The track's own summary comes from the same computation.
  EXPECT_NEAR(climb.Ascent().Value(), 2499.0, 1e-6);

  // Missing altitudes are filled in linearly over the distance, and from the nearest
  // known value at the ends.
  Track_t gaps;
  const double alts[] = {-1, 10, -1, -1, 40, 20, -1};
  for (int i = 0; i < 7; ++i) {
    Trackpoint_t p = At(10.0 * i, 0);
    if (alts[i] >= 0) p.Altitude = alts[i];
    gaps.push_back(p);
  }
  ASSERT_TRUE(gdb::AscentDescent(gaps, gaps.begin(), gaps.begin() + 6, ascent, descent));
  EXPECT_NEAR(ascent, 30.0, 1e-3);
  EXPECT_NEAR(descent, 20.0, 1e-3);

  // No altitude at all.
  Track_t flat = Line(10);
  EXPECT_FALSE(gdb::AscentDescent(flat, flat.begin(), flat.end(), ascent, descent));
  EXPECT_FALSE(gdb::AscentDescent(flat, flat.begin(), flat.begin(), ascent, descent));

  // The whole track takes the device's values.
  gdb::DeviceTrackStats_t device;
  device.Ascent = 123.0;
  device.Descent = 45.0;
  gaps.DeviceStats(device);
  ASSERT_TRUE(gdb::AscentDescent(gaps, gaps.begin(), gaps.end(), ascent, descent));
  EXPECT_EQ(ascent, 123.0);
  EXPECT_EQ(descent, 45.0);
}

// The speeds over one leg.
TEST(GdbTrackAlgorithms, LegSpeedsAlongTheGroundAndTheSlope) {
  // 30 m along the ground and 40 m up in 10 s.
  const gdb::LegSpeeds_t climbing = gdb::LegSpeeds(30.0, 10.0, gdb::Climb(100.0, 140.0));
  EXPECT_DOUBLE_EQ(climbing.Ground, 3.0);
  EXPECT_DOUBLE_EQ(climbing.Slope, 5.0);
  const gdb::LegSpeeds_t flat = gdb::LegSpeeds(30.0, 10.0, gdb::Climb(100.0, {}));
  EXPECT_EQ(flat.Slope, flat.Ground);
  EXPECT_FALSE(gdb::Climb({}, 3.0).IsKnown());
  EXPECT_EQ(gdb::Climb(5.0, 3.0).Value(), -2.0);
}

// ---- Proximity ----

TEST(GdbTrackAlgorithms, ClosestPointAtTimeTruncatesDistances) {
  // Two points 10.4 m and 10.9 m from the position; the time lies between them: both
  // truncate to 10 m, so the first wins; the second wins when it is a metre nearer.
  const Position_t position = At(0, 0).Position;
  Track_t track;
  track.push_back(At(-10.4, 0, 0));
  track.push_back(At(10.9, 0, 10));
  track.push_back(At(30, 0, 20));
  CIt p = gdb::ClosestPoint(track, position, glo::Time_t(kT0 + 5));
  EXPECT_EQ(IndexOf(track, p), 0u);
  p = gdb::ClosestPoint(track, position, glo::Time_t(kT0 + 10));
  EXPECT_EQ(IndexOf(track, p), 1u);
  EXPECT_TRUE(gdb::ClosestPoint(track, position, glo::Time_t(kT0 + 30)).IsEnd());
  EXPECT_TRUE(gdb::ClosestPoint(track, At(500, 0).Position, glo::Time_t(kT0 + 5)).IsEnd());

  Track_t nearer;
  nearer.push_back(At(-10.9, 0, 0));
  nearer.push_back(At(9.2, 0, 10));
  EXPECT_EQ(IndexOf(nearer, gdb::ClosestPoint(nearer, position, glo::Time_t(kT0 + 5))), 1u);
}

TEST(GdbTrackAlgorithms, CircleSearches) {
  Track_t track = Line(250, 10.0);  // along the equator, a point every 10 m
  // A circle of 3 m around the 121st point.
  Circle_t circle = Circle(At(1201, 0).Position, 3);
  CIt p = gdb::ClosestPoint(track, circle);
  EXPECT_EQ(IndexOf(track, p), 120u);
  // Around the last point of the first storage segment: the visible point, never its copy.
  circle = Circle(At(990.5, 0).Position, 2);
  p = gdb::ClosestPoint(track, circle);
  ASSERT_FALSE(p.IsEnd());
  EXPECT_EQ(p, track.begin() + 99);
  // A leg passing through a circle that holds no point: the nearer end of the leg.
  circle = Circle(At(1233, 2.5).Position, 3);
  Track_t::TrackSelection selection = Track_t::PointInCircle;
  It q = gdb::ClosestPoint(track, circle, &selection);
  EXPECT_EQ(Track_t::distance(track.begin(), q), 123u);
  EXPECT_EQ(selection, Track_t::LegStart);
  circle = Circle(At(1238, 2.5).Position, 3);
  q = gdb::ClosestPoint(track, circle, &selection);
  EXPECT_EQ(Track_t::distance(track.begin(), q), 124u);
  EXPECT_EQ(selection, Track_t::LegEnd);
  // Nothing near.
  EXPECT_TRUE(gdb::ClosestPoint(track, Circle(At(1235, 50).Position, 3)).IsEnd());

  // A leg found at the overlap copy that leads the second storage segment is the leg
  // from the last point of the first.
  const CIt boundary = gdb::ClosestLine(track, Circle(At(992, 2).Position, 3)).first;
  EXPECT_EQ(boundary, track.begin() + 99);

  // The nearest leg and its distance.
  auto [leg, distance] = gdb::ClosestLine(track, Circle(At(1436, 2.5).Position, 5));
  EXPECT_EQ(IndexOf(track, leg), 143u);
  EXPECT_NEAR(distance, 2.5, 0.05);
  EXPECT_TRUE(gdb::ClosestLine(track, Circle(At(1436, 20).Position, 5)).first.IsEnd());

  // The nearest position on the track, with the fraction of its leg.
  Position_t position;
  CIt at;
  double fraction = -1;
  ASSERT_TRUE(gdb::ClosestPosition(track, Circle(At(1436, 2.5).Position, 5), position, at, fraction));
  EXPECT_EQ(IndexOf(track, at), 143u);
  EXPECT_NEAR(fraction, 0.6, 0.01);
  EXPECT_NEAR(geo::Distance(position, At(1436, 0).Position), 0.0, 0.05);
  // Limited to a range that ends before that leg.
  EXPECT_FALSE(gdb::ClosestPosition(track, track.begin(), track.begin() + 140,
                                    Circle(At(1436, 2.5).Position, 5), position, at, fraction));
  EXPECT_TRUE(at.IsEnd());
  EXPECT_EQ(fraction, 0.0);
  // Beyond the end of the track, within the circle: the last point.
  ASSERT_TRUE(gdb::ClosestPosition(track, Circle(At(2493, 0).Position, 5), position, at, fraction));
  EXPECT_EQ(IndexOf(track, at), 249u);
  EXPECT_EQ(fraction, 0.0);

  EXPECT_TRUE(gdb::IntersectsWith(track, Circle(At(1436, 2.5).Position, 5)));
  EXPECT_TRUE(gdb::IntersectsWith(track, Circle(At(555, 0).Position, 1)));
  EXPECT_FALSE(gdb::IntersectsWith(track, Circle(At(1436, 8).Position, 5)));
  EXPECT_FALSE(gdb::IntersectsWith(track, Circle(At(3000, 0).Position, 5)));
}

TEST(GdbTrackAlgorithms, TimeIntoTrackByDistance) {
  Track_t track = Line(300, 10.0);  // a leg a second
  const double leg = geo::Distance(track.begin()->Position, (track.begin() + 1)->Position);
  EXPECT_EQ(gdb::FindTimeIntoTrackByDistance(track, 0.0).Value(), 0.0);
  EXPECT_FALSE(gdb::FindTimeIntoTrackByDistance(track, 3000.0).IsKnown());
  // The expected time: along the legs (a second each) to the distance.
  auto expected = [&](double d) {
    double walked = 0;
    for (CIt a = track.begin(), b = a + 1; !b.IsEnd(); ++a, ++b) {
      const double length = geo::Distance(a->Position, b->Position);
      if (walked + length >= d) return static_cast<double>(IndexOf(track, a)) + (d - walked) / length;
      walked += length;
    }
    return -1.0;
  };
  EXPECT_NEAR(leg, 10.0, 0.01);
  for (double d : {5.0, 995.0, 1234.5, 2985.0}) {
    SCOPED_TRACE(d);
    const glo::Optional_t<double> t = gdb::FindTimeIntoTrackByDistance(track, d);
    ASSERT_TRUE(t.IsKnown());
    // Within a tenth of a second (a metre): the legs are measured in whole semicircles.
    EXPECT_NEAR(t.Value(), expected(d), 0.1);
  }
  // Close to the end of a storage segment, where the whole-semicircle leg lengths fall
  // a little short of the statistics' distance.
  const double segmentEnd = track.Segments().front().stats().Distance;
  ASSERT_TRUE(gdb::FindTimeIntoTrackByDistance(track, segmentEnd - 1e-4).IsKnown());
  ASSERT_TRUE(gdb::FindTimeIntoTrackByDistance(track, track.Stats().Distance).IsKnown());
  EXPECT_NEAR(gdb::FindTimeIntoTrackByDistance(track, track.Stats().Distance).Value(), 299.0, 0.01);
}

// ---- Douglas-Peucker ----

TEST(GdbTrackAlgorithms, PointBudgetEdges) {
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  for (unsigned budget : {0u, 1u}) {
    Track_t track = Line(50);
    gdb::DouglasFilter(track, track.begin(), track.end() - 1, budget, progress, cancel, 5.0);
    EXPECT_EQ(Track_t::distance(track.begin(), track.end()), 50u);
  }
  Track_t track = Line(50);
  const Position_t first = track.begin()->Position;
  const Position_t last = (track.end() - 1)->Position;
  gdb::DouglasFilter(track, track.begin(), track.end() - 1, 2, progress, cancel, 5.0);
  ASSERT_EQ(Track_t::distance(track.begin(), track.end()), 2u);
  EXPECT_TRUE(track.begin()->Position.Equals(first));
  EXPECT_TRUE((track.begin() + 1)->Position.Equals(last));

  // A straight, evenly timed line: nothing deviates, two points remain.
  Track_t line = Line(500);
  thr::Progress_t removed;
  removed.Total(1000);
  gdb::DouglasFilter(line, line.begin(), line.end() - 1, 10, removed, cancel, 5.0);
  EXPECT_EQ(Track_t::distance(line.begin(), line.end()), 2u);
  EXPECT_EQ(line.PointCount(), 2u);
  EXPECT_EQ(removed.Completed(), 498u);
  EXPECT_TRUE(line.SegmentsModified());
  EXPECT_EQ(line.TrackLine().PositionCount(), 2u);
}

TEST(GdbTrackAlgorithms, PointBudgetIsKeptOnWindingTracks) {
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  std::mt19937 rng(7);
  for (unsigned budget : {3u, 10u, 57u, 400u}) {
    SCOPED_TRACE(budget);
    Track_t track;
    double x = 0;
    double y = 0;
    for (int i = 0; i < 2000; ++i) {
      x += std::uniform_real_distribution<double>(-5, 20)(rng);
      y += std::uniform_real_distribution<double>(-15, 15)(rng);
      Trackpoint_t p = At(x, y, i);
      p.Altitude = 300 + 50 * std::sin(i / 40.0) + std::uniform_real_distribution<double>(-3, 3)(rng);
      track.push_back(p);
    }
    track.RecalcStats();
    const Position_t first = track.begin()->Position;
    const Position_t last = (track.end() - 1)->Position;
    gdb::DouglasFilter(track, track.begin(), track.end() - 1, budget, progress, cancel, 5.0);
    const std::size_t n = Track_t::distance(track.begin(), track.end());
    EXPECT_LE(n, budget);
    EXPECT_GE(n, 2u);
    EXPECT_EQ(track.PointCount(), n);
    EXPECT_TRUE(track.begin()->Position.Equals(first));
    EXPECT_TRUE((track.end() - 1)->Position.Equals(last));
  }
}

TEST(GdbTrackAlgorithms, FixedTolerancesOnSpikeAndAltitude) {
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  // A single spike 100 m off a straight line.
  auto spike = [] {
    Track_t track;
    for (int i = 0; i < 21; ++i) track.push_back(At(10.0 * i, i == 10 ? 100.0 : 0.0));
    track.RecalcStats();
    return track;
  };
  Track_t kept = spike();
  gdb::DouglasFilter(kept, kept.begin(), kept.end() - 1, 50.0, kLargest, kLargest, progress, cancel);
  const std::vector<Position_t> left = Positions(kept);
  EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](Position_t const& p) { return p.Equals(At(100, 100).Position); }));
  EXPECT_LT(left.size(), 21u);
  Track_t removed = spike();
  gdb::DouglasFilter(removed, removed.begin(), removed.end() - 1, 150.0, kLargest, kLargest, progress, cancel);
  EXPECT_EQ(Track_t::distance(removed.begin(), removed.end()), 2u);

  // A point 20 m above an otherwise straight climb is kept by the altitude measure even
  // on the line; one 20 m below is not.
  for (double bump : {20.0, -20.0}) {
    SCOPED_TRACE(bump);
    Track_t climb;
    for (int i = 0; i < 21; ++i) {
      Trackpoint_t p = At(10.0 * i, 0);
      p.Altitude = 2.0 * i + (i == 7 ? bump : 0.0);
      climb.push_back(p);
    }
    gdb::DouglasFilter(climb, climb.begin(), climb.end() - 1, 1000.0, 1.5, kLargest, progress, cancel);
    EXPECT_EQ(Track_t::distance(climb.begin(), climb.end()), bump > 0 ? 3u : 2u);
  }
}

TEST(GdbTrackAlgorithms, DeviationMeasures) {
  // Speed: one fast leg in an otherwise even walk.
  Track_t track;
  long t = 0;
  for (int i = 0; i < 11; ++i) {
    track.push_back(At(10.0 * i, 0, t));
    t += i == 4 ? 1 : 10;  // the leg from point 4 runs at 10 m/s, the others at 1 m/s
  }
  track.RecalcStats();
  CIt split;
  gdb::Deviation_t dev = gdb::CalcMaxDistanceFromLine(track, track.begin(), track.end() - 1, split);
  EXPECT_NEAR(dev.Position, 0.0, 1e-9);
  // The fast leg's speed against the stretch's average (ten legs in 91 s).
  const double fast = geo::Distance((track.begin() + 4)->Position, (track.begin() + 5)->Position);
  EXPECT_NEAR(dev.Speed, fast - track.Stats().Distance / 91.0, 1e-9);
  EXPECT_EQ(IndexOf(track, split), 4u);
  // The speed of every leg agrees with the leg's range statistics, across storage
  // segments and recording breaks too.
  Track_t legs;
  for (int i = 0; i < 260; ++i) {
    Trackpoint_t p = At(3.0 * i + (i % 7), 0, 2 * i + (i % 5));
    if (i == 150) p.NewSegment = true;
    legs.push_back(p);
  }
  legs.RecalcStats();
  ASSERT_EQ(legs.Segments().size(), 4u);
  for (CIt a = legs.begin(); !(a + 3).IsEnd(); ++a) {
    // In a stretch of four points only the second point's leg is measured for speed.
    const CIt last = a + 3;
    const gdb::Deviation_t d = gdb::CalcMaxDistanceFromLine(legs, a, last, split);
    const glo::Optional_t<double> leg = gdb::Stats(legs, a + 1).AverageSpeed();
    const glo::Optional_t<double> average = gdb::Stats(legs, a, last + 1).AverageSpeed();
    ASSERT_TRUE(average.IsKnown());
    const double want = leg.IsKnown() ? std::fabs(leg.Value() - average.Value()) : 0.0;
    ASSERT_NEAR(d.Speed, want, 1e-12) << IndexOf(legs, a);
  }
  // Position across longitude: a north-running chord measures east-west offsets, scaled
  // by the cosine of the latitude.
  Track_t north;
  north.push_back(At(0, 0));
  north.push_back(At(30, 500));
  north.push_back(At(0, 1000));
  dev = gdb::CalcMaxDistanceFromLine(north, north.begin(), north.end() - 1, split);
  EXPECT_NEAR(dev.Position, 30.0, 0.01);
  EXPECT_EQ(IndexOf(north, split), 1u);
}

TEST(GdbTrackAlgorithms, CancelStopsThinning) {
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  cancel.Set();
  Track_t track = Zigzag(100);
  EXPECT_THROW(gdb::DouglasFilter(track, track.begin(), track.end() - 1, 10u, progress, cancel, 1.0),
               glo::Terminate_t);
  EXPECT_THROW(gdb::DouglasFilter(track, track.begin(), track.end() - 1, 1.0, 1.5, kLargest, progress, cancel),
               glo::Terminate_t);
}

TEST(GdbTrackAlgorithms, IterativeThinningMatchesRecursiveReference) {
  std::mt19937 rng(11);
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const int n = 2 + static_cast<int>(rng() % 320);
    Track_t original;
    double x = 0;
    double y = 0;
    long t = 0;
    for (int i = 0; i < n; ++i) {
      x += std::uniform_real_distribution<double>(-10, 30)(rng);
      y += std::uniform_real_distribution<double>(-20, 20)(rng);
      Trackpoint_t p = At(x, y);
      if (rng() % 8 != 0) p.Time = glo::Time_t(kT0 + t);
      t += 1 + static_cast<long>(rng() % 6);
      if (rng() % 6 != 0) p.Altitude = std::uniform_real_distribution<double>(0, 40)(rng);
      if (i > 0 && rng() % 70 == 0) p.NewSegment = true;
      original.push_back(p);
    }
    original.RecalcStats();
    const double posTol = std::uniform_real_distribution<double>(0.5, 60)(rng);
    const double altTol = rng() % 3 == 0 ? kLargest : std::uniform_real_distribution<double>(0.5, 15)(rng);
    const double speedTol = rng() % 3 == 0 ? kLargest : std::uniform_real_distribution<double>(0.2, 4)(rng);
    // Thin a stretch in the middle, or the whole track.
    const std::size_t from = rng() % 2 == 0 ? 0 : rng() % static_cast<std::size_t>(n);
    const std::size_t to = from + rng() % (static_cast<std::size_t>(n) - from);

    Track_t iterative = original;
    Track_t recursive = original;
    It lastI = iterative.begin() + to;
    It lastR = recursive.begin() + to;
    const gdb::DouglasResult_t got =
        gdb::DouglasFilterRec(iterative, iterative.begin() + from, lastI, posTol, altTol, speedTol, progress, cancel);
    const gdb::DouglasResult_t want = RecursiveReference(recursive, recursive.begin() + from, lastR, posTol, altTol, speedTol);
    EXPECT_EQ(got.Kept, want.Kept);
    EXPECT_EQ(got.MinPosition, want.MinPosition);
    EXPECT_EQ(got.MinAltitude, want.MinAltitude);
    EXPECT_EQ(got.MinSpeed, want.MinSpeed);
    EXPECT_TRUE(SamePositions(Positions(iterative), Positions(recursive)));
    EXPECT_EQ(Track_t::distance(iterative.begin(), lastI), Track_t::distance(recursive.begin(), lastR));
    EXPECT_TRUE(lastI->Position.Equals(lastR->Position));
    const std::size_t expected = to == from ? static_cast<std::size_t>(n) : from + got.Kept + 2 + (n - 1 - to);
    EXPECT_EQ(Track_t::distance(iterative.begin(), iterative.end()), expected);
  }
}

// Thinning to a point budget, pass after pass, keeps exactly the points that the plain
// recursion keeps with the same tolerances: on long tracks of several storage segments
// with climbs and descents, gaps in time and altitude and new recording segments.
TEST(GdbTrackAlgorithms, BudgetThinningMatchesRecursiveReference) {
  std::mt19937 rng(23);
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const int n = 1500 + static_cast<int>(rng() % 1500);
    Track_t original;
    double x = 0;
    double y = 0;
    long t = 0;
    double altitude = 200;
    for (int i = 0; i < n; ++i) {
      x += std::uniform_real_distribution<double>(-5, 25)(rng);
      y += std::uniform_real_distribution<double>(-15, 15)(rng) + 8 * std::sin(i / 60.0);
      altitude += 2 * std::sin(i / 150.0) + std::uniform_real_distribution<double>(-1.5, 1.5)(rng);
      Trackpoint_t p = At(x, y);
      if (round % 3 != 2 && rng() % 20 != 0) p.Time = glo::Time_t(kT0 + t);
      t += 1 + static_cast<long>(rng() % 4);
      if (rng() % 25 != 0) p.Altitude = altitude;
      if (i > 0 && rng() % 400 == 0) p.NewSegment = true;
      original.push_back(p);
    }
    original.RecalcStats();
    const unsigned budget = round % 2 == 0 ? 150u : 900u;

    Track_t thinned = original;
    gdb::DouglasFilter(thinned, thinned.begin(), thinned.end() - 1, budget, progress, cancel, 5.0);

    // The same passes over the plain recursion.
    Track_t reference = original;
    It last = reference.end() - 1;
    double position = 5.0;
    double altitudeTolerance = 1.5;
    std::size_t count = static_cast<std::size_t>(n);
    int passes = 0;
    while (count > budget) {
      const gdb::DouglasResult_t pass =
          RecursiveReference(reference, reference.begin(), last, position, altitudeTolerance, kLargest);
      if (pass.MinPosition > position) position = pass.MinPosition + 10.0;
      if (pass.MinAltitude > altitudeTolerance) altitudeTolerance = pass.MinAltitude + 1.5;
      count = pass.Kept + 2;
      ++passes;
    }
    EXPECT_GT(passes, 1);
    EXPECT_LE(count, budget);
    EXPECT_EQ(Track_t::distance(thinned.begin(), thinned.end()), count);
    EXPECT_TRUE(SamePositions(Positions(thinned), Positions(reference)));
  }
}

// The closest point within a circle as a plain walk over every stored point: the
// position found, how it was found and its distance.
struct PlainClosest_t {
  bool found = false;
  Position_t position;
  Track_t::TrackSelection selection = Track_t::PointInCircle;
  double best = 0.0;
};
PlainClosest_t PlainClosestPoint(Track_t const& track, geo::Circle_t const& circle) {
  PlainClosest_t result;
  geo::Box_t box;
  box.InitBox(circle.Center, circle.Radius, circle.Radius);
  const double R = circle.Radius.Meters();
  auto take = [&](Position_t const& p, double d, Track_t::TrackSelection what) {
    result = PlainClosest_t{true, p, what, d};
  };
  for (auto const& segment : track.Segments()) {
    if (!segment.stats().Box.Overlaps(box)) continue;
    for (auto p = segment.begin(); p != segment.end(); ++p) {
      const double c = geo::Distance(p->Position, circle.Center);
      if (c < R) {
        if (!result.found || c < result.best) take(p->Position, c, Track_t::PointInCircle);
        continue;
      }
      const auto q = std::next(p);
      if (q == segment.end()) continue;
      double cross = 0;
      Position_t foot;
      geo::Line_t::Relation_t relation = geo::Line_t::Before;
      geo::Line_t(p->Position, q->Position).Project(circle.Center, cross, foot, relation);
      if (relation != geo::Line_t::On || std::fabs(cross) > R) continue;
      if (!result.found || c < result.best) take(p->Position, c, Track_t::LegStart);
      const double cq = geo::Distance(q->Position, circle.Center);
      if (cq < result.best) take(q->Position, cq, Track_t::LegEnd);
    }
  }
  return result;
}

// The search passes over points that cannot be closer without measuring them; what it
// finds is what the plain walk finds, near the equator and the poles, with small and
// very large circles.
TEST(GdbTrackAlgorithms, ClosestPointMatchesPlainWalk) {
  std::mt19937 rng(5);
  for (const double latitude : {0.0, -45.0, 78.0, 84.0, 89.9}) {
    SCOPED_TRACE(latitude);
    const auto lat0 = static_cast<std::int32_t>(latitude / 180.0 * 2147483648.0);
    Track_t track;
    double x = 0;
    double y = 0;
    for (int i = 0; i < 700; ++i) {
      x += std::uniform_real_distribution<double>(-200, 800)(rng);
      y += std::uniform_real_distribution<double>(-300, 300)(rng);
      Trackpoint_t p;
      p.Position = Position_t(lat0 + static_cast<std::int32_t>(y), kLon + static_cast<std::int32_t>(x));
      p.NewSegment = i > 0 && rng() % 150 == 0;
      track.push_back(p);
    }
    track.RecalcStats();
    for (int probe = 0; probe < 40; ++probe) {
      const Position_t centre(lat0 + static_cast<std::int32_t>(std::uniform_real_distribution<double>(-5e4, 5e4)(rng)),
                              kLon + static_cast<std::int32_t>(std::uniform_real_distribution<double>(-1e4, 3e5)(rng)));
      for (const std::uint32_t radius : {2000u, 30000u, 107173187u}) {
        const geo::Circle_t circle(centre, geo::Semidiff_t(radius));
        const PlainClosest_t want = PlainClosestPoint(track, circle);
        Track_t::TrackSelection selection = Track_t::LegEnd;
        const auto got = track.ClosestPoint(circle, &selection);
        ASSERT_EQ(got != track.end(), want.found);
        if (!want.found) continue;
        EXPECT_TRUE(got->Position.Equals(want.position));
        EXPECT_EQ(selection, want.selection);
        EXPECT_EQ(geo::Distance(got->Position, centre), want.best);
      }
    }
  }
}

TEST(GdbTrackAlgorithms, DeepThinningNeedsNoDeepStack) {
  // The zigzag nests every stretch inside the one before: as deep as the track is long.
  // The thinning runs on a thread with a 256 KB stack, far less than a recursion this
  // deep takes.
  constexpr std::size_t kPoints = 6000;
  Track_t track = Zigzag(kPoints);
  bool done = false;
  gdb::DouglasResult_t result;
  OnSmallStack(256 * 1024, [&] {
    thr::Progress_t progress;
    thr::CancelRequestedFunctor_t cancel;
    It last = track.end() - 1;
    result = gdb::DouglasFilterRec(track, track.begin(), last, 1.0, kLargest, kLargest, progress, cancel);
    done = true;
  });
  ASSERT_TRUE(done);
  EXPECT_EQ(result.Kept, kPoints - 2);
  EXPECT_EQ(Track_t::distance(track.begin(), track.end()), kPoints);
}

TEST(GdbTrackAlgorithms, MillionPointTrackWithinBudget) {
  Track_t track;
  std::mt19937 rng(3);
  double x = 0;
  double y = 0;
  for (long i = 0; i < 1000000; ++i) {
    x += std::uniform_real_distribution<double>(0, 4)(rng);
    y += std::uniform_real_distribution<double>(-2, 2)(rng);
    track.push_back(At(x, y));
  }
  track.RecalcStats();
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  gdb::DouglasFilter(track, track.begin(), track.end() - 1, 5000, progress, cancel, 5.0);
  const std::size_t n = Track_t::distance(track.begin(), track.end());
  EXPECT_LE(n, 5000u);
  EXPECT_GT(n, 100u);
  EXPECT_EQ(track.PointCount(), n);
}

TEST(GdbTrackAlgorithmsDeathTest, LastMustBeAPoint) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t cancel;
  Track_t track = Line(10);
  EXPECT_DEATH(gdb::DouglasFilter(track, track.begin(), track.end(), 5u, progress, cancel, 5.0), "");
  EXPECT_DEATH(gdb::DouglasFilter(track, track.begin(), track.end(), 1.0, 1.5, kLargest, progress, cancel), "");
}

// The premise of DeepThinningNeedsNoDeepStack: the plain recursion does not fit the
// same stack.
TEST(GdbTrackAlgorithmsDeathTest, RecursiveReferenceOverflowsSmallStack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Track_t track = Zigzag(6000);
        OnSmallStack(256 * 1024, [&] {
          It last = track.end() - 1;
          RecursiveReference(track, track.begin(), last, 1.0, kLargest, kLargest);
        });
      },
      "");
}

// The track's own forms of the searches give what the free forms give.
TEST(GdbTrackAlgorithms, TrackMembersAnswerAsTheAlgorithms) {
  Track_t track = Line(250, 10.0);
  const glo::TimeSpan_t offset(static_cast<long>(123));
  CIt before, after, memberBefore, memberAfter;
  float fraction = -1, memberFraction = -1;
  gdb::PointsSurroundingTimeOffset(track, offset, before, after, fraction);
  const Track_t& constTrack = track;
  constTrack.PointsSurroundingTimeOffset(offset, memberBefore, memberAfter, memberFraction);
  EXPECT_EQ(memberBefore, before);
  EXPECT_EQ(memberAfter, after);
  EXPECT_EQ(memberFraction, fraction);
  EXPECT_EQ(constTrack.PointAtOrLessThanTimeOffset(offset), gdb::PointAtOrLessThanTimeOffset(track, offset));
  EXPECT_EQ(constTrack.PointAtOrGreaterThanTimeOffset(offset), gdb::PointAtOrGreaterThanTimeOffset(track, offset));

  const CIt first = track.begin() + 10, last = track.begin() + 150;
  EXPECT_EQ(constTrack.Stats(first, last).Distance, gdb::Stats(track, first, last).Distance);
  EXPECT_EQ(constTrack.Stats(first).Distance, gdb::Stats(track, first).Distance);
  EXPECT_EQ(constTrack.FindTimeIntoTrackByDistance(555.0).Value(),
            gdb::FindTimeIntoTrackByDistance(track, 555.0).Value());

  const Circle_t circle = Circle(At(1201, 0).Position, 3);
  EXPECT_EQ(constTrack.ClosestPoint(circle), gdb::ClosestPoint(track, circle));
  EXPECT_EQ(constTrack.IntersectsWith(circle), gdb::IntersectsWith(track, circle));
  Position_t position, memberPosition;
  CIt leg, memberLeg;
  double along = -1, memberAlong = -1;
  ASSERT_EQ(constTrack.ClosestPosition(circle, memberPosition, memberLeg, memberAlong),
            gdb::ClosestPosition(track, circle, position, leg, along));
  EXPECT_TRUE(memberPosition.Equals(position));
  EXPECT_EQ(memberLeg, leg);
  EXPECT_EQ(memberAlong, along);
}

}  // namespace gdbtrackalgorithmstest
