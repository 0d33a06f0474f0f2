#include "GDB_TrackFold.h"

#include <algorithm>

namespace gdb {

void TrackFold_t::MarkDirty(std::size_t group) {
  for (std::size_t dirty : mDirty) {
    if (dirty == group) return;
  }
  mDirty.push_back(group);
}

void TrackFold_t::Touch(TrackSegment_t const* segment) {
  if (mWalk) return;
  const auto found = mPlace.find(segment);
  if (found == mPlace.end()) {
    mWalk = true;
    return;
  }
  MarkDirty(found->second / gcFoldGroupSize);
}

void TrackFold_t::Appended(TrackSegment_t const* segment) {
  if (mWalk) return;
  const std::size_t place = mCount;
  const std::size_t group = place / gcFoldGroupSize;
  if (!mPlace.emplace(segment, place).second || group > mGroups.size()) {
    mWalk = true;
    return;
  }
  if (group == mGroups.size()) mGroups.emplace_back();
  // A placeholder the group's recomputation replaces (version 0 never matches a segment
  // that holds points, and the size keeps it apart from an empty one).
  mGroups[group].Entries.push_back(Entry_t{segment, 0, SIZE_MAX});
  ++mCount;
  MarkDirty(group);
}

bool TrackFold_t::Matches(std::size_t index, TrackSegment_t const* const* segments, std::size_t count) const {
  if (index >= mGroups.size()) return false;
  std::vector<Entry_t> const& entries = mGroups[index].Entries;
  if (entries.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    Entry_t const& entry = entries[i];
    TrackSegment_t const* segment = segments[i];
    if (entry.Segment != segment || entry.Version != segment->Version() || entry.Size != segment->size()) return false;
  }
  return true;
}

void TrackFold_t::Rebuild(std::size_t index, TrackSegment_t const* const* segments, std::size_t count, bool first) {
  if (index >= mGroups.size()) mGroups.resize(index + 1);
  Group_t& group = mGroups[index];
  group.Entries.clear();
  Part_t& part = group.Part;
  part = Part_t();
  for (std::size_t i = 0; i < count; ++i) {
    TrackSegment_t const& segment = *segments[i];
    group.Entries.push_back(Entry_t{&segment, segment.Version(), segment.size()});
    part.Stats.add_back(segment.stats());
    // The first storage segment of the track counts whatever its first point; a later one
    // when it is led by an overlap copy (a first point with NewSegment clear).
    const bool trackFirst = first && i == 0;
    const bool overlapLed = !trackFirst && !segment.empty() && !segment.begin()->NewSegment;
    if (trackFirst || overlapLed) ++part.PerformanceSegments;
    part.Kinds |= segment.ValueKinds(!overlapLed);
    const std::size_t size = segment.size();
    part.Deviation += size > 100 ? size - 100 : 100 - size;
  }
}

void TrackFold_t::Part_t::Add(Part_t const& other) {
  Stats.add_back(other.Stats);
  PerformanceSegments += other.PerformanceSegments;
  Kinds |= other.Kinds;
  Deviation += other.Deviation;
}

void TrackFold_t::Total(std::size_t groups, bool allBlocks) {
  mGroups.resize(groups);
  const std::size_t blocks = (groups + gcFoldBlockSize - 1) / gcFoldBlockSize;
  // The blocks to fold again: every one, or those of the dirty groups and any new one.
  std::vector<bool> refold(blocks, allBlocks || blocks != mBlocks.size());
  for (std::size_t group : mDirty) {
    if (group / gcFoldBlockSize < blocks) refold[group / gcFoldBlockSize] = true;
  }
  mBlocks.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    if (!refold[b]) continue;
    mBlocks[b] = Part_t();
    const std::size_t end = std::min(groups, (b + 1) * gcFoldBlockSize);
    for (std::size_t g = b * gcFoldBlockSize; g < end; ++g) mBlocks[b].Add(mGroups[g].Part);
  }
  mTotal = Part_t();
  for (Part_t const& block : mBlocks) mTotal.Add(block);
}

}  // namespace gdb
