// The caches a track keeps across edits or drops on them: the ascent and descent per
// batch of points, the has-any flags per storage segment, the time index of the
// per-frame searches and the once-per-run note of an interpolation outside its range.
// Each is compared, after every kind of edit, with a computation from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GDB_AscentBatches.h"
#include "GDB_InterpolatedTrackStats.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GDB_TrackLine.h"
#include "GEO_AscentDescent.h"
#include "GEO_Distance.h"

using gdb::Track_t;
using gdb::Trackpoint_t;
using CIt = Track_t::const_iterator;

namespace gdbtrackcachestest {

constexpr int32_t kLat = 500000000;
constexpr int32_t kLon = 100000000;
constexpr long kT0 = 1600000000;

// Point number id: about 9 m apart, a second apart, a noisy climb and fall, and now and
// then one of the other optional values.
Trackpoint_t Point(int id) {
  Trackpoint_t p;
  p.Position = geo::Position_t(kLat + id * 800 + (id * 37) % 211, kLon + (id * 53) % 577);
  p.Time.Value(glo::Time_t(kT0 + id));
  p.Altitude.Value(300.0 + 40.0 * std::sin(id / 150.0) + ((id * 7919) % 23) * 0.1);
  if (id % 101 == 0) p.Depth.Value(3.0);
  if (id % 89 == 0) p.WaterTemperature.Value(11.0);
  if (id % 83 == 0) p.HeartRate.Value(140);
  if (id % 79 == 0) p.Cadence.Value(85);
  if (id % 73 == 0) p.AmbientPressure.Value(1001.0);
  if (id % 71 == 0) p.BarometricPressure.Value(999.0);
  return p;
}

// The batches' path taken in a test: from `batches` to compute again on, they go to the
// worker threads (1: always, as soon as there are two); the default again at the end.
class AscentBatchesFrom_t {
 public:
  explicit AscentBatchesFrom_t(std::size_t batches) { gdb::AscentBatches_t::ParallelFrom(batches); }
  ~AscentBatchesFrom_t() { gdb::AscentBatches_t::ParallelFrom(0); }
  AscentBatchesFrom_t(AscentBatchesFrom_t const&) = delete;
  AscentBatchesFrom_t& operator=(AscentBatchesFrom_t const&) = delete;
};

Track_t Pushed(int count, int firstId = 0) {
  Track_t t;
  for (int i = 0; i < count; ++i) t.push_back(Point(firstId + i));
  return t;
}

// Elevations for every other kilometre of latitude.
class Heights_t : public gdb::HeightIntf_t {
 public:
  glo::Optional_t<double> Elevation(geo::Position_t const& p) override {
    glo::Optional_t<double> v;
    if ((p.Lat() - kLat) / 1000000 % 2 == 0) v.Value(250.0 + (p.Lat() % 17));
    return v;
  }
  glo::Optional_t<double> Depth(geo::Position_t const&) override { return {}; }
};

// The cached ascent, descent and has-any flags of a track against a computation from
// scratch over its visible points.
void ExpectCachesMatchScratch(Track_t const& track) {
  track.RecalcMetaData();
  track.RecalcStats();
  double up = 0.0;
  double down = 0.0;
  if (gdb::AscentDescentImpl(track, track.begin(), track.end(), up, down)) {
    ASSERT_TRUE(track.Ascent().IsKnown());
    EXPECT_EQ(track.Ascent().Value(), up);
    EXPECT_EQ(track.Descent().Value(), down);
  }
  // A new track of the same points: other storage segments, the same batches.
  Track_t fresh;
  for (Trackpoint_t const& p : track) {
    Trackpoint_t copy = p;
    copy.NewSegment = false;
    fresh.push_back(copy);
  }
  if (track.Ascent().IsKnown() && fresh.Ascent().IsKnown()) {
    EXPECT_EQ(fresh.Ascent().Value(), track.Ascent().Value());
    EXPECT_EQ(fresh.Descent().Value(), track.Descent().Value());
  }

  bool any[8] = {};
  for (Trackpoint_t const& p : track) {
    any[0] = any[0] || p.Depth.IsKnown();
    any[1] = any[1] || p.Altitude.IsKnown();
    any[2] = any[2] || p.Time.IsKnown();
    any[3] = any[3] || p.Temperature.IsKnown() || p.WaterTemperature.IsKnown() || p.AmbientTemperature.IsKnown();
    any[4] = any[4] || p.HeartRate.IsKnown();
    any[5] = any[5] || p.Cadence.IsKnown();
    any[6] = any[6] || p.AmbientPressure.IsKnown();
    any[7] = any[7] || p.BarometricPressure.IsKnown();
  }
  EXPECT_EQ(track.ContainsAnyDepthInfo(), any[0]);
  EXPECT_EQ(track.ContainsAnyAltitudeInfo(), any[1]);
  EXPECT_EQ(track.ContainsAnyTimeInfo(), any[2]);
  EXPECT_EQ(track.ContainsAnyTempInfo(), any[3]);
  EXPECT_EQ(track.ContainsAnyHeartRateInfo(), any[4]);
  EXPECT_EQ(track.ContainsAnyCadenceInfo(), any[5]);
  EXPECT_EQ(track.ContainsAnyAmibentPressureInfo(), any[6]);
  EXPECT_EQ(track.ContainsAnyBarometricPressureInfo(), any[7]);
}

// A point with the values of another and no optional sensor values.
Trackpoint_t Plain(Trackpoint_t const& p) {
  Trackpoint_t q;
  q.Position = p.Position;
  q.Time = p.Time;
  q.Altitude = p.Altitude;
  return q;
}

// Batches of 1000 points share their last point with the next: indices 999 and 1998 lie
// in two batches each; 3,100 points make three full batches and a last one of 104.
TEST(GdbTrackCaches, AscentAndValueKindsFollowEveryEdit) {
  Track_t track = Pushed(3100);
  Track_t other = Pushed(400, 10000);
  ExpectCachesMatchScratch(track);
  int nextId = 20000;
  auto climb = [&nextId](Track_t::const_iterator it) {
    Trackpoint_t p = *it;
    p.Altitude.Value(p.Altitude.Value() + 25.0 + (nextId++ % 5));
    return p;
  };
  const std::vector<std::pair<std::string, std::function<void()>>> edits = {
      {"update at the first point", [&] { track.update(track.begin(), climb(track.begin())); }},
      {"update on batch boundaries",
       [&] {
         for (std::size_t at : {998u, 999u, 1000u, 1997u, 1998u, 2996u, 2997u}) {
           track.update(track.begin() + at, climb(track.begin() + at));
         }
       }},
      {"update at the last point", [&] { track.update(track.end() - 1, climb(track.end() - 1)); }},
      {"updates that drop sensor values",
       [&] {
         for (std::size_t at = 0; at < 3000; at += 83) track.update(track.begin() + at, Plain(track[at]));
       }},
      {"update that drops the time of a point", [&] {
         Trackpoint_t p = track[1500];
         p.Time.MakeUnknown();
         track.update(track.begin() + 1500, p);
       }},
      {"insert near the start", [&] { track.insert(track.begin() + 3, Point(nextId++)); }},
      {"insert without recalculation", [&] { track.insert(track.begin() + 2500, Point(nextId++), false); }},
      {"erase a range", [&] { track.erase(track.begin() + 700, track.begin() + 950); }},
      {"erase the last point", [&] { track.erase(track.end() - 1); }},
      {"ErasePoints alone", [&] { track.ErasePoints(track.begin() + 10, track.begin() + 20); }},
      {"push_back", [&] {
         for (int i = 0; i < 150; ++i) track.push_back(Point(nextId++));
       }},
      {"splice in", [&] { track.splice(track.begin() + 1200, other, other.begin() + 50, other.begin() + 300); }},
      {"splice out", [&] { other.splice(other.end(), track, track.begin() + 100, track.begin() + 180); }},
      {"defragment", [&] { track.DeFrag(); }},
      {"reverse", [&] { track.reverse(); }},
      {"map elevations", [&] {
         Heights_t heights;
         track.SetTrackToMapElevation(heights);
       }},
      {"assigned from a copy edited apart", [&] {
         Track_t copy = track;
         copy.update(copy.begin() + 1234, climb(copy.begin() + 1234));
         ExpectCachesMatchScratch(copy);
         ExpectCachesMatchScratch(track);
         track = copy;
       }},
      {"cleared and filled again", [&] {
         track.clear();
         for (int i = 0; i < 1500; ++i) track.push_back(Point(nextId++));
       }},
  };
  for (auto const& [what, edit] : edits) {
    SCOPED_TRACE(what);
    edit();
    ExpectCachesMatchScratch(track);
    ExpectCachesMatchScratch(other);
  }
}

// Without any time the profile is not smoothed; the first time anywhere changes every
// batch.
TEST(GdbTrackCaches, AscentFollowsTheSmoothingOfTheWholeTrack) {
  Track_t track;
  for (int i = 0; i < 2200; ++i) {
    Trackpoint_t p = Point(i);
    p.Time.MakeUnknown();
    track.push_back(p);
  }
  ExpectCachesMatchScratch(track);
  const double unsmoothed = track.Ascent().Value();
  track.update(track.begin() + 2100, Point(2100));
  ExpectCachesMatchScratch(track);
  EXPECT_NE(track.Ascent().Value(), unsmoothed);
}

// What the per-frame searches answer for a set of moments: the point indices and
// fractions around each, and the distance and time since a reference moment.
std::vector<double> Frames(Track_t const& track) {
  std::vector<double> out;
  const double end = track.TotalElapsedTime().IsKnown() ? track.TotalElapsedTime().Value().Seconds() : 100.0;
  for (double reference : {0.0, end * 0.3}) {
    for (int i = -2; i < 42; ++i) {
      const glo::TimeSpan_t offset(end * i / 40.0 + 0.25);
      CIt before;
      CIt after;
      float fraction = -1.0f;
      gdb::PointsSurroundingTimeOffset(track, offset, before, after, fraction);
      out.push_back(before.IsEnd() ? -1.0 : static_cast<double>(Track_t::distance(track.begin(), before)));
      out.push_back(after.IsEnd() ? -1.0 : static_cast<double>(Track_t::distance(track.begin(), after)));
      if (before.IsEnd() || after.IsEnd()) continue;
      out.push_back(fraction);
      const gdb::InterpolatedTrackStats_t stats =
          gdb::InterpolatedTrackStats(track, before, after, fraction, glo::TimeSpan_t(reference));
      out.push_back(stats.Distance.IsKnown() ? stats.Distance.Value() : -1.0);
      out.push_back(stats.ElapsedTime.IsKnown() ? stats.ElapsedTime.Value().Seconds() : -1.0);
    }
  }
  return out;
}

// Every edit drops the time index: the answers afterwards are those of a copy, which
// builds its own (a stale index would also touch freed storage segments).
TEST(GdbTrackCaches, TimeIndexFollowsEveryEdit) {
  Track_t track;
  for (int i = 0; i < 900; ++i) {
    Trackpoint_t p = Point(i);
    if (i % 131 == 0 && i > 0) p.NewSegment = true;  // a recording break
    if (i % 67 == 5) p.Time.MakeUnknown();
    track.push_back(p);
  }
  track.RecalcStats();
  Track_t other = Pushed(300, 5000);
  int nextId = 9000;
  const std::vector<std::pair<std::string, std::function<void()>>> edits = {
      {"push_back", [&] { track.push_back(Point(nextId++)); }},
      {"insert without recalculation", [&] { track.insert(track.begin() + 40, Point(nextId++), false); }},
      {"update", [&] {
         Trackpoint_t p = track[300];
         p.Time.Value(glo::Time_t(p.Time.Value().Seconds() + 30));
         track.update(track.begin() + 300, p);
       }},
      {"erase without recalculation", [&] { track.erase(track.begin() + 100, track.begin() + 400, false); }},
      {"ErasePoints alone", [&] { track.ErasePoints(track.begin() + 5, track.begin() + 9); }},
      {"splice in", [&] { track.splice(track.begin() + 200, other, other.begin() + 10, other.begin() + 250); }},
      {"splice out", [&] { other.splice(other.end(), track, track.begin() + 50, track.begin() + 60); }},
      {"defragment", [&] { track.DeFrag(); }},
      {"reverse", [&] { track.reverse(); }},
      {"assigned", [&] { track = other; }},
      {"cleared and filled again", [&] {
         track.clear();
         for (int i = 0; i < 500; ++i) track.push_back(Point(nextId++));
       }},
  };
  for (auto const& [what, edit] : edits) {
    SCOPED_TRACE(what);
    Frames(track);  // builds the index
    Frames(other);
    edit();
    track.RecalcStats();
    const Track_t fresh(track);
    EXPECT_EQ(Frames(track), Frames(fresh));
    const Track_t freshOther(other);
    EXPECT_EQ(Frames(other), Frames(freshOther));
  }
}

// Two statistics records hold the same values, doubles bit for bit.
template <class V>
void ExpectSameOptional(glo::Optional_t<V> const& a, glo::Optional_t<V> const& b, char const* what) {
  ASSERT_EQ(a.IsKnown(), b.IsKnown()) << what;
  if (a.IsKnown()) { EXPECT_TRUE(a.Value() == b.Value()) << what; }
}

void ExpectSameSpan(glo::Optional_t<glo::TimeSpan_t> const& a, glo::Optional_t<glo::TimeSpan_t> const& b,
                    char const* what) {
  ASSERT_EQ(a.IsKnown(), b.IsKnown()) << what;
  if (a.IsKnown()) { EXPECT_EQ(a.Value().Seconds(), b.Value().Seconds()) << what; }
}

void ExpectSameStats(gdb::TrackSegment_t::Stats_t const& a, gdb::TrackSegment_t::Stats_t const& b) {
  ASSERT_EQ(a.Box.IsEmpty(), b.Box.IsEmpty());
  if (!a.Box.IsEmpty()) {
    EXPECT_EQ(a.Box.North(), b.Box.North());
    EXPECT_EQ(a.Box.South(), b.Box.South());
    EXPECT_EQ(a.Box.East(), b.Box.East());
    EXPECT_EQ(a.Box.West(), b.Box.West());
  }
  EXPECT_EQ(a.Distance, b.Distance);
  EXPECT_EQ(a.PointCount, b.PointCount);
  EXPECT_EQ(a.AreaSum, b.AreaSum);
  ExpectSameSpan(a.ElapsedTime, b.ElapsedTime, "elapsed");
  ExpectSameSpan(a.MovingTime, b.MovingTime, "moving");
  ExpectSameSpan(a.StoppedTime, b.StoppedTime, "stopped");
  ExpectSameOptional(a.MaxSpeed, b.MaxSpeed, "max speed");
  ExpectSameOptional(a.MinSpeed, b.MinSpeed, "min speed");
  ExpectSameOptional(a.MaxAltitude, b.MaxAltitude, "max altitude");
  ExpectSameOptional(a.MinAltitude, b.MinAltitude, "min altitude");
  ExpectSameOptional(a.HeartRateSum, b.HeartRateSum, "heart rate sum");
  ExpectSameOptional(a.HeartRateCount, b.HeartRateCount, "heart rate count");
  ExpectSameOptional(a.CadenceSum, b.CadenceSum, "cadence sum");
  ExpectSameOptional(a.AmbientPressureSum, b.AmbientPressureSum, "ambient pressure sum");
  ExpectSameOptional(a.BarometricPressureSum, b.BarometricPressureSum, "barometric pressure sum");
  ExpectSameOptional(a.GradeSum, b.GradeSum, "grade sum");
  ExpectSameOptional(a.GradeCount, b.GradeCount, "grade count");
  ExpectSameOptional(a.MaxGrade, b.MaxGrade, "max grade");
  ExpectSameOptional(a.MinWaterTemperature, b.MinWaterTemperature, "water temperature");
  ExpectSameOptional(a.FirstPoint, b.FirstPoint, "first point");
  ExpectSameOptional(a.LastPoint, b.LastPoint, "last point");
}

// The display line, block by block, against one built from the storage segments.
void ExpectSameLine(gdb::TrackLine_t const& line, gdb::TrackLine_t const& built) {
  ASSERT_EQ(line.size(), built.size());
  for (std::size_t s = 0; s < line.size(); ++s) {
    ASSERT_EQ(line[s].size(), built[s].size()) << "line segment " << s;
    for (std::size_t b = 0; b < line[s].size(); ++b) {
      EXPECT_TRUE(line[s][b].Positions == built[s][b].Positions) << "block " << b;
      EXPECT_EQ(line[s][b].Box.North(), built[s][b].Box.North());
      EXPECT_EQ(line[s][b].Box.West(), built[s][b].Box.West());
      EXPECT_EQ(line[s][b].Box.South(), built[s][b].Box.South());
      EXPECT_EQ(line[s][b].Box.East(), built[s][b].Box.East());
    }
  }
}

// Random single-point inserts, erases and updates, short erased ranges and appends on a
// track of more than 64 storage segments (so that the statistics are folded in several
// groups), the caches in use before every edit. After each edit the summary, the
// statistics, the storage counts, the has-any flags, the ascent and descent, the time
// index and the display line are those of a full recomputation: a copy (which folds
// every storage segment afresh and builds its own index), the ascent of the visible
// points from scratch, the line built from the storage segments. The edits keep the
// storage segments near 100 points, so no erase ends in DeFrag (which would move points
// between storage segments after the summary was taken).
TEST(GdbTrackCaches, RandomInsertsAndErasesMatchAFullRecomputation) {
  std::mt19937 rng(2027);
  auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  Track_t track;
  for (int i = 0; i < 7000; ++i) {
    Trackpoint_t p = Point(i);
    if (i % 2311 == 1000) p.NewSegment = true;  // a recording break
    track.push_back(p);
  }
  int nextId = 100000;
  for (int step = 0; step < 160; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Every other step the batches to compute again go to the worker threads.
    const AscentBatchesFrom_t workers(step % 2 == 0 ? 0 : 1);
    // The caches in use, as the frames and the map view keep them.
    track.TimeIndex();
    track.TrackLine();
    const std::size_t n = Track_t::distance(track.begin(), track.end());
    bool recalc = pick(3) != 0;
    switch (pick(6)) {
      case 0: {
        Trackpoint_t p = Point(nextId++);
        if (pick(20) == 0) p.NewSegment = true;
        track.insert(track.begin() + pick(n - 1), p, recalc);
        break;
      }
      case 1:
        track.erase(track.begin() + pick(n - 1), recalc);
        break;
      case 2: {
        const std::size_t at = pick(n - 30);
        track.erase(track.begin() + at, track.begin() + (at + 1 + pick(25)), recalc);
        break;
      }
      case 3: {
        // At the first or last visible point of a storage segment: the overlap copies
        // around it change too.
        auto segment = std::next(track.Segments().begin(), static_cast<std::ptrdiff_t>(pick(track.Segments().size() - 1)));
        std::size_t at = 0;
        for (auto s = track.Segments().begin(); s != segment; ++s) at += s->size() - (Track_t::IsOverlapLed(track.Segments(), s) ? 1 : 0);
        if (pick(1) == 0 && at > 0) --at;
        if (pick(1) == 0) {
          track.erase(track.begin() + at, recalc);
        } else {
          Trackpoint_t p = *(track.begin() + at);
          p.Altitude.Value(p.Altitude.Value() + 7.0);
          p.Position = geo::Position_t(p.Position.Lat() + 300, p.Position.Lon() - 200);
          track.update(track.begin() + at, p);
          recalc = true;
        }
        break;
      }
      case 4: {
        const std::size_t at = pick(n - 1);
        Trackpoint_t p = *(track.begin() + at);
        p.Altitude.Value(p.Altitude.Value() - 3.0);
        if (pick(4) == 0) p.HeartRate.MakeUnknown();
        track.update(track.begin() + at, p);
        recalc = true;
        break;
      }
      default:
        // The summary is recomputed when next asked for.
        for (std::size_t i = pick(150); i > 0; --i) track.push_back(Point(nextId++));
        recalc = true;
        break;
    }
    // Edits without recalculation leave the summary to the next edit that recalculates.
    if (!recalc) continue;

    const Track_t fresh(track);
    fresh.RecalcStats();
    ExpectSameStats(track.Stats(), fresh.Stats());
    EXPECT_EQ(track.Distance(), fresh.Distance());
    EXPECT_EQ(track.PointCount(), static_cast<unsigned long long>(Track_t::distance(track.begin(), track.end())));
    EXPECT_EQ(track.Area(), fresh.Area());

    std::size_t performance = 0;
    double deviation = 0.0;
    for (auto s = track.Segments().begin(); s != track.Segments().end(); ++s) {
      if (s == track.Segments().begin() || Track_t::IsOverlapLed(track.Segments(), s)) ++performance;
      deviation += std::fabs(static_cast<double>(s->size()) - 100.0) / 100.0;
    }
    EXPECT_EQ(track.PerformanceSegmentsCount(), performance);
    EXPECT_EQ(track.DeFragNeeded(), deviation / static_cast<double>(track.Segments().size()) > 0.2);

    double up = 0.0;
    double down = 0.0;
    ASSERT_TRUE(gdb::AscentDescentImpl(fresh, fresh.begin(), fresh.end(), up, down));
    ASSERT_TRUE(track.Ascent().IsKnown());
    EXPECT_EQ(track.Ascent().Value(), up);
    EXPECT_EQ(track.Descent().Value(), down);
    EXPECT_EQ(track.ContainsAnyHeartRateInfo(), fresh.ContainsAnyHeartRateInfo());
    EXPECT_EQ(track.ContainsAnyDepthInfo(), fresh.ContainsAnyDepthInfo());

    if (step % 4 == 0) { EXPECT_EQ(Frames(track), Frames(fresh)); }
    ExpectSameLine(track.TrackLine(), gdb::BuildTrackLine(track.Segments()));
    if (testing::Test::HasFailure()) return;
  }
}

// The ascent and descent of a track's visible points by the rule alone, from nothing the
// track keeps: batches of 1000 points from the first (the last up to 1050), each sharing
// its first point with the batch before; the distances of the legs between visible points
// (geo::Distance); missing altitudes interpolated over the distance between the known
// ones around them inside the batch, held at the batch's first and last known ones, all 0
// without any; the profile smoothed when any point has a time. False without any altitude.
// `batches`, when given, receives each batch's ascent and descent in track order (those
// of the batches that give any).
bool ScratchAscentDescent(Track_t const& track, double& up, double& down,
                          std::vector<std::pair<double, double>>* batches = nullptr) {
  std::vector<geo::Position_t> positions;
  std::vector<glo::Optional_t<double>> altitudes;
  bool anyAltitude = false;
  bool anyTime = false;
  for (Trackpoint_t const& p : track) {
    positions.push_back(p.Position);
    altitudes.push_back(p.Altitude);
    anyAltitude = anyAltitude || p.Altitude.IsKnown();
    anyTime = anyTime || p.Time.IsKnown();
  }
  up = 0.0;
  down = 0.0;
  if (!anyAltitude) return false;
  bool any = false;
  std::size_t start = 0;
  std::size_t n = positions.size();
  while (n > 1) {
    const std::size_t take = n <= 1050 ? n : 1000;
    std::vector<std::pair<double, double>> pairs;
    std::vector<std::size_t> known;
    double distance = 0.0;
    for (std::size_t k = 0; k < take; ++k) {
      if (k > 0) distance += geo::Distance(positions[start + k - 1], positions[start + k]);
      pairs.emplace_back(distance, altitudes[start + k].IsKnown() ? altitudes[start + k].Value() : 0.0);
      if (altitudes[start + k].IsKnown()) known.push_back(k);
    }
    for (std::size_t k = 0; k < take && !known.empty(); ++k) {
      if (altitudes[start + k].IsKnown()) continue;
      const auto after = std::upper_bound(known.begin(), known.end(), k);
      if (after == known.begin()) {
        pairs[k].second = pairs[known.front()].second;
      } else if (after == known.end()) {
        pairs[k].second = pairs[known.back()].second;
      } else {
        auto const& [d0, a0] = pairs[*std::prev(after)];
        auto const& [d1, a1] = pairs[*after];
        const double span = d1 - d0;
        const double e = span > 0.0 ? (pairs[k].first - d0) / span : 0.0;
        pairs[k].second = a0 + (a1 - a0) * e;
      }
    }
    double a = 0.0;
    double d = 0.0;
    if (geo::AscentDescent(pairs, a, d, anyTime)) {
      up += a;
      down += d;
      any = true;
      if (batches != nullptr) batches->emplace_back(a, d);
    }
    if (take == n) break;
    start += take - 1;
    n -= take - 1;
  }
  return any;
}

// A few thousand random single-point edits on a track of two batches, after each the
// first Ascent() and Descent() against the rule computed from the points alone: inserts
// and erasures anywhere (the batches after them shift), at the first and last point and
// at the ends of storage segments (where an overlap copy repeats the point), points that
// start a recording segment (whose leg in from the point before is measured, not kept),
// moves (the leg lengths change), altitude changes, points without altitude (filled
// inside their batch), short erased ranges, appends, moves out to another track and back,
// defragmenting, and the track emptied and filled again. Once with times (smoothed), once
// without.
// The random edits below on a track of about `points` points, `steps` edits with times
// and `steps` * 4 / 9 without.
void RandomEditsFollowTheRule(std::size_t points, int steps) {
  for (const bool timed : {true, false}) {
    SCOPED_TRACE(timed ? "with times" : "without times");
    std::mt19937 rng(timed ? 96u : 97u);
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    int nextId = 0;
    auto make = [&](bool newSegment) {
      Trackpoint_t p = Point(nextId);
      nextId += 1;
      if (!timed) p.Time.MakeUnknown();
      if (pick(9) == 0) p.Altitude.MakeUnknown();
      p.NewSegment = newSegment;
      return p;
    };
    auto fill = [&](Track_t& track, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) track.push_back(make(i > 0 && pick(400) == 0));
    };
    Track_t track;
    Track_t aside;
    fill(track, points);
    int compared = 0;
    const int stepsHere = timed ? steps : steps * 4 / 9;
    for (int step = 0; step < stepsHere; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const std::size_t n = Track_t::distance(track.begin(), track.end());
      // A visible point at either end of a storage segment.
      auto segmentEnd = [&]() {
        auto const& segments = track.Segments();
        const auto segment = std::next(segments.begin(), static_cast<std::ptrdiff_t>(pick(segments.size() - 1)));
        auto visible = [&segments](auto s) { return s->size() - (Track_t::IsOverlapLed(segments, s) ? 1 : 0); };
        std::size_t at = 0;
        for (auto s = segments.begin(); s != segment; ++s) at += visible(s);
        if (pick(1) == 0) at += visible(segment);
        return std::min(at == 0 ? 0 : at - pick(1), n - 1);
      };
      const std::size_t op = pick(15);
      if (n < 50 || op == 15) {
        if (n < 50 || pick(30) == 0) {
          track.clear();
          fill(track, points);
        } else {
          fill(track, 1 + pick(120));
        }
      } else if (op <= 3) {
        const std::size_t at = op == 0 ? segmentEnd() : op == 1 ? pick(1) * n : pick(n);
        track.insert(at == n ? track.end() : track.begin() + at, make(pick(25) == 0));
      } else if (op <= 6) {
        const std::size_t at = op == 4 ? segmentEnd() : op == 5 ? pick(1) * (n - 1) : pick(n - 1);
        track.erase(track.begin() + at);
      } else if (op <= 10) {
        const std::size_t at = op == 7 ? segmentEnd() : pick(n - 1);
        Trackpoint_t p = *(track.begin() + at);
        switch (pick(3)) {
          case 0: p.Position = geo::Position_t(p.Position.Lat() + 4000 - static_cast<int32_t>(pick(8000)), p.Position.Lon() + 900); break;
          case 1: p.Altitude.Value((p.Altitude.IsKnown() ? p.Altitude.Value() : 300.0) + 12.0 - static_cast<double>(pick(24))); break;
          case 2: p.Altitude.MakeUnknown(); break;
          default: p.NewSegment = at > 0 && !p.NewSegment; break;
        }
        track.update(track.begin() + at, p);
      } else if (op == 11) {
        const std::size_t at = pick(n - 20);
        track.erase(track.begin() + at, track.begin() + (at + 1 + pick(15)));
      } else if (op == 12) {
        const std::size_t at = pick(n - 40);
        aside.splice(aside.end(), track, track.begin() + at, track.begin() + (at + 1 + pick(30)));
      } else if (op == 13 && !aside.empty()) {
        const std::size_t at = pick(n);
        track.splice(at == n ? track.end() : track.begin() + at, aside, aside.begin(), aside.end());
      } else if (pick(5) == 0) {
        track.DeFrag();
        track.RecalcStats();
      } else {
        track.push_back(make(false));
      }
      double up = 0.0;
      double down = 0.0;
      if (!ScratchAscentDescent(track, up, down)) continue;
      ASSERT_TRUE(track.Ascent().IsKnown());
      ASSERT_EQ(track.Ascent().Value(), up);
      ASSERT_EQ(track.Descent().Value(), down);
      ++compared;
    }
    EXPECT_GT(compared, stepsHere * 8 / 9);
  }
}

