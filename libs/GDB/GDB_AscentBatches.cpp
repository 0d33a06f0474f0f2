#include "GDB_AscentBatches.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>

#include "GDB_BatchWorkers.h"
#include "GDB_TrackAlgorithms.h"
#include "GEO_AscentDescent.h"

namespace gdb {

namespace gdb_ascent_batches {
// From this many batches to compute again on, they are spread over the batch workers: a
// batch takes a few microseconds, about what waking the workers takes.
constexpr std::size_t gcParallelFrom = 16;
std::atomic<std::size_t> gParallelFrom{gcParallelFrom};
std::atomic<bool> gLanes{true};
std::atomic<bool> gLookAhead{true};
std::atomic<std::size_t> gWalks{0};
// More storage segments touched between two calls than this are walked instead.
constexpr std::size_t gcMostTouched = 256;

// The lines of the next item's profiles that a thread asks for while it computes the item
// it holds: set when the next item is announced, taken by the item computed next.
struct AscentAheadLines_t {
  std::vector<void const*> Starts;
  std::vector<std::uint32_t> Lines;
  void Clear() {
    Starts.clear();
    Lines.clear();
  }
};

AscentAheadLines_t& ThreadAscentAheadLines() {
  thread_local AscentAheadLines_t lines;
  return lines;
}
}  // namespace gdb_ascent_batches

std::size_t AscentBatches_t::ParallelFrom() {
  return gdb_ascent_batches::gParallelFrom.load(std::memory_order_relaxed);
}

void AscentBatches_t::ParallelFrom(std::size_t batches) {
  gdb_ascent_batches::gParallelFrom.store(batches == 0 ? gdb_ascent_batches::gcParallelFrom : batches,
                                          std::memory_order_relaxed);
}

std::size_t AscentBatches_t::Walks() { return gdb_ascent_batches::gWalks.load(std::memory_order_relaxed); }

bool AscentBatches_t::Lanes() { return gdb_ascent_batches::gLanes.load(std::memory_order_relaxed); }

void AscentBatches_t::Lanes(bool on) { gdb_ascent_batches::gLanes.store(on, std::memory_order_relaxed); }

bool AscentBatches_t::LookAhead() { return gdb_ascent_batches::gLookAhead.load(std::memory_order_relaxed); }

void AscentBatches_t::LookAhead(bool on) {
  gdb_ascent_batches::gLookAhead.store(on, std::memory_order_relaxed);
}

AscentBatches_t::AscentBatches_t(AscentBatches_t const& other)
    : mSmooth(other.mSmooth),
      mBatches(other.mBatches),
      mBatchSegments(other.mBatchSegments),
      mJoins(other.mJoins) {}

void AscentBatches_t::Touch(TrackSegment_t const* segment) {
  if (!mIndexed) return;
  // A long run of edits between two calls is cheaper walked once.
  if (mTouched.size() >= gdb_ascent_batches::gcMostTouched) {
    Invalidate();
    return;
  }
  mTouched.push_back(segment);
}

void AscentBatches_t::Invalidate() {
  mIndexed = false;
  mTouched.clear();
}

void AscentBatches_t::WalkHeld(Track_t const& track, std::vector<Track_t::Segments_t::const_iterator>& stale) {
  gdb_ascent_batches::gWalks.fetch_add(1, std::memory_order_relaxed);
  mIndexed = false;
  mSameBefore = 0;
  mRunsCurrent = false;
  mRunsTouched.clear();
  Track_t::Segments_t const& segments = track.Segments();
  mHeld.clear();
  mHeldAt.clear();
  mTotal = 0;
  if (!track.empty()) {
    mHeld.reserve(segments.size());
    mHeldAt.reserve(segments.size());
    for (auto s = segments.begin(); s != segments.end(); ++s) {
      const bool led = Track_t::IsOverlapLed(segments, s);
      const std::size_t visible = s->size() - (led ? 1 : 0);
      if (visible == 0) continue;
      mHeldAt.emplace(&*s, mHeld.size());
      mHeld.push_back(Held_t{s, mTotal, visible, s->Version(), led});
      if (!s->ProfileCurrent()) stale.push_back(s);
      mTotal += visible;
    }
  }
  mIndexed = true;
  mTouched.clear();
}

std::size_t AscentBatches_t::RefreshHeld(Track_t const& track,
                                         std::vector<Track_t::Segments_t::const_iterator>& stale) {
  // (Loading the points from the side file invalidates the index first.)
  Track_t::Segments_t const& segments = track.Segments();
  if (!mIndexed || mHeld.empty()) {
    WalkHeld(track, stale);
    return SIZE_MAX;
  }
  // Every storage segment stayed where it was: only the touched ones' entries change, and
  // the starts of those after the first of them.
  std::size_t from = mHeld.size();
  std::size_t shifted = mHeld.size();  // the first whose count of visible points changed
  for (TrackSegment_t const* touched : mTouched) {
    const auto at = mHeldAt.find(touched);
    // One that held no visible point, or holds none now, changes the list of entries.
    if (at == mHeldAt.end()) {
      WalkHeld(track, stale);
      return SIZE_MAX;
    }
    Held_t& h = mHeld[at->second];
    const bool led = Track_t::IsOverlapLed(segments, h.Segment);
    const std::size_t visible = h.Segment->size() - (led ? 1 : 0);
    if (visible == 0) {
      WalkHeld(track, stale);
      return SIZE_MAX;
    }
    if (h.Count != visible) shifted = std::min(shifted, at->second);
    if (mRunsCurrent) mRunsTouched.push_back(at->second);
    h.Count = visible;
    h.OverlapLed = led;
    h.Version = h.Segment->Version();
    from = std::min(from, at->second);
  }
  for (TrackSegment_t const* touched : mTouched) {
    Held_t const& h = mHeld[mHeldAt.find(touched)->second];
    if (!h.Segment->ProfileCurrent() &&
        std::find(stale.begin(), stale.end(), h.Segment) == stale.end()) {
      stale.push_back(h.Segment);
    }
  }
  mTouched.clear();
  mSameBefore = from;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < mHeld.size(); ++i) {
    mHeld[i].First = mHeld[i - 1].First + mHeld[i - 1].Count;
  }
  mTotal = mHeld.back().First + mHeld.back().Count;
  return shifted < mHeld.size() ? mHeld[shifted].First : mTotal;
}

