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
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace gdb {

class Track_t;

class AscentBatches_t {
 public:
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

 private:
  struct Batch_t {
    // Where the batch starts: its index among the stored points of its first storage
    // segment; its number of points.
    std::size_t Offset = 0;
    std::size_t Count = 0;
    // Per storage segment with points of the batch: its version and whether it is led by
    // an overlap copy (which the batch skips).
    std::vector<std::pair<uint64_t, bool>> Segments;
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

  bool mSmooth = false;
  std::vector<Batch_t> mBatches;
  // Per storage segment with visible points, in track order, as of the last call.
  std::vector<Join_t> mJoins;
};

}  // namespace gdb