TEST(GdbTrackCaches, AscentAfterRandomEditsIsTheRuleOverThePoints) { RandomEditsFollowTheRule(1400, 900); }

// The same with every batch computed again on the worker threads, on a track of about
// seven batches.
TEST(GdbTrackCaches, AscentAfterRandomEditsOnTheBatchWorkersIsTheRuleOverThePoints) {
  const AscentBatchesFrom_t workers(1);
  RandomEditsFollowTheRule(6400, 270);
}

// Edits that change storage segments in place are taken from the index of where each
// storage segment starts, without a walk over all of them; the others walk. Each edit's
// first ascent and descent against the rule, on the calling thread and on the workers:
// at the ends of storage segments and of batches, points with unknown altitudes, storage
// segments cut to one visible point, and the changes that add or remove storage segments.
TEST(GdbTrackCaches, EditsInPlaceTakeTheIndexOfTheStorageSegments) {
  for (const std::size_t from : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(from == 0 ? "default path" : "on the workers");
    const AscentBatchesFrom_t workers(from);
    // A recording segment starts at point 8000, and with it a storage segment.
    Track_t track;
    for (int id = 0; id < 21000; ++id) {
      Trackpoint_t p = Point(id);
      p.NewSegment = id == 8000;
      track.push_back(p);
    }
    Track_t other = Pushed(300, 50000);
    int nextId = 60000;
    // The visible index of the first visible point of storage segment `s`.
    auto segmentStart = [&track](std::size_t s) {
      auto const& segments = track.Segments();
      std::size_t at = 0;
      for (auto it = segments.begin(); s > 0; ++it, --s) {
        at += it->size() - (Track_t::IsOverlapLed(segments, it) ? 1 : 0);
      }
      return at;
    };
    auto unknown = [&nextId] {
      Trackpoint_t p = Point(nextId++);
      p.Altitude.MakeUnknown();
      return p;
    };
    struct Edit_t {
      std::string what;
      std::function<void()> edit;
      bool walks;
    };
    const std::vector<Edit_t> edits = {
        {"move the last point before the recording segment at 8000, then insert before it", [&] {
           // The leg into the storage segment at 8000 (no overlap copy leads it) changes
           // with the storage segment before it alone; the insertion makes the batches
           // four at once read that leg again.
           Trackpoint_t p = track[7999];
           p.Position = geo::Position_t(p.Position.Lat() + 3000, p.Position.Lon() - 2000);
           track.update(track.begin() + 7999, p);
           track.insert(track.begin() + 3000, Point(nextId++));
         }, false},
        {"update that joins the recording segment at 8000 to the one before", [&] {
           // The storage segment's first point loses its NewSegment: an overlap copy now
           // leads it.
           Trackpoint_t p = track[8000];
           p.NewSegment = false;
           track.update(track.begin() + 8000, p);
         }, false},
        {"insert in the middle", [&] { track.insert(track.begin() + 10500, Point(nextId++)); }, false},
        {"erase in the middle", [&] { track.erase(track.begin() + 7777); }, false},
        {"insert at a storage segment's first point",
         [&] { track.insert(track.begin() + segmentStart(40), Point(nextId++)); }, false},
        {"insert before a storage segment's last point",
         [&] { track.insert(track.begin() + (segmentStart(41) - 1), Point(nextId++)); }, false},
        {"erase a storage segment's last point (its copy leads the next)",
         [&] { track.erase(track.begin() + (segmentStart(60) - 1)); }, false},
        {"erase a storage segment's first point", [&] { track.erase(track.begin() + segmentStart(61)); }, false},
        {"insert on a batch boundary", [&] { track.insert(track.begin() + 999 * 7, Point(nextId++)); }, false},
        {"erase the first point", [&] { track.erase(track.begin()); }, false},
        {"insert a point without altitude", [&] { track.insert(track.begin() + 15000, unknown()); }, false},
        {"update to no altitude", [&] {
           Trackpoint_t p = track[3003];
           p.Altitude.MakeUnknown();
           track.update(track.begin() + 3003, p);
         }, false},
        {"update that starts a recording segment", [&] {
           Trackpoint_t p = track[segmentStart(90)];
           p.NewSegment = true;
           track.update(track.begin() + segmentStart(90), p);
         }, false},
        {"insert the start of a recording segment", [&] {
           // The point begins a storage segment of its own: one is added.
           Trackpoint_t p = Point(nextId++);
           p.NewSegment = true;
           track.insert(track.begin() + 12345, p);
         }, true},
        {"erase a storage segment down to one visible point", [&] {
           const std::size_t at = segmentStart(120);
           track.erase(track.begin() + at, track.begin() + (segmentStart(121) - 1));
         }, false},
        {"erase that point too: the storage segment goes",
         [&] { track.erase(track.begin() + segmentStart(120)); }, true},
        {"erase across storage segments", [&] { track.erase(track.begin() + 5000, track.begin() + 5400); }, true},
        {"splice in",
         [&] { track.splice(track.begin() + 9000, other, other.begin() + 10, other.begin() + 200); }, true},
        {"push_back into the last storage segment", [&] {
           while (track.Segments().back().size() >= 100) track.push_back(Point(nextId++));
           track.Ascent();
           track.push_back(Point(nextId++));
         }, false},
        {"push_back that starts a storage segment", [&] {
           Trackpoint_t p = Point(nextId++);
           p.NewSegment = true;
           track.push_back(p);
         }, true},
        {"push_back after it", [&] { track.push_back(Point(nextId++)); }, false},
        {"update that joins that recording segment to the one before", [&] {
           // The storage segment's first point loses its NewSegment: an overlap copy now
           // leads the storage segment.
           const std::size_t at = segmentStart(track.Segments().size() - 1);
           Trackpoint_t p = track[at];
           p.NewSegment = false;
           track.update(track.begin() + at, p);
         }, false},
        {"two edits before one ascent", [&] {
           track.insert(track.begin() + 4000, Point(nextId++));
           track.erase(track.begin() + 16000);
         }, false},
    };
    track.Ascent();
    for (Edit_t const& e : edits) {
      SCOPED_TRACE(e.what);
      e.edit();
      const std::size_t walks = gdb::AscentBatches_t::Walks();
      double up = 0.0;
      double down = 0.0;
      ASSERT_TRUE(ScratchAscentDescent(track, up, down));
      ASSERT_TRUE(track.Ascent().IsKnown());
      EXPECT_EQ(track.Ascent().Value(), up);
      EXPECT_EQ(track.Descent().Value(), down);
      EXPECT_EQ(gdb::AscentBatches_t::Walks() != walks, e.walks);
    }
  }
}

