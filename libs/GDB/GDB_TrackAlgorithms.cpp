#include "GDB_TrackAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_TrackTimeIndex.h"
#include "GEO_AscentDescent.h"
#include "GEO_Circle.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_Semidiff.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"

namespace gdb {

using geo::Box_t;
using geo::Circle_t;
using geo::Position_t;
using Stats_t = TrackSegment_t::Stats_t;
using Segments_t = Track_t::Segments_t;
using SegCIt = Segments_t::const_iterator;
using PtCIt = TrackSegment_t::const_iterator;
using CIt = Track_t::const_iterator;
using It = Track_t::iterator;

namespace gdb_trackalgorithms {

constexpr double gcLargest = std::numeric_limits<double>::max();
constexpr unsigned long long gcMaxStretch = 2147483647ULL;
// About 25 m: the search box of ClosestPoint(position, time) reaches about 12.5 m.
constexpr std::uint32_t gcTimeSearchSpan = 2679;
// Two time offsets closer than this are the same.
constexpr double gcOffsetTolerance = 0.0001;
// Ascent and descent work in batches of this many points, one batch up to the larger.
constexpr std::size_t gcAscentBatch = 1000;
constexpr std::size_t gcAscentLastBatch = 1050;

bool IsOverlapCopy(Segments_t const& segments, SegCIt segment, PtCIt point) {
  return point == segment->begin() && Track_t::IsOverlapLed(segments, segment);
}

// The visible point that a stored point stands for: an overlap copy stands for the last
// point of the storage segment before it.
CIt VisiblePoint(Track_t const& track, SegCIt segment, PtCIt point) {
  Segments_t const& segments = track.Segments();
  while (IsOverlapCopy(segments, segment, point)) {
    do {
      --segment;
    } while (segment != segments.begin() && segment->empty());
    if (segment->empty()) return track.end();
    point = std::prev(segment->end());
  }
  return CIt(&track, segment, point);
}

// The mutable iterator of a point found by a const search.
It ToMutable(Track_t& track, CIt it) {
  if (it.IsEnd()) return track.end();
  It result = track.begin();
  auto segment = result.Segment();
  while (&*segment != &*it.Segment()) ++segment;
  auto point = segment->begin();
  while (&*point != &*it.Point()) ++point;
  return It(&track, segment, point);
}

Box_t CircleBox(Circle_t const& circle) {
  Box_t box;
  box.InitBox(circle.Center, circle.Radius, circle.Radius);
  return box;
}

double RadiusMeters(Circle_t const& circle) { return circle.Radius.Meters(); }

bool Overlaps(TrackSegment_t const& segment, Box_t const& box) { return segment.stats().Box.Overlaps(box); }

// Where a position falls relative to the leg from a to b: its signed cross-track distance
// in metres, the nearest point of the leg's great circle and where that lies.
struct Projection_t {
  double Cross = 0.0;
  Position_t Foot;
  geo::Line_t::Relation_t Relation = geo::Line_t::Before;
};
Projection_t Project(Position_t const& a, Position_t const& b, Position_t const& position) {
  Projection_t projection;
  geo::Line_t(a, b).Project(position, projection.Cross, projection.Foot, projection.Relation);
  return projection;
}

// ---- Distance bounds ----

// Bounds of geo::Distance from one position to others near it, from their latitude and
// longitude differences alone (no trigonometry per position), so that a search or a
// measure can pass over positions whose distance cannot matter without computing it.
// Along any path on the ellipsoid the length is at least the least meridian radius
// (6335439 m) times the latitude change and the least parallel radius on the way
// (6378137 m times the cosine of the largest latitude reached) times the longitude
// change, together as in a plane; and the path that changes latitude and longitude
// evenly is at most 6399594 m (the largest radius of curvature) times the plane length
// of the two changes. Both bounds keep a margin of 1% and 1 m for rounding and for the
// approximation that geo::Distance makes. The lower bound is given only up to 500 km
// and below 80 degrees of latitude, where a geodesic strays little towards the pole
// (the 0.1 radian added to the largest latitude covers that).
class DistanceBounds_t {
 public:
  // maxAbsLat: the largest latitude (absolute, semicircles) of the positions to bound,
  // the fixed one included.
  DistanceBounds_t(Position_t const& from, double maxAbsLat) : mFrom(from) {
    const double latitude = maxAbsLat / geo::gcSemicirclesPerRadian + gcPoleMargin;
    mParallelRadius = latitude < gcMaxBoundLatitude ? geo::gcEarthRadius * std::cos(latitude) : 0.0;
  }

  double Upper(Position_t const& to) const {
    double dLat = 0;
    double dLon = 0;
    Differences(to, dLat, dLon);
    return gcMaxRadius * std::sqrt(dLat * dLat + dLon * dLon) * (1.0 + gcMargin) + 1.0;
  }
  // 0 where no bound is given.
  double Lower(Position_t const& to) const {
    double dLat = 0;
    double dLon = 0;
    Differences(to, dLat, dLon);
    if (gcMaxRadius * std::sqrt(dLat * dLat + dLon * dLon) * (1.0 + gcMargin) + 1.0 > gcMaxBoundDistance) return 0.0;
    const double north = gcMinMeridianRadius * dLat;
    const double east = mParallelRadius * dLon;
    return std::sqrt(north * north + east * east) * (1.0 - gcMargin) - 1.0;
  }

 private:
  static constexpr double gcMinMeridianRadius = 6335439.0;
  static constexpr double gcMaxRadius = 6399594.0;
  static constexpr double gcMargin = 0.01;
  static constexpr double gcPoleMargin = 0.1;
  static constexpr double gcMaxBoundLatitude = 1.3962634015954636;  // 80 degrees
  static constexpr double gcMaxBoundDistance = 500000.0;

  // Latitude and longitude differences in radians, absolute; the longitude one the
  // shorter way round.
  void Differences(Position_t const& to, double& dLat, double& dLon) const {
    dLat = std::fabs(static_cast<double>(to.Lat()) - static_cast<double>(mFrom.Lat())) / geo::gcSemicirclesPerRadian;
    const auto lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(to.Lon()) -
                                               static_cast<std::uint32_t>(mFrom.Lon()));
    dLon = std::fabs(static_cast<double>(lon)) / geo::gcSemicirclesPerRadian;
  }

