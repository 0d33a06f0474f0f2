/*
 * Turns a list of trackpoints into running statistics by making one record per pair of consecutive
 * points and folding these records together. Adding a point at either end merges one more leg into
 * the cached record; insertions, splices and removal from the front recompute the whole list at
 * once, while erasures mark it stale and leave the work to the next read. An edit draws a fresh
 * version number, and the cached profile counts as current only while the number stamped on it
 * matches. Several caches are filled inside const methods, so a first read after a change writes
 * to the segment.
 */
#include "GDB_TrackSegment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "GDB_LegSpeeds.h"
#include "GDB_MovingSpeed.h"
#include "GEO_Distance.h"

namespace gdb {

using Stats_t = TrackSegment_t::Stats_t;
using geo::Box_t;
using geo::Position_t;

namespace gdb_tracksegment {

// Shorter legs have no grade.
constexpr double gcMinGradeDistance = 3.0;

// The box with corners a (first) and b, the northern latitude first and the longitudes
// in the order that gives the narrower east-west span.
Box_t MinimizedBox(Position_t const& a, Position_t const& b) {
  Box_t box(a, b);
  box.Minimize();
  return box;
}

// The shoelace term of the edge from a to b.
double EdgeTerm(Position_t const& a, Position_t const& b) {
  // Each product is taken in double because two coordinates in semicircles multiply far beyond 32
  // bits. The term is 0 when a and b are the same point, and it changes sign when they are
  // swapped.
  return static_cast<double>(a.Lon()) * b.Lat() - static_cast<double>(a.Lat()) * b.Lon();
}

// Widens an extreme pair by a value, or starts it.
template <class V>
void TakeIn(glo::Optional_t<V>& max, glo::Optional_t<V>& min, V value) {
  // Testing the maximum alone is enough, since the pair is always set together.
  if (!max.IsKnown()) {
    max.Value(value);
    min.Value(value);
    return;
  }
  if (max.Value() < value) max.Value(value);
  if (value < min.Value()) min.Value(value);
}

// Counts a value into a sum group, or starts the group from it.
template <class S, class V>
void Count(glo::Optional_t<S>& sum, glo::Optional_t<unsigned int>& count, glo::Optional_t<V>& max,
           glo::Optional_t<V>& min, V value) {
  // The maximum tells whether the group has started, so TakeIn must run last: called first, it
  // would set the maximum and the branch below would read a sum that was never set.
  if (!max.IsKnown()) {
    sum.Value(static_cast<S>(value));
    count.Value(1);
  } else {
    sum.Value(static_cast<S>(sum.Value() + value));
    count.Value(count.Value() + 1);
  }
  TakeIn(max, min, value);
}

// Counts both ends of a leg into a sum group.
template <class S, class V>
void CountLeg(glo::Optional_t<S>& sum, glo::Optional_t<unsigned int>& count, glo::Optional_t<V>& max,
              glo::Optional_t<V>& min, glo::Optional_t<V> const& a, glo::Optional_t<V> const& b) {
  if (a.IsKnown()) Count(sum, count, max, min, a.Value());
  if (b.IsKnown()) Count(sum, count, max, min, b.Value());
}

// For quantities that keep extremes but no sum. An end without a value is passed over, so one
// known end is enough to start the pair.
void PairLeg(glo::Optional_t<double>& max, glo::Optional_t<double>& min, glo::Optional_t<double> const& a,
             glo::Optional_t<double> const& b) {
  if (a.IsKnown()) TakeIn(max, min, a.Value());
  if (b.IsKnown()) TakeIn(max, min, b.Value());
}

// An unset span means no timed leg so far, which differs from a known span of 0 seconds; the
// result stays unset only while both sides are.
void MergeSpan(glo::Optional_t<glo::TimeSpan_t>& mine, glo::Optional_t<glo::TimeSpan_t> const& other) {
  if (!other.IsKnown()) return;
  mine.Value(mine.IsKnown() ? mine.Value() + other.Value() : other.Value());
}

// Relies on a maximum and its minimum being set together: only the maxima are tested before the
// minima are read.
template <class V>
void MergePair(glo::Optional_t<V>& max, glo::Optional_t<V>& min, glo::Optional_t<V> const& otherMax,
               glo::Optional_t<V> const& otherMin) {
  if (!otherMax.IsKnown()) return;
  if (!max.IsKnown()) {
    max = otherMax;
    min = otherMin;
    return;
  }
  if (max.Value() < otherMax.Value()) max = otherMax;
  if (otherMin.Value() < min.Value()) min = otherMin;
}

// Joins two groups as if all their values had been counted into one. The other maximum stands for
// its whole group, so its sum and count are read without a test of their own.
template <class S, class V>
void MergeGroup(glo::Optional_t<S>& sum, glo::Optional_t<unsigned int>& count, glo::Optional_t<V>& max,
                glo::Optional_t<V>& min, glo::Optional_t<S> const& otherSum,
                glo::Optional_t<unsigned int> const& otherCount, glo::Optional_t<V> const& otherMax,
                glo::Optional_t<V> const& otherMin) {
  if (!otherMax.IsKnown()) return;
  if (!max.IsKnown()) {
    sum = otherSum;
    count = otherCount;
    max = otherMax;
    min = otherMin;
    return;
  }
  sum.Value(static_cast<S>(sum.Value() + otherSum.Value()));
  count.Value(count.Value() + otherCount.Value());
  MergePair(max, min, otherMax, otherMin);
}

// Sum over count (integer sums divide as integers, so the average is rounded down).
template <class S>
glo::Optional_t<double> Average(glo::Optional_t<S> const& sum, glo::Optional_t<unsigned int> const& count) {
  glo::Optional_t<double> result;
  // The division happens before the cast: a heart-rate sum of 640 over 6 counts gives 106, not
  // 106.67. Pressure sums are doubles and keep their fraction. A set count starts at 1, so it
  // never divides by 0.
  if (sum.IsKnown() && count.IsKnown()) result.Value(static_cast<double>(sum.Value() / count.Value()));
  return result;
}

// The source of the version numbers of all segments.
std::atomic<uint64_t> gVersions{0};

}  // namespace gdb_tracksegment

// ---- Statistics ----

Stats_t::Stats_t(Trackpoint_t const& a, Trackpoint_t const& b) {
  using namespace gdb_tracksegment;
  // A leg counts only its starting point, so a chain of legs misses its final point until a leg
  // from a point to itself, or an explicit increment, supplies the missing one.
  PointCount = 1;
  FirstPoint.Value(a);
  LastPoint.Value(b);
  Distance = geo::Distance(a.Position, b.Position);
  Box = MinimizedBox(a.Position, b.Position);

  PairLeg(MaxAltitude, MinAltitude, a.Altitude, b.Altitude);

  if (a.Time.IsKnown() && b.Time.IsKnown()) {
    // The absolute value keeps the span positive when the points run backwards in time.
    const glo::TimeSpan_t elapsed(std::fabs((b.Time.Value() - a.Time.Value()).Seconds()));
    ElapsedTime.Value(elapsed);
    // The whole leg is booked as moving first and moved to stopped below if it is too slow; it is
    // never split, so moving and stopped time add up to the elapsed time.
    MovingTime.Value(elapsed);
    StoppedTime.Value(glo::TimeSpan_t(0.0));
    // With equal times, as in a leg from a point to itself, there is no speed to compute; the
    // spans are then known and 0 while the speed extremes stay unset.
    if (elapsed.Seconds() != 0.0) {
      double v = 0.0;
      // A speed recorded at the starting point takes precedence over the computed one and serves
      // as both ground and slope speed. The speed recorded at b is left to the leg that starts
      // there.
      if (a.Speed.IsKnown()) {
        v = a.Speed.Value();
        MaxSpeed.Value(v);
        MinSpeed.Value(v);
        MaxSpeed3D.Value(v);
        MinSpeed3D.Value(v);
      } else {
        const LegSpeeds_t speeds = LegSpeeds(Distance, elapsed.Seconds(), Climb(a.Altitude, b.Altitude));
        v = speeds.Ground;
        MaxSpeed.Value(v);
        MinSpeed.Value(v);
        MaxSpeed3D.Value(speeds.Slope);
        MinSpeed3D.Value(speeds.Slope);
      }
      // A leg exactly at the threshold counts as moving.
      if (MovingSpeedThreshold() > v) {
        StoppedTime.Value(elapsed);
        MovingTime.Value(glo::TimeSpan_t(0.0));
      }
    }
  }

  CountLeg(HeartRateSum, HeartRateCount, MaxHeartRate, MinHeartRate, a.HeartRate, b.HeartRate);
  CountLeg(CadenceSum, CadenceCount, MaxCadence, MinCadence, a.Cadence, b.Cadence);
  CountLeg(AmbientPressureSum, AmbientPressureCount, MaxAmbientPressure, MinAmbientPressure, a.AmbientPressure,
           b.AmbientPressure);
  CountLeg(BarometricPressureSum, BarometricPressureCount, MaxBarometricPressure, MinBarometricPressure,
           a.BarometricPressure, b.BarometricPressure);
  CountLeg(PowerSum, PowerCount, MaxPower, MinPower, a.Power, b.Power);

  if (a.Altitude.IsKnown() && b.Altitude.IsKnown()) {
    // Grade reads the end points and the distance, so these must be set before this call. A rise
    // of 2 m over 40 m gives 0.05; a leg under 3 m adds nothing to the grade group.
    const glo::Optional_t<double> grade = Grade();
    if (grade.IsKnown()) {
      MaxGrade = grade;
      MinGrade = grade;
      GradeSum = grade;
      GradeCount.Value(1);
    }
  }

  PairLeg(MaxTemperature, MinTemperature, a.Temperature, b.Temperature);
  PairLeg(MaxAmbientTemperature, MinAmbientTemperature, a.AmbientTemperature, b.AmbientTemperature);
  PairLeg(MaxWaterTemperature, MinWaterTemperature, a.WaterTemperature, b.WaterTemperature);

  AreaSum = EdgeTerm(a.Position, b.Position);
}

// Holds what is the same whichever run comes first. The joining edge and the end points depend on
// the order and are left to the callers.
void Stats_t::Merge(Stats_t const& o) {
  using namespace gdb_tracksegment;
  Box = Box.Union(o.Box);
  Distance += o.Distance;
  PointCount += o.PointCount;

  MergeSpan(ElapsedTime, o.ElapsedTime);
  MergeSpan(MovingTime, o.MovingTime);
  MergeSpan(StoppedTime, o.StoppedTime);

  MergePair(MaxSpeed, MinSpeed, o.MaxSpeed, o.MinSpeed);
  MergePair(MaxSpeed3D, MinSpeed3D, o.MaxSpeed3D, o.MinSpeed3D);
  MergePair(MaxAltitude, MinAltitude, o.MaxAltitude, o.MinAltitude);
  MergePair(MaxTemperature, MinTemperature, o.MaxTemperature, o.MinTemperature);
  MergePair(MaxAmbientTemperature, MinAmbientTemperature, o.MaxAmbientTemperature, o.MinAmbientTemperature);
  MergePair(MaxWaterTemperature, MinWaterTemperature, o.MaxWaterTemperature, o.MinWaterTemperature);

  MergeGroup(HeartRateSum, HeartRateCount, MaxHeartRate, MinHeartRate, o.HeartRateSum, o.HeartRateCount,
             o.MaxHeartRate, o.MinHeartRate);
  MergeGroup(CadenceSum, CadenceCount, MaxCadence, MinCadence, o.CadenceSum, o.CadenceCount, o.MaxCadence,
             o.MinCadence);
  MergeGroup(AmbientPressureSum, AmbientPressureCount, MaxAmbientPressure, MinAmbientPressure,
             o.AmbientPressureSum, o.AmbientPressureCount, o.MaxAmbientPressure, o.MinAmbientPressure);
  MergeGroup(BarometricPressureSum, BarometricPressureCount, MaxBarometricPressure, MinBarometricPressure,
             o.BarometricPressureSum, o.BarometricPressureCount, o.MaxBarometricPressure, o.MinBarometricPressure);
  MergeGroup(GradeSum, GradeCount, MaxGrade, MinGrade, o.GradeSum, o.GradeCount, o.MaxGrade, o.MinGrade);
  MergeGroup(PowerSum, PowerCount, MaxPower, MinPower, o.PowerSum, o.PowerCount, o.MaxPower, o.MinPower);

  AreaSum += o.AreaSum;
}

Stats_t& Stats_t::operator+=(Stats_t const& o) {
  using namespace gdb_tracksegment;
  Merge(o);
  if (LastPoint.IsKnown() && o.FirstPoint.IsKnown()) {
    // When the runs share their joining point, as consecutive legs do, this term is 0; it matters
    // only when they meet at different points. The gap between such runs adds area but no distance
    // or time.
    AreaSum += EdgeTerm(LastPoint.Value().Position, o.FirstPoint.Value().Position);
  }
  return *this;
}

void Stats_t::add_back(Stats_t const& o) {
  *this += o;
  // The ends move only after the merge, because the joining edge is drawn from the old last point.
  // The first point is taken over only when this run had none.
  if (!FirstPoint.IsKnown() && o.FirstPoint.IsKnown()) FirstPoint = o.FirstPoint;
  if (o.LastPoint.IsKnown()) LastPoint = o.LastPoint;
}

void Stats_t::add_front(Stats_t const& o) {
  using namespace gdb_tracksegment;
  Merge(o);
  // The joining edge runs from other's end to this run's start.
  if (o.LastPoint.IsKnown() && FirstPoint.IsKnown()) {
    // This must precede the change of FirstPoint below, or the edge would end at the start of the
    // prepended run instead of at the old start of this one.
    AreaSum += EdgeTerm(o.LastPoint.Value().Position, FirstPoint.Value().Position);
  }
  if (o.FirstPoint.IsKnown()) FirstPoint = o.FirstPoint;
  if (!LastPoint.IsKnown() && o.LastPoint.IsKnown()) LastPoint = o.LastPoint;
}

glo::Optional_t<double> Stats_t::AverageSpeed() const {
  glo::Optional_t<double> result;
  if (ElapsedTime.IsKnown() && ElapsedTime.Value().Seconds() != 0.0) {
    result.Value(Distance / ElapsedTime.Value().Seconds());
  }
  return result;
}

glo::Optional_t<double> Stats_t::MovingSpeed() const {
  glo::Optional_t<double> result;
  if (MovingTime.IsKnown() && MovingTime.Value().Seconds() != 0.0) {
    // 300 m in 100 s with 40 s stopped gives 5 m/s here, against 3 m/s from AverageSpeed.
    result.Value(Distance / MovingTime.Value().Seconds());
  }
  return result;
}

glo::Optional_t<double> Stats_t::Grade() const {
  using namespace gdb_tracksegment;
  glo::Optional_t<double> result;
  if (!FirstPoint.IsKnown() || !LastPoint.IsKnown()) return result;
  Trackpoint_t const& first = FirstPoint.Value();
  Trackpoint_t const& last = LastPoint.Value();
  if (!first.Altitude.IsKnown() || !last.Altitude.IsKnown()) return result;
  if (std::fabs(Distance) < gcMinGradeDistance) return result;
  // For a merged run the distance is the summed length of its legs, not the straight line between
  // its ends. The result is negative for a descent.
  result.Value((last.Altitude.Value() - first.Altitude.Value()) / Distance);
  return result;
}

double Stats_t::Area() const {
  using namespace gdb_tracksegment;
  if (!FirstPoint.IsKnown() || !LastPoint.IsKnown() || Box.IsEmpty()) return 0.0;
  Position_t const& first = FirstPoint.Value().Position;
  Position_t const& last = LastPoint.Value().Position;
  // The middle latitude truncates toward zero; the sum is taken in 64 bits because two
  // edges at the pole would overflow 32.
  const auto middle = static_cast<int32_t>((int64_t{Box.South()} + int64_t{Box.North()}) / 2);
  // The edge from the last point to the first closes the ring. The shoelace sum is twice the
  // signed area: a unit square run counterclockwise sums to 2, halved to 1. The absolute value
  // drops the direction, and the cosine shrinks the east-west extent to the middle latitude.
  const double closed = EdgeTerm(last, first) + AreaSum;
  return std::fabs(closed * 0.5 * std::cos(middle / geo::gcSemicirclesPerRadian) * geo::gcMetersPerSemicircle *
                   geo::gcMetersPerSemicircle);
}

glo::Optional_t<double> Stats_t::AverageHeartRate() const {
  return gdb_tracksegment::Average(HeartRateSum, HeartRateCount);
}

glo::Optional_t<double> Stats_t::AverageCadence() const { return gdb_tracksegment::Average(CadenceSum, CadenceCount); }

glo::Optional_t<double> Stats_t::AverageAmbientPressure() const {
  return gdb_tracksegment::Average(AmbientPressureSum, AmbientPressureCount);
}

glo::Optional_t<double> Stats_t::AverageBarometricPressure() const {
  return gdb_tracksegment::Average(BarometricPressureSum, BarometricPressureCount);
}

glo::Optional_t<double> Stats_t::AveragePower() const { return gdb_tracksegment::Average(PowerSum, PowerCount); }

// ---- Segment ----

TrackSegment_t::TrackSegment_t(Trackpoint_t const& point) { push_back(point); }

void TrackSegment_t::Changed() {
  using namespace gdb_tracksegment;
  // fetch_add returns the old value, so the first number handed out is 1 and 0 stays free to mean
  // none. Relaxed order is enough because the numbers only have to be unique.
  mVersion = gVersions.fetch_add(1, std::memory_order_relaxed) + 1;
  // The profile needs no flag here, as the new version no longer matches its stamp. The statistics
  // are not touched, so each caller must extend, recompute or mark them stale itself.
  mKindsValid = false;
}

void TrackSegment_t::push_back(Trackpoint_t const& point) {
  stats();  // brought up to date before it is extended
  // Must be decided before Changed renews the version, and after stats, which may itself have
  // rebuilt the profile. The test against 0 keeps a new segment, where both numbers are 0, from
  // passing as current.
  const bool profileKept = mProfileVersion != 0 && mProfileVersion == mVersion;
  if (mPoints.empty()) {
    // The leg from the first point to itself supplies the count that the later legs lack. Heart
    // rates 100, 110 and 120 pushed in turn sum to 640 over 6 counts, average 106; a recomputation
    // repeats the last point instead and gets 680, average 113.
    mStats.add_back(Stats_t(point, point));
  } else {
    const Stats_t leg(mPoints.back(), point);
    mStats.add_back(leg);
    if (profileKept) mProfile.Legs.push_back(leg.Distance);
  }
  mPoints.push_back(point);
  Changed();
  if (profileKept) {
    AddProfileAltitude(point);
    // The profile now includes the new point, so it is stamped with the version just drawn;
    // without this the next Profile call would walk the whole list again.
    mProfileVersion = mVersion;
  }
}

void TrackSegment_t::push_front(Trackpoint_t const& point) {
  stats();  // brought up to date before it is extended
  if (mPoints.empty()) {
    mStats.add_front(Stats_t(point, point));
  } else {
    mStats.add_front(Stats_t(point, mPoints.front()));
  }
  mPoints.push_front(point);
  // The profile is not extended at the front: its old stamp makes the next Profile call rebuild
  // it.
  Changed();
}

TrackSegment_t::iterator TrackSegment_t::insert(iterator position, Trackpoint_t const& point) {
  iterator inserted = mPoints.insert(position, point);
  RecalcStats();
  return inserted;
}

TrackSegment_t::iterator TrackSegment_t::erase(iterator position) {
  if (position == mPoints.end()) return position;
  return erase(position, std::next(position));
}

TrackSegment_t::iterator TrackSegment_t::erase(iterator first, iterator last) {
  if (first != last) {
    mPoints.erase(first, last);
    // Thinning a track erases many points in a row; marking the statistics here costs one walk at
    // the next read instead of one per erasure.
    mStatsStale = true;
    Changed();
  }
  return last;
}

void TrackSegment_t::splice(iterator position, TrackSegment_t& other, iterator first, iterator last) {
  // The list nodes are moved, not copied, so iterators to the moved points stay valid and belong
  // to this segment afterwards. Within one segment, the position must not lie inside the moved
  // range.
  mPoints.splice(position, other.mPoints, first, last);
  RecalcStats();
  if (&other != this) other.RecalcStats();
}

void TrackSegment_t::pop_front() {
  if (mPoints.empty()) return;
  mPoints.pop_front();
  RecalcStats();
}

void TrackSegment_t::RecalcStats() {
  // The version must change before the walk, because the walk stamps the profile with the current
  // version; the other way round the fresh profile would look outdated at once.
  Changed();
  mStats = CalcAllStats();
  mStatsStale = false;
}

TrackSegment_t::Stats_t TrackSegment_t::CalcAllStats() const {
  StartProfile();
  Stats_t result;
  for (const_iterator p = mPoints.begin(); p != mPoints.end(); ++p) {
    AddProfileAltitude(*p);
    const const_iterator next = std::next(p);
    if (next == mPoints.end()) {
      // Only the last point lacks a successor; its leg to itself completes the point count and
      // adds no entry to the leg lengths, which stay one fewer than the points.
      result.add_back(Stats_t(*p, *p));
    } else {
      const Stats_t leg(*p, *next);
      mProfile.Legs.push_back(leg.Distance);
      result.add_back(leg);
    }
  }
  return result;
}

void TrackSegment_t::StartProfile() const {
  mProfile.Legs.clear();
  mProfile.Altitudes.clear();
  mProfile.AltitudeKnown.clear();
  mProfile.UnknownAltitudes = 0;
  // Guards the subtraction, which would wrap around to a huge size for an empty list.
  if (!mPoints.empty()) mProfile.Legs.reserve(mPoints.size() - 1);
  mProfile.Altitudes.reserve(mPoints.size());
  mProfile.AltitudeKnown.reserve(mPoints.size());
  mProfileVersion = mVersion;
}

void TrackSegment_t::AddProfileAltitude(Trackpoint_t const& point) const {
  const bool known = point.Altitude.IsKnown();
  // An unknown altitude still takes a slot, filled with 0.0, so that index i means the same point
  // in both vectors.
  mProfile.Altitudes.push_back(known ? point.Altitude.Value() : 0.0);
  mProfile.AltitudeKnown.push_back(known ? 1 : 0);
  mProfile.UnknownAltitudes += known ? 0 : 1;
}

TrackSegment_t::Profile_t const& TrackSegment_t::Profile() const {
  if (mProfileVersion == 0 || mProfileVersion != mVersion) {
    StartProfile();
    for (const_iterator p = mPoints.begin(); p != mPoints.end(); ++p) {
      AddProfileAltitude(*p);
      const const_iterator next = std::next(p);
      if (next != mPoints.end()) mProfile.Legs.push_back(geo::Distance(p->Position, next->Position));
    }
  }
  return mProfile;
}

uint16_t TrackSegment_t::ValueKinds(Trackpoint_t const& point) {
  uint16_t kinds = 0;
  if (point.Depth.IsKnown()) kinds |= kDepth;
  if (point.Altitude.IsKnown()) kinds |= kAltitude;
  if (point.Time.IsKnown()) kinds |= kTime;
  if (point.Temperature.IsKnown() || point.WaterTemperature.IsKnown() || point.AmbientTemperature.IsKnown()) {
    kinds |= kTemperature;
  }
  if (point.HeartRate.IsKnown()) kinds |= kHeartRate;
  if (point.Cadence.IsKnown()) kinds |= kCadence;
  if (point.AmbientPressure.IsKnown()) kinds |= kAmbientPressure;
  if (point.BarometricPressure.IsKnown()) kinds |= kBarometricPressure;
  return kinds;
}

uint16_t TrackSegment_t::ValueKinds(bool withFirst) const {
  if (!mKindsValid) {
    mKindsAll = 0;
    mKindsAfterFirst = 0;
    for (const_iterator p = mPoints.begin(); p != mPoints.end(); ++p) {
      const uint16_t kinds = ValueKinds(*p);
      mKindsAll |= kinds;
      // With altitude and time on the first point (2 + 4) and only a heart rate on the second
      // (16), all points give 22 and those after the first give 16.
      if (p != mPoints.begin()) mKindsAfterFirst |= kinds;
    }
    mKindsValid = true;
  }
  return withFirst ? mKindsAll : mKindsAfterFirst;
}

glo::Optional_t<double> LegSpeed(Trackpoint_t const& a, Trackpoint_t const& b) {
  glo::Optional_t<double> speed;
  if (!a.Time.IsKnown() || !b.Time.IsKnown()) return speed;
  const double seconds = std::fabs((b.Time.Value() - a.Time.Value()).Seconds());
  // Measured from positions and times even when the point carries a recorded speed, unlike the leg
  // statistics, which prefer the recorded one.
  if (seconds != 0.0) speed.Value(LegSpeeds(geo::Distance(a.Position, b.Position), seconds, {}).Ground);
  return speed;
}

TrackSegment_t::Stats_t TrackSegment_t::CalcStats(const_iterator first, const_iterator last) const {
  Stats_t result;
  for (const_iterator p = first; p != last; ++p) {
    const_iterator next = std::next(p);
    // The successor may lie at last itself, so the leg into that point is included.
    result.add_back(next == mPoints.end() ? Stats_t(*p, *p) : Stats_t(*p, *next));
  }
  if (last != mPoints.end()) ++result.PointCount;
  return result;
}

TrackSegment_t::Stats_t TrackSegment_t::Stats(const_iterator first, const_iterator last) const {
  // The whole list uses the cached statistics, including their leg from a point to itself.
  if (first == mPoints.begin() && last == mPoints.end()) return stats();
  if (first == last) return Stats_t();
  // CalcStats counts the point at its end as well, so the range is shortened by one. For points A,
  // B, C, D and the range from A up to but not including D, it gets A and C, makes the legs AB and
  // BC, and counts 3 points.
  return CalcStats(first, std::prev(last));
}

bool TrackSegment_t::equal(TrackSegment_t const& other) const {
  // The sizes must match first, because std::equal with three iterators reads as many elements
  // from the other list as this one has.
  if (mPoints.size() != other.mPoints.size()) return false;
  return std::equal(mPoints.begin(), mPoints.end(), other.mPoints.begin());
}

bool TrackSegment_t::FuzzyEquals(TrackSegment_t const& other) const {
  if (mPoints.size() != other.mPoints.size()) return false;
  return std::equal(mPoints.begin(), mPoints.end(), other.mPoints.begin(),
                    [](Trackpoint_t const& a, Trackpoint_t const& b) { return a.FuzzyEquals(b); });
}

}  // namespace gdb
