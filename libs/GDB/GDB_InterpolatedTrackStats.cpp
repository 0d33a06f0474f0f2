#include "GDB_InterpolatedTrackStats.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "GDB_LegSpeeds.h"
#include "GDB_TrackAlgorithms.h"
#include "GDB_TrackTimeIndex.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"
#include "GLO_LookupTables.h"
#include "WIN_SystemInfo.h"

namespace gdb {

using geo::Position_t;
using Stats_t = TrackSegment_t::Stats_t;
using CIt = Track_t::const_iterator;

namespace gdb_interpolatedtrackstats {

// A grade needs a point more than this many metres away.
constexpr double gcGradeDistance = 3.0;

// ---- Log ----

// The fraction-out-of-range line goes to the debug log once per run of such calls for a
// track: the editor asks for every frame, and a clip that runs past its track would
// otherwise write one line per frame. A track leaves its run with the next call whose
// fraction lies within the range. The track itself keeps whether it is in a run, so the
// state ends with the track.
void NoteFraction(Track_t const& track, float fraction, bool outOfRange) {
  if (!outOfRange) {
    track.InterpolationOutOfRange(false);
    return;
  }
  if (track.InterpolationOutOfRange()) return;
  track.InterpolationOutOfRange(true);
  std::wostringstream text;
  text << L"Interpolating outside of range 0 to 1: " << fraction;
  win::Log(text.str());
}

// ---- Range totals ----

// TrackSegment_t::Stats(first, last) of one storage segment: the cached statistics for
// the whole segment, else the legs from first up to the point before last.
RunTotals_t SegmentTotals(TrackSegment_t const& segment, TrackSegment_t::const_iterator first,
                          TrackSegment_t::const_iterator last) {
  if (first == segment.begin() && last == segment.end()) return RunTotals_t::Of(segment.stats());
  RunTotals_t totals;
  if (first == last) return totals;
  const TrackSegment_t::const_iterator stop = std::prev(last);
  for (TrackSegment_t::const_iterator p = first; p != stop;) {
    const TrackSegment_t::const_iterator q = std::next(p);
    totals.AddLeg(*p, *q);
    p = q;
  }
  return totals;
}

// The distance and elapsed time of Stats(track, first, last), the range statistics of the
// points [first, last): the partial storage segment at each end walked leg by leg, the
// whole ones in between added by their statistics. Those in between come from the
// track's time index as a run that begins at first, so that the frames of one clip
// (whose reference point stays) add each storage segment only once.
RunTotals_t RangeTotals(Track_t const& track, CIt first, CIt last) {
  RunTotals_t totals;
  if (first.IsEnd() || last == track.begin()) return totals;
  const CIt lastPoint = last - 1;
  if (lastPoint == first) {
    totals.Elapsed.Value(0.0);
    return totals;
  }
  if (first == track.begin() && last.IsEnd()) return RunTotals_t::Of(track.Stats());
  const auto firstSegment = first.Segment();
  const auto lastSegment = lastPoint.Segment();
  if (firstSegment == lastSegment) {
    return SegmentTotals(*firstSegment, first.Point(), std::next(lastPoint.Point()));
  }
  totals = SegmentTotals(*firstSegment, first.Point(), firstSegment->end());
  TrackTimeIndex_t& index = track.TimeIndex();
  const std::size_t from = index.IndexOf(firstSegment);
  const std::size_t to = index.IndexOf(lastSegment);
  if (to - from > 2) {
    totals = index.RunOn(&*first.Point(), from, totals, to);
  } else {
    for (auto segment = std::next(firstSegment); segment != lastSegment; ++segment) totals.Add(segment->stats());
  }
  totals.Add(SegmentTotals(*lastSegment, lastSegment->begin(), std::next(lastPoint.Point())));
  return totals;
}

// Whether a comes after b in the track (end() comes after every point).
bool ComesAfter(Track_t const& track, CIt a, CIt b) {
  if (a.IsEnd()) return !b.IsEnd();
  if (b.IsEnd()) return false;
  if (a.Segment() == b.Segment()) {
    for (auto p = b.Point(); p != b.Segment()->end(); ++p) {
      if (p == a.Point()) return p != b.Point();
    }
    return false;
  }
  // The storage segment with the lower number holds the earlier point.
  TrackTimeIndex_t const& index = track.TimeIndex();
  return index.IndexOf(a.Segment()) > index.IndexOf(b.Segment());
}

template <class T>
T Blend(T x1, T x2, double f) {
  return x1 + (x2 - x1) * f;
}

// Sets out to x1 + (x2 - x1) * f when both values are set.
void BlendOptional(glo::Optional_t<double>& out, glo::Optional_t<double> const& a, glo::Optional_t<double> const& b,
                   double f) {
  if (a.IsKnown() && b.IsKnown()) out.Value(Blend(a.Value(), b.Value(), f));
}

// The interpolated integer sensor value, truncated toward zero.
template <class T>
void BlendInteger(glo::Optional_t<T>& out, glo::Optional_t<T> const& a, glo::Optional_t<T> const& b, double f) {
  if (!a.IsKnown() || !b.IsKnown()) return;
  const double x1 = a.Value();
  const double x2 = b.Value();
  out.Value(static_cast<T>(static_cast<long long>(std::trunc(x1 + (x2 - x1) * f))));
}

// A sample key moved by `shiftMs` milliseconds, when it still fits the 16-bit key.
bool ShiftedKey(long long shiftMs, int16_t key, int16_t& shifted) {
  const long long value = shiftMs + key;
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return false;
  shifted = static_cast<int16_t>(value);
  return true;
}

void InterpolateAcceleration(InterpolatedTrackStats_t& result, Track_t const& track, CIt first, CIt second, double f) {
  Trackpoint_t::Accelerations_t samples = first->Accelerations;
  if (samples.empty() || !first->Time.IsKnown() || !second->Time.IsKnown()) return;
  const long long t1 = first->Time.Value().Seconds();
  const long long deltaMs = (second->Time.Value().Seconds() - t1) * 1000;
  if (deltaMs == 0) return;

  // Keys are millisecond offsets from first's time. A neighbour's sample whose offset
  // does not fit the 16-bit key (a gap of more than about 32 seconds) is left out: it
  // would wrap around to an unrelated offset.
  if (first != track.begin()) {
    const CIt p0 = first - 1;
    if (p0->Time.IsKnown() && !p0->Accelerations.empty()) {
      auto const& last = *p0->Accelerations.rbegin();
      int16_t key = 0;
      if (ShiftedKey((p0->Time.Value().Seconds() - t1) * 1000, last.first, key)) samples.emplace(key, last.second);
    }
  }
  if (!second->Accelerations.empty()) {
    auto const& next = *second->Accelerations.begin();
    int16_t key = 0;
    if (ShiftedKey(deltaMs, next.first, key)) samples.emplace(key, next.second);
  }

  Trackpoint_t::AccelerationVector_t value = samples.begin()->second;
  const double span = static_cast<double>(deltaMs);
  for (auto a = samples.begin(), b = std::next(a); b != samples.end(); a = b, ++b) {
    const double at1 = a->first / span;
    const double at2 = b->first / span;
    if (f >= at1 && at2 > f) {
      const double w = (f - at1) / (at2 - at1);
      value.x = static_cast<float>(a->second.x + (static_cast<double>(b->second.x) - a->second.x) * w);
      value.y = static_cast<float>(a->second.y + (static_cast<double>(b->second.y) - a->second.y) * w);
      value.z = static_cast<float>(a->second.z + (static_cast<double>(b->second.z) - a->second.z) * w);
      break;
    }
  }
  result.Acceleration.Value(value);
}

void InterpolateSpeeds(InterpolatedTrackStats_t& result, Trackpoint_t const& p1, Trackpoint_t const& p2,
                       Trackpoint_t const* p3, double d12, double d23, double f) {
  if (p1.Speed.IsKnown() && p2.Speed.IsKnown()) {
    const double s = Blend(p1.Speed.Value(), p2.Speed.Value(), f);
    result.Speed.Value(s);
    result.Speed3D.Value(s);
    return;
  }
  if (!p1.Time.IsKnown() || !p2.Time.IsKnown()) return;
  const double dt = (p2.Time.Value() - p1.Time.Value()).Seconds();
  if (!(dt > 0)) return;
  const LegSpeeds_t leg = LegSpeeds(d12, dt, Climb(p1.Altitude, p2.Altitude));
  if (p3 && p3->Time.IsKnown()) {
    const double dt2 = (p3->Time.Value() - p2.Time.Value()).Seconds();
    if (dt2 > 0) {
      const LegSpeeds_t next = LegSpeeds(d23, dt2, Climb(p2.Altitude, p3->Altitude));
      result.Speed.Value(Blend(leg.Ground, next.Ground, f));
      result.Speed3D.Value(Blend(leg.Slope, next.Slope, f));
      return;
    }
  }
  result.Speed.Value(leg.Ground);
  result.Speed3D.Value(leg.Slope);
}

// Distance and elapsed time from the reference moment to the interpolated moment.
void SinceReference(InterpolatedTrackStats_t& result, Track_t const& track, CIt first, CIt second, double f,
                    glo::TimeSpan_t const& referenceOffset) {
  CIt a = track.end();
  CIt b = track.end();
  float fb = 0.0f;
  PointsSurroundingTimeOffset(track, referenceOffset, a, b, fb);
  if (b.IsEnd() || ComesAfter(track, a, first)) return;
  // A second point before the first gives no range to measure (and the range walk
  // would run off the end of the storage segments).
  if (ComesAfter(track, first, second)) return;

  const RunTotals_t ab = RangeTotals(track, a, b + 1);
  const RunTotals_t a1 = RangeTotals(track, a, first + 1);
  const RunTotals_t s12 = RangeTotals(track, first, second + 1);
  const double fB = fb;

  const double distance = s12.Distance * f + a1.Distance - fB * ab.Distance;
  if (!(distance < 0)) result.Distance.Value(distance);

  if (a1.Elapsed.IsKnown() && s12.Elapsed.IsKnown()) {
    double elapsed = f * s12.Elapsed.Value() + a1.Elapsed.Value();
    if (ab.Elapsed.IsKnown()) elapsed -= fB * ab.Elapsed.Value();
    if (elapsed < 0) elapsed = 0;
    result.ElapsedTime.Value(glo::TimeSpan_t(elapsed));
  }
}

}  // namespace gdb_interpolatedtrackstats

InterpolatedTrackStats_t InterpolatedTrackStats(Track_t const& track, CIt first, CIt second, float fraction,
                                                glo::TimeSpan_t const& referenceOffset) {
  using namespace gdb_interpolatedtrackstats;
  // A fraction that is not a number counts as outside the range and is used as 0.
  const bool notANumber = std::isnan(fraction);
  NoteFraction(track, fraction, notANumber || fraction < 0 || fraction > 1);
  const double f = notANumber ? 0.0
                              : static_cast<double>(static_cast<float>(glo::AdjustToRange(
                                    fraction, glo::Optional_t<double>(0.0), glo::Optional_t<double>(1.0))));

  InterpolatedTrackStats_t result;
  if (first.IsEnd() || second.IsEnd()) return result;
  Trackpoint_t const& p1 = *first;
  Trackpoint_t const& p2 = *second;
  const CIt third = second + 1;
  Trackpoint_t const* p3 = third.IsEnd() ? nullptr : &*third;

  const geo::Vector_t v12(geo::Line_t(p1.Position, p2.Position));
  const double d12 = v12.Distance();
  const double h12 = v12.Heading();
  double d23 = 0.0;
  double h23 = 0.0;
  if (p3) {
    const geo::Vector_t v23(geo::Line_t(p2.Position, p3->Position));
    d23 = v23.Distance();
    h23 = v23.Heading();
  }

  // Position. The longitude runs along the shorter way between the two (their difference
  // wraps at the 180-degree meridian), so a leg across the meridian stays on it.
  const double lat = p1.Position.Lat() + (static_cast<double>(p2.Position.Lat()) - p1.Position.Lat()) * f;
  const auto dLon = static_cast<int32_t>(geo::LonDiff(p2.Position.Lon(), p1.Position.Lon()));
  const long long lon = std::llround(p1.Position.Lon() + dLon * f);
  result.Position = Position_t(static_cast<int32_t>(std::llround(lat)),
                               static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(lon))));

  // Heading: turning over the leg from this leg's direction towards the next one's.
  if (!p3) {
    result.Heading = h12;
  } else {
    double l = h12;
    double h = h23;
    if (l > 270 && h < 90) {
      h += 360;
    } else if (l < 90 && h > 270) {
      l += 360;
    }
    result.Heading = std::fmod(l + (h - l) * f, 360.0);
  }

  InterpolateSpeeds(result, p1, p2, p3, d12, d23, f);
  BlendOptional(result.Altitude, p1.Altitude, p2.Altitude, f);
  BlendInteger(result.HeartRate, p1.HeartRate, p2.HeartRate, f);
  BlendInteger(result.Cadence, p1.Cadence, p2.Cadence, f);
  BlendInteger(result.Power, p1.Power, p2.Power, f);
  if (p1.Time.IsKnown() && p2.Time.IsKnown()) {
    const double t1 = static_cast<double>(p1.Time.Value().Seconds());
    const double t2 = static_cast<double>(p2.Time.Value().Seconds());
    result.Time.Value(t1 + (t2 - t1) * f);
  }
  InterpolateAcceleration(result, track, first, second, f);
  if (p1.Altitude.IsKnown() && p2.Altitude.IsKnown()) {
    BlendOptional(result.Grade, CalculateGrade(track, first), CalculateGrade(track, second), f);
  }
  BlendOptional(result.Temperature, p1.Temperature, p2.Temperature, f);
  BlendOptional(result.AmbientTemperature, p1.AmbientTemperature, p2.AmbientTemperature, f);
  BlendOptional(result.WaterTemperature, p1.WaterTemperature, p2.WaterTemperature, f);
  SinceReference(result, track, first, second, f, referenceOffset);
  return result;
}