  Position_t mFrom;
  double mParallelRadius = 0.0;
};

// The largest absolute latitude of a box and a position, in semicircles.
double MaxAbsLat(Box_t const& box, Position_t const& position) {
  double result = std::fabs(static_cast<double>(position.Lat()));
  if (!box.IsEmpty()) {
    result = std::max({result, std::fabs(static_cast<double>(box.North())), std::fabs(static_cast<double>(box.South()))});
  } else {
    result = static_cast<double>(geo::gcSemicirclesPerRadian) * 2.0;  // unknown: no lower bound
  }
  return result;
}

// ---- Time offsets ----

// The time from which the offsets within a storage segment count: its first timed point
// (the overlap copy included).
glo::Optional_t<glo::Time_t> ReferenceTime(TrackSegment_t const& segment) {
  for (Trackpoint_t const& point : segment) {
    if (point.Time.IsKnown()) return point.Time;
  }
  return {};
}

// The first storage segment with a known elapsed time whose accumulated end lies after
// offset (strictly), the accumulated offset at its start and its reference time; false
// when there is no such segment or it has no reference time. The accumulated ends come
// from the track's time index (the same running sums as a walk from the start).
bool FindOffsetSegment(Track_t const& track, double offset, SegCIt& found, double& start,
                       glo::Time_t& reference) {
  TrackTimeIndex_t const& index = track.TimeIndex();
  std::size_t number = 0;
  if (!index.FindOffsetSegment(offset, number, start)) return false;
  found = index.Segment(number);
  const glo::Optional_t<glo::Time_t> time = ReferenceTime(*found);
  if (!time.IsKnown()) return false;
  reference = time.Value();
  return true;
}

double OffsetIn(double start, glo::Time_t const& reference, Trackpoint_t const& point) {
  return start + (point.Time.Value() - reference).Seconds();
}

// ---- Simplification ----

// The average speed of the leg from a point to the next, as Stats(track, it) gives it.
// A leg within a storage segment, or into one led by an overlap copy, is the one leg
// of the two points, computed here without building whole statistics (thinning asks
// for every point); a leg into a new recording segment goes through the range
// statistics.
glo::Optional_t<double> LegSpeed(Track_t const& track, CIt it) {
  const CIt next = it + 1;
  if (next.IsEnd()) return Stats(track, it).AverageSpeed();
  if (next.Segment() != it.Segment() && !Track_t::IsOverlapLed(track.Segments(), next.Segment())) {
    return Stats(track, it).AverageSpeed();
  }
  return gdb::LegSpeed(*it, *next);
}

// The leg speeds of a thinning pass, one per point from the pass's first point on, in the
// order the points had when the pass began (see DouglasFilterRec).
using LegSpeeds_t = std::vector<glo::Optional_t<double>>;

// The deviations of a stretch from its chord, for either kind of iterator. With `legs`,
// the leg speed of the point at first + k is legs[firstAt + k] instead of being measured
// again, and splitAt is set to the ordinal of the split point on the same count.
template <class I>
Deviation_t Measure(Track_t const& track, I first, I last, I& split, LegSpeeds_t const* legs = nullptr,
                    std::size_t firstAt = 0, std::size_t* splitAt = nullptr) {
  Deviation_t dev;
  split = first;
  std::size_t splitOrdinal = firstAt;
  Position_t const F = first->Position;
  Position_t const L = last->Position;
  const double dLat = static_cast<double>(L.Lat()) - static_cast<double>(F.Lat());
  const double dLon = static_cast<double>(L.Lon()) - static_cast<double>(F.Lon());
  const bool acrossLatitude = dLat == 0.0 || std::fabs(dLon) >= std::fabs(dLat);
  const double ratio = acrossLatitude ? (dLat == 0.0 ? 0.0 : dLat / dLon) : dLon / dLat;

  // The straight altitude profile from first to last; a stretch that returns to its start
  // has no slope (and so no altitude measure).
  // Upper bounds only: the largest latitude does not matter for them.
  const DistanceBounds_t bounds(F, 0.0);
  glo::Optional_t<double> slope;
  if (first->Altitude.IsKnown() && last->Altitude.IsKnown()) {
    const double D = geo::Distance(F, L);
    if (D > 0.0) slope.Value((last->Altitude.Value() - first->Altitude.Value()) / D);
  }
  // Without any time the average speed is unknown; the range statistics are skipped.
  glo::Optional_t<double> averageSpeed;
  if (track.ContainsAnyTimeInfo()) averageSpeed = Stats(track, CIt(first), CIt(last + 1)).AverageSpeed();

  std::size_t ordinal = firstAt;
  for (I p = first + 1; p != last; ++p) {
    ++ordinal;
    // The next point is looked at once: the iterator steps over storage segments.
    const I next = p + 1;
    if (averageSpeed.IsKnown() && next != last) {
      const glo::Optional_t<double> legSpeed = legs != nullptr ? (*legs)[ordinal] : LegSpeed(track, CIt(p));
      if (legSpeed.IsKnown()) {
        const double d = std::fabs(legSpeed.Value() - averageSpeed.Value());
        if (d > dev.Speed) {
          dev.Speed = d;
          split = p;
          splitOrdinal = ordinal;
        }
      }
    }
    Position_t const& P = p->Position;
    const double pLat = static_cast<double>(P.Lat()) - static_cast<double>(F.Lat());
    const double pLon = static_cast<double>(P.Lon()) - static_cast<double>(F.Lon());
    const double t = acrossLatitude ? pLat - pLon * ratio : pLon - pLat * ratio;
    if (slope.IsKnown() && p->Altitude.IsKnown()) {
      const double rise = p->Altitude.Value() - first->Altitude.Value();
      // On a chord that does not fall, the distance term only lowers the rise: a rise
      // that does not beat the largest deviation so far cannot, and the geodesic
      // distance is not needed. On a falling one the term is at most the slope times
      // the distance's upper bound.
      const bool cannotBeat = slope.Value() >= 0.0
                                  ? rise <= dev.Altitude
                                  : rise - slope.Value() * bounds.Upper(P) <= dev.Altitude;
      if (!cannotBeat) {
        const double u = rise - slope.Value() * geo::Distance(F, P);
        if (u > dev.Altitude) {
          dev.Altitude = u;
          split = p;
          splitOrdinal = ordinal;
        }
      }
    }
    if (std::fabs(t) > dev.Position) {
      dev.Position = std::fabs(t);
      split = p;
      splitOrdinal = ordinal;
    }
  }
  if (splitAt != nullptr) *splitAt = splitOrdinal;
  if (dev.Position > 0.0 && !acrossLatitude) {
    dev.Position *= std::cos(split->Position.Lat() / geo::gcSemicirclesPerRadian);
  }
  dev.Position *= geo::gcMetersPerSemicircle;
  return dev;
}

// The refreshes after a simplification: lines, modified flag, statistics, metadata and
// storage layout.
void AfterSimplification(Track_t& track) {
  // Empties the display lines and marks the points modified.
  track.PositionDataChanged();
  track.RecalcStats();
  // The has-any flags are recomputed at once rather than left stale.
  track.RecalcMetaData();
  if (track.DeFragNeeded()) track.DeFrag();
}

// ---- Ascent and descent ----

// A batch's profile and the work arrays of its ascent and descent, one set per thread
// (batches are computed on several threads at once), kept between batches so that a batch
// allocates nothing.
struct AscentProfile_t {
  std::vector<double> Distances;
  std::vector<double> Altitudes;
  std::vector<uint8_t> Known;
  geo::AscentWork_t Work;
};

AscentProfile_t& ThreadAscentProfile() {
  thread_local AscentProfile_t profile;
  return profile;
}

// Fills the unknown altitudes of the first n (those whose `known` is 0): linearly over the
// distance between two known ones, with the nearest known one at either end, 0 everywhere
// when none is known.
void FillAltitudes(double const* distances, double* altitudes, uint8_t const* known, std::size_t n) {
  std::size_t previous = n;  // the last known index so far
  for (std::size_t i = 0; i < n; ++i) {
    if (known[i] == 0) {
      altitudes[i] = 0.0;
      continue;
    }
    const double value = altitudes[i];
    if (previous == n) {
      for (std::size_t j = 0; j < i; ++j) altitudes[j] = value;
    } else {
      const double d0 = distances[previous];
      const double a0 = altitudes[previous];
      for (std::size_t j = previous + 1; j < i; ++j) {
        const double span = distances[i] - d0;
        const double e = span > 0.0 ? (distances[j] - d0) / span : 0.0;
        altitudes[j] = a0 + (value - a0) * e;
      }
    }
    previous = i;
  }
  if (previous != n) {
    for (std::size_t j = previous + 1; j < n; ++j) altitudes[j] = altitudes[previous];
  }
}

// ---- Proximity ----

struct Found_t {
  bool found = false;
  SegCIt segment;
  PtCIt point;
  double best = 0.0;
  Track_t::TrackSelection selection = Track_t::PointInCircle;

