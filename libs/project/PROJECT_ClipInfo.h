// One clip of a project: a trimmed, optionally sped-up or slowed-down piece of one imported
// camera movie, with its volume, overlay switches, its place in the project movie and its
// transitions in and out.
//
// Time bases: source time is the camera movie's own; output time is source time divided by
// the playback rate; movie time is the project composition's. The start and the trimmed
// duration are stored in output time; the original... values are the same in source time.
//
// A clip belongs to one project and is used from the thread that owns the project model.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CG_Geometry.h"
#include "FND_PropertyList.h"
#include "GLO_Optional.h"

namespace av {
class Asset_t;
struct AssetTrack_t;
class AudioMixInputParameters_t;
class MutableComposition_t;
class MutableCompositionTrack_t;
struct VideoCompositionInstruction_t;
}
namespace gdb {
class Track_t;
}
namespace kav {
struct ClipTrackInfo_t;
}
class AbstractTransitionInfo;
class ClipPreviewImage;
class ProjectInfoIntf_t;
class RawMovieInfo;
struct ProjectComposition_t;
struct ProjectError_t;

class ClipInfo : public std::enable_shared_from_this<ClipInfo> {
 public:
  // Record file path -> the record, shared by the clips of one project.
  using RawMovieInfoCache_t = std::map<std::wstring, std::shared_ptr<RawMovieInfo>>;

  // A clip with no record; its place in the movie is invalid.
  ClipInfo();
  ~ClipInfo();
  ClipInfo(const ClipInfo&) = delete;
  ClipInfo& operator=(const ClipInfo&) = delete;

  // A clip over the whole movie of the record, its attributes loaded at once.
  static std::shared_ptr<ClipInfo> initWithRawMovieInfo(const std::shared_ptr<RawMovieInfo>& record,
                                                        const std::shared_ptr<ProjectInfoIntf_t>& project);
  // A clip read from its dictionary in the project file; null without a usable "MovieId"
  // or when its record cannot be opened. Records are taken from the cache when there.
  static std::shared_ptr<ClipInfo> initWithDictionary(const fnd::PlistDictionary_t& dictionary,
                                                      const std::shared_ptr<ProjectInfoIntf_t>& project,
                                                      bool loadMovie, const RawMovieInfoCache_t& cache);
  fnd::PlistDictionary_t serializableInfo();
  // Loads the movie's duration, size, volume and rate and checks for broken frames at its
  // start; logs when the movie cannot be opened.
  void initWithMovie();
  bool didInitWithMovie() const { return mDidInitWithMovie; }

  // ---- Trimming and rate ----
  void trimLeftAtPercentage(double fraction);
  void trimRightAtPercentage(double fraction);
  void clearTrimming();
  bool hasTrimming();
  double playbackRate() const { return mPlaybackRate; }
  // Keeps the source piece; its output length follows the rate.
  void setPlaybackRate(double rate);

  // ---- Times ----
  av::Time_t startTime() const { return mStartTime; }
  av::Time_t trimmedDuration();
  av::Time_t endTime();
  av::Time_t originalStartTime() const;
  av::Time_t originalTrimmedDuration();
  av::Time_t originalEndTime();
  av::Time_t originalDuration();
  av::TimeRange_t timeRangeInMovie();
  void setTimeRangeInMovie(av::TimeRange_t range) { mTimeRangeInMovie = range; }
  bool isTimeRangeInMovieValid() const;
  av::Time_t endTimeInMovie();
  av::Time_t midOverlapStartTimeInMovie();
  av::Time_t postOverlapStartTimeInMovie();
  double recordedRate() const;