// Twenty batches of climbs of very different sizes (so that adding them in another order
// gives other doubles) computed again on the worker threads, after an edit at the first
// point (every batch moves) and after one in the middle: the totals are the batches'
// results added in track order, none left out.
TEST(GdbTrackCaches, AscentOnTheBatchWorkersAddsEveryBatchInTrackOrder) {
  const AscentBatchesFrom_t workers(1);
  for (const bool timed : {true, false}) {
    SCOPED_TRACE(timed ? "with times" : "without times");
    Track_t track;
    for (int id = 0; id < 19500; ++id) {
      Trackpoint_t p = Point(id);
      if (!timed) p.Time.MakeUnknown();
      const int batch = id / 999;
      const double scale = std::pow(10.0, batch % 7 - 3) * (1.0 + batch * 0.013);
      p.Altitude.Value(100.0 + scale * (std::sin(id / 37.0) * 50.0 + (id * 7919 % 101) * 0.0137));
      track.push_back(p);
    }
    for (const std::size_t at : {std::size_t{0}, std::size_t{0}, std::size_t{9876}}) {
      Trackpoint_t extra = Point(-1 - static_cast<int>(at));
      if (!timed) extra.Time.MakeUnknown();
      track.insert(track.begin() + at, extra);
      std::vector<std::pair<double, double>> batches;
      double up = 0.0;
      double down = 0.0;
      ASSERT_TRUE(ScratchAscentDescent(track, up, down, &batches));
      ASSERT_EQ(batches.size(), 20u);
      // The fixture tells the orders apart: backwards, or without any one batch, the
      // sums are other doubles.
      double backUp = 0.0;
      double backDown = 0.0;
      for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
        backUp += b->first;
        backDown += b->second;
      }
      ASSERT_TRUE(backUp != up || backDown != down);
      for (std::size_t skipped = 0; skipped < batches.size(); ++skipped) {
        double u = 0.0;
        double d = 0.0;
        for (std::size_t i = 0; i < batches.size(); ++i) {
          if (i == skipped) continue;
          u += batches[i].first;
          d += batches[i].second;
        }
        ASSERT_TRUE(u != up || d != down) << "batch " << skipped;
      }
      ASSERT_TRUE(track.Ascent().IsKnown());
      EXPECT_EQ(track.Ascent().Value(), up);
      EXPECT_EQ(track.Descent().Value(), down);
    }
  }
}