  void Take(SegCIt s, PtCIt p, double distance, Track_t::TrackSelection what) {
    found = true;
    segment = s;
    point = p;
    best = distance;
    selection = what;
  }
};

Found_t FindClosestPoint(Track_t const& track, Circle_t const& circle) {
  Found_t result;
  Segments_t const& segments = track.Segments();
  const Box_t box = CircleBox(circle);
  const double R = RadiusMeters(circle);
  for (SegCIt s = segments.begin(); s != segments.end(); ++s) {
    if (!Overlaps(*s, box)) continue;
    const DistanceBounds_t bounds(circle.Center, MaxAbsLat(s->stats().Box, circle.Center));
    for (PtCIt p = s->begin(); p != s->end(); ++p) {
      // A point surely inside the circle and farther than the best so far changes
      // nothing: its distance is not needed.
      if (result.found && bounds.Lower(p->Position) > result.best && bounds.Upper(p->Position) < R) continue;
      const double c = geo::Distance(p->Position, circle.Center);
      if (c < R) {
        if (!result.found || c < result.best) result.Take(s, p, c, Track_t::PointInCircle);
        continue;
      }
      const PtCIt q = std::next(p);
      if (q == s->end()) continue;
      const Projection_t projection = Project(p->Position, q->Position, circle.Center);
      if (projection.Relation != geo::Line_t::On || std::fabs(projection.Cross) > R) continue;
      if (!result.found || c < result.best) result.Take(s, p, c, Track_t::LegStart);
      const double cq = geo::Distance(q->Position, circle.Center);
      if (cq < result.best) result.Take(s, q, cq, Track_t::LegEnd);
    }
  }
  return result;
}

Found_t FindClosestLine(Track_t const& track, Circle_t const& circle) {
  Found_t result;
  Segments_t const& segments = track.Segments();
  const Box_t box = CircleBox(circle);
  const double R = RadiusMeters(circle);
  for (SegCIt s = segments.begin(); s != segments.end(); ++s) {
    if (!Overlaps(*s, box) || s->size() < 2) continue;
    for (PtCIt p = s->begin(), q = std::next(p); q != s->end(); ++p, ++q) {
      const Projection_t projection = Project(p->Position, q->Position, circle.Center);
      const double e = projection.Relation == geo::Line_t::On
                           ? std::fabs(projection.Cross)
                           : std::min(geo::Distance(circle.Center, p->Position),
                                      geo::Distance(circle.Center, q->Position));
      if (e <= R && (!result.found || e < result.best)) result.Take(s, p, e, Track_t::LegStart);
    }
  }
  return result;
}

}  // namespace gdb_trackalgorithms

// ---- Simplification ----

Deviation_t CalcMaxDistanceFromLine(Track_t const& track, CIt first, CIt last, CIt& split) {
  using namespace gdb_trackalgorithms;
  BASE_ASSERT(!first.IsEnd() && !last.IsEnd());
  return Measure(track, first, last, split);
}

DouglasResult_t DouglasFilterRec(Track_t& track, It first, It& last, double positionTolerance,
                                 double altitudeTolerance, double speedTolerance, thr::Progress_t& progress,
                                 thr::CancelRequested_t const& cancel) {
  using namespace gdb_trackalgorithms;
  // The stretches still open, innermost last: each is split once, thinned on its first
  // half, then on its second half. The first half's thinning may move the split point's
  // iterator, the second half's the stretch's last one; both are handed back up.
  // Each stretch also carries the ordinals of its ends among the points as they were when
  // the pass began. A stretch's interior is untouched until the stretch is measured (only
  // the interiors of finished stretches are erased), so the speed of every leg inside it is
  // the one it had then: the leg speeds are measured once for the pass, not again at every
  // level of the splitting.
  struct Frame_t {
    It first;
    It last;
    It split;
    std::size_t firstAt = 0;
    std::size_t lastAt = 0;
    std::size_t splitAt = 0;
    Deviation_t dev;
    bool position = false;
    bool altitude = false;
    bool speed = false;
    bool secondHalf = false;
    DouglasResult_t left;
  };
  LegSpeeds_t legs;
  LegSpeeds_t const* legsOfPass = nullptr;
  std::size_t const points = first == last ? 1 : Track_t::distance(first, last) + 1;
  if (points > 2 && track.ContainsAnyTimeInfo()) {
    legs.reserve(points);
    for (It p = first; legs.size() < points; ++p) {
      legs.push_back(legs.size() + 1 < points ? LegSpeed(track, CIt(p)) : glo::Optional_t<double>());
    }
    legsOfPass = &legs;
  }
  std::vector<Frame_t> stack;
  stack.push_back(Frame_t{first, last, {}, 0, points - 1, 0, {}, false, false, false, false, {}});

  DouglasResult_t result;
  It resultLast = last;
  // Closes the innermost stretch with its outcome and hands it up until a stretch has its
  // second half still to do.
  auto finish = [&](DouglasResult_t outcome, It outcomeLast) {
    stack.pop_back();
    while (!stack.empty()) {
      Frame_t& parent = stack.back();
      if (!parent.secondHalf) {
        parent.left = outcome;
        parent.split = outcomeLast;
        parent.secondHalf = true;
        Frame_t child{parent.split, parent.last, {}, parent.splitAt, parent.lastAt, 0, {},
                      false,        false,       false, false,         {}};
        stack.push_back(child);
        return;
      }
      parent.last = outcomeLast;
      DouglasResult_t combined;
      if (parent.position) {
        combined.MinPosition = std::min({parent.dev.Position, parent.left.MinPosition, outcome.MinPosition});
      }
      if (parent.altitude) {
        combined.MinAltitude = std::min({parent.dev.Altitude, parent.left.MinAltitude, outcome.MinAltitude});
      }
      if (parent.speed) combined.MinSpeed = std::min({parent.dev.Speed, parent.left.MinSpeed, outcome.MinSpeed});
      combined.Kept = parent.left.Kept + outcome.Kept + 1;
      outcome = combined;
      outcomeLast = parent.last;
      stack.pop_back();
    }
    result = outcome;
    resultLast = outcomeLast;
  };

  while (!stack.empty()) {
    Frame_t& frame = stack.back();
    if (cancel()) BASE_THROW(glo::Terminate_t);
    if (frame.first == frame.last || frame.first + 1 == frame.last) {
      finish(DouglasResult_t(), frame.last);
      continue;
    }
    frame.dev = Measure(track, frame.first, frame.last, frame.split, legsOfPass, frame.firstAt, &frame.splitAt);
    frame.position = frame.dev.Position > positionTolerance;
    frame.altitude = frame.dev.Altitude > altitudeTolerance;
    frame.speed = frame.dev.Speed > speedTolerance;
    if (frame.position || frame.altitude || frame.speed) {
      Frame_t child{frame.first, frame.split, {}, frame.firstAt, frame.splitAt, 0, {},
                    false,       false,       false, false,        {}};
      stack.push_back(child);
      continue;
    }
    const std::size_t count = Track_t::distance(frame.first, frame.last) - 1;
    if (count > gcMaxStretch) BASE_THROW(base::except::OutOfRange_t, L"Too many points in a track stretch.");
    const It newLast = track.ErasePoints(frame.first + 1, frame.last);
    progress.Increment(static_cast<unsigned int>(count));
    finish(DouglasResult_t(), newLast);
  }
  last = resultLast;
  return result;
}

