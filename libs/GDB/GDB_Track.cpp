#include "GDB_Track.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BASE_Exception.h"
#include "GDB_AscentBatches.h"
#include "GDB_SegmentHandling.h"
#include "GDB_TrackAlgorithms.h"
#include "GDB_TrackFold.h"
#include "GDB_TrackTimeIndex.h"
#include "GEO_Line.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"

namespace gdb {

using geo::Box_t;
using geo::Position_t;
using Stats_t = TrackSegment_t::Stats_t;
using SegIt = Track_t::Segments_t::iterator;
using PointIt = TrackSegment_t::iterator;

namespace gdb_track {

Box_t PointBox(Position_t const& p) { return Box_t(p, p); }

// The copy of a point that leads a storage segment as its overlap copy.
Trackpoint_t OverlapCopy(Trackpoint_t const& point) {
  Trackpoint_t copy = point;
  copy.NewSegment = false;
  return copy;
}

// Whether the setting "SegmentHandling" keeps the recording segments as read (2).
bool KeepsRecordingSegments() {
  const glo::Optional_t<uint32_t> handling = SegmentHandlingSetting();
  return handling.IsKnown() && handling.Value() == 2;
}

// Moves the points [first, last) of a storage segment before pos of another (or the
// same) storage segment; both keep their statistics current.
void MovePoints(TrackSegment_t& to, PointIt pos, TrackSegment_t& from, PointIt first, PointIt last) {
  if (first == last) return;
  to.splice(pos, from, first, last);
}

// Makes a point that begins a recording segment (NewSegment set) lead a storage segment
// of its own, as push_back places it and as reading the track's points back places it:
// the points before it stay where they are, it and the points after it move to a new
// storage segment that follows. Without this, the statistics would count the leg into
// the point while it sits inside a storage segment, and no longer once the track was
// saved and read again. A point that follows the overlap copy of its storage segment
// only drops that copy. Returns the storage segment that holds the point; `added` tells
// whether a storage segment was added.
SegIt LeadStorageSegment(Track_t::Segments_t& segments, SegIt segment, PointIt point, bool& added) {
  added = false;
  if (point == segment->begin()) return segment;
  if (segment != segments.begin() && std::next(segment->begin()) == point && !segment->begin()->NewSegment) {
    segment->pop_front();
    return segment;
  }
  const SegIt next = segments.emplace(std::next(segment));
  MovePoints(*next, next->end(), *segment, point, segment->end());
  added = true;
  return next;
}

}  // namespace gdb_track

// ---- Construction, copying, comparison ----

Track_t::Track_t() : mZoomLines(gcZoomLineCount), mFilter(std::make_unique<NullFilter_t>()) {}

Track_t::Track_t(Track_t const& other) : mZoomLines(gcZoomLineCount) { CopyFrom(other); }

Track_t::Track_t(Track_t&& other) : mZoomLines(gcZoomLineCount) {
  Segments_t points;
  points.swap(other.mSegments);
  CopyFrom(other);
  mSegments.swap(points);
  other = Track_t();
}

Track_t& Track_t::operator=(Track_t const& other) {
  if (this == &other) return *this;
  CopyFrom(other);
  return *this;
}

Track_t::~Track_t() = default;

void Track_t::CopyFrom(Track_t const& other) {
  mDisplay = other.mDisplay;
  mColor = other.mColor;
  mDescription = other.mDescription;
  mLinks = other.mLinks;
  mText1 = other.mText1;
  mText2 = other.mText2;
  mText3 = other.mText3;
  mStartingLine = other.mStartingLine;
  mArea = other.mArea;
  mAverageSpeed = other.mAverageSpeed;
  mBounds = other.mBounds;
  mTotalElapsedTime = other.mTotalElapsedTime;
  mDistance = other.mDistance;
  mPointCount = other.mPointCount;
  mStartTime = other.mStartTime;
  mMetaDataValid = other.mMetaDataValid;
  mAnyDepth = other.mAnyDepth;
  mAnyAltitude = other.mAnyAltitude;
  mAnyTime = other.mAnyTime;
  mAnyTemperature = other.mAnyTemperature;
  mAnyHeartRate = other.mAnyHeartRate;
  mAnyCadence = other.mAnyCadence;
  mAnyAmbientPressure = other.mAnyAmbientPressure;
  mAnyBarometricPressure = other.mAnyBarometricPressure;
  mSummaryValid = other.mSummaryValid;
  mStatsValid = other.mStatsValid;
  mStats = other.mStatsValid ? other.mStats : Stats_t();
  mTrackLine = other.mTrackLine;
  mZoomLines = other.mZoomLines;
  mSegments = other.mSegments;
  mSegmentsGuid = other.mSegmentsGuid;
  mSegmentsNotLoaded = other.mSegmentsNotLoaded;
  mSegmentsModified = other.mSegmentsModified;
  mSegmentsPath = other.mSegmentsPath;
  // The clone would still point into the other track's points: it starts over on this one.
  mFilter = other.mFilter ? other.mFilter->Clone() : std::make_unique<NullFilter_t>();
  mFilter->Restart();
  mDeviceStats = other.mDeviceStats;
  mSonarFileName = other.mSonarFileName;
  mDeviceName = other.mDeviceName;
  mDevicePartNumber = other.mDevicePartNumber;
  mAscent = other.mAscent;
  mDescent = other.mDescent;
  // The copy's points are the same: the ascent still due is computed from them alike.
  mAscentPending = other.mAscentPending;
  mMoviePath = other.mMoviePath;
  mMovieTimeIndex = other.mMovieTimeIndex;
  mExtensions = other.mExtensions;
  // The batches are recognised by the versions of the points, which the copy shares; the
  // time index refers to the other track's storage segments.
  mAscentBatches = other.mAscentBatches ? std::make_unique<AscentBatches_t>(*other.mAscentBatches) : nullptr;
  // The fold knows the other track's storage segments by address: it starts afresh.
  mFold.reset();
  DropIndexes();
  mInterpolationOutOfRange = false;
}

Track_t::Track_t(const_iterator first, const_iterator last) : Track_t() {
  if (first != last && !first.IsEnd()) {
    // The points go straight into storage segments of the size DeFrag would cut one long
    // segment into (each later one led by an overlap copy), so a long range costs one pass
    // instead of a recount of the rest at every cut. Where the storage segments keep the
    // recording segments (nothing is cut then), a point that begins a recording segment
    // begins a storage segment of its own, as push_back places it, so that the copy
    // measures its distance, times and time offsets as the range it came from.
    const bool cut = !gdb_track::KeepsRecordingSegments();
    mSegments.emplace_back();
    for (const_iterator it = first; it != last && !it.IsEnd(); ++it) {
      if (!cut && it->NewSegment && !mSegments.back().empty()) {
        mSegments.emplace_back();
      } else if (cut && mSegments.back().size() >= mcSegmentSize) {
        mSegments.emplace_back(gdb_track::OverlapCopy(mSegments.back().points().back()));
      }
      mSegments.back().push_back(*it);
    }
  }
  if (DeFragNeeded()) DeFrag();
  PositionDataChanged();
  RecalcStats();
  RecalcMetaData();
  InitFilter();
}

bool Track_t::equal(Track_t const& other) const {
  Load();
  other.Load();
  if (mDisplay != other.mDisplay || mColor != other.mColor) return false;
  if (mSegments.size() != other.mSegments.size()) return false;
  auto o = other.mSegments.begin();
  for (auto s = mSegments.begin(); s != mSegments.end(); ++s, ++o) {
    if (!s->equal(*o)) return false;
  }
  return mLinks == other.mLinks;
}

bool Track_t::FuzzyEquals(Track_t const& other) const {
  Load();
  other.Load();
  if (mPointCount != other.mPointCount) return false;
  if (mSegments.size() > other.mSegments.size()) return false;
  auto o = other.mSegments.begin();
  for (auto s = mSegments.begin(); s != mSegments.end(); ++s, ++o) {
    if (!s->FuzzyEquals(*o)) return false;
  }
  return mDisplay == other.mDisplay && mColor == other.mColor && mLinks == other.mLinks;
}

void Track_t::Duplicate() {
  Load();
  mSegmentsGuid = win::CreateGUID();
  mSegmentsModified = true;
  mSegmentsPath.clear();
}

void Track_t::Cleanup() {
  if (mSegmentsPath.empty()) return;
  // A missing file or a folder is left alone; a failed deletion throws.
  win::RemoveFile(mSegmentsPath);
  mSegmentsPath.clear();
}

// ---- Traversal ----

bool Track_t::IsOverlapLed(Segments_t const& segments, Segments_t::const_iterator segment) {
  return segment != segments.begin() && !segment->empty() && !segment->begin()->NewSegment;
}

std::size_t Track_t::VisibleCount(Segments_t const& segments, Segments_t::const_iterator segment) {
  const std::size_t size = segment->size();
  return IsOverlapLed(segments, segment) ? size - 1 : size;
}

Track_t::iterator Track_t::begin() {
  Load();
  if (empty()) return end();
  return iterator(this, mSegments.begin(), mSegments.begin()->begin());
}

Track_t::iterator Track_t::end() {
  Load();
  return iterator(this);
}

Track_t::const_iterator Track_t::begin() const { return const_cast<Track_t*>(this)->begin(); }

Track_t::const_iterator Track_t::end() const { return const_cast<Track_t*>(this)->end(); }

std::size_t Track_t::distance(const_iterator first, const_iterator last) {
  if (first.IsEnd() || first == last) return 0;
  Segments_t const& segments = first.mTrack->mSegments;
  std::size_t count = 0;
  auto s = first.mSegment;
  auto p = first.mPoint;
  for (;;) {
    if (!last.IsEnd() && s == last.mSegment) {
      for (; p != s->end() && p != last.mPoint; ++p) ++count;
      return count;
    }
    count += static_cast<std::size_t>(std::distance(p, s->end()));
    for (++s; s != segments.end() && VisibleCount(segments, s) == 0; ++s) {
    }
    if (s == segments.end()) return count;
    p = s->begin();
    if (IsOverlapLed(segments, s)) ++p;
    if (last.IsEnd() || s != last.mSegment) {
      count += VisibleCount(segments, s);
      p = s->end();
    }
  }
}

Trackpoint_t const& Track_t::operator[](std::size_t index) const {
  Load();
  if (index >= mPointCount) BASE_THROW(base::except::OutOfRange_t, L"Trackpoint index out of range.");
  const_iterator it = begin() + index;
  // PointCount may be stale after an edit without recalculation.
  if (it.IsEnd()) BASE_THROW(base::except::OutOfRange_t, L"Trackpoint index out of range.");
  return *it;
}

bool Track_t::InOrder(const_iterator a, const_iterator b) {
  if (a.mTrack != b.mTrack || a.mTrack == nullptr || a.IsEnd() || b.IsEnd() || a == b) return false;
  Segments_t const& segments = a.mTrack->mSegments;
  if (a.mSegment == b.mSegment) {
    for (auto p = std::next(a.mPoint); p != a.mSegment->end(); ++p) {
      if (&*p == &*b.mPoint) return true;
    }
    return false;
  }
  for (auto s = std::next(a.mSegment); s != segments.end(); ++s) {
    if (s == b.mSegment) return true;
  }
  return false;
}

bool Track_t::empty() const {
  Load();
  return mSegments.empty() || mSegments.front().empty();
}

glo::Optional_t<glo::Time_t> Track_t::EndTime() const {
  if (empty()) return {};
  for (auto s = mSegments.rbegin(); s != mSegments.rend(); ++s) {
    if (!s->empty()) return s->points().back().Time;
  }
  return {};
}

Track_t::Segments_t const& Track_t::Segments() const {
  Load();
  return mSegments;
}

// ---- Changing points ----

void Track_t::Touched() {
  DropIndexes();
  InvalidateTrackLines();
  mSegmentsModified = true;
}

void Track_t::TouchedSegments(TrackSegment_t const* first, TrackSegment_t const* second) {
  ChangedInPlace(first, second);
  InvalidateTrackLines();
  mSegmentsModified = true;
}

void Track_t::ChangedInPlace(TrackSegment_t const* first, TrackSegment_t const* second) const {
  if (mFold) {
    mFold->Touch(first);
    if (second != nullptr) mFold->Touch(second);
  }
  if (mAscentBatches) {
    mAscentBatches->Touch(first);
    if (second != nullptr) mAscentBatches->Touch(second);
  }
  // A storage segment the index does not hold (one just appended) makes a new index.
  if (mTimeIndex &&
      (!mTimeIndex->SegmentChanged(first) || (second != nullptr && !mTimeIndex->SegmentChanged(second)))) {
    mTimeIndex.reset();
  }
}

void Track_t::DropIndexes() const {
  mTimeIndex.reset();
  if (mFold) mFold->Invalidate();
  if (mAscentBatches) mAscentBatches->Invalidate();
}

TrackTimeIndex_t& Track_t::TimeIndex() const {
  Load();
  if (!mTimeIndex) mTimeIndex = std::make_unique<TrackTimeIndex_t>(mSegments);
  return *mTimeIndex;
}

void Track_t::push_back(Trackpoint_t const& point, bool /*flag*/) {
  Load();
  const bool wasEmpty = empty();
  bool appended = true;
  if (wasEmpty) {
    // Storage segments left empty by earlier edits would hide the new first point.
    mSegments.clear();
    mSegments.emplace_back();
    DropIndexes();
  } else if (point.NewSegment) {
    mSegments.emplace_back();
  } else if (mSegments.back().size() >= mcSegmentSize) {
    const Trackpoint_t overlap = gdb_track::OverlapCopy(mSegments.back().points().back());
    mSegments.emplace_back(overlap);
  } else {
    appended = false;
  }
  if (wasEmpty && point.NewSegment) {
    mSegments.back().push_back(gdb_track::OverlapCopy(point));
  } else {
    mSegments.back().push_back(point);
  }
  if (appended && mFold) mFold->Appended(&mSegments.back());
  TouchedSegments(&mSegments.back());
  UpdateMetaData(point);
  ++mPointCount;
  mSummaryValid = false;
  mStatsValid = false;
}

Track_t::iterator Track_t::insert(iterator pos, Trackpoint_t const& point, bool recalc) {
  Load();
  // Without recalculation the summary stays that of the points before.
  if (!recalc) SettleAscentBefore(SIZE_MAX);
  mDeviceStats.MakeUnknown();
  if (pos.IsEnd()) {
    push_back(point);
    return end() - 1;
  }
  iterator result;
  if (pos == begin()) {
    Trackpoint_t copy = point;
    copy.NewSegment = false;
    result = iterator(this, pos.mSegment, pos.mSegment->insert(pos.mPoint, copy));
  } else if (pos.mSegment != mSegments.begin() && pos.mPoint == pos.mSegment->begin()) {
    // pos starts a recording segment: a point put in front of it would pass for an
    // overlap copy, so it ends the storage segment before.
    SegIt before = std::prev(pos.mSegment);
    result = iterator(this, before, before->insert(before->end(), point));
  } else {
    result = iterator(this, pos.mSegment, pos.mSegment->insert(pos.mPoint, point));
  }
  bool added = false;
  if (point.NewSegment) {
    result = iterator(this, gdb_track::LeadStorageSegment(mSegments, result.mSegment, result.mPoint, added),
                      result.mPoint);
  }
  if (added) {
    Touched();
  } else {
    TouchedSegments(&*result.mSegment);
  }
  if (recalc) RecalcSummary();
  UpdateMetaData(point);
  return result;
}

void Track_t::update(iterator it, Trackpoint_t const& point) {
  Load();
  BASE_ASSERT(!it.IsEnd());
  SettleAscentBefore(1);
  SegIt segment = it.mSegment;
  const bool leads = segment != mSegments.begin() && it.mPoint == segment->begin();
  // Replaced in place; the storage segment's statistics are recomputed once below.
  const PointIt replaced = it.mPoint;
  *replaced = point;
  if (leads && !point.NewSegment) {
    // Without its NewSegment the point would pass for an overlap copy: it joins the
    // storage segment before through a real overlap copy.
    segment->push_front(gdb_track::OverlapCopy(std::prev(segment)->points().back()));
  }
  // The overlap copy that repeats the point follows it.
  TrackSegment_t const* repeated = nullptr;
  if (std::next(replaced) == segment->end()) {
    SegIt next = std::next(segment);
    if (next != mSegments.end() && IsOverlapLed(mSegments, next)) {
      next->pop_front();
      next->push_front(gdb_track::OverlapCopy(point));
      repeated = &*next;
    }
  }
  bool added = false;
  if (point.NewSegment) gdb_track::LeadStorageSegment(mSegments, segment, replaced, added);
  segment->RecalcStats();
  if (added) {
    Touched();
  } else {
    TouchedSegments(&*segment, repeated);
  }
  RecalcSummary();
  mMetaDataValid = false;
}

Track_t::iterator Track_t::erase(iterator first, iterator last, bool recalc) {
  Load();
  SettleAscentBefore(recalc ? distance(first, last) : SIZE_MAX);
  mDeviceStats.MakeUnknown();
  iterator result = ErasePointsOnly(first, last);
  // ErasePointsOnly told the fold and the time index what changed.
  InvalidateTrackLines();
  mSegmentsModified = true;
  if (recalc) RecalcSummary();
  mMetaDataValid = false;
  if (DeFragNeeded()) {
    // DeFrag moves points between storage segments; the result is found again by its
    // index among the visible points, which DeFrag keeps.
    const std::size_t index = distance(begin(), result);
    DeFrag();
    result = begin() + index;
  }
  return result;
}

Track_t::iterator Track_t::erase(iterator it, bool recalc) { return erase(it, it + 1, recalc); }

void Track_t::Rejoin(SegIt F, SegIt L, PointIt lastPoint) {
  // F: the storage segment that held first, its points from first on gone; L: the one
  // that holds last (end when last is end()), its points before last gone.
  const bool hasL = L != mSegments.end();
  const bool keepF = F->size() > 1 || F == mSegments.begin() || (F->size() == 1 && F->points().front().NewSegment);
  SegIt target = F;
  if (!keepF) {
    target = std::prev(F);
    mSegments.erase(F);
  }
  if (!hasL) return;
  // A point that begins a recording segment keeps leading L: no leg joins it to the
  // points before the erased range, now as after the track is saved and read again.
  if (lastPoint->NewSegment) return;
  // The copy stands for the point; the point becomes L's overlap copy.
  target->push_back(*lastPoint);
  if (L->size() < 2) mSegments.erase(L);
}

Track_t::iterator Track_t::ErasePoints(iterator first, iterator last) {
  Load();
  SettleAscentBefore(SIZE_MAX);
  return ErasePointsOnly(first, last);
}

Track_t::iterator Track_t::ErasePointsOnly(iterator first, iterator last) {
  if (first.IsEnd() || first == last) return last;
  const bool wasBegin = first == begin();
  iterator before;
  if (!wasBegin) before = first - 1;
  SegIt F = first.mSegment;
  if (!last.IsEnd() && last.mSegment == F) {
    const bool leadGone = F != mSegments.begin() && first.mPoint == F->begin();
    F->erase(first.mPoint, last.mPoint);
    if (leadGone && !last.mPoint->NewSegment) {
      // The erased point started a recording segment; its follower now does, instead of
      // passing for an overlap copy.
      last.mPoint->NewSegment = true;
      F->RecalcStats();
    }
    ChangedInPlace(&*F, nullptr);
  } else {
    SegIt L = last.IsEnd() ? mSegments.end() : last.mSegment;
    const std::size_t segments = mSegments.size();
    F->erase(first.mPoint, F->end());
    mSegments.erase(std::next(F), L);
    if (L != mSegments.end()) L->erase(L->begin(), last.mPoint);
    TrackSegment_t const* const f = &*F;
    TrackSegment_t const* const l = L != mSegments.end() ? &*L : nullptr;
    Rejoin(F, L, last.IsEnd() ? PointIt() : last.mPoint);
    if (mSegments.size() != segments) {
      DropIndexes();
    } else {
      ChangedInPlace(f, l);
    }
  }
  return wasBegin ? begin() : before + 1;
}

void Track_t::splice(iterator pos, Track_t& other, iterator first, iterator last) {
  BASE_ASSERT(&other != this);
  Load();
  other.Load();
  if (first.IsEnd() || first == last) return;
  other.SettleAscentBefore(distance(first, last));

  // The insertion point.
  SegIt toSegment;
  PointIt toPoint;
  if (pos.IsEnd()) {
    if (empty()) {
      mSegments.clear();
      mSegments.emplace_back();
    }
    toSegment = std::prev(mSegments.end());
    toPoint = toSegment->end();
  } else if (pos.mSegment != mSegments.begin() && pos.mPoint == pos.mSegment->begin()) {
    // pos starts a recording segment: the points end the storage segment before it.
    toSegment = std::prev(pos.mSegment);
    toPoint = toSegment->end();
  } else {
    toSegment = pos.mSegment;
    toPoint = pos.mPoint;
  }

  Segments_t& from = other.mSegments;
  SegIt F = first.mSegment;
  if (!last.IsEnd() && last.mSegment == F) {
    const bool leadGone = F != from.begin() && first.mPoint == F->begin();
    gdb_track::MovePoints(*toSegment, toPoint, *F, first.mPoint, last.mPoint);
    if (leadGone && !last.mPoint->NewSegment) {
      last.mPoint->NewSegment = true;
      F->RecalcStats();
    }
  } else {
    SegIt L = last.IsEnd() ? from.end() : last.mSegment;
    gdb_track::MovePoints(*toSegment, toPoint, *F, first.mPoint, F->end());
    for (SegIt s = std::next(F); s != L;) {
      if (IsOverlapLed(from, s)) s->pop_front();
      gdb_track::MovePoints(*toSegment, toPoint, *s, s->begin(), s->end());
      s = from.erase(s);
    }
    if (L != from.end()) {
      if (IsOverlapLed(from, L) && L->begin() != last.mPoint) L->pop_front();
      gdb_track::MovePoints(*toSegment, toPoint, *L, L->begin(), last.mPoint);
    }
    if (F->empty()) {
      const bool wasFirst = F == from.begin();
      SegIt afterF = from.erase(F);
      // last, now leading its storage segment, would pass for an overlap copy: the
      // storage segment before takes a copy that stands for it.
      if (L != from.end() && !wasFirst && !last.mPoint->NewSegment) {
        std::prev(afterF)->push_back(*last.mPoint);
        if (L->size() < 2) from.erase(L);
      }
    } else if (L != from.end() && !last.mPoint->NewSegment) {
      // A point that begins a recording segment keeps leading its storage segment, as
      // in erase; any other one gets a copy that stands for it.
      F->push_back(*last.mPoint);
      if (L->size() < 2) from.erase(L);
    } else if (F != from.begin() && F->size() == 1 && !F->points().front().NewSegment) {
      // Only the overlap copy is left.
      from.erase(F);
    }
  }
  for (Track_t* track : {this, &other}) {
    track->Touched();
    track->RecalcStats();
    track->mMetaDataValid = false;
    if (track->DeFragNeeded()) track->DeFrag();
  }
}

void Track_t::reverse() {
  Load();
  SettleAscentBefore(SIZE_MAX);
  // A recording break lies between a point with NewSegment and the point before it;
  // reversed, it lies before that earlier point, so the flag moves to it.
  std::vector<Trackpoint_t*> breaks;
  Trackpoint_t* previous = nullptr;
  for (SegIt s = mSegments.begin(); s != mSegments.end(); ++s) {
    const bool overlapLed = IsOverlapLed(mSegments, s);
    bool firstOfSegment = true;
    for (PointIt p = s->begin(); p != s->end(); ++p) {
      if (firstOfSegment && overlapLed) {
        // The overlap copy stands for the point before; the flag after it belongs to it.
        previous = &*p;
        firstOfSegment = false;
        continue;
      }
      if (p->NewSegment && previous != nullptr) breaks.push_back(previous);
      p->NewSegment = false;
      previous = &*p;
      firstOfSegment = false;
    }
  }
  for (Trackpoint_t* point : breaks) point->NewSegment = true;
  // Mirrored, an overlap copy ends its storage segment as the visible point, and the
  // point it repeated (NewSegment clear) leads the next one as its overlap copy.
  Segments_t reversed;
  for (auto s = mSegments.rbegin(); s != mSegments.rend(); ++s) {
    reversed.emplace_back(s->points().rbegin(), s->points().rend());
  }
  mSegments.swap(reversed);
  Touched();
}

void Track_t::clear() {
  // Ascent and Descent stay: as they were computed for the points before.
  SettleAscentBefore(SIZE_MAX);
  mArea = 0.0;
  mAverageSpeed.MakeUnknown();
  mBounds = Box_t();
  mTotalElapsedTime.MakeUnknown();
  mDistance = 0.0;
  mPointCount = 0;
  mStartTime.MakeUnknown();
  mSummaryValid = false;
  mStatsValid = false;
  InvalidateTrackLines();
  DropIndexes();
  mSegments.clear();
  mSegmentsNotLoaded = false;
  mSegmentsModified = true;
}

void Track_t::PositionDataChanged() { Touched(); }

void Track_t::RotateAccelerationValues180() {
  Load();
  for (TrackSegment_t& segment : mSegments) {
    for (Trackpoint_t& point : segment) {
      for (auto& [offset, sample] : point.Accelerations) {
        sample.x = -sample.x;
        sample.z = -sample.z;
      }
    }
  }
}

void Track_t::SetTrackToMapElevation(HeightIntf_t& heights) {
  Load();
  SettleAscentBefore(SIZE_MAX);
  for (TrackSegment_t& segment : mSegments) {
    for (Trackpoint_t& point : segment) {
      const glo::Optional_t<double> depth = heights.Depth(point.Position);
      if (depth.IsKnown()) {
        point.Altitude.MakeUnknown();
        point.Depth = depth;
        continue;
      }
      const glo::Optional_t<double> elevation = heights.Elevation(point.Position);
      if (elevation.IsKnown()) {
        point.Altitude = elevation;
        point.Depth.MakeUnknown();
      }
    }
    segment.RecalcStats();
  }
  Touched();
  RecalcStats();
  mMetaDataValid = false;
}

bool Track_t::DeFragNeeded() const {
  if (gdb_track::KeepsRecordingSegments() || empty()) return false;
  // The mean of |n - 100| / 100 lies above 0.2 exactly when the sum of |n - 100| lies
  // above 20 per storage segment; away from equality the rounding of the quotients
  // cannot move it across, so only equality takes the sum of the quotients.
  TrackFold_t const& fold = Fold();
  const std::size_t limit = 20 * fold.SegmentCount();
  if (fold.SizeDeviation() != limit) return fold.SizeDeviation() > limit;
  double sum = 0.0;
  for (TrackSegment_t const& segment : mSegments) {
    sum += std::fabs(static_cast<double>(segment.size()) - 100.0) / 100.0;
  }
  return sum / static_cast<double>(mSegments.size()) > 0.2;
}

void Track_t::DeFrag() {
  if (gdb_track::KeepsRecordingSegments()) return;
  Load();
  DropIndexes();
  for (SegIt S = mSegments.begin(); S != mSegments.end(); ++S) {
    // A storage segment after the first that holds no visible point carries nothing.
    while (S != mSegments.begin() && VisibleCount(mSegments, S) == 0) {
      S = mSegments.erase(S);
      if (S == mSegments.end()) return;
    }
    std::size_t n = S->size();
    if (n > mcSegmentSize) {
      // Split before the 101st point.
      PointIt split;
      if (n >= 2 * mcSegmentSize) {
        split = std::next(S->begin(), static_cast<std::ptrdiff_t>(mcSegmentSize));
      } else {
        split = std::prev(S->end(), static_cast<std::ptrdiff_t>(n - mcSegmentSize));
      }
      SegIt T = std::next(S);
      if (T == mSegments.end()) {
        T = mSegments.emplace(mSegments.end());
      } else if (IsOverlapLed(mSegments, T)) {
        T->pop_front();
      }
      gdb_track::MovePoints(*T, T->begin(), *S, split, S->end());
      T->push_front(gdb_track::OverlapCopy(S->points().back()));
      n = S->size();
    }
    while (n < mcSegmentSize) {
      SegIt T = std::next(S);
      if (T == mSegments.end()) break;
      if (IsOverlapLed(mSegments, T)) T->pop_front();
      const std::size_t m = T->size();
      const std::size_t take = std::min(mcSegmentSize - n, m);
      PointIt split;
      if (take <= m / 2) {
        split = std::next(T->begin(), static_cast<std::ptrdiff_t>(take));
      } else {
        split = std::prev(T->end(), static_cast<std::ptrdiff_t>(m - take));
      }
      gdb_track::MovePoints(*S, S->end(), *T, T->begin(), split);
      if (!T->empty()) {
        T->push_front(gdb_track::OverlapCopy(S->points().back()));
      } else {
        mSegments.erase(T);
      }
      n = S->size();
    }
  }
}

// ---- Filtered appending ----

void Track_t::InitFilter() { mFilter = std::make_unique<NullFilter_t>(); }

void Track_t::ChangeFilter(TrackFilterIntf_t const& filter) {
  mFilter = filter.Clone();
  mFilter->Restart();
}

bool Track_t::FilteredAppend(Trackpoint_t const& point, bool recalc) { return mFilter->Filter(*this, point, recalc); }

bool NullFilter_t::Filter(Track_t& track, Trackpoint_t const& point, bool /*recalc*/) {
  track.push_back(point);
  return false;
}

std::unique_ptr<TrackFilterIntf_t> NullFilter_t::Clone() const { return std::make_unique<NullFilter_t>(*this); }

bool DistanceFilter_t::Filter(Track_t& track, Trackpoint_t const& point, bool recalc) {
  if (track.empty()) {
    track.push_back(point);
    mCurrent = track.end() - 1;
    mLastKept = mCurrent;
    mRestart = false;
    return false;
  }
  if (mRestart) {
    mCurrent = track.end() - 1;
    mLastKept = mCurrent;
    mRestart = false;
  }
  track.push_back(point);
  const glo::Optional_t<geo::Vector_t> leg = track.LegVector(mCurrent);
  BASE_ASSERT(leg.IsKnown());
  mAccumulated += leg.Value().Distance();
  bool kept = false;
  if (mAccumulated >= mMinDistance) {
    mAccumulated = 0.0;
    kept = true;
  }
  bool removed = false;
  if (mCurrent != mLastKept) {
    track.erase(mCurrent, recalc);
    removed = true;
  }
  mCurrent = track.end() - 1;
  if (kept) mLastKept = mCurrent;
  return removed;
}

std::unique_ptr<TrackFilterIntf_t> DistanceFilter_t::Clone() const {
  return std::make_unique<DistanceFilter_t>(*this);
}

// ---- Summary, statistics and metadata ----

std::size_t Track_t::PerformanceSegmentsCount() const {
  Load();
  if (mSegments.empty()) return 0;
  return Fold().PerformanceSegments();
}

TrackFold_t& Track_t::Fold() const {
  if (!mFold) mFold = std::make_unique<TrackFold_t>();
  mFold->Refresh(mSegments);
  return *mFold;
}

std::size_t Track_t::VisibleFromFold() const {
  if (empty()) return 0;
  TrackFold_t const& fold = Fold();
  const unsigned long long counted = fold.Stats().PointCount;
  return counted == 0 ? 0 : static_cast<std::size_t>(counted + 1 - fold.PerformanceSegments());
}

void Track_t::RecalcStats() const {
  Load();
  if (mFold) mFold->Invalidate();
  if (mAscentBatches) mAscentBatches->Invalidate();
  RecalcSummary();
}

void Track_t::RecalcSummary() const {
  Load();
  TrackFold_t const& fold = Fold();
  mStats = fold.Stats();
  if (mStats.PointCount != 0) mStats.PointCount = mStats.PointCount + 1 - fold.PerformanceSegments();
  mArea = mStats.Area();
  mAverageSpeed = mStats.AverageSpeed();
  mBounds = mStats.Box;
  if (mStartingLine.IsKnown()) {
    StartingLine_t const& ends = mStartingLine.Value();
    const Box_t line = gdb_track::PointBox(ends.first).Union(gdb_track::PointBox(ends.second));
    mBounds = mBounds.Union(line);
  }
  mTotalElapsedTime = mStats.ElapsedTime;
  mDistance = mStats.Distance;
  mPointCount = mStats.PointCount;
  RecalcAscentDescent();
  mStartTime.MakeUnknown();
  if (!mSegments.empty() && !mSegments.front().empty()) mStartTime = mSegments.front().points().front().Time;
  mSummaryValid = true;
  mStatsValid = true;
}

TrackSegment_t::Stats_t const& Track_t::Stats() const {
  if (!mSummaryValid || !mStatsValid) RecalcSummary();
  return StatsNoRecalc();
}

TrackSegment_t::Stats_t const& Track_t::StatsNoRecalc() const {
  if (mDeviceStats.IsKnown()) {
    DeviceTrackStats_t const& device = mDeviceStats.Value();
    if (device.Distance.IsKnown()) mStats.Distance = device.Distance.Value();
    if (device.TotalElapsedTime.IsKnown()) mStats.ElapsedTime = glo::TimeSpan_t(device.TotalElapsedTime.Value());
    if (device.MovingTime.IsKnown()) mStats.MovingTime = glo::TimeSpan_t(device.MovingTime.Value());
    if (device.StoppedTime.IsKnown()) mStats.StoppedTime = glo::TimeSpan_t(device.StoppedTime.Value());
    if (device.MaxSpeed.IsKnown()) mStats.MaxSpeed = device.MaxSpeed;
    if (device.MaxElevation.IsKnown()) mStats.MaxAltitude = device.MaxElevation;
    if (device.MinElevation.IsKnown()) mStats.MinAltitude = device.MinElevation;
  }
  return mStats;
}

glo::Optional_t<double> Track_t::Ascent() const {
  if (!mSummaryValid) RecalcSummary();
  SettleAscent();
  return mAscent;
}

glo::Optional_t<double> Track_t::Descent() const {
  if (!mSummaryValid) RecalcSummary();
  SettleAscent();
  return mDescent;
}

void Track_t::RecalcAscentDescent() const {
  mAscentPending = false;
  if (empty()) {
    mAscent.MakeUnknown();
    mDescent.MakeUnknown();
    return;
  }
  if (mDeviceStats.IsKnown() && mDeviceStats.Value().Ascent.IsKnown() && mDeviceStats.Value().Descent.IsKnown()) {
    mAscent = mDeviceStats.Value().Ascent;
    mDescent = mDeviceStats.Value().Descent;
    return;
  }
  // Computed from the points when first asked for; until then the points keep still, or
  // SettleAscentBefore computes them first.
  mAscentPending = true;
}

void Track_t::SettleAscent() const {
  if (!mAscentPending) return;
  mAscentPending = false;
  ComputeAscentDescent();
}

void Track_t::SettleAscentBefore(std::size_t removed) const {
  if (!mAscentPending) return;
  if (removed != SIZE_MAX) {
    // The track keeps an ascent to compute while it keeps two points and a point with an
    // altitude; each removed point takes the altitudes of at most one storage segment,
    // and restructuring around the range at most two more.
    std::size_t altitudeSegments = 0;
    for (auto s = mSegments.begin(); s != mSegments.end(); ++s) {
      const bool visibleAltitude = (s->ValueKinds(!IsOverlapLed(mSegments, s)) & TrackSegment_t::kAltitude) != 0;
      if (visibleAltitude && ++altitudeSegments > removed + 2) break;
    }
    if (altitudeSegments > removed + 2 && VisibleFromFold() > removed + 1) return;
  }
  SettleAscent();
}

void Track_t::ComputeAscentDescent() const {
  // AscentDescentImpl over the whole track, batch by batch, unchanged batches reused.
  double ascent = 0.0;
  double descent = 0.0;
  if (!mAscentBatches) mAscentBatches = std::make_unique<AscentBatches_t>();
  if (mAscentBatches->AscentDescent(*this, ascent, descent)) {
    mAscent.Value(ascent);
    mDescent.Value(descent);
  }
}

void Track_t::RecalcMetaData() const {
  mAnyDepth = mAnyAltitude = mAnyTime = mAnyTemperature = false;
  mAnyHeartRate = mAnyCadence = mAnyAmbientPressure = mAnyBarometricPressure = false;
  mMetaDataValid = true;
  // The visible points of every storage segment (its overlap copy left out), from the
  // kinds each storage segment keeps until its points change, folded by the groups.
  if (empty()) return;
  AddValueKinds(Fold().ValueKinds());
}

void Track_t::UpdateMetaData(Trackpoint_t const& point) const {
  if (!mMetaDataValid) return;
  AddValueKinds(TrackSegment_t::ValueKinds(point));
}

void Track_t::AddValueKinds(uint16_t kinds) const {
  mAnyDepth = mAnyDepth || (kinds & TrackSegment_t::kDepth) != 0;
  mAnyAltitude = mAnyAltitude || (kinds & TrackSegment_t::kAltitude) != 0;
  mAnyTime = mAnyTime || (kinds & TrackSegment_t::kTime) != 0;
  mAnyTemperature = mAnyTemperature || (kinds & TrackSegment_t::kTemperature) != 0;
  mAnyHeartRate = mAnyHeartRate || (kinds & TrackSegment_t::kHeartRate) != 0;
  mAnyCadence = mAnyCadence || (kinds & TrackSegment_t::kCadence) != 0;
  mAnyAmbientPressure = mAnyAmbientPressure || (kinds & TrackSegment_t::kAmbientPressure) != 0;
  mAnyBarometricPressure = mAnyBarometricPressure || (kinds & TrackSegment_t::kBarometricPressure) != 0;
}

void Track_t::UpdateMetaData(const_iterator first, const_iterator last) const {
  if (!mMetaDataValid) return;
  for (const_iterator it = first; it != last && !it.IsEnd(); ++it) UpdateMetaData(*it);
}

#define GDB_TRACK_HAS_ANY(Name, flag)      \
  bool Track_t::Name() const {             \
    if (!mMetaDataValid) RecalcMetaData(); \
    return flag;                           \
  }
GDB_TRACK_HAS_ANY(ContainsAnyDepthInfo, mAnyDepth)
GDB_TRACK_HAS_ANY(ContainsAnyAltitudeInfo, mAnyAltitude)
GDB_TRACK_HAS_ANY(ContainsAnyTimeInfo, mAnyTime)
GDB_TRACK_HAS_ANY(ContainsAnyTempInfo, mAnyTemperature)
GDB_TRACK_HAS_ANY(ContainsAnyHeartRateInfo, mAnyHeartRate)
GDB_TRACK_HAS_ANY(ContainsAnyCadenceInfo, mAnyCadence)
GDB_TRACK_HAS_ANY(ContainsAnyAmibentPressureInfo, mAnyAmbientPressure)
GDB_TRACK_HAS_ANY(ContainsAnyBarometricPressureInfo, mAnyBarometricPressure)
#undef GDB_TRACK_HAS_ANY

// ---- Other attributes ----

void Track_t::AddLinks(Links_t const& links) {
  for (std::wstring const& link : links.Links()) mLinks.Links().push_back(link);
}

void Track_t::RemoveLinks(Links_t const& links) {
  auto& own = mLinks.Links();
  for (std::wstring const& link : links.Links()) {
    auto found = std::find(own.begin(), own.end(), link);
    if (found != own.end()) own.erase(found);
  }
}

void Track_t::ReplaceLink(std::wstring const& oldLink, std::wstring const& newLink) {
  auto& own = mLinks.Links();
  auto found = std::find(own.begin(), own.end(), oldLink);
  if (found != own.end()) *found = newLink;
}

void Track_t::StartingLine(StartingLine_t const& line) {
  mStartingLine.Value(line);
  if (mSummaryValid) {
    const Box_t box = gdb_track::PointBox(line.first).Union(gdb_track::PointBox(line.second));
    mBounds = mBounds.Union(box);
  }
}

void Track_t::AddMovieTimeIndex(uint32_t movieTime, glo::Optional_t<uint32_t> const& trackTime,
                                uint32_t trackSegmentIndex) {
  for (MovieTimeIndex_t const& entry : mMovieTimeIndex) {
    if (entry.MovieTime == movieTime && entry.TrackTime.Equal(trackTime) &&
        entry.TrackSegmentIndex == trackSegmentIndex) {
      return;
    }
  }
  mMovieTimeIndex.push_back(MovieTimeIndex_t{movieTime, trackTime, trackSegmentIndex});
}

void Track_t::SearchStr(std::wstring& text) const {
  text += mDescription;
  for (std::wstring const& link : mLinks.Links()) text += link;
}

glo::Optional_t<geo::Vector_t> Track_t::LegVector(const_iterator it) const {
  BASE_ASSERT(!it.IsEnd());
  const_iterator next = it + 1;
  if (next.IsEnd()) return {};
  return geo::Vector_t(geo::Line_t(it->Position, next->Position));
}

// ---- Display lines ----

TrackLine_t const& Track_t::TrackLine() const {
  if (mTrackLine.empty()) UpdateTrackLine();
  return mTrackLine;
}

TrackLine_t const& Track_t::TrackLine(double const& scale) const {
  const base::containers::optional<TrackZoomLevel_t> level = ZoomLevelForScale(scale);
  if (!level) return TrackLine();
  if (mZoomLines.size() != gcZoomLineCount) mZoomLines.resize(gcZoomLineCount);
  if (mZoomLines[level.value()].empty()) UpdateZoomLine(level.value());
  return mZoomLines[level.value()];
}

void Track_t::UpdateTrackLine() const {
  Load();
  mTrackLine = BuildTrackLine(mSegments);
}

void Track_t::UpdateZoomLine(TrackZoomLevel_t level) const {
  BASE_ASSERT(static_cast<std::size_t>(level) < gcZoomLineCount);
  if (mZoomLines.size() != gcZoomLineCount) mZoomLines.resize(gcZoomLineCount);
  mZoomLines[level].clear();
  mZoomLines[level] = BuildZoomLine(TrackLine(), level);
}

void Track_t::InvalidateTrackLines() const {
  mTrackLine.clear();
  for (TrackLine_t& line : mZoomLines) line.clear();
}

}  // namespace gdb
