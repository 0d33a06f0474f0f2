// The whole-track fold of a track's storage segments, kept so that an edit of a few
// storage segments costs a few merges rather than one merge per storage segment.
//
// The storage segments are taken in groups of gcFoldGroupSize consecutive ones by their
// place in the track (the first group holds the first gcFoldGroupSize storage segments,
// and so on), and the groups in blocks of gcFoldBlockSize consecutive groups. Each group
// keeps the statistics of its storage segments added one by one with add_back, together
// with the identity and version of each storage segment it was made from
// (TrackSegment_t::Version); each block the statistics of its groups added one by one;
// the whole-track statistics are the blocks' statistics added one by one. An edit inside
// one storage segment thus costs one group, one block and the blocks (64 + 16 + one per
// 1,024 storage segments merges), about the same on a long track as on a short one. The
// grouping depends only on the sequence of storage segments, so the fold kept across
// edits is always the same doubles as the fold made from scratch for the same storage
// segments. A track of at most gcFoldGroupSize storage segments has one group in one
// block, whose statistics are exactly the plain fold of its storage segments.
//
// Two ways keep the groups current. After Invalidate, Refresh walks every storage
// segment, comparing identities, versions and sizes, and recomputes the groups that
// differ (a storage segment inserted or removed in the middle moves the place of every
// later one, and every later group is recomputed). A walk touches every storage segment,
// which costs on a long track what a cache miss costs per storage segment; so the track
// tells the fold instead which storage segments an edit changed in place (Touch) or
// appended (Appended), and Refresh then recomputes only their groups, checking the
// versions of those alone. Whatever the fold is not told of as such (a storage segment
// inserted or removed in the middle, a change it cannot place) is an Invalidate.
//
// Beside the statistics each group keeps the counts that the track asks about as a whole:
// the storage segments not led by an overlap copy, the value kinds of the visible points
// and the sum of the deviations of the storage segments' sizes from 100 points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "GDB_TrackSegment.h"

namespace gdb {

inline constexpr std::size_t gcFoldGroupSize = 64;
inline constexpr std::size_t gcFoldBlockSize = 16;

class TrackFold_t {
 public:
  // The next Refresh walks every storage segment.
  void Invalidate() { mWalk = true; }
  // The storage segment, already in the fold, changed its points in place.
  void Touch(TrackSegment_t const* segment);
  // The storage segment was appended after the last one the fold holds.
  void Appended(TrackSegment_t const* segment);
  // Brings the fold up to the storage segments (any range of TrackSegment_t in track
  // order: Track_t::Segments_t).
  template <class Segments>
  void Refresh(Segments const& segments);

  TrackSegment_t::Stats_t const& Stats() const { return mTotal.Stats; }
  // The storage segments not led by an overlap copy (the first one included); 0 for none.
  std::size_t PerformanceSegments() const { return mTotal.PerformanceSegments; }
  // The value kinds (TrackSegment_t::ValueKind_t bits) of the visible points.
  uint16_t ValueKinds() const { return mTotal.Kinds; }
  // The sum over the storage segments of |size - 100|, and their number.
  std::size_t SizeDeviation() const { return mTotal.Deviation; }
  std::size_t SegmentCount() const { return mCount; }

 private:
  struct Entry_t {
    TrackSegment_t const* Segment = nullptr;
    uint64_t Version = 0;
    std::size_t Size = 0;
  };
  // What a run of storage segments adds up to.
  struct Part_t {
    TrackSegment_t::Stats_t Stats;
    std::size_t PerformanceSegments = 0;
    uint16_t Kinds = 0;
    std::size_t Deviation = 0;
    void Add(Part_t const& other);
  };
  struct Group_t {
    std::vector<Entry_t> Entries;
    Part_t Part;
  };

  // Whether the group at index holds exactly these storage segments.
  bool Matches(std::size_t index, TrackSegment_t const* const* segments, std::size_t count) const;
  // Recomputes the group at index from its storage segments; first: it starts the track.
  void Rebuild(std::size_t index, TrackSegment_t const* const* segments, std::size_t count, bool first);
  // Folds the blocks (all of them, or those of the dirty groups) and the whole track.
  void Total(std::size_t groups, bool allBlocks);
  void MarkDirty(std::size_t group);

  std::vector<Group_t> mGroups;
  std::vector<Part_t> mBlocks;
  Part_t mTotal;
  std::size_t mCount = 0;
  // The storage segments of the group being looked at.
  std::vector<TrackSegment_t const*> mScratch;
  // Every storage segment's place in the track, while no walk is due.
  std::unordered_map<TrackSegment_t const*, std::size_t> mPlace;
  std::vector<std::size_t> mDirty;
  bool mWalk = true;
};

template <class Segments>
void TrackFold_t::Refresh(Segments const& segments) {
  if (!mWalk) {
    if (mDirty.empty()) return;
    for (std::size_t group : mDirty) {
      mScratch.clear();
      for (Entry_t const& entry : mGroups[group].Entries) mScratch.push_back(entry.Segment);
      if (!Matches(group, mScratch.data(), mScratch.size())) Rebuild(group, mScratch.data(), mScratch.size(), group == 0);
    }
    Total(mGroups.size(), false);
    mDirty.clear();
    return;
  }
  mWalk = false;
  mDirty.clear();
  mPlace.clear();
  mScratch.clear();
  std::size_t group = 0;
  std::size_t count = 0;
  for (TrackSegment_t const& segment : segments) {
    mScratch.push_back(&segment);
    mPlace.emplace(&segment, count);
    ++count;
    if (mScratch.size() == gcFoldGroupSize) {
      if (!Matches(group, mScratch.data(), mScratch.size())) Rebuild(group, mScratch.data(), mScratch.size(), group == 0);
      ++group;
      mScratch.clear();
    }
  }
  if (!mScratch.empty()) {
    if (!Matches(group, mScratch.data(), mScratch.size())) Rebuild(group, mScratch.data(), mScratch.size(), group == 0);
    ++group;
  }
  mCount = count;
  Total(group, true);
}

}  // namespace gdb