void DouglasFilter(Track_t& track, It first, It last, unsigned maxPoints, thr::Progress_t& progress,
                   thr::CancelRequested_t const& cancel, double const& tolerance) {
  using namespace gdb_trackalgorithms;
  BASE_ASSERT(!last.IsEnd());
  if (maxPoints <= 1) return;
  if (maxPoints == 2) {
    track.erase(first + 1, last, true);
    return;
  }
  const std::size_t span = Track_t::distance(first, last);
  if (span > gcMaxStretch) BASE_THROW(base::except::OutOfRange_t, L"Too many points in a track stretch.");
  auto n = static_cast<uint32_t>(span + 1);
  double position = tolerance;
  double altitude = 1.5;
  double speed = gcLargest;
  while (n > maxPoints) {
    const DouglasResult_t pass =
        DouglasFilterRec(track, first, last, position, altitude, speed, progress, cancel);
    if (pass.MinPosition > position) position = pass.MinPosition + 10.0;
    if (pass.MinAltitude > altitude) altitude = pass.MinAltitude + 1.5;
    if (pass.MinSpeed > speed) speed = pass.MinSpeed + 0.0;
    n = static_cast<uint32_t>(pass.Kept + 2);
  }
  AfterSimplification(track);
}

void DouglasFilter(Track_t& track, It first, It last, double const& positionTolerance,
                   double const& altitudeTolerance, double const& speedTolerance, thr::Progress_t& progress,
                   thr::CancelRequested_t const& cancel) {
  using namespace gdb_trackalgorithms;
  BASE_ASSERT(!last.IsEnd());
  if (track.empty() || track.begin() + 1 == track.end()) return;
  DouglasFilterRec(track, first, last, positionTolerance, altitudeTolerance, speedTolerance, progress, cancel);
  AfterSimplification(track);
}

// ---- Range statistics ----

Stats_t Stats(Track_t const& track, CIt first, CIt last) {
  if (first.IsEnd() || last == track.begin()) return Stats_t();
  if (first + 1 == last) {
    Stats_t one;
    one.PointCount = 1;
    one.ElapsedTime = glo::TimeSpan_t(0.0);
    one.MovingTime = glo::TimeSpan_t(0.0);
    one.StoppedTime = glo::TimeSpan_t(0.0);
    return one;
  }
  if (first == track.begin() && last.IsEnd()) return track.Stats();
  Segments_t const& segments = track.Segments();
  const CIt lastIn = last - 1;
  const SegCIt fs = first.Segment();
  const SegCIt ls = lastIn.Segment();
  if (fs == ls) return fs->Stats(first.Point(), std::next(lastIn.Point()));
  Stats_t result = fs->Stats(first.Point(), fs->end());
  // A storage segment led by an overlap copy counts that point a second time.
  auto add = [&](SegCIt s, Stats_t const& stats) {
    result.add_back(stats);
    if (Track_t::IsOverlapLed(segments, s) && result.PointCount > 0) --result.PointCount;
  };
  for (SegCIt s = std::next(fs); s != ls; ++s) {
    if (!s->empty()) add(s, s->stats());
  }
  add(ls, ls->Stats(ls->begin(), std::next(lastIn.Point())));
  return result;
}

Stats_t Stats(Track_t const& track, CIt it) {
  if (it.IsEnd()) return Stats_t();
  return Stats(track, it, it + 2);
}

// ---- Ascent and descent ----

bool AscentDescent(Track_t const& track, CIt first, CIt last, double& ascent, double& descent) {
  if (last == track.begin()) return false;
  if (first == track.begin() && last.IsEnd()) {
    if (!track.SummaryValid()) track.RecalcStats();
    glo::Optional_t<DeviceTrackStats_t> const& device = track.DeviceStats();
    if (device.IsKnown() && device.Value().Ascent.IsKnown() && device.Value().Descent.IsKnown()) {
      ascent = device.Value().Ascent.Value();
      descent = device.Value().Descent.Value();
      return true;
    }
    const glo::Optional_t<double> trackAscent = track.Ascent();
    const glo::Optional_t<double> trackDescent = track.Descent();
    if (trackAscent.IsKnown() && trackDescent.IsKnown()) {
      ascent = trackAscent.Value();
      descent = trackDescent.Value();
      return true;
    }
  }
  return AscentDescentImpl(track, first, last, ascent, descent);
}

bool AscentDescentImpl(Track_t const& track, CIt first, CIt last, double& ascent, double& descent) {
  ascent = 0.0;
  descent = 0.0;
  if (!track.ContainsAnyAltitudeInfo()) return false;
  const bool smooth = track.ContainsAnyTimeInfo();
  bool any = false;
  std::size_t n = Track_t::distance(first, last);
  if (n <= 1) return false;
  StoredPoint_t batchStart{first.Segment(),
                           static_cast<std::size_t>(std::distance(first.Segment()->begin(), first.Point()))};
  while (n > 1) {
    const std::size_t take = AscentBatchSize(n);
    double a = 0.0;
    double d = 0.0;
    // The next batch starts at this batch's last point.
    if (BatchAscentDescent(track, batchStart, take, smooth, a, d)) {
      ascent += a;
      descent += d;
      any = true;
    }
    if (take == n) break;
    n -= take - 1;
  }
  return any;
}

std::size_t AscentBatchSize(std::size_t remaining) {
  using namespace gdb_trackalgorithms;
  return remaining <= gcAscentLastBatch ? remaining : gcAscentBatch;
}