// Batches computed four at once against the rule over the points and against batches
// computed one by one: ten batches of climbs of very different sizes, one with some
// altitudes unknown, one with none known in its first half, one whose points all stand in
// one place (not resampled), one with a recording segment starting in it, the last
// shorter; after an edit at the first point
// (every batch moves, the last one of another length) and one in the middle, on the
// calling thread and on the worker threads, with times and without; and four batches from
// any points against each computed alone.
TEST(GdbTrackCaches, BatchesFourAtOnceAreTheRuleOverThePoints) {
  for (const bool timed : {true, false}) {
    for (const std::size_t from : {std::size_t{0}, std::size_t{1}}) {
      SCOPED_TRACE(::testing::Message() << (timed ? "with times" : "without times") << ", parallel from " << from);
      const AscentBatchesFrom_t workers(from);
      Track_t track;
      for (int id = 0; id < 9700; ++id) {
        Trackpoint_t p = Point(id);
        if (!timed) p.Time.MakeUnknown();
        const int batch = id / 999;
        // Climbs of very different sizes, so that batches' results added in another order,
        // or taken for each other, give other totals.
        const double scale = std::pow(10.0, batch % 5 - 2) * (1.0 + batch * 0.013);
        p.Altitude.Value(100.0 + scale * (std::sin(id / 37.0) * 50.0 + (id * 7919 % 101) * 0.0137));
        if (batch == 2 && id % 7 == 0) p.Altitude.MakeUnknown();
        if (batch == 5 && id % 999 < 500) p.Altitude.MakeUnknown();
        if (batch == 6) p.Position = Point(6 * 999).Position;
        if (batch == 3 && id % 999 == 400) p.NewSegment = true;
        track.push_back(p);
      }
      for (const std::size_t at : {std::size_t{0}, std::size_t{4321}}) {
        SCOPED_TRACE("insertion at " + std::to_string(at));
        Trackpoint_t extra = Point(-1 - static_cast<int>(at));
        if (!timed) extra.Time.MakeUnknown();
        track.insert(track.begin() + at, extra);
        double up = 0.0;
        double down = 0.0;
        ASSERT_TRUE(ScratchAscentDescent(track, up, down));
        double ups[2];
        double downs[2];
        for (const bool lanes : {true, false}) {
          // The edited track computes the batches that moved; a new track of the same
          // points computes every batch.
          gdb::AscentBatches_t::Lanes(lanes);
          Track_t fresh;
          if (!lanes) {
            for (Trackpoint_t const& p : track) fresh.push_back(p);
          }
          const glo::Optional_t<double> ascent = lanes ? track.Ascent() : fresh.Ascent();
          const glo::Optional_t<double> descent = lanes ? track.Descent() : fresh.Descent();
          gdb::AscentBatches_t::Lanes(true);
          ASSERT_TRUE(ascent.IsKnown() && descent.IsKnown());
          ups[lanes ? 1 : 0] = ascent.Value();
          downs[lanes ? 1 : 0] = descent.Value();
        }
        EXPECT_EQ(ups[1], up);
        EXPECT_EQ(downs[1], down);
        EXPECT_EQ(ups[0], up);
        EXPECT_EQ(downs[0], down);
      }
      // Four batches at once against each computed alone, lane by lane: from the batches'
      // own first points and from others (at the ends of storage segments, where an
      // overlap copy repeats the point), of the batches' length and of others.
      std::mt19937 rng(125);
      const std::size_t n = Track_t::distance(track.begin(), track.end());
      auto stored = [&track](std::size_t at) {
        const CIt it = track.begin() + at;
        const auto index = static_cast<std::size_t>(std::distance(it.Segment()->begin(), it.Point()));
        return gdb::StoredPoint_t{it.Segment(), index};
      };
      for (int round = 0; round < 24; ++round) {
        const std::size_t count = round < 8 ? 1000 : std::size_t{2} + rng() % 1100;
        gdb::StoredPoint_t starts[4];
        std::size_t at[4];
        for (int lane = 0; lane < 4; ++lane) {
          at[lane] = round < 4 ? static_cast<std::size_t>(lane + round * 4) * 999 % (n - 1000) : rng() % (n - count);
          starts[lane] = stored(at[lane]);
        }
        double a[4] = {-1.0, -1.0, -1.0, -1.0};
        double d[4] = {-1.0, -1.0, -1.0, -1.0};
        bool ok[4];
        gdb::BatchAscentDescentLanes(track, starts, count, timed, a, d, ok);
        for (int lane = 0; lane < 4; ++lane) {
          SCOPED_TRACE(::testing::Message() << "round " << round << ", lane " << lane << " from " << at[lane]);
          gdb::StoredPoint_t first = starts[lane];
          double alone = -1.0;
          double aloneDown = -1.0;
          ASSERT_EQ(ok[lane], gdb::BatchAscentDescent(track, first, count, timed, alone, aloneDown));
          EXPECT_EQ(std::memcmp(&a[lane], &alone, sizeof alone), 0) << a[lane] << " " << alone;
          EXPECT_EQ(std::memcmp(&d[lane], &aloneDown, sizeof alone), 0) << d[lane] << " " << aloneDown;
        }
      }
    }
  }
}