  // ---- Other state ----
  std::shared_ptr<RawMovieInfo> rawMovieInfo() const { return mRawMovieInfo; }
  std::shared_ptr<ProjectInfoIntf_t> project() const { return mProject.lock(); }
  void setProject(const std::shared_ptr<ProjectInfoIntf_t>& project) { mProject = project; }
  double volume() const { return mVolume; }
  void setVolume(double volume) { mVolume = volume; }
  bool showAltitudeOverlay() const { return mShowAltitudeOverlay; }
  bool showSpeedOverlay() const { return mShowSpeedOverlay; }
  bool showHeartRateOverlay() const { return mShowHeartRateOverlay; }
  bool showCadenceOverlay() const { return mShowCadenceOverlay; }
  void setShowAltitudeOverlay(bool show) { mShowAltitudeOverlay = show; }
  void setShowSpeedOverlay(bool show) { mShowSpeedOverlay = show; }
  void setShowHeartRateOverlay(bool show) { mShowHeartRateOverlay = show; }
  void setShowCadenceOverlay(bool show) { mShowCadenceOverlay = show; }
  bool showAllOverlays() const;
  void setShowAllOverlays(bool show);
  cg::Size_t frameSize() const { return mFrameSize; }
  cg::Size_t outputFrameSize() const { return mOutputFrameSize; }
  void setOutputFrameSize(cg::Size_t size) { mOutputFrameSize = size; }
  std::shared_ptr<AbstractTransitionInfo> transitionIn() const { return mTransitionIn; }
  std::shared_ptr<AbstractTransitionInfo> transitionOut() const { return mTransitionOut; }
  void setTransitionIn(std::shared_ptr<AbstractTransitionInfo> transition) { mTransitionIn = std::move(transition); }
  void setTransitionOut(std::shared_ptr<AbstractTransitionInfo> transition) { mTransitionOut = std::move(transition); }
  // The composition tracks that hold the clip's sound and pictures (set when the clip is
  // put into a composition; empty when that composition is gone).
  std::shared_ptr<const av::AssetTrack_t> audioAVTrack() const { return mAudioAVTrack.lock(); }
  std::shared_ptr<const av::AssetTrack_t> videoAVTrack() const { return mVideoAVTrack.lock(); }
  void setAudioAVTrack(const std::shared_ptr<const av::AssetTrack_t>& track) { mAudioAVTrack = track; }
  void setVideoAVTrack(const std::shared_ptr<const av::AssetTrack_t>& track) { mVideoAVTrack = track; }
  const glo::Optional_t<double>* rawStatsTrackStartTime() const { return &mRawStatsTrackStartTime; }
  void setRawStatsTrackStartTime(const glo::Optional_t<double>* time);
  void clearStatsTrackStartTime() { mRawStatsTrackStartTime.MakeUnknown(); }

  bool isEqual(const ClipInfo* other);

  // ---- Preview and track caches ----
  std::wstring previewImageFilename() const { return mPreviewImageFilename; }
  void setPreviewImageFilename(const std::wstring& name) { mPreviewImageFilename = name; }
  // "<new GUID>.png".
  void assignUniquePreviewImageFilename();
  // Whether the name has that form (a GUID in upper-case 8-4-4-4-12 form, then ".png"):
  // only such a file of the project folder is read, written or deleted as a clip's preview.
  static bool isPreviewImageFilename(const std::wstring& name);
  // The clip's item of the clip strip, made on first demand (a preview file name assigned
  // first when there is none) and kept until the preview is flushed.
  std::shared_ptr<ClipPreviewImage> previewImage();
  // The same without blocking: the item is drawn on the task pool and `done` runs on the
  // main run loop (at once when the item is already there). An item drawn for a clip that
  // changed meanwhile is dropped and drawn again. Nothing is delivered once the clip is gone.
  void previewImageAsync(std::function<void(std::shared_ptr<ClipPreviewImage>)> done);
  // Drops the item and deletes the preview file in the project folder (the name stays for
  // the next one); a name of another form deletes nothing.
  void flushPreviewImage();
  // Drops the cached piece of track, then the preview.
  void flushTrack();
  bool hasCachedTrack() const { return mTrackInfo != nullptr; }
  void setCachedTrackInfo(std::shared_ptr<kav::ClipTrackInfo_t> info) { mTrackInfo = std::move(info); }
  // The clip's piece of its record's track with the timing that places it in the movie:
  // the trackpoints from the one at or before the clip's start (after the half of an
  // incoming transition) to the first one at or after its end (before the half of an
  // outgoing one). Made once and kept until flushTrack; never null.
  const std::shared_ptr<kav::ClipTrackInfo_t>& trimmedTrackInfo();
  // Lines a track up with the clip's piece: the count of trackpoints of `track` before the
  // one whose time is that of the piece's first point, or else minus the count of points of
  // the piece before the one whose time is that of the track's first point. False (and
  // `offset` untouched) when either is empty or no times meet.
  bool getIndexOffsetForTrack(const gdb::Track_t* track, int* offset);
  // The same for a given piece of track (a clip's piece kept elsewhere).
  static bool indexOffsetOfTrackForPiece(const gdb::Track_t* track, const gdb::Track_t* piece, int* offset);
  // ---- The clip in a composition ----
  // Composition audio track identifier -> the volume parameters of that track, shared by
  // the clips placed on it.
  using AudioMixParameterMap_t = std::map<int32_t, std::shared_ptr<av::AudioMixInputParameters_t>>;