void AscentBatches_t::RefreshRuns(std::vector<Held_t> const& held) {
  if (mRunsCurrent && mRuns.size() == held.size() && mJoins.size() == held.size()) {
    // Edits in place: the touched storage segments' entries alone; their joins are found
    // changed by their versions when a batch reads them.
    for (const std::size_t t : mRunsTouched) {
      mRuns[t].Segment = held[t].Segment;
      mRuns[t].First = held[t].OverlapLed ? 1u : 0u;
      AscentRunProfile(mRuns[t]);
    }
    mRunsTouched.clear();
    return;
  }
  // After a walk: every entry, with the joins kept for the pairs of storage segments
  // whose versions are the same (storage segments added or taken away move the kept
  // joins after them); the others are measured when a batch reads them.
  mRuns.resize(held.size());
  std::vector<Join_t> joins(held.size());
  const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(held.size()) - static_cast<std::ptrdiff_t>(mJoins.size());
  for (std::size_t i = 0; i < held.size(); ++i) {
    mRuns[i] = AscentRun_t{held[i].Segment, held[i].OverlapLed ? 1u : 0u, 0.0};
    AscentRunProfile(mRuns[i]);
    if (i == 0) continue;
    for (const std::ptrdiff_t at : {static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(i) - moved}) {
      if (at >= 0 && static_cast<std::size_t>(at) < mJoins.size() && mJoins[at].Before == held[i - 1].Version &&
          mJoins[at].After == held[i].Version) {
        joins[i] = mJoins[at];
        mRuns[i].LegIn = joins[i].Leg;
        break;
      }
    }
  }
  mJoins = std::move(joins);
  mRunsCurrent = true;
  mRunsTouched.clear();
}