// The lines a batch's profiles lie on, as the batches four at once list them for the next
// item (AscentLaneLines): every leg and altitude that the batch reads lies on a listed
// line, and each listed run is the lines of one array's part and no more (a run one line
// short, or listing the next array's lines, fails); handed to the four-at-once pass as the
// lines to ask for along the way, the results are the very doubles without them.
TEST(GdbTrackCaches, LinesAheadAreTheLinesTheBatchReads) {
  Track_t track;
  for (int id = 0; id < 8000; ++id) {
    Trackpoint_t p = Point(id);
    if (id % 977 == 300) p.NewSegment = true;  // recording segments joined, overlap copies
    track.push_back(p);
  }
  ASSERT_TRUE(track.Ascent().IsKnown());
  // The storage segments with visible points as the batches read them.
  std::vector<gdb::AscentRun_t> runs;
  Track_t::Segments_t const& segments = track.Segments();
  for (auto s = segments.begin(); s != segments.end(); ++s) {
    const bool led = Track_t::IsOverlapLed(segments, s);
    if (s->size() <= (led ? 1u : 0u)) continue;
    runs.push_back(gdb::AscentRun_t{s, led ? 1u : 0u, 0.0});
    gdb::AscentRunProfile(runs.back());
  }
  // (Lane L starts 3L storage segments after the first; a batch spans at most 13.)
  ASSERT_GT(runs.size(), 60u);
  std::mt19937 rng(4096);
  for (int round = 0; round < 60; ++round) {
    const std::size_t count = round < 20 ? 1000 : 2 + rng() % 1100;
    std::vector<void const*> starts;
    std::vector<std::uint32_t> lines;
    const std::size_t first = rng() % (runs.size() - 30);
    const std::size_t offset = runs[first].First + rng() % (runs[first].Size - runs[first].First);
    gdb::AscentLaneLines(runs.data() + first, offset, count, starts, lines);
    ASSERT_EQ(starts.size(), lines.size());
    auto listed = [&](double const* value) {
      const auto at = reinterpret_cast<std::uintptr_t>(value);
      for (std::size_t r = 0; r < starts.size(); ++r) {
        const auto from = reinterpret_cast<std::uintptr_t>(starts[r]);
        if (at >= from && at + sizeof(double) <= from + 64 * std::uintptr_t{lines[r]}) return true;
      }
      return false;
    };
    // The parts read, as the four-at-once pass reads them: each one's lines exactly.
    std::size_t index = offset;
    std::size_t k = 0;
    std::size_t part = 0;
    for (gdb::AscentRun_t const* r = runs.data() + first;; ++r) {
      const std::size_t run = std::min(r->Size - index, count - k);
      for (double const* array : {r->Legs + index, r->Altitudes + index}) {
        SCOPED_TRACE(::testing::Message() << "round " << round << ", part " << part);
        ASSERT_LT(part, starts.size());
        for (std::size_t t = 0; t < run; ++t) ASSERT_TRUE(listed(array + t)) << t;
        const auto from = reinterpret_cast<std::uintptr_t>(array) / 64;
        const auto to = (reinterpret_cast<std::uintptr_t>(array + run) - 1) / 64;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(starts[part]), from * 64);
        EXPECT_EQ(lines[part], to - from + 1);
        ++part;
      }
      k += run;
      if (k >= count) break;
      index = r[1].First;
    }
    EXPECT_EQ(part, starts.size());
    // Handed to the pass of four batches, at every register width.
    gdb::AscentRun_t const* lanes[4];
    std::size_t offsets[4];
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = runs.data() + first + static_cast<std::size_t>(lane) * 3;
      offsets[lane] = lanes[lane]->First + (lane == 0 ? offset - runs[first].First : 0);
    }
    const geo::AscentAhead_t ahead{starts.data(), lines.data(), starts.size()};
    for (const int doubles : {1, 4, 8}) {
      geo::AscentDescentWideVectors(doubles > 1);
      geo::AscentDescentWidestVectors(doubles > 4);
      double a[2][4];
      double d[2][4];
      bool ok[2][4];
      gdb::BatchAscentDescentLanes(lanes, offsets, count, true, a[0], d[0], ok[0]);
      gdb::BatchAscentDescentLanes(lanes, offsets, count, true, a[1], d[1], ok[1], &ahead);
      geo::AscentDescentWideVectors(true);
      geo::AscentDescentWidestVectors(true);
      for (int lane = 0; lane < 4; ++lane) {
        ASSERT_EQ(ok[0][lane], ok[1][lane]);
        if (!ok[0][lane]) continue;
        EXPECT_EQ(std::memcmp(&a[0][lane], &a[1][lane], sizeof(double)), 0) << "lane " << lane;
        EXPECT_EQ(std::memcmp(&d[0][lane], &d[1][lane], sizeof(double)), 0) << "lane " << lane;
      }
    }
  }
}