  // A new composition holding only this clip from time zero; null when it cannot be made.
  std::shared_ptr<av::MutableComposition_t> movie();
  // Puts the clip's sound (when supported) and pictures into the composition at the time,
  // each on a track that does not hold the clip before it. For a project movie the clip
  // remembers its tracks and its range in the movie. False when no pictures went in; the
  // reason goes to `error` when given.
  bool insertClipIntoMovie(ProjectComposition_t& movie, av::Time_t atTime, bool projectBasedMovie,
                           ProjectError_t* error);
  // Inserts at the composition's end, moved back by the incoming transition when it joins
  // this clip to one before it.
  bool appendClipToMovie(ProjectComposition_t& movie, ProjectError_t* error);
  // The composition track used, or null (logged).
  av::MutableCompositionTrack_t* insertAndScaleAudioTrack(const av::Asset_t& asset, const av::AssetTrack_t* track,
                                                          ProjectComposition_t& movie, av::Time_t atTime,
                                                          ProjectError_t* error);
  // The composition track used, or null; a missing or empty track is error 202.
  av::MutableCompositionTrack_t* insertAndScaleVideoTrack(const av::Asset_t& asset, const av::AssetTrack_t* track,
                                                          ProjectComposition_t& movie, av::Time_t atTime,
                                                          ProjectError_t* error);
  // Sound is kept only at exactly normal speed and a volume above 0.
  bool audioSupported() const;
  bool scaledAudioSupported() const { return false; }
  // The clip's instructions from `start` on: the transition before a first clip, the clip
  // alone, and the transition after it.
  std::vector<av::VideoCompositionInstruction_t> videoCompositionInstructionStartingAtTime(av::Time_t start,
                                                                                          cg::Size_t renderSize);
  // The volume parameters of the clip's audio track with its fades added; null without one.
  std::shared_ptr<av::AudioMixInputParameters_t> audioMixInputParametersUsingAVTrackToParameterMap(
      AudioMixParameterMap_t* map);
  // Bytes of the clip's share of an exported file.
  double estimatedOutputFileSizeForResolution(cg::Size_t resolution, double frameRate);
  // Bits per second of the clip's pictures at that size and frame rate.
  double estimatedOutputVideoDataRateForResolution(cg::Size_t resolution, double frameRate);

  void willBeRemovedFromProject();
  // Resets the record's track offset to 0 when it puts the movie entirely outside the track.
  void validateTrackTimeOffset();

 private:
  void observeRecord();
  void startPreviewImage();
  void invalidateProjectRanges();

  std::shared_ptr<RawMovieInfo> mRawMovieInfo;
  av::Time_t mStartTime = av::gcTimeZero;
  av::Time_t mTrimmedDuration = av::gcTimeZero;
  av::Time_t mOriginalDuration = av::gcTimeZero;
  std::wstring mPreviewImageFilename;
  std::shared_ptr<ClipPreviewImage> mPreviewImage;
  // Counts the flushes, so that an item drawn before one is recognised as stale.
  uint64_t mPreviewGeneration = 0;
  std::vector<std::function<void(std::shared_ptr<ClipPreviewImage>)>> mPreviewWaiters;
  std::shared_ptr<kav::ClipTrackInfo_t> mTrackInfo;
  double mVolume = 1.0;
  double mPlaybackRate = 1.0;
  cg::Size_t mFrameSize;
  cg::Size_t mOutputFrameSize;
  bool mUseDefaultVolume = false;
  bool mUseDefaultRate = false;
  bool mShowAltitudeOverlay = false;
  bool mShowSpeedOverlay = false;
  bool mShowHeartRateOverlay = false;
  bool mShowCadenceOverlay = false;
  bool mDidInitWithMovie = false;
  glo::Optional_t<double> mRawStatsTrackStartTime;
  // The project holds its clips; a clip only refers to its project.
  std::weak_ptr<ProjectInfoIntf_t> mProject;
  std::shared_ptr<AbstractTransitionInfo> mTransitionIn;
  std::shared_ptr<AbstractTransitionInfo> mTransitionOut;
  std::weak_ptr<const av::AssetTrack_t> mAudioAVTrack;
  std::weak_ptr<const av::AssetTrack_t> mVideoAVTrack;
  av::TimeRange_t mTimeRangeInMovie = av::gcTimeRangeInvalid;
  uint64_t mTrackRotatedObserver = 0;
};
