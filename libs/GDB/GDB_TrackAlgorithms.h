// The read-mostly algorithms over a track: thinning (Douglas-Peucker with altitude and
// speed measures, with fixed tolerances or within a point budget), statistics over any
// range of points, ascent and descent of a range, the searches near a circle or a
// position, the searches by time offset (the basis of the interpolation at a movie time)
// and the time at which a track reaches a distance.
//
// Every operation loads the track's points first when they still lie in the side file.
// Positions are in semicircles; where semicircles become metres they are multiplied by
// 0.009330691929342794 (metres per semicircle on the equator).
//
// Time offsets. The time offset of a point is measured from the start of the track
// without the gaps between storage segments: the storage segments before the point's own
// add their total elapsed times (a segment whose elapsed time is unknown adds nothing),
// and within its own storage segment the offset grows by the point's time minus the time
// of the segment's first point (the overlap copy counts as the first point; when it has
// no time, the first timed point of the segment is the reference). A storage segment led
// by an overlap copy continues its predecessor without a gap, so only the pauses before
// the points that start a recording segment (NewSegment) drop out; a pause inside one
// recording segment stays in the offsets. Points without a time have no offset and are
// skipped.
//
// The queries run on the thread that owns the track (they load points and refresh its
// caches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "GDB_Track.h"
#include "GDB_TrackSegment.h"
#include "GEO_Circle.h"
#include "GEO_Semidiff.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace geo {
struct AscentAhead_t;
}

namespace thr {
class Progress_t;
class CancelRequested_t;
}  // namespace thr

