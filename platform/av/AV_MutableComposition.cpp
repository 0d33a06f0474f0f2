/*
 * Edits the timeline of a composition by rewriting the ordered, gapless segment list that each
 * track holds. An edit on a track checks its input, cuts segments at the edges of the range with
 * SplitAt, then inserts, erases or rescales whole segments and shifts the target starts of the
 * ones behind. Media is not touched: segments just record which source range plays over which
 * target range, and SourceTimeForTargetTime maps between the two. The composition applies edits
 * across its tracks so that they stay in step, and owns the tracks through unique_ptr, so track
 * pointers survive the adding of other tracks.
 */
#include "AV_MutableComposition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "AV_MediaError.h"
#include "BASE_Utf.h"

namespace av {

namespace av_mutable_composition {

// Callers run these checks ahead of their first change to the segments, so a rejected call leaves
// the track as it was.
[[noreturn]] void Fail(const std::string& what) {
  BASE_THROW(MediaError_t, MediaError_t::Kind_t::invalidComposition, base::string::FromUtf8(what));
}

bool NumericRange(TimeRange_t range) {
  return range.IsValid() && range.start.IsNumeric() && range.duration.IsNumeric();
}

bool Before(Time_t a, Time_t b) { return Compare(a, b) < 0; }
bool After(Time_t a, Time_t b) { return Compare(a, b) > 0; }
bool Same(Time_t a, Time_t b) { return Compare(a, b) == 0; }

// a * b, false on overflow.
bool Multiply(__int128 a, __int128 b, __int128& product) { return !__builtin_mul_overflow(a, b, &product); }

// Rounds half away from zero by working on the magnitude: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2
// gives -4. The denominator must not be zero.
__int128 RoundedQuotient(__int128 numerator, __int128 denominator) {
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  const __int128 half = denominator / 2;
  const __int128 magnitude = ((numerator < 0 ? -numerator : numerator) + half) / denominator;
  return numerator < 0 ? -magnitude : magnitude;
}

// Moves the segments from index `from` on by one common amount, so they keep following each other.
// `forward` true adds, which means later on the timeline; a negative `by` then moves them earlier.
// Source ranges stay as they are.
void Shift(std::vector<CompositionTrackSegment_t>& segments, std::size_t from, Time_t by, bool forward) {
  for (std::size_t i = from; i < segments.size(); ++i) {
    Time_t& start = segments[i].timeMapping.target.start;
    start = forward ? Add(start, by) : Subtract(start, by);
  }
}

void DropEmptyDurations(std::vector<CompositionTrackSegment_t>& segments) {
  std::erase_if(segments, [](const CompositionTrackSegment_t& s) {
    return Compare(s.timeMapping.target.duration, gcTimeZero) <= 0;
  });
}

// The invalid source start is what isEmpty() tests; the segment's source fields keep their
// defaults.
CompositionTrackSegment_t EmptySegment(Time_t start, Time_t duration) {
  CompositionTrackSegment_t segment;
  segment.timeMapping.source = gcTimeRangeInvalid;
  segment.timeMapping.target = TimeRange_t::Make(start, duration);
  return segment;
}

}  // namespace av_mutable_composition

Time_t ScaleTime(Time_t time, Time_t numerator, Time_t denominator) {
  using namespace av_mutable_composition;
  // A zero denominator is turned away here, so RoundedQuotient never divides by zero through its
  // value.
  if (!time.IsNumeric() || !numerator.IsNumeric() || !denominator.IsNumeric() || denominator.value == 0) {
    return gcTimeInvalid;
  }
  const int32_t scale = std::max({time.timescale, numerator.timescale, denominator.timescale});
  // value / scale = (t.v / t.s) * (n.v / n.s) / (d.v / d.s)
  __int128 top = 0, bottom = 0;
  // The whole fraction is built before the single division, so rounding happens once. For 10/600 *
  // (2/1) / (3/1), top is 10 * 2 * 1 * 600 = 12000 and bottom 600 * 1 * 3 = 1800, which gives 7 at
  // scale 600, marked rounded because 7 * 1800 is not 12000.
  if (Multiply(time.value, numerator.value, top) && Multiply(top, denominator.timescale, top) &&
      Multiply(top, scale, top) && Multiply(time.timescale, numerator.timescale, bottom) &&
      Multiply(bottom, denominator.value, bottom)) {
    const __int128 value = RoundedQuotient(top, bottom);
    if (value <= std::numeric_limits<int64_t>::max() && value >= std::numeric_limits<int64_t>::min()) {
      Time_t result = Time_t::Make(static_cast<int64_t>(value), scale);
      if (value * bottom != top) result.flags |= kTimeFlagHasBeenRounded;
      return result;
    }
  }
  // Reached when a product overflows 128 bits or the quotient does not fit 64 bits. Floating-point
  // seconds are less exact, so the result is marked rounded in any case.
  Time_t result = Time_t::MakeWithSeconds(GetSeconds(time) * GetSeconds(numerator) / GetSeconds(denominator), scale);
  result.flags |= kTimeFlagHasBeenRounded;
  return result;
}

Time_t SourceTimeForTargetTime(const TimeMapping_t& mapping, Time_t targetTime) {
  const Time_t offset = Subtract(targetTime, mapping.target.start);
  // At normal speed the offset carries over unscaled, which avoids needless rounding.
  if (Compare(mapping.source.duration, mapping.target.duration) == 0) return Add(mapping.source.start, offset);
  // A zero target duration would be a zero denominator for ScaleTime and give an invalid time.
  if (Compare(mapping.target.duration, gcTimeZero) == 0) return mapping.source.start;
  // A source of 4 s from 2 s shown over 2 s from 10 s: target time 11 s has offset 1 s, scaled to
  // 1 * 4 / 2 = 2 s, so source time 4 s. The target time is not clamped to the mapping.
  return Add(mapping.source.start, ScaleTime(offset, mapping.source.duration, mapping.target.duration));
}

// ---- track ----

TimeRange_t MutableCompositionTrack_t::timeRange() const {
  if (mSegments.empty()) return gcTimeRangeZero;
  return TimeRange_t::FromTimeToTime(gcTimeZero, End());
}

Time_t MutableCompositionTrack_t::End() const {
  return mSegments.empty() ? gcTimeZero : GetEnd(mSegments.back().timeMapping.target);
}

const CompositionTrackSegment_t* MutableCompositionTrack_t::segmentForTrackTime(Time_t time) const {
  // Segments follow each other in time: the last one starting at or before the time.
  auto after = std::upper_bound(mSegments.begin(), mSegments.end(), time, [](Time_t t, const auto& segment) {
    return Compare(t, segment.timeMapping.target.start) < 0;
  });
  // The time lies before the first segment, or there are no segments.
  if (after == mSegments.begin()) return nullptr;
  const CompositionTrackSegment_t& segment = *std::prev(after);
  // The check rejects a time beyond the end of the last segment. The pointer refers into
  // mSegments, so an edit of the track can invalidate it.
  return ContainsTime(segment.timeMapping.target, time) ? &segment : nullptr;
}

std::size_t MutableCompositionTrack_t::SplitAt(Time_t time) {
  using namespace av_mutable_composition;
  for (std::size_t i = 0; i < mSegments.size(); ++i) {
    const TimeRange_t target = mSegments[i].timeMapping.target;
    // A boundary already lies at the time, so nothing is cut. A time equal to a segment's end
    // passes on to the next segment and is caught here.
    if (!Before(target.start, time)) return i;
    const Time_t end = GetEnd(target);
    if (!Before(time, end)) continue;
    CompositionTrackSegment_t first = mSegments[i];
    CompositionTrackSegment_t second = mSegments[i];
    if (!first.isEmpty()) {
      const TimeRange_t source = first.timeMapping.source;
      // Both halves use this one source time, so however it rounds, no source media is lost or
      // repeated at the cut.
      const Time_t split = SourceTimeForTargetTime(first.timeMapping, time);
      first.timeMapping.source = TimeRange_t::FromTimeToTime(source.start, split);
      second.timeMapping.source = TimeRange_t::FromTimeToTime(split, GetEnd(source));
    }
    first.timeMapping.target = TimeRange_t::FromTimeToTime(target.start, time);
    second.timeMapping.target = TimeRange_t::FromTimeToTime(time, end);
    mSegments[i] = first;
    mSegments.insert(mSegments.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
    return i + 1;
  }
  // The time is at or after the track's end: the index is one past the last segment, where callers
  // can insert.
  return mSegments.size();
}

void MutableCompositionTrack_t::insertTimeRange(TimeRange_t range, const Asset_t& asset, const AssetTrack_t& track,
                                                Time_t atTime) {
  using namespace av_mutable_composition;
  if (!NumericRange(range) || Before(range.start, gcTimeZero)) Fail("The range to insert is not a valid time range");
  if (!atTime.IsNumeric() || Before(atTime, gcTimeZero)) Fail("The insertion time is not a valid time");
  if (track.mediaType != mMediaType) Fail("The track to insert holds another kind of media");
  if (asset.path().empty()) Fail("Only tracks of movie files can be inserted");
  if (Same(range.duration, gcTimeZero)) return;

  // Empty segments do not count, so a track whose media has all been removed takes on the
  // properties of the next media inserted.
  const bool hasMedia = std::any_of(mSegments.begin(), mSegments.end(), [](const auto& s) { return !s.isEmpty(); });
  if (!hasMedia) {
    mNaturalSize = track.naturalSize;
    mPreferredTransform = track.preferredTransform;
    mNominalFrameRate = track.nominalFrameRate;
    mNaturalTimeScale = track.naturalTimeScale;
    mEstimatedDataRate = track.estimatedDataRate;
  }
  const Time_t end = End();
  // Padding up to the insertion time keeps the list gapless; SplitAt then finds no segment to cut
  // and returns the end.
  if (After(atTime, end)) mSegments.push_back(EmptySegment(end, Subtract(atTime, end)));
  const std::size_t at = SplitAt(atTime);
  // Shifting comes before the insertion, so that the new segment is not moved itself. With
  // segments 0-4 and 4-10, inserting 3 s at 6 cuts the second into 4-6 and 6-10, moves the latter
  // to 9-13 and puts the new one at 6-9.
  Shift(mSegments, at, range.duration, true);
  CompositionTrackSegment_t segment;
  segment.timeMapping.source = range;
  segment.timeMapping.target = TimeRange_t::Make(atTime, range.duration);
  segment.source = SegmentSource_t{asset.path(), track.trackID, track.streamIndex, track.timeRange,
                                   track.nominalFrameRate};
  mSegments.insert(mSegments.begin() + static_cast<std::ptrdiff_t>(at), segment);
}

void MutableCompositionTrack_t::insertEmptyTimeRange(TimeRange_t range) {
  using namespace av_mutable_composition;
  if (!NumericRange(range) || Before(range.start, gcTimeZero)) Fail("The range to insert is not a valid time range");
  if (Same(range.duration, gcTimeZero)) return;
  const Time_t end = End();
  // A start beyond the end leaves two empty segments in a row, the padding and the range itself;
  // neighbours are not merged.
  if (After(range.start, end)) mSegments.push_back(EmptySegment(end, Subtract(range.start, end)));
  const std::size_t at = SplitAt(range.start);
  Shift(mSegments, at, range.duration, true);
  mSegments.insert(mSegments.begin() + static_cast<std::ptrdiff_t>(at), EmptySegment(range.start, range.duration));
}

void MutableCompositionTrack_t::removeTimeRange(TimeRange_t range) {
  using namespace av_mutable_composition;
  if (!NumericRange(range)) Fail("The range to remove is not a valid time range");
  const Time_t trackEnd = End();
  // A negative start is accepted here and clamped. On a 10 s track, removing from -2 to 3 takes
  // out 3 s, and later content moves by 3 s, not 5 s.
  const Time_t start = Maximum(range.start, gcTimeZero);
  const Time_t end = Minimum(GetEnd(range), trackEnd);
  if (!Before(start, end)) return;
  // The earlier edge is cut first: the cut at `end` can only insert behind `first`, so that index
  // stays valid. In the other order, `last` could be off by one.
  const std::size_t first = SplitAt(start);
  const std::size_t last = SplitAt(end);
  mSegments.erase(mSegments.begin() + static_cast<std::ptrdiff_t>(first),
                  mSegments.begin() + static_cast<std::ptrdiff_t>(last));
  Shift(mSegments, first, Subtract(end, start), false);
  DropEmptyDurations(mSegments);
}

void MutableCompositionTrack_t::scaleTimeRange(TimeRange_t range, Time_t toDuration) {
  using namespace av_mutable_composition;
  if (!NumericRange(range) || Before(range.start, gcTimeZero)) Fail("The range to scale is not a valid time range");
  if (!toDuration.IsNumeric() || Before(toDuration, gcTimeZero)) Fail("The scaled duration is not a valid time");
  if (Same(range.duration, gcTimeZero)) return;
  const Time_t trackEnd = End();
  const Time_t start = range.start;
  const Time_t rangeEnd = GetEnd(range);
  const Time_t end = Minimum(rangeEnd, trackEnd);
  if (!Before(start, end)) return;
  const std::size_t first = SplitAt(start);
  const std::size_t last = SplitAt(end);
  // The new boundaries come from the old ones, so that the scaled segments still follow
  // each other without gaps however the times round.
  auto scaled = [&](Time_t t) {
    // The end of the range maps straight to the requested duration, free of any rounding in
    // ScaleTime.
    if (Same(t, rangeEnd)) return Add(start, toDuration);
    // The factor uses the full range even when the track ends inside it. Scaling 2-12 to 5 s on a
    // track ending at 8 gives a new end of 2 + 6 * 5 / 10 = 5.
    return Add(start, ScaleTime(Subtract(t, start), toDuration, range.duration));
  };
  const Time_t newEnd = scaled(end);
  for (std::size_t i = first; i < last; ++i) {
    TimeRange_t& target = mSegments[i].timeMapping.target;
    const Time_t newStart = scaled(target.start);
    const Time_t segmentEnd = i + 1 < last ? scaled(GetEnd(target)) : newEnd;
    // Only the target changes; the unchanged source range now plays at another speed.
    target = TimeRange_t::FromTimeToTime(newStart, segmentEnd);
  }
  const Time_t difference = Subtract(newEnd, end);
  // The difference is negative when squeezing, so adding it pulls later content earlier.
  Shift(mSegments, last, difference, true);
  // Segments squeezed to nothing by rounding go away; a duration of zero drops the whole range.
  DropEmptyDurations(mSegments);
}

// ---- composition ----

MutableComposition_t::MutableComposition_t(const MutableComposition_t& other) { *this = other; }

MutableComposition_t& MutableComposition_t::operator=(const MutableComposition_t& other) {
  if (this == &other) return *this;
  // The copies are complete before mTracks is replaced, so an exception while copying leaves this
  // composition unchanged. Pointers to its former tracks dangle afterwards.
  std::vector<std::unique_ptr<MutableCompositionTrack_t>> tracks;
  tracks.reserve(other.mTracks.size());
  for (const auto& track : other.mTracks) tracks.push_back(std::make_unique<MutableCompositionTrack_t>(*track));
  mTracks = std::move(tracks);
  return *this;
}

Time_t MutableComposition_t::duration() const {
  Time_t latest = gcTimeZero;
  for (const auto& track : mTracks) latest = Maximum(latest, track->End());
  return latest;
}

std::vector<MutableCompositionTrack_t*> MutableComposition_t::tracksWithMediaType(MediaType_t type) const {
  std::vector<MutableCompositionTrack_t*> result;
  for (const auto& track : mTracks) {
    if (track->mediaType() == type) result.push_back(track.get());
  }
  return result;
}

MutableCompositionTrack_t* MutableComposition_t::trackWithTrackID(int32_t trackID) const {
  for (const auto& track : mTracks) {
    if (track->trackID() == trackID) return track.get();
  }
  return nullptr;
}

MutableCompositionTrack_t* MutableComposition_t::addMutableTrackWithMediaType(MediaType_t type,
                                                                              int32_t preferredTrackID) {
  int32_t id = preferredTrackID;
  if (id <= 0 || trackWithTrackID(id) != nullptr) {
    id = 1;
    // One above the highest identifier in use, so gaps are not filled: with tracks 1 and 5 the new
    // one gets 6.
    for (const auto& track : mTracks) id = std::max(id, track->trackID() + 1);
  }
  // The track's constructor is private and open to this class as a friend, which std::make_unique
  // could not call.
  mTracks.push_back(std::unique_ptr<MutableCompositionTrack_t>(new MutableCompositionTrack_t(id, type)));
  return mTracks.back().get();
}

void MutableComposition_t::removeTrack(const MutableCompositionTrack_t* track) {
  // Matches by address, so null removes nothing.
  std::erase_if(mTracks, [track](const auto& owned) { return owned.get() == track; });
}

MutableCompositionTrack_t* MutableComposition_t::mutableTrackCompatibleWithTrack(const AssetTrack_t& track) const {
  return CompatibleTrack(track, {});
}

MutableCompositionTrack_t* MutableComposition_t::CompatibleTrack(
    const AssetTrack_t& track, const std::vector<const MutableCompositionTrack_t*>& excluded) const {
  for (const auto& candidate : mTracks) {
    if (candidate->mediaType() != track.mediaType) continue;
    if (std::find(excluded.begin(), excluded.end(), candidate.get()) != excluded.end()) continue;
    const bool hasMedia = std::any_of(candidate->segments().begin(), candidate->segments().end(),
                                      [](const auto& s) { return !s.isEmpty(); });
    // Tracks other than video accept any media of their type; a video track holding only empty
    // segments does too.
    if (!hasMedia || track.mediaType != MediaType_t::video) return candidate.get();
    // The properties compared are those of the first media on the track, and frame rates must be
    // exactly equal.
    if (candidate->naturalSize().width == track.naturalSize.width &&
        candidate->naturalSize().height == track.naturalSize.height && candidate->nominalFrameRate() == track.nominalFrameRate &&
        candidate->preferredTransform() == track.preferredTransform) {
      return candidate.get();
    }
  }
  return nullptr;
}

void MutableComposition_t::insertTimeRange(TimeRange_t range, const Asset_t& asset, Time_t atTime) {
  using namespace av_mutable_composition;
  // Checked before the loop, so that a bad time does not leave a newly added track behind.
  if (!NumericRange(range) || Before(range.start, gcTimeZero)) Fail("The range to insert is not a valid time range");
  if (!atTime.IsNumeric() || Before(atTime, gcTimeZero)) Fail("The insertion time is not a valid time");
  // Each source track goes to a track of its own, even when two of the asset's tracks
  // could share one.
  std::vector<const MutableCompositionTrack_t*> used;
  for (const AssetTrack_t& source : asset.tracks()) {
    if (source.mediaType == MediaType_t::other) continue;
    MutableCompositionTrack_t* target = CompatibleTrack(source, used);
    if (target == nullptr) target = addMutableTrackWithMediaType(source.mediaType);
    target->insertTimeRange(range, asset, source, atTime);
    used.push_back(target);
  }
  for (const auto& track : mTracks) {
    if (std::find(used.begin(), used.end(), track.get()) != used.end()) continue;
    // A track that ends at or before the insertion time has nothing to move and gets no padding.
    if (Before(atTime, track->End())) track->insertEmptyTimeRange(TimeRange_t::Make(atTime, range.duration));
  }
}

void MutableComposition_t::insertEmptyTimeRange(TimeRange_t range) {
  // Unlike the gaps made when inserting an asset, this also lengthens tracks that end before the
  // range.
  for (const auto& track : mTracks) track->insertEmptyTimeRange(range);
}

void MutableComposition_t::removeTimeRange(TimeRange_t range) {
  for (const auto& track : mTracks) track->removeTimeRange(range);
}

void MutableComposition_t::scaleTimeRange(TimeRange_t range, Time_t toDuration) {
  // Each track scales by the same factor, even one that ends inside the range, so content that was
  // aligned stays aligned apart from rounding.
  for (const auto& track : mTracks) track->scaleTimeRange(range, toDuration);
}

}  // namespace av