bool AscentBatches_t::AscentDescent(Track_t const& track, double& ascent, double& descent) {
  ascent = 0.0;
  descent = 0.0;
  if (!track.ContainsAnyAltitudeInfo()) return false;
  const bool smooth = track.ContainsAnyTimeInfo();
  if (smooth != mSmooth) {
    mBatches.clear();
    mSmooth = smooth;
  }

  // The storage segments that hold visible points, in order, with the index of their
  // first visible point (the index, brought up to date).
  std::vector<Track_t::Segments_t::const_iterator> stale;
  const std::size_t shiftedFrom = RefreshHeld(track, stale);
  std::vector<Held_t> const& held = mHeld;
  const std::size_t total = mTotal;
  // The batches after a point inserted or erased are computed again: when they are many,
  // the workers are woken now, to be running by the time the batches are found.
  if (shiftedFrom < total && (total - shiftedFrom) / AscentBatchSize(SIZE_MAX) >= ParallelFrom()) {
    BatchWorkers_t::Prepare();
  }
  // The profiles of changed storage segments are renewed first (each on one thread, many
  // of them spread over the batch workers: a fresh track measures all its legs here); the
  // batches then only read them.
  auto renewProfile = [&stale](std::size_t i) { stale[i]->Profile(); };
  if (stale.size() >= ParallelFrom()) {
    BatchWorkers_t::Run(stale.size(), renewProfile);
  } else {
    for (std::size_t i = 0; i < stale.size(); ++i) renewProfile(i);
  }

  // The batches in order, each compared with the one kept in its place; those that
  // differ are noted with their first point, to be computed again below.
  struct Renew_t {
    std::size_t Batch;
    StoredPoint_t First;
    std::size_t Held;  // the index in `held` of its first storage segment
    std::size_t Last;  // and of its last
  };
  std::vector<Renew_t> renew;
  std::size_t batch = 0;
  std::size_t start = 0;  // the index of the batch's first point
  std::size_t n = total;  // the points from there to the end
  // The batches that lie wholly before the first storage segment changed by edits in
  // place hold the same points as before, with the same versions: taken as they are,
  // with their entries of storage segments (the last batch is always looked at).
  while (batch < mBatches.size() && n > 1) {
    Batch_t const& b = mBatches[batch];
    const std::size_t take = AscentBatchSize(n);
    if (b.Last >= mSameBefore || b.Count != take || take == n) break;
    ++batch;
    start += take - 1;
    n -= take - 1;
  }
  std::size_t h = batch > 0 ? mBatches[batch - 1].Last : 0;
  // The rest of the last call's entries, to compare with; the new ones follow the kept.
  const std::size_t keptSegments = batch > 0 ? mBatches[batch - 1].SegmentsFirst + mBatches[batch - 1].SegmentsCount : 0;
  std::vector<std::pair<uint64_t, bool>>& before = mBatchSegmentsSpare;
  before.assign(mBatchSegments.begin() + static_cast<std::ptrdiff_t>(keptSegments), mBatchSegments.end());
  std::vector<std::pair<uint64_t, bool>>& segs = mBatchSegments;
  segs.resize(keptSegments);
  while (n > 1) {
    const std::size_t take = AscentBatchSize(n);
    while (held[h].First + held[h].Count <= start) ++h;
    std::size_t last = h;
    while (held[last].First + held[last].Count <= start + take - 1) ++last;
    const std::size_t offset = start - held[h].First + (held[h].OverlapLed ? 1 : 0);

    if (batch == mBatches.size()) mBatches.emplace_back();
    Batch_t& b = mBatches[batch];
    bool same = b.Offset == offset && b.Count == take && b.SegmentsCount == last - h + 1 &&
                b.SegmentsFirst >= keptSegments && b.SegmentsFirst - keptSegments + b.SegmentsCount <= before.size();
    for (std::size_t i = h; same && i <= last; ++i) {
      same = before[b.SegmentsFirst - keptSegments + i - h] == std::make_pair(held[i].Version, held[i].OverlapLed);
    }
    b.SegmentsFirst = segs.size();
    b.SegmentsCount = last - h + 1;
    b.Held = h;
    b.Last = last;
    for (std::size_t i = h; i <= last; ++i) segs.emplace_back(held[i].Version, held[i].OverlapLed);
    if (!same) {
      b.Offset = offset;
      b.Count = take;
      b.Ok = false;
      renew.push_back(Renew_t{batch, StoredPoint_t{held[h].Segment, offset}, h, last});
    }
    ++batch;
    if (take == n) break;
    // The next batch starts at this batch's last point.
    start += take - 1;
    n -= take - 1;
  }
  mBatches.resize(batch);

  // The batches to compute again depend on nothing but their points: each writes its own
  // place, on whichever thread takes it, many of them spread over the batch workers. Four
  // of the same length (all but the last batch have 1000 points) are computed at once,
  // side by side (BatchAscentDescentLanes); the rest one by one.
  struct Item_t {
    std::size_t First;  // in `renew`
    std::size_t Count;  // 1 or 4
  };
  std::vector<Item_t> items;
  items.reserve(renew.size() / 4 + 4);
  for (std::size_t i = 0; i < renew.size();) {
    const std::size_t count = mBatches[renew[i].Batch].Count;
    bool four = Lanes() && i + 4 <= renew.size();
    for (std::size_t l = 1; four && l < 4; ++l) four = mBatches[renew[i + l].Batch].Count == count;
    items.push_back(Item_t{i, four ? std::size_t{4} : std::size_t{1}});
    i += four ? 4 : 1;
  }
  // The storage segments as the batches four at once read them, with the legs into them
  // from the storage segment before: kept from the previous call for the pairs of storage
  // segments whose versions are the same (an edit changes the joins of its own storage
  // segment), measured on this thread for the others that a batch reads.
  const bool anyFour = std::any_of(items.begin(), items.end(), [](Item_t const& it) { return it.Count == 4; });
  if (anyFour || mRunsCurrent) RefreshRuns(held);
  AscentRun_t* const runs = mRuns.data();
  Join_t* const joins = mJoins.data();
  Held_t const* const heldAt = held.data();

  auto compute = [&](std::size_t item) {
    const Item_t it = items[item];
    // The next item's lines, when it was announced: asked for during this item's profile
    // pass, at the pace of its walk over the legs.
    gdb_ascent_batches::AscentAheadLines_t& aheadLines = gdb_ascent_batches::ThreadAscentAheadLines();
    const geo::AscentAhead_t next{aheadLines.Starts.data(), aheadLines.Lines.data(), aheadLines.Starts.size()};
    if (it.Count == 4) {
      AscentRun_t const* firsts[4];
      std::size_t offsets[4];
      for (std::size_t l = 0; l < 4; ++l) {
        // The joins that the batch reads, measured again where either storage segment
        // changed since the leg was kept (an edit changes the joins of its own storage
        // segment). A batch's joins are its own: the next batch starts in its last
        // storage segment and reads the joins after it, so the items need no lock.
        Renew_t const& r = renew[it.First + l];
        for (std::size_t i = r.Held + 1; i <= r.Last; ++i) {
          Join_t& join = joins[i];
          if (join.Before == heldAt[i - 1].Version && join.After == heldAt[i].Version) continue;
          join = Join_t{heldAt[i - 1].Version, heldAt[i].Version, AscentLegIn(*heldAt[i - 1].Segment, runs[i])};
          runs[i].LegIn = join.Leg;
        }
        firsts[l] = runs + r.Held;
        offsets[l] = renew[it.First + l].First.Index;
      }
      double a[4];
      double d[4];
      bool ok[4];
      BatchAscentDescentLanes(firsts, offsets, mBatches[renew[it.First].Batch].Count, smooth, a, d, ok, &next);
      aheadLines.Clear();
      for (std::size_t l = 0; l < 4; ++l) {
        Batch_t& b = mBatches[renew[it.First + l].Batch];
        b.Ok = ok[l];
        b.Ascent = ok[l] ? a[l] : 0.0;
        b.Descent = ok[l] ? d[l] : 0.0;
      }
      return;
    }
    for (std::size_t r = 0; r < next.count; ++r) {
      for (std::uint32_t l = 0; l < next.lines[r]; ++l) __builtin_prefetch(static_cast<char const*>(next.starts[r]) + 64 * l);
    }
    aheadLines.Clear();
    Batch_t& b = mBatches[renew[it.First].Batch];
    StoredPoint_t first = renew[it.First].First;
    double a = 0.0;
    double d = 0.0;
    b.Ok = BatchAscentDescent(track, first, b.Count, smooth, a, d);
    b.Ascent = b.Ok ? a : 0.0;
    b.Descent = b.Ok ? d : 0.0;
  };
  // Each thread takes its next item before it computes the one it holds, and notes the
  // lines of that item's legs and altitudes, which the current item's profile pass asks
  // for from memory along the way: they come in while the current item is computed (the
  // reads of a batch's profiles are bound by memory otherwise; asked for all at once, the
  // requests wait for free miss buffers and hold the thread up).
  auto ahead = [&](std::size_t item) {
    const Item_t it = items[item];
    gdb_ascent_batches::AscentAheadLines_t& aheadLines = gdb_ascent_batches::ThreadAscentAheadLines();
    aheadLines.Clear();
    if (it.Count != 4) return;
    for (std::size_t l = 0; l < 4; ++l) {
      Renew_t const& r = renew[it.First + l];
      AscentLaneLines(runs + r.Held, r.First.Index, mBatches[r.Batch].Count, aheadLines.Starts, aheadLines.Lines);
    }
  };
  try {
    if (renew.size() >= ParallelFrom() && LookAhead()) {
      BatchWorkers_t::Run(items.size(), compute, ahead);
    } else if (renew.size() >= ParallelFrom()) {
      BatchWorkers_t::Run(items.size(), compute);
    } else {
      for (std::size_t i = 0; i < items.size(); ++i) compute(i);
    }
  } catch (...) {
    // A batch that threw has no result: nothing kept is taken for one next time.
    mBatches.clear();
    throw;
  }

  // The totals, batch by batch in track order.
  bool any = false;
  for (Batch_t const& b : mBatches) {
    if (!b.Ok) continue;
    ascent += b.Ascent;
    descent += b.Descent;
    any = true;
  }
  return any;
}

}  // namespace gdb