namespace gdb_trackalgorithms {

// Moves `segment` on to the next storage segment with a visible point (as the track's
// iterators go) and gives that point's index in it.
inline std::size_t NextAscentSegment(Segments_t const& segments, SegCIt& segment) {
  std::size_t index = 0;
  do {
    ++segment;
    if (segment == segments.end()) BASE_THROW(base::except::OutOfRange_t, L"An ascent batch past the last point.");
    index = Track_t::IsOverlapLed(segments, segment) ? 1 : 0;
  } while (index >= segment->size());
  return index;
}

// The altitude flags of `run` points of a storage segment from `index` on, gathered at
// known[k]: read only from storage segments with unknown altitudes, and written from the
// first of them on (as ones where every altitude is known); allKnown says whether every
// altitude gathered so far is known.
inline void GatherAscentKnown(TrackSegment_t::Profile_t const& kept, std::size_t index, std::size_t run, uint8_t* known,
                              std::size_t k, bool& allKnown) {
  if (kept.UnknownAltitudes == 0) {
    if (!allKnown) std::fill_n(known + k, run, uint8_t{1});
    return;
  }
  if (allKnown) std::fill_n(known, k, uint8_t{1});
  std::copy_n(kept.AltitudeKnown.data() + index, run, known + k);
  uint8_t runKnown = 1;
  for (std::size_t i = 0; i < run; ++i) runKnown &= known[k + i];
  allKnown = allKnown && runKnown != 0;
}

// One storage segment's part of a batch as the batches four at once read it in place:
// its legs from its first point taken on (Legs[t] the leg into the batch's point
// K + 1 + t), its altitudes (Altitudes[t] of point K + t), the leg into point K from the
// part before (none for the first part), and its profile for the altitude flags.
struct AscentPiece_t {
  double const* Legs;
  double const* Altitudes;
  TrackSegment_t::Profile_t const* Kept;  // null when every altitude is known
  std::size_t Index;  // of the part's first point in its storage segment
  std::size_t K;      // of the part's first point in the batch
  std::size_t Run;    // the part's points
  double LegIn;
};

// Asks for a run's legs and altitudes from memory, a cache line at a time.
inline void AscentPrefetchRun(double const* legs, double const* altitudes, std::size_t run) {
  constexpr std::size_t kLine = 64 / sizeof(double);
  for (std::size_t i = 0; i < run; i += kLine) {
    __builtin_prefetch(legs + i);
    __builtin_prefetch(altitudes + i);
  }
  __builtin_prefetch(altitudes + run - 1);
}

// The parts of a batch of `count` points read from the storage segments listed in `runs`
// (the first from `offset` on), as BatchAscentDescent reads them; their legs and
// altitudes asked for from memory at once: each storage segment's profile is a few
// hundred bytes of its own, and read one after the other each part would wait for memory
// once or twice.
void AscentPieces(AscentRun_t const* runs, std::size_t offset, std::size_t count, std::vector<AscentPiece_t>& pieces) {
  pieces.clear();
  std::size_t index = offset;
  std::size_t k = 0;
  double legIn = 0.0;
  for (AscentRun_t const* r = runs;; ++r) {
    const std::size_t run = std::min(r->Size - index, count - k);
    double const* legs = r->Legs + index;
    double const* altitudes = r->Altitudes + index;
    AscentPrefetchRun(legs, altitudes, run);
    // The flags of altitudes are read from the profile only where some are unknown.
    TrackSegment_t::Profile_t const* kept = r->AllKnown ? nullptr : &r->Segment->Profile();
    pieces.push_back(AscentPiece_t{legs, altitudes, kept, index, k, run, legIn});
    k += run;
    if (k == count) break;
    index = r[1].First;
    legIn = r[1].LegIn;
  }
}

// Four batches' profiles and work arrays, one set per thread.
struct AscentLanesProfile_t {
  std::vector<double> Distances[4];
  std::vector<double> Altitudes[4];
  std::vector<uint8_t> Known[4];
  geo::AscentWork_t Work[4];
  std::vector<AscentRun_t> Runs[4];
  std::vector<AscentPiece_t> Pieces[4];
};

AscentLanesProfile_t& ThreadAscentLanesProfile() {
  thread_local AscentLanesProfile_t profile;
  return profile;
}

}  // namespace gdb_trackalgorithms

bool BatchAscentDescent(Track_t const& track, StoredPoint_t& start, std::size_t count, bool smooth, double& ascent,
                        double& descent) {
  // Reads the profiles that the storage segments keep (leg lengths, altitudes), and the
  // points only at the joins of storage segments: the batches after an insertion or
  // erasure hold other points than before and are walked again. The profile is gathered
  // run by run (the points of one storage segment) into plain arrays.
  using namespace gdb_trackalgorithms;
  if (count == 0) return false;
  Segments_t const& segments = track.Segments();
  AscentProfile_t& work = ThreadAscentProfile();
  work.Distances.resize(count);
  work.Altitudes.resize(count);
  work.Known.resize(count);
  double* distances = work.Distances.data();
  double* altitudes = work.Altitudes.data();
  uint8_t* known = work.Known.data();
  double cumulative = 0.0;
  SegCIt segment = start.Segment;
  std::size_t index = start.Index;
  std::size_t k = 0;
  bool allKnown = true;
  for (;;) {
    TrackSegment_t::Profile_t const& kept = segment->Profile();
    // The points of this storage segment from `index` on that the batch takes.
    const std::size_t run = std::min(segment->size() - index, count - k);
    double const* legs = kept.Legs.data() + index;
    distances[k] = cumulative;
    for (std::size_t r = 1; r < run; ++r) {
      cumulative += legs[r - 1];
      distances[k + r] = cumulative;
    }
    std::copy_n(kept.Altitudes.data() + index, run, altitudes + k);
    GatherAscentKnown(kept, index, run, known, k, allKnown);
    k += run;
    index += run - 1;
    if (k == count) break;
    // On to the next visible point, in the next storage segment that has one, and the leg
    // into it.
    const SegCIt from = segment;
    index = NextAscentSegment(segments, segment);
    cumulative += AscentLegIn(*from, AscentRun_t{segment, index, 0.0});
  }
  start = StoredPoint_t{segment, index};
  if (!allKnown) FillAltitudes(distances, altitudes, known, count);
  return geo::AscentDescent(distances, altitudes, count, ascent, descent, smooth, work.Work);
}


double AscentLegIn(TrackSegment_t const& before, AscentRun_t const& run) {
  geo::Position_t const& last = before.points().back().Position;
  TrackSegment_t const& segment = *run.Segment;
  if (run.First > 0 && segment.points().front().Position == last) return segment.Profile().Legs[run.First - 1];
  return geo::Distance(last, std::next(segment.begin(), static_cast<std::ptrdiff_t>(run.First))->Position);
}

void BatchAscentDescentLanes(Track_t const& track, StoredPoint_t const start[4], std::size_t count, bool smooth,
                             double ascent[4], double descent[4], bool ok[4]) {
  // The storage segments each batch reads, found as BatchAscentDescent finds them.
  using namespace gdb_trackalgorithms;
  for (int lane = 0; lane < 4; ++lane) ok[lane] = false;
  if (count == 0) return;
  Segments_t const& segments = track.Segments();
  AscentLanesProfile_t& work = ThreadAscentLanesProfile();
  AscentRun_t const* runs[4];
  std::size_t offsets[4];
  for (int lane = 0; lane < 4; ++lane) {
    std::vector<AscentRun_t>& lanesRuns = work.Runs[lane];
    lanesRuns.clear();
    SegCIt segment = start[lane].Segment;
    std::size_t index = start[lane].Index;
    lanesRuns.push_back(AscentRun_t{segment, index, 0.0});
    AscentRunProfile(lanesRuns.back());
    for (std::size_t k = 0;;) {
      k += std::min(segment->size() - index, count - k);
      if (k == count) break;
      const SegCIt from = segment;
      index = NextAscentSegment(segments, segment);
      AscentRun_t next{segment, index, 0.0};
      next.LegIn = AscentLegIn(*from, next);
      AscentRunProfile(next);
      lanesRuns.push_back(next);
    }
    runs[lane] = lanesRuns.data();
    offsets[lane] = start[lane].Index;
  }
  BatchAscentDescentLanes(runs, offsets, count, smooth, ascent, descent, ok);
}

