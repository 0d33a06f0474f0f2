// Lookup tables of a track for the searches that every movie frame makes: the storage
// segments by number, the number of each (so that two points are ordered at once), the
// elapsed time accumulated up to the end of each storage segment (the time offsets of
// GDB_TrackAlgorithms.h) and the distance and elapsed time accumulated from a reference
// point over the storage segments that follow it.
//
// Every sum is formed with the same additions in the same order as the walk over the
// storage segments that it stands for, so the results are the same doubles: the elapsed
// times from the track's start are the running sums of the walk itself, and a run from a
// reference point continues the sum that began at that point. A frame therefore costs
// the same on a long track as on a short one; building the tables costs one pass over
// the storage segments, and a run grows as far as frames ask for it.
//
// The track builds the tables on first use (Track_t::TimeIndex) from the storage
// segments' cached statistics and drops them whenever its storage segments are inserted,
// removed or rearranged. An edit that changes the points of a storage segment in place
// keeps them: SegmentChanged sums the elapsed times again from that storage segment on
// (the same additions as building afresh, over a vector of the storage segments' elapsed
// times) and cuts every run back to before it, so that the next frame grows it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "GDB_Track.h"
#include "GDB_TrackSegment.h"
#include "GLO_Optional.h"

namespace gdb {

// The distance (metres) and the total elapsed time (seconds; unset until some leg had
// both times) of a run of points, summed leg by leg and storage segment by storage
// segment as the range statistics of the track sum them.
struct RunTotals_t {
  double Distance = 0.0;
  glo::Optional_t<double> Elapsed;

  void AddElapsed(double seconds) { Elapsed.Value(Elapsed.IsKnown() ? Elapsed.Value() + seconds : seconds); }
  // The leg from a to the following point b.
  void AddLeg(Trackpoint_t const& a, Trackpoint_t const& b);
  // A whole run by its statistics.
  void Add(TrackSegment_t::Stats_t const& stats);
  void Add(RunTotals_t const& other);
  static RunTotals_t Of(TrackSegment_t::Stats_t const& stats);
  // Both values the same doubles (unset alike).
  bool Same(RunTotals_t const& other) const;
};

class TrackTimeIndex_t {
 public:
  using SegCIt = Track_t::Segments_t::const_iterator;

  explicit TrackTimeIndex_t(Track_t::Segments_t const& segments);

  std::size_t Count() const { return mSegments.size(); }
  SegCIt Segment(std::size_t index) const { return mSegments[index]; }
  // The number of a storage segment of the track (counted from 0).
  std::size_t IndexOf(SegCIt segment) const;
  // The statistics of the storage segment (one of the track's, in its place) changed;
  // false when the storage segment is not one of the index's.
  bool SegmentChanged(TrackSegment_t const* segment);

  // The first storage segment with a known elapsed time whose accumulated end lies after
  // offset (strictly), and the elapsed time accumulated before it; false when there is
  // none.
  bool FindOffsetSegment(double offset, std::size_t& index, double& start) const;

  // The first storage segment holding a point whose known time (seconds) is at or after
  // seconds; Count() when there is none. Every point before that storage segment has no
  // time or an earlier one, whatever the order of the track's times, so a walk looking
  // for the first point reaching that time may start one storage segment before it. The
  // table of the latest times behind it is built on first use.
  std::size_t FirstSegmentReaching(long seconds);

  // start, then the cached statistics of the storage segments after `from` up to `to`
  // (exclusive, after from), added one by one. key names the point where start begins:
  // a run is kept per key and reused while its start is the same, so that the frames of
  // one clip (one reference point) add each storage segment once.
  RunTotals_t RunOn(void const* key, std::size_t from, RunTotals_t const& start, std::size_t to);

 private:
  // The running sums from the storage segment first on, and the next timed ones.
  void SumFrom(std::size_t first);

  struct Run_t {
    void const* Key = nullptr;
    std::size_t From = 0;
    // Totals[m]: start plus the storage segments from + 1 to from + m.
    std::vector<RunTotals_t> Totals;
    uint64_t LastUse = 0;
  };
  // Runs from this many reference points are kept (a few clips of one track).
  static constexpr std::size_t mcRuns = 4;

  std::vector<SegCIt> mSegments;
  std::unordered_map<TrackSegment_t const*, std::size_t> mIndexOf;
  // The elapsed time of each storage segment (unset: not known) and the elapsed time
  // accumulated to the end of each.
  std::vector<glo::Optional_t<double>> mElapsed;
  std::vector<double> mElapsedEnd;
  // The first storage segment from each one on whose elapsed time is known (Count() when
  // there is none).
  std::vector<std::size_t> mNextTimed;
  // The latest known point time (seconds) of each storage segment and of all before it;
  // empty until FirstSegmentReaching needs it and again after a change.
  std::vector<long> mLatestTime;
  std::vector<Run_t> mRuns;
  uint64_t mUses = 0;
};

}  // namespace gdb
