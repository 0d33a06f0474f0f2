#include "GDB_TrackFold.h"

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
  group.Stats = TrackSegment_t::Stats_t();
  group.PerformanceSegments = 0;
  group.Kinds = 0;
  group.Deviation = 0;
  for (std::size_t i = 0; i < count; ++i) {
    TrackSegment_t const& segment = *segments[i];
    group.Entries.push_back(Entry_t{&segment, segment.Version(), segment.size()});
    group.Stats.add_back(segment.stats());
    // The first storage segment of the track counts whatever its first point; a later one
    // when it is led by an overlap copy (a first point with NewSegment clear).
    const bool trackFirst = first && i == 0;
    const bool overlapLed = !trackFirst && !segment.empty() && !segment.begin()->NewSegment;
    if (trackFirst || overlapLed) ++group.PerformanceSegments;
    group.Kinds |= segment.ValueKinds(!overlapLed);
    const std::size_t size = segment.size();
    group.Deviation += size > 100 ? size - 100 : 100 - size;
  }
}

void TrackFold_t::Total(std::size_t groups) {
  mGroups.resize(groups);
  mStats = TrackSegment_t::Stats_t();
  mPerformanceSegments = 0;
  mKinds = 0;
  mDeviation = 0;
  for (Group_t const& group : mGroups) {
    mStats.add_back(group.Stats);
    mPerformanceSegments += group.PerformanceSegments;
    mKinds |= group.Kinds;
    mDeviation += group.Deviation;
  }
}

}  // namespace gdb