void AscentRunProfile(AscentRun_t& run) {
  TrackSegment_t::Profile_t const& kept = run.Segment->Profile();
  run.Legs = kept.Legs.data();
  run.Altitudes = kept.Altitudes.data();
  run.Size = run.Segment->size();
  run.AllKnown = kept.UnknownAltitudes == 0;
}

void AscentLaneLines(AscentRun_t const* runs, std::size_t offset, std::size_t count, std::vector<void const*>& starts,
                     std::vector<std::uint32_t>& lines) {
  // The walk of AscentPieces over the same runs, which hold where the profiles keep their
  // arrays; each array's part as the lines it lies on.
  auto add = [&starts, &lines](double const* first, std::size_t values) {
    const auto from = reinterpret_cast<std::uintptr_t>(first) & ~std::uintptr_t{63};
    const auto to = (reinterpret_cast<std::uintptr_t>(first + values) - 1) & ~std::uintptr_t{63};
    starts.push_back(reinterpret_cast<void const*>(from));
    lines.push_back(static_cast<std::uint32_t>((to - from) / 64 + 1));
  };
  std::size_t index = offset;
  std::size_t k = 0;
  for (AscentRun_t const* r = runs;; ++r) {
    const std::size_t run = std::min(r->Size - index, count - k);
    add(r->Legs + index, run);
    add(r->Altitudes + index, run);
    k += run;
    if (k >= count) break;
    index = r[1].First;
  }
}

void BatchAscentDescentLanes(AscentRun_t const* const runs[4], std::size_t const offsets[4], std::size_t count,
                             bool smooth, double ascent[4], double descent[4], bool ok[4],
                             geo::AscentAhead_t const* ahead) {
  using namespace gdb_trackalgorithms;
  for (int lane = 0; lane < 4; ++lane) ok[lane] = false;
  if (count == 0) return;
  AscentLanesProfile_t& work = ThreadAscentLanesProfile();
  for (int lane = 0; lane < 4; ++lane) AscentPieces(runs[lane], offsets[lane], count, work.Pieces[lane]);
  double* distances[4];
  double* altitudes[4];
  bool allKnown[4];
  for (int lane = 0; lane < 4; ++lane) {
    work.Distances[lane].resize(count);
    work.Altitudes[lane].resize(count);
    work.Known[lane].resize(count);
    distances[lane] = work.Distances[lane].data();
    altitudes[lane] = work.Altitudes[lane].data();
    allKnown[lane] = true;
    for (AscentPiece_t const& piece : work.Pieces[lane]) {
      std::copy_n(piece.Altitudes, piece.Run, altitudes[lane] + piece.K);
      if (piece.Kept != nullptr) {
        GatherAscentKnown(*piece.Kept, piece.Index, piece.Run, work.Known[lane].data(), piece.K, allKnown[lane]);
      } else if (!allKnown[lane]) {
        std::fill_n(work.Known[lane].data() + piece.K, piece.Run, uint8_t{1});
      }
    }
  }
  // The running sums of the legs, read where the storage segments keep them, the
  // distances from each batch's first point: the additions of BatchAscentDescent in its
  // order, the four chains side by side. The points are taken in stretches over which
  // every lane reads one part's legs; the first point of a lane's part after its first
  // adds the leg into it.
  double c[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t at[4] = {0, 0, 0, 0};  // each lane's part
  for (int lane = 0; lane < 4; ++lane) distances[lane][0] = 0.0;
  for (std::size_t k = 1; k < count;) {
    std::size_t stop = count;
    double const* legs[4];
    for (int lane = 0; lane < 4; ++lane) {
      std::vector<AscentPiece_t> const& pieces = work.Pieces[lane];
      while (pieces[at[lane]].K + pieces[at[lane]].Run <= k) ++at[lane];
      AscentPiece_t const& piece = pieces[at[lane]];
      if (piece.K == k) {
        c[lane] += piece.LegIn;
        distances[lane][k] = c[lane];
        legs[lane] = nullptr;
      } else {
        legs[lane] = piece.Legs + (k - piece.K - 1);
      }
      stop = std::min(stop, piece.K + piece.Run);
    }
    if (legs[0] == nullptr || legs[1] == nullptr || legs[2] == nullptr || legs[3] == nullptr) {
      // A lane began a part at k: the other lanes take their step at k alone.
      for (int lane = 0; lane < 4; ++lane) {
        if (legs[lane] == nullptr) continue;
        c[lane] += *legs[lane];
        distances[lane][k] = c[lane];
      }
      ++k;
      continue;
    }
    double const* l0 = legs[0];
    double const* l1 = legs[1];
    double const* l2 = legs[2];
    double const* l3 = legs[3];
    double* d0 = distances[0] + k;
    double* d1 = distances[1] + k;
    double* d2 = distances[2] + k;
    double* d3 = distances[3] + k;
    double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    const std::size_t m = stop - k;
    for (std::size_t i = 0; i < m; ++i) {
      c0 += l0[i];
      c1 += l1[i];
      c2 += l2[i];
      c3 += l3[i];
      d0[i] = c0;
      d1[i] = c1;
      d2[i] = c2;
      d3[i] = c3;
    }
    c[0] = c0;
    c[1] = c1;
    c[2] = c2;
    c[3] = c3;
    k = stop;
  }
  double* d0 = distances[0];
  double* d1 = distances[1];
  double* d2 = distances[2];
  double* d3 = distances[3];
  for (int lane = 0; lane < 4; ++lane) {
    if (!allKnown[lane]) FillAltitudes(distances[lane], altitudes[lane], work.Known[lane].data(), count);
  }
  double const* const inDistances[4] = {d0, d1, d2, d3};
  double const* const inAltitudes[4] = {altitudes[0], altitudes[1], altitudes[2], altitudes[3]};
  geo::AscentDescentLanes(inDistances, inAltitudes, count, smooth, ascent, descent, ok, work.Work, ahead);
}

// ---- Proximity ----

std::vector<SegCIt> ClosestPoints(Track_t const& track, Position_t const& position, geo::Semidiff_t const& span) {
  using namespace gdb_trackalgorithms;
  std::vector<SegCIt> result;
  const geo::Semidiff_t half(span.Value() / 2);
  Box_t box;
  box.InitBox(position, half, half);
  Segments_t const& segments = track.Segments();
  for (SegCIt s = segments.begin(); s != segments.end(); ++s) {
    if (Overlaps(*s, box)) result.push_back(s);
  }
  return result;
}

CIt ClosestPoint(Track_t const& track, Position_t const& position, glo::Time_t const& time) {
  using namespace gdb_trackalgorithms;
  const long t = time.Seconds();
  for (SegCIt s : ClosestPoints(track, position, geo::Semidiff_t(gcTimeSearchSpan))) {
    if (s->size() < 2) continue;
    for (PtCIt a = s->begin(), b = std::next(a); b != s->end(); ++a, ++b) {
      if (!a->Time.IsKnown() || !b->Time.IsKnown()) continue;
      const long ta = a->Time.Value().Seconds();
      const long tb = b->Time.Value().Seconds();
      if (ta < t && t < tb) {
        const auto da = static_cast<long long>(geo::Distance(a->Position, position));
        const auto db = static_cast<long long>(geo::Distance(b->Position, position));
        return VisiblePoint(track, s, std::llabs(db) < std::llabs(da) ? b : a);
      }
      if (t == ta) return VisiblePoint(track, s, a);
      if (t == tb) return VisiblePoint(track, s, b);
    }
  }
  return track.end();
}

CIt ClosestPoint(Track_t const& track, Circle_t const& circle) {
  using namespace gdb_trackalgorithms;
  const Found_t found = FindClosestPoint(track, circle);
  if (!found.found) return track.end();
  return VisiblePoint(track, found.segment, found.point);
}

It ClosestPoint(Track_t& track, Circle_t const& circle, Track_t::TrackSelection* selection) {
  using namespace gdb_trackalgorithms;
  const Found_t found = FindClosestPoint(track, circle);
  if (!found.found) return track.end();
  if (selection != nullptr) *selection = found.selection;
  return ToMutable(track, VisiblePoint(track, found.segment, found.point));
}

std::pair<CIt, double> ClosestLine(Track_t const& track, Circle_t const& circle) {
  using namespace gdb_trackalgorithms;
  const Found_t found = FindClosestLine(track, circle);
  if (!found.found) return {track.end(), 0.0};
  return {VisiblePoint(track, found.segment, found.point), found.best};
}

std::pair<It, double> ClosestLine(Track_t& track, Circle_t const& circle) {
  using namespace gdb_trackalgorithms;
  const auto [leg, distance] = ClosestLine(static_cast<Track_t const&>(track), circle);
  return {ToMutable(track, leg), distance};
}

bool ClosestPosition(Track_t const& track, Circle_t const& circle, Position_t& position, CIt& leg,
                     double& fraction) {
  return ClosestPosition(track, track.begin(), track.end(), circle, position, leg, fraction);
}

bool ClosestPosition(Track_t const& track, CIt first, CIt last, Circle_t const& circle, Position_t& position,
                     CIt& leg, double& fraction) {
  using namespace gdb_trackalgorithms;
  leg = track.end();
  fraction = 0.0;
  if (first.IsEnd()) return false;
  Segments_t const& segments = track.Segments();
  const Box_t box = CircleBox(circle);
  const double R = RadiusMeters(circle);
  Trackpoint_t const* const stop = last.IsEnd() ? nullptr : &*last;
  bool found = false;
  double best = 0.0;
  Position_t bestPosition;
  SegCIt bestSegment;
  PtCIt bestPoint;
  bool stopped = false;
  for (SegCIt s = first.Segment(); s != segments.end() && !stopped; ++s) {
    const bool holdsLast = !last.IsEnd() && s == last.Segment();
    if (!Overlaps(*s, box)) {
      if (holdsLast) break;
      continue;
    }
    for (PtCIt p = s == first.Segment() ? first.Point() : s->begin(); p != s->end(); ++p) {
      if (&*p == stop) {
        stopped = true;
        break;
      }
      const PtCIt q = std::next(p);
      if (q == s->end()) break;
      const Projection_t projection = Project(p->Position, q->Position, circle.Center);
      Position_t candidate;
      PtCIt at;
      if (projection.Relation == geo::Line_t::Before) {
        candidate = p->Position;
        at = p;
      } else if (projection.Relation == geo::Line_t::On) {
        if (std::fabs(projection.Cross) > R) continue;
        candidate = projection.Foot;
        at = p;
      } else {
        candidate = q->Position;
        at = q;
      }
      const double d = geo::Distance(circle.Center, candidate);
      if (d <= R && (!found || d < best)) {
        found = true;
        best = d;
        bestPosition = candidate;
        bestSegment = s;
        bestPoint = at;
      }
    }
  }
  if (!found) return false;
  position = bestPosition;
  leg = VisiblePoint(track, bestSegment, bestPoint);
  const CIt next = leg + 1;
  if (!next.IsEnd()) {
    const double length = geo::Distance(leg->Position, next->Position);
    if (!std::isnan(length) && length != 0.0) fraction = geo::Distance(leg->Position, position) / length;
  }
  return true;
}

bool IntersectsWith(Track_t const& track, Circle_t const& circle) {
  using namespace gdb_trackalgorithms;
  TrackLine_t const& line = track.TrackLine();
  const Box_t box = CircleBox(circle);
  const double R = RadiusMeters(circle);
  for (TrackLineSegment_t const& segment : line) {
    for (TrackLinePointBlock_t const& block : segment) {
      if (!block.Box.Overlaps(box)) continue;
      geo::Polyline_t const& positions = block.Positions;
      for (std::size_t i = 0; i < positions.size(); ++i) {
        if (geo::Distance(positions[i], circle.Center) < R) return true;
        if (i + 1 < positions.size()) {
          const Projection_t projection = Project(positions[i], positions[i + 1], circle.Center);
          if (projection.Relation == geo::Line_t::On && std::fabs(projection.Cross) <= R) return true;
        }
      }
    }
  }
  return false;
}

// ---- Time and distance ----

CIt PointAtOrGreaterThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset,
                                   glo::TimeSpan_t& pointOffset) {
  using namespace gdb_trackalgorithms;
  Segments_t const& segments = track.Segments();
  SegCIt s;
  double start = 0.0;
  glo::Time_t reference(0L);
  if (!FindOffsetSegment(track, offset.Seconds(), s, start, reference)) return track.end();
  PtCIt p = s->begin();
  if (Track_t::IsOverlapLed(segments, s)) ++p;
  for (; p != s->end(); ++p) {
    if (!p->Time.IsKnown()) continue;
    const double o = OffsetIn(start, reference, *p);
    if (o >= offset.Seconds()) {
      pointOffset = glo::TimeSpan_t(o);
      return CIt(&track, s, p);
    }
  }
  return track.end();
}