// What RecalcStats computes of the ascent and descent stays what the track answers until
// the next RecalcStats, even when the track answers later; a computation that fails (no
// altitude left, fewer than two points) keeps the values before it. Each run reads the
// ascent only at its end; `expected` is the computation at the RecalcStats that counts.
TEST(GdbTrackCaches, AscentAnsweredLateIsTheOneOfItsRecalculation) {
  // The ascent and descent of the track's points now, computed apart.
  auto computed = [](Track_t const& track) {
    const Track_t copy(track);
    double up = 0.0;
    double down = 0.0;
    EXPECT_TRUE(gdb::AscentDescentImpl(copy, copy.begin(), copy.end(), up, down));
    return std::make_pair(up, down);
  };
  // A climb at the places in `with`, no altitude elsewhere.
  auto withAltitudes = [](int count, std::vector<int> const& with) {
    Track_t track;
    for (int i = 0; i < count; ++i) {
      Trackpoint_t p = Point(i);
      p.Altitude.MakeUnknown();
      if (std::find(with.begin(), with.end(), i) != with.end()) p.Altitude.Value(100.0 + i * 0.5 + (i % 7) * 3.0);
      track.push_back(p);
    }
    return track;
  };
  auto dropAltitude = [](Track_t& track, std::size_t at) {
    Trackpoint_t p = track[at];
    p.Altitude.MakeUnknown();
    track.update(track.begin() + at, p);
  };
  struct Run_t {
    std::string What;
    std::function<std::pair<double, double>(Track_t&)> Edit;  // returns the expected values
  };
  const std::vector<Run_t> runs = {
      {"erased down to one point",
       [&](Track_t& t) {
         t.erase(t.begin() + 1);
         const auto expected = computed(t);  // the last state with two points
         t.erase(t.begin());
         return expected;
       }},
      {"the altitudes dropped point by point",
       [&](Track_t& t) {
         dropAltitude(t, 150);
         dropAltitude(t, 2900);
         const auto expected = computed(t);
         dropAltitude(t, 1200);
         return expected;
       }},
      {"a range with every altitude erased",
       [&](Track_t& t) {
         t.erase(t.begin() + 2800, t.begin() + 2950);
         const auto expected = computed(t);
         t.erase(t.begin() + 100, t.begin() + 1300);
         return expected;
       }},
      {"an insertion without recalculation",
       [&](Track_t& t) {
         t.erase(t.begin() + 10);
         const auto expected = computed(t);
         Trackpoint_t p = Point(5000);
         p.Altitude.Value(900.0);
         t.insert(t.begin() + 1500, p, false);
         return expected;
       }},
      {"reversed",
       [&](Track_t& t) {
         t.erase(t.begin() + 10);
         const auto expected = computed(t);
         t.reverse();
         return expected;
       }},
      {"cleared and filled without altitudes",
       [&](Track_t& t) {
         t.erase(t.begin() + 10);
         const auto expected = computed(t);
         t.clear();
         for (int i = 0; i < 50; ++i) {
           Trackpoint_t p = Point(i);
           p.Altitude.MakeUnknown();
           t.push_back(p);
         }
         return expected;
       }},
      {"every altitude moved to another track",
       [&](Track_t& t) {
         t.erase(t.begin() + 10);
         const auto expected = computed(t);
         Track_t other;
         other.splice(other.end(), t, t.begin() + 100, t.begin() + 3000);
         return expected;
       }},
  };
  for (Run_t const& run : runs) {
    SCOPED_TRACE(run.What);
    Track_t track = run.What == "erased down to one point" ? withAltitudes(3, {0, 1, 2})
                                                            : withAltitudes(3100, {150, 1200, 2900});
    track.RecalcStats();
    const std::pair<double, double> expected = run.Edit(track);
    ASSERT_TRUE(track.Ascent().IsKnown());
    EXPECT_EQ(track.Ascent().Value(), expected.first);
    EXPECT_EQ(track.Descent().Value(), expected.second);
  }
}

