// The ascent and descent of a whole track, kept batch by batch.
//
// The whole-track ascent and descent come from batches of 1000 points (the last up to
// 1050; see AscentDescentImpl in GDB_TrackAlgorithms.h), each resampled and smoothed on
// its own. A batch's result depends only on its points and on whether the track has any
// time, so it is kept with the versions of the storage segments that hold its points
// (TrackSegment_t::Version) and reused while they are the same. An edit of single points
// recomputes only the one or two batches that hold them; an insertion or erasure moves
// the boundaries of the batches after it, which are computed again, from the leg lengths
// and altitudes that the storage segments keep (TrackSegment_t::Profile) rather than from
// the points. The totals add the batches in order, exactly as the computation from
// scratch does. Many batches to compute again are spread over a small pool of worker
// threads (GDB_BatchWorkers.h), each batch's result written to its own place; the totals
// are still added batch by batch in track order, so they are the same doubles. Four
// batches of the same length are computed at once, their chains of additions side by
// side, each batch's in its own order.
//
// Where each storage segment's visible points start among the track's is kept across
// calls (the index). The track tells of every edit (Touch for one that changed a storage
// segment's points in place and left every storage segment where it was, Invalidate for
// any other), so a call after an edit in place brings the touched storage segments' entries
// up to date and moves the starts after them, instead of walking every storage segment
// of the list (a cache miss or two for each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"

namespace gdb {

class AscentBatches_t {
 public:
  AscentBatches_t() = default;
  // A copy keeps the batches (recognised by their storage segments' versions, which a
  // copied track shares) but not the index, which holds the other track's storage segments.
  AscentBatches_t(AscentBatches_t const& other);
  AscentBatches_t& operator=(AscentBatches_t const&) = delete;

  // AscentDescentImpl(track, begin(), end(), ascent, descent), with unchanged batches
  // taken from the previous call.
  bool AscentDescent(Track_t const& track, double& ascent, double& descent);

  // The least number of batches to compute again that are spread over the worker
  // threads (fewer are computed on the calling thread). Tests set 1 to take the workers'
  // path on short tracks; 0 sets the default back.
  static std::size_t ParallelFrom();
  static void ParallelFrom(std::size_t batches);

  // Whether batches of the same length are computed four at once (the results are the
  // same doubles either way; tests turn it off to compare).
  static bool Lanes();
  static void Lanes(bool on);

  // Whether each thread asks for the next item's profiles from memory before it computes
  // the one it holds (the results are the same doubles either way; tests and the benchmark
  // turn it off to compare).
  static bool LookAhead();
  static void LookAhead(bool on);

  // The storage segment changed its points in place; every storage segment stayed where
  // it was in the list.
  void Touch(TrackSegment_t const* segment);
  // Anything else changed: the next call walks every storage segment.
  void Invalidate();
  // The calls, on any track, that walked every storage segment since the process started
  // (tests: the edits in place take the index instead).
  static std::size_t Walks();

 private:
  // A storage segment that holds visible points, with the index of its first visible
  // point among the track's; their visible points, one after the other, are the track's.
  struct Held_t {
    Track_t::Segments_t::const_iterator Segment;
    std::size_t First;
    std::size_t Count;
    uint64_t Version;
    bool OverlapLed;
  };
  // Brings mHeld up to the track: from the touched storage segments when the index holds,
  // otherwise by a walk. Appends the storage segments whose profiles are not current.
  // After edits in place, gives the index of the first point of the first storage segment
  // whose number of visible points changed (the batches after it move), the number of
  // points when none did; SIZE_MAX after a walk.
  std::size_t RefreshHeld(Track_t const& track, std::vector<Track_t::Segments_t::const_iterator>& stale);
  void WalkHeld(Track_t const& track, std::vector<Track_t::Segments_t::const_iterator>& stale);

  struct Batch_t {
    // Where the batch starts: its index among the stored points of its first storage
    // segment; its number of points.
    std::size_t Offset = 0;
    std::size_t Count = 0;
    // Its storage segments' entries in mBatchSegments: from SegmentsFirst on, SegmentsCount.
    std::size_t SegmentsFirst = 0;
    std::size_t SegmentsCount = 0;
    // The places in mHeld of its first and last storage segments.
    std::size_t Held = 0;
    std::size_t Last = 0;
    bool Ok = false;
    double Ascent = 0.0;
    double Descent = 0.0;
  };

  // The leg into a storage segment's first visible point from the storage segment with
  // visible points before it, with both one's versions (0: none).
  struct Join_t {
    uint64_t Before = 0;
    uint64_t After = 0;
    double Leg = 0.0;
  };

  // Brings mRuns and mJoins up to `held` for the batches read four at once.
  void RefreshRuns(std::vector<Held_t> const& held);

  bool mSmooth = false;
  std::vector<Batch_t> mBatches;
  // Per storage segment with points of a batch, batch after batch in track order: its
  // version and whether it is led by an overlap copy (which the batch skips). One array
  // for all batches, read and written in order; a call keeps the entries of the batches
  // it takes as they are and builds the rest in place, compared with a copy in the spare.
  std::vector<std::pair<uint64_t, bool>> mBatchSegments;
  std::vector<std::pair<uint64_t, bool>> mBatchSegmentsSpare;
  // Per storage segment with visible points, in track order, as of the last call.
  std::vector<Join_t> mJoins;
  // Per storage segment with visible points, as the batches four at once read them (its
  // first visible point, the leg into it, where its profile keeps its arrays: an edit
  // renews the profile of the storage segments it touches alone, so the others' stay
  // where they are). Kept with mJoins while mRunsCurrent: after edits
  // in place only the entries in mRunsTouched (places in mHeld) and the joins after them
  // are set again; a walk builds both anew.
  std::vector<AscentRun_t> mRuns;
  bool mRunsCurrent = false;
  std::vector<std::size_t> mRunsTouched;
  // The index: mHeld as of the last call, valid while mIndexed; the place in mHeld of
  // each storage segment it holds; the storage segments touched since (mTouchedAll when
  // too many to list).
  std::vector<Held_t> mHeld;
  std::size_t mTotal = 0;
  bool mIndexed = false;
  // The storage segments before this place in mHeld are as they were at the last call
  // (0 after a walk).
  std::size_t mSameBefore = 0;
  std::unordered_map<TrackSegment_t const*, std::size_t> mHeldAt;
  std::vector<TrackSegment_t const*> mTouched;
};

}  // namespace gdb