CIt PointAtOrGreaterThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset) {
  glo::TimeSpan_t scratch;
  return PointAtOrGreaterThanTimeOffset(track, offset, scratch);
}

CIt PointAtOrLessThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset, glo::TimeSpan_t& pointOffset) {
  using namespace gdb_trackalgorithms;
  if (offset.Seconds() < 0.0) return track.end();
  Segments_t const& segments = track.Segments();
  SegCIt s;
  double start = 0.0;
  glo::Time_t reference(0L);
  if (!FindOffsetSegment(track, offset.Seconds(), s, start, reference)) return track.end();
  // The timed point before the current one in this storage segment. The overlap copy is
  // one: it stands for the last point of the storage segment before, so an offset on
  // the boundary finds that point.
  PtCIt previous = s->end();
  double previousOffset = 0.0;
  PtCIt p = s->begin();
  if (Track_t::IsOverlapLed(segments, s)) {
    if (p->Time.IsKnown()) {
      previous = p;
      previousOffset = OffsetIn(start, reference, *p);
    }
    ++p;
  }
  const PtCIt firstVisible = p;
  for (; p != s->end(); ++p) {
    if (!p->Time.IsKnown()) continue;
    const double o = OffsetIn(start, reference, *p);
    if (std::fabs(o - offset.Seconds()) < gcOffsetTolerance) {
      pointOffset = glo::TimeSpan_t(o);
      return CIt(&track, s, p);
    }
    if (o > offset.Seconds()) {
      if (previous != s->end()) {
        pointOffset = glo::TimeSpan_t(previousOffset);
        return VisiblePoint(track, s, previous);
      }
      if (firstVisible->Time.IsKnown()) pointOffset = glo::TimeSpan_t(OffsetIn(start, reference, *firstVisible));
      return CIt(&track, s, firstVisible);
    }
    previous = p;
    previousOffset = o;
  }
  return track.end();
}