// The note about a fraction outside 0 ... 1 is written once per run of such calls for a
// track; a new track starts without a run even where an old one stood in memory.
TEST(GdbTrackCaches, OutOfRangeNoteBelongsToTheTrack) {
  auto logOf = [](std::function<void()> const& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
  };
  alignas(Track_t) unsigned char storage[sizeof(Track_t)];
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Track_t* track = new (storage) Track_t(Pushed(3));
    auto at = [track](float fraction) {
      gdb::InterpolatedTrackStats(*track, track->begin(), track->begin() + 1, fraction, glo::TimeSpan_t(0));
    };
    EXPECT_EQ(logOf([&] { at(1.5f); }), "Log: Interpolating outside of range 0 to 1: 1.5\n");
    EXPECT_EQ(logOf([&] { at(2.5f); }), "");
    // The track dies in its run; the next one at the same address starts afresh.
    track->~Track_t();
  }
  // A copy starts without a run.
  Track_t original = Pushed(3);
  gdb::InterpolatedTrackStats(original, original.begin(), original.begin() + 1, 3.0f, glo::TimeSpan_t(0));
  const Track_t copy = original;
  EXPECT_EQ(logOf([&] {
              gdb::InterpolatedTrackStats(copy, copy.begin(), copy.begin() + 1, 3.0f, glo::TimeSpan_t(0));
            }),
            "Log: Interpolating outside of range 0 to 1: 3\n");
}

}  // namespace gdbtrackcachestest