glo::Optional_t<double> CalculateGrade(Track_t const& track, CIt point) {
  using gdb_interpolatedtrackstats::gcGradeDistance;
  glo::Optional_t<double> result;
  if (point.IsEnd() || !point->Altitude.IsKnown()) return result;
  double d = 0.0;
  CIt it = point;
  while (std::fabs(d) < gcGradeDistance && !it.IsEnd()) {
    ++it;
    if (!it.IsEnd() && it->Altitude.IsKnown()) d = geo::Distance(point->Position, it->Position);
  }
  if (std::fabs(d) > gcGradeDistance && !it.IsEnd() && it->Altitude.IsKnown()) {
    result.Value((it->Altitude.Value() - point->Altitude.Value()) / d);
  }
  return result;
}

glo::Optional_t<Position_t> InterpolatePositionFromElapsedTime(Track_t const& track, glo::TimeSpan_t const& offset) {
  glo::Optional_t<Position_t> result;
  CIt a = track.end();
  CIt b = track.end();
  float f = 0.0f;
  PointsSurroundingTimeOffset(track, offset, a, b, f);
  if (a.IsEnd() || b.IsEnd()) return result;
  // The leg's vector shortened to the fraction, turned back into a line: the position lies
  // on the great circle from a towards b.
  const geo::Vector_t leg(geo::Line_t(a->Position, b->Position));
  result.Value(geo::Line_t(geo::Vector_t(leg.Start(), leg.Distance() * f, leg.Heading())).B());
  return result;
}

}  // namespace gdb
