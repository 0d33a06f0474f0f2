// A composition: tracks of segments, each segment showing a range of a media track of some
// movie file over a range of the composition's timeline (or nothing, for an empty segment).
// Plain data with exact time arithmetic; nothing here opens a file. Inserting a range pushes
// the later content of the track back, removing one pulls it forward, scaling one stretches
// or squeezes its segments. The renderers (CompositionRenderer_t, AudioRenderer_t) read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CG_AffineTransform.h"
#include "CG_Geometry.h"

namespace av {

// Where a segment's media comes from.
struct SegmentSource_t {
  std::string path;             // the movie file (UTF-8)
  int32_t trackID = 0;          // the source track's identifier in that file
  int streamIndex = -1;         // the source track's stream in that file
  TimeRange_t trackTimeRange;   // where the source track's media lies
  float nominalFrameRate = 0;   // of the source track (0 when unknown or sound)
};

struct CompositionTrackSegment_t {
  // Source range to target range; for an empty segment the source start is invalid.
  TimeMapping_t timeMapping;
  SegmentSource_t source;

  bool isEmpty() const { return !timeMapping.source.start.IsValid(); }
};

class MutableComposition_t;

class MutableCompositionTrack_t {
 public:
  int32_t trackID() const { return mTrackID; }
  MediaType_t mediaType() const { return mMediaType; }
  // In order of their target ranges, which follow each other without gaps from time zero.
  const std::vector<CompositionTrackSegment_t>& segments() const { return mSegments; }
  // From zero to the end of the last segment (the empty range at zero without segments).
  TimeRange_t timeRange() const;

  // The properties of the first media inserted into the track.
  cg::Size_t naturalSize() const { return mNaturalSize; }
  const cg::AffineTransform_t& preferredTransform() const { return mPreferredTransform; }
  float nominalFrameRate() const { return mNominalFrameRate; }
  int32_t naturalTimeScale() const { return mNaturalTimeScale; }
  float estimatedDataRate() const { return mEstimatedDataRate; }

  // Inserts `range` of the asset's track at `atTime`: the content at and after that time
  // moves back by the range's duration; a time after the track's end first gets an empty
  // segment up to it. MediaError_t invalidComposition: a range that is not numeric or starts
  // before zero, a track of another media type, an asset without a file, a time that is not
  // numeric or is negative.
  void insertTimeRange(TimeRange_t range, const Asset_t& asset, const AssetTrack_t& track, Time_t atTime);
  // Inserts an empty segment of the range's duration at the range's start.
  void insertEmptyTimeRange(TimeRange_t range);
  // Removes the range: later content moves forward by the part of the range that the track
  // covers.
  void removeTimeRange(TimeRange_t range);
  // Stretches or squeezes the content of the range to the duration; later content moves by
  // the difference. A range beyond the track's end changes nothing.
  void scaleTimeRange(TimeRange_t range, Time_t toDuration);

  // The segment whose target range holds the time, nullptr when none does.
  const CompositionTrackSegment_t* segmentForTrackTime(Time_t time) const;

 private:
  friend class MutableComposition_t;
  MutableCompositionTrack_t(int32_t trackID, MediaType_t type) : mTrackID(trackID), mMediaType(type) {}

  // Splits the segment that holds `time` inside it, so that a segment boundary lies there;
  // the index of the first segment that starts at or after the time.
  std::size_t SplitAt(Time_t time);
  Time_t End() const;

  int32_t mTrackID;
  MediaType_t mMediaType;
  std::vector<CompositionTrackSegment_t> mSegments;
  cg::Size_t mNaturalSize;
  cg::AffineTransform_t mPreferredTransform;
  float mNominalFrameRate = 0;
  int32_t mNaturalTimeScale = 0;
  float mEstimatedDataRate = 0;
};

class MutableComposition_t {
 public:
  MutableComposition_t() = default;
  // A deep copy: the copy's tracks are new objects with the same identifiers.
  MutableComposition_t(const MutableComposition_t& other);
  MutableComposition_t& operator=(const MutableComposition_t& other);
  MutableComposition_t(MutableComposition_t&&) noexcept = default;
  MutableComposition_t& operator=(MutableComposition_t&&) noexcept = default;

  // The latest end of the tracks; zero without tracks.
  Time_t duration() const;
  const std::vector<std::unique_ptr<MutableCompositionTrack_t>>& tracks() const { return mTracks; }
  std::vector<MutableCompositionTrack_t*> tracksWithMediaType(MediaType_t type) const;
  MutableCompositionTrack_t* trackWithTrackID(int32_t trackID) const;

  // A new empty track of the type; its identifier is the preferred one when that is above
  // 0 and not taken, otherwise the next free one. The composition owns the track.
  MutableCompositionTrack_t* addMutableTrackWithMediaType(MediaType_t type, int32_t preferredTrackID = 0);
  // Removes the track (a track of another composition is ignored); pointers to it dangle.
  void removeTrack(const MutableCompositionTrack_t* track);

  // A track that can take media of the asset's track, nullptr when none can. Our rule: the
  // same media type, and for pictures the same natural size, frame rate and preferred
  // transform as the media already on the track (a track without segments takes anything
  // of its type), because a composition track shows its pictures with one transform.
  MutableCompositionTrack_t* mutableTrackCompatibleWithTrack(const AssetTrack_t& track) const;

  // Inserts `range` of every track of the asset at `atTime`, each into a compatible track
  // or a new one; every other track of the composition gets an empty range there, so that
  // the whole composition moves back by the range's duration.
  void insertTimeRange(TimeRange_t range, const Asset_t& asset, Time_t atTime);
  // On every track.
  void insertEmptyTimeRange(TimeRange_t range);
  void removeTimeRange(TimeRange_t range);
  void scaleTimeRange(TimeRange_t range, Time_t toDuration);

 private:
  MutableCompositionTrack_t* CompatibleTrack(const AssetTrack_t& track,
                                             const std::vector<const MutableCompositionTrack_t*>& excluded) const;

  std::vector<std::unique_ptr<MutableCompositionTrack_t>> mTracks;
};

// Time arithmetic on segments, shared with the renderers.
// t * numerator / denominator, exact where the result fits the larger of the timescales
// involved, else rounded half away from zero (and marked rounded).
Time_t ScaleTime(Time_t time, Time_t numerator, Time_t denominator);
// The source time that a target time of a media segment shows (rate scaling included).
Time_t SourceTimeForTargetTime(const TimeMapping_t& mapping, Time_t targetTime);

}  // namespace av