namespace gdb {

// ---- Simplification ----

// The deviations of the points strictly between first and last from the chord first-last:
// position (metres, across latitude or longitude), altitude above the straight altitude
// profile (metres; points below it do not count) and speed of a point's leg from the
// stretch's average (metres per second). split is the last point, in track order, that
// raised any of the three; first when none did. last must not be end().
struct Deviation_t {
  double Position = 0.0;
  double Altitude = 0.0;
  double Speed = 0.0;
};
Deviation_t CalcMaxDistanceFromLine(Track_t const& track, Track_t::const_iterator first,
                                    Track_t::const_iterator last, Track_t::const_iterator& split);

// The outcome of one thinning pass over a stretch: the number of interior points kept,
// and per measure the smallest deviation that made a stretch split, taken over the
// chain of stretches that each split because of that measure from the outermost one
// down (the largest double when the outermost stretch did not split because of it).
struct DouglasResult_t {
  unsigned long long Kept = 0;
  double MinPosition = 1.7976931348623157e308;
  double MinAltitude = 1.7976931348623157e308;
  double MinSpeed = 1.7976931348623157e308;
};

// One thinning pass over the points between first and last (both kept): a stretch whose
// deviations stay within the three tolerances loses its interior points (ErasePoints,
// each count reported to progress); otherwise it is split at its split point and both
// halves are thinned, the first half first. last is moved to the iterator that stands
// for the same point when erasing up to it replaced it. The pass keeps its own stack
// of pending stretches, so a track of any length thins without deep recursion. The
// cancel test is asked at every stretch (glo::Terminate_t; the erased points stay
// erased). A stretch of more than 2147483647 interior points throws
// base::except::OutOfRange_t. Nothing else of the track is refreshed.
DouglasResult_t DouglasFilterRec(Track_t& track, Track_t::iterator first, Track_t::iterator& last,
                                 double positionTolerance, double altitudeTolerance, double speedTolerance,
                                 thr::Progress_t& progress, thr::CancelRequested_t const& cancel);

// Thins the points from first to last (both kept) until at most maxPoints remain;
// tolerance is the starting position tolerance in metres (altitude starts at 1.5 m,
// speed never counts). maxPoints 0 or 1 changes nothing; 2 erases every point between.
// last must not be end() (a failed assertion).
void DouglasFilter(Track_t& track, Track_t::iterator first, Track_t::iterator last, unsigned maxPoints,
                   thr::Progress_t& progress, thr::CancelRequested_t const& cancel, double const& tolerance);
// One pass with fixed tolerances (metres, metres, metres per second). last must not be
// end() (a failed assertion); a track of fewer than 2 points is left alone.
void DouglasFilter(Track_t& track, Track_t::iterator first, Track_t::iterator last,
                   double const& positionTolerance, double const& altitudeTolerance,
                   double const& speedTolerance, thr::Progress_t& progress, thr::CancelRequested_t const& cancel);

// ---- Range statistics ----

// The statistics of the points from first up to last (exclusive): empty for first end()
// or last begin(); a one-point range counts 1 point with zero times; the whole track
// gives the track's Stats() (with the device's values laid over).
TrackSegment_t::Stats_t Stats(Track_t const& track, Track_t::const_iterator first, Track_t::const_iterator last);
// The statistics of the leg from it to the next point, of it alone when it is the last
// point; empty statistics for end().
TrackSegment_t::Stats_t Stats(Track_t const& track, Track_t::const_iterator it);

// Ascent and descent in metres of the points from first up to last (exclusive); false
// when they cannot be computed. The whole track takes the device's or the track's values
// when both of a pair are known.
bool AscentDescent(Track_t const& track, Track_t::const_iterator first, Track_t::const_iterator last,
                   double& ascent, double& descent);
// The computation from the altitudes, in batches of 1000 points (one batch up to 1050);
// smoothed when the track has any time. The track's summary takes its Ascent and Descent
// from here when the device gave none.
bool AscentDescentImpl(Track_t const& track, Track_t::const_iterator first, Track_t::const_iterator last,
                       double& ascent, double& descent);
// The number of points of the next batch when `remaining` points are left (at least 2).
std::size_t AscentBatchSize(std::size_t remaining);
// A stored point of a track: its storage segment and its index among the segment's points.
struct StoredPoint_t {
  Track_t::Segments_t::const_iterator Segment;
  std::size_t Index = 0;
};
// One batch: the ascent and descent of the `count` visible points from the one at `start`
// on (at least 2, and no more than there are), their missing altitudes filled; false,
// outputs untouched, when the profile gives nothing. `start` becomes the batch's last
// point, where the next batch starts. Reads the storage segments' profiles, not the points.
bool BatchAscentDescent(Track_t const& track, StoredPoint_t& start, std::size_t count, bool smooth,
                        double& ascent, double& descent);
// Four batches of `count` points each at once (lane L from the point at start[L] on):
// `ok[L]`, `ascent[L]` and `descent[L]` are what BatchAscentDescent gives for lane L
// (outputs untouched where false), the very doubles, the four batches' additions side by
// side.
void BatchAscentDescentLanes(Track_t const& track, StoredPoint_t const start[4], std::size_t count, bool smooth,
                             double ascent[4], double descent[4], bool ok[4]);
// A storage segment with visible points as a batch reads it: the index of its first
// visible point (1 when an overlap copy leads it) and the length of the leg into that
// point from the last point of the storage segment with visible points before it.
struct AscentRun_t {
  Track_t::Segments_t::const_iterator Segment;
  std::size_t First = 0;
  double LegIn = 0.0;
  // The storage segment's profile as the batches read it, set by AscentRunProfile while it
  // is current: where it keeps its leg lengths and altitudes, its number of stored points,
  // and whether every altitude is known. The batches then read these from the list of runs
  // and not from the storage segment, whose fields lie on several cache lines of their own.
  double const* Legs = nullptr;
  double const* Altitudes = nullptr;
  std::size_t Size = 0;
  bool AllKnown = true;
};
// Sets the profile fields of `run` from its storage segment's profile (computing it when
// it is not current); they stay valid while the storage segment's version does.
void AscentRunProfile(AscentRun_t& run);
// The leg into `run` from the last point of `before` as the batches measure it: the run's
// first leg when its overlap copy stands where that point stands, otherwise measured.
double AscentLegIn(TrackSegment_t const& before, AscentRun_t const& run);
// The same as the form above, lane L reading the storage segments runs[L][0], runs[L][1],
// ... (as many as its points take; their profile fields set by AscentRunProfile and
// current) from the point at index
// offsets[L] of the first on.
// With `ahead`, its lines (the next computation's profiles) are asked for from memory
// during the profile pass (geo::AscentDescentLanes).
void BatchAscentDescentLanes(AscentRun_t const* const runs[4], std::size_t const offsets[4], std::size_t count,
                             bool smooth, double ascent[4], double descent[4], bool ok[4],
                             geo::AscentAhead_t const* ahead = nullptr);
// The memory that the form above will read for one lane (its storage segments' leg
// lengths and altitudes) as runs of cache lines (the first line's address and the number
// of lines), appended to `starts` and `lines`, to be asked for from memory while other
// work is done (geo::AscentAhead_t); reads nothing else.
void AscentLaneLines(AscentRun_t const* runs, std::size_t offset, std::size_t count, std::vector<void const*>& starts,
                     std::vector<std::uint32_t>& lines);

// ---- Proximity ----

// The storage segments, in track order, whose statistics' box overlaps the box of
// position plus and minus half of span (truncated to whole semicircles).
std::vector<Track_t::Segments_t::const_iterator> ClosestPoints(Track_t const& track, geo::Position_t const& position,
                                                               geo::Semidiff_t const& span);
// The point near position (within about 12.5 m) whose time brackets time; end() when
// none.
Track_t::const_iterator ClosestPoint(Track_t const& track, geo::Position_t const& position,
                                     glo::Time_t const& time);
// A circle's box is the box of its centre plus and minus its radius in latitude and
// longitude (geo::Box_t::InitBox); its radius in metres is the radius in semicircles times
// 0.009330691929342794.
//
// The point nearest to the circle's centre among the points inside the circle and the
// ends of legs that pass through it; end() when none. selection, when given, tells what
// the returned point is.
Track_t::const_iterator ClosestPoint(Track_t const& track, geo::Circle_t const& circle);
Track_t::iterator ClosestPoint(Track_t& track, geo::Circle_t const& circle, Track_t::TrackSelection* selection);
// The leg (by its start) nearest to the circle's centre within the circle, with that
// distance in metres (0 with end() when none).
std::pair<Track_t::const_iterator, double> ClosestLine(Track_t const& track, geo::Circle_t const& circle);
std::pair<Track_t::iterator, double> ClosestLine(Track_t& track, geo::Circle_t const& circle);
// The nearest position on the track (on a leg, not only at points) within the circle:
// the position, the leg that holds it and the fraction of that leg's length. The first
// form searches the whole track, the second from first up to last.
bool ClosestPosition(Track_t const& track, geo::Circle_t const& circle, geo::Position_t& position,
                     Track_t::const_iterator& leg, double& fraction);
bool ClosestPosition(Track_t const& track, Track_t::const_iterator first, Track_t::const_iterator last,
                     geo::Circle_t const& circle, geo::Position_t& position, Track_t::const_iterator& leg,
                     double& fraction);
// Whether the display line passes through the circle (legs between two point blocks of
// the line are not tested).
bool IntersectsWith(Track_t const& track, geo::Circle_t const& circle);

// ---- Time and distance ----

// The first timed point whose time offset is not below offset, and its offset; end() and
// pointOffset unchanged when there is none.
Track_t::const_iterator PointAtOrGreaterThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset,
                                                       glo::TimeSpan_t& pointOffset);
Track_t::const_iterator PointAtOrGreaterThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset);
// The timed point at offset (within 0.0001 s), else the last timed point before it in the
// storage segment that holds offset, and its offset; end() when none or for a negative
// offset.
Track_t::const_iterator PointAtOrLessThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset,
                                                    glo::TimeSpan_t& pointOffset);
Track_t::const_iterator PointAtOrLessThanTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset);
// The two points around a time offset and the fraction of the way from before to after.
// Both start as end(); fraction changes only when both are found. When both are found,
// before precedes after; an offset on the last point gives the last leg with fraction 1.
// Callers treat any end() as having no value at this time.
void PointsSurroundingTimeOffset(Track_t const& track, glo::TimeSpan_t const& offset,
                                 Track_t::const_iterator& before, Track_t::const_iterator& after, float& fraction);
// Seconds from the start of the track at which it has travelled distance metres; unset
// when the track is shorter or the times are unknown.
glo::Optional_t<double> FindTimeIntoTrackByDistance(Track_t const& track, double distance);

}  // namespace gdb