CIt PointAtOrLessThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset) {
  glo::TimeSpan_t scratch;
  return PointAtOrLessThanTimeOffset(track, offset, scratch);
}

void PointsSurroundingTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset, CIt& before, CIt& after,
                                 float& fraction) {
  before = track.end();
  after = track.end();
  if (track.empty() || track.begin() + 1 == track.end()) return;
  glo::TimeSpan_t b;
  glo::TimeSpan_t a;
  before = PointAtOrLessThanTimeOffset(track, offset, b);
  after = PointAtOrGreaterThanTimeOffset(track, offset, a);
  if (before.IsEnd() || after.IsEnd()) return;
  if (before == after) ++after;
  if (after.IsEnd()) {
    after = before;
    before = after - 1;
    fraction = 1.0f;
    return;
  }
  const double span = (a - b).Seconds();
  fraction = span > 0.0 ? static_cast<float>((offset - b).Seconds() / span) : 0.0f;
}

glo::Optional_t<double> FindTimeIntoTrackByDistance(Track_t const& track, double distance) {
  using namespace gdb_trackalgorithms;
  if (distance == 0.0) return 0.0;
  if (!(distance > 0.0)) return {};
  Segments_t const& segments = track.Segments();
  double accumulated = 0.0;
  SegCIt found = segments.end();
  for (SegCIt s = segments.begin(); s != segments.end(); ++s) {
    if (accumulated + s->stats().Distance >= distance) {
      found = s;
      break;
    }
    accumulated += s->stats().Distance;
  }
  if (found == segments.end()) return {};

  // The time at the place a fraction e along the leg that ends at b.
  auto timeAt = [&](SegCIt s, PtCIt b, double e) -> glo::Optional_t<double> {
    const CIt B(&track, s, b);
    const glo::Optional_t<glo::TimeSpan_t> t0 = Stats(track, track.begin(), B).ElapsedTime;
    const glo::Optional_t<glo::TimeSpan_t> t1 = Stats(track, track.begin(), B + 1).ElapsedTime;
    if (!t0.IsKnown() || !t1.IsKnown()) return {};
    return (1.0 - e) * t0.Value().Seconds() + e * t1.Value().Seconds();
  };
  // The leg lengths here are whole semicircles, a little shorter than the statistics'
  // distances: when the legs of the found storage segment fall short, the walk goes on
  // into the following ones, and past the last leg the track's end answers.
  SegCIt lastSegment = segments.end();
  PtCIt lastB;
  for (SegCIt s = found; s != segments.end(); ++s) {
    if (s->size() < 2) continue;
    for (PtCIt a = s->begin(), b = std::next(a); b != s->end(); ++a, ++b) {
      const double d0 = accumulated;
      const double d1 = accumulated + geo::Semidiff_t(a->Position, b->Position).Value() * geo::gcMetersPerSemicircle;
      accumulated = d1;
      if (d1 >= distance) {
        const double e = d1 > d0 ? std::clamp((distance - d0) / (d1 - d0), 0.0, 1.0) : 1.0;
        return timeAt(s, b, e);
      }
      lastSegment = s;
      lastB = b;
    }
  }
  if (lastSegment == segments.end()) return {};
  return timeAt(lastSegment, lastB, 1.0);
}


// ---- The track's own forms of the algorithms ----

void Track_t::DouglasFilter(iterator first, iterator last, unsigned maxPoints, thr::Progress_t& progress,
                            thr::CancelRequested_t const& cancel, double const& tolerance) {
  gdb::DouglasFilter(*this, first, last, maxPoints, progress, cancel, tolerance);
}
void Track_t::DouglasFilter(iterator first, iterator last, double const& positionTolerance,
                            double const& altitudeTolerance, double const& speedTolerance, thr::Progress_t& progress,
                            thr::CancelRequested_t const& cancel) {
  gdb::DouglasFilter(*this, first, last, positionTolerance, altitudeTolerance, speedTolerance, progress, cancel);
}
TrackSegment_t::Stats_t Track_t::Stats(const_iterator first, const_iterator last) const {
  return gdb::Stats(*this, first, last);
}
TrackSegment_t::Stats_t Track_t::Stats(const_iterator it) const { return gdb::Stats(*this, it); }
bool Track_t::AscentDescent(const_iterator first, const_iterator last, double& ascent, double& descent) const {
  return gdb::AscentDescent(*this, first, last, ascent, descent);
}
std::vector<Track_t::Segments_t::const_iterator> Track_t::ClosestPoints(Position_t const& position,
                                                                        geo::Semidiff_t const& span) const {
  return gdb::ClosestPoints(*this, position, span);
}
Track_t::const_iterator Track_t::ClosestPoint(Position_t const& position,
                                              glo::Time_t const& time) const {
  return gdb::ClosestPoint(*this, position, time);
}
Track_t::const_iterator Track_t::ClosestPoint(Circle_t const& circle) const { return gdb::ClosestPoint(*this, circle); }
Track_t::iterator Track_t::ClosestPoint(Circle_t const& circle, TrackSelection* selection) {
  return gdb::ClosestPoint(*this, circle, selection);
}
std::pair<Track_t::const_iterator, double> Track_t::ClosestLine(Circle_t const& circle) const {
  return gdb::ClosestLine(*this, circle);
}
std::pair<Track_t::iterator, double> Track_t::ClosestLine(Circle_t const& circle) {
  return gdb::ClosestLine(*this, circle);
}
bool Track_t::ClosestPosition(Circle_t const& circle, Position_t& position, const_iterator& leg,
                              double& fraction) const {
  return gdb::ClosestPosition(*this, circle, position, leg, fraction);
}
bool Track_t::ClosestPosition(const_iterator first, const_iterator last, Circle_t const& circle,
                              Position_t& position, const_iterator& leg, double& fraction) const {
  return gdb::ClosestPosition(*this, first, last, circle, position, leg, fraction);
}
bool Track_t::IntersectsWith(Circle_t const& circle) const { return gdb::IntersectsWith(*this, circle); }
Track_t::const_iterator Track_t::PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t const& offset,
                                                                glo::TimeSpan_t& pointOffset) const {
  return gdb::PointAtOrGreaterThanTimeOffset(*this, offset, pointOffset);
}
Track_t::const_iterator Track_t::PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t const& offset) const {
  return gdb::PointAtOrGreaterThanTimeOffset(*this, offset);
}
Track_t::const_iterator Track_t::PointAtOrLessThanTimeOffset(glo::TimeSpan_t const& offset,
                                                             glo::TimeSpan_t& pointOffset) const {
  return gdb::PointAtOrLessThanTimeOffset(*this, offset, pointOffset);
}
Track_t::const_iterator Track_t::PointAtOrLessThanTimeOffset(glo::TimeSpan_t const& offset) const {
  return gdb::PointAtOrLessThanTimeOffset(*this, offset);
}
void Track_t::PointsSurroundingTimeOffset(glo::TimeSpan_t const& offset, const_iterator& before,
                                          const_iterator& after, float& fraction) const {
  gdb::PointsSurroundingTimeOffset(*this, offset, before, after, fraction);
}
glo::Optional_t<double> Track_t::FindTimeIntoTrackByDistance(double distance) const {
  return gdb::FindTimeIntoTrackByDistance(*this, distance);
}

}  // namespace gdb
