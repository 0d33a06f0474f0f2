// The records that describe a composition for the composition debug view: one per segment
// of a composition track, per instruction of the video composition (with its layer
// instructions and their opacity ramps) and per input of the audio mix (with its volume
// ramps). Plain values; the references to the described objects are never read in drawing
// and stay valid only while the view holds the composition they come from.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"

namespace av {
class MutableComposition_t;
class MutableCompositionTrack_t;
struct AudioMix_t;
struct CompositionTrackSegment_t;
struct VideoComposition_t;
struct VideoCompositionInstruction_t;
}  // namespace av
class CompositionDebugRenderer;

// A point of a ramp: time in seconds and the opacity or volume there.
struct CompositionDebugPoint_t {
  double x = 0;
  double y = 0;
  bool operator==(const CompositionDebugPoint_t& other) const { return x == other.x && y == other.y; }
};
using CompositionDebugPoints_t = std::vector<CompositionDebugPoint_t>;

class CompositionDebugInfo {
 public:
  virtual ~CompositionDebugInfo() = default;
  std::wstring title;
  int32_t trackID = 0;
  av::TimeRange_t timeRange = av::gcTimeRangeZero;
};

class CompositionTrackSegmentInfo : public CompositionDebugInfo {
 public:
  bool empty = false;
  std::wstring mediaType;
  const av::MutableCompositionTrack_t* parentTrack = nullptr;
  const av::CompositionTrackSegment_t* trackSegment = nullptr;
};

class LayerInstructionInfo : public CompositionDebugInfo {
 public:
  CompositionDebugPoints_t opacityRamp;
};

class VideoCompositionInstructionInfo : public CompositionDebugInfo {
 public:
  std::vector<std::shared_ptr<LayerInstructionInfo>> layerInstructionInfos;
  const av::VideoCompositionInstruction_t* videoCompositionInstruction = nullptr;
};

class AudioMixInputParametersInfo : public CompositionDebugInfo {
 public:
  CompositionDebugPoints_t volumeRampPoints;
};

// ---- Collecting the records ----

// What the composition debug view shows: the records of the last composition, video
// composition and audio mix it was given, and the renderer over them. Main thread only.
class CompositionDebugDescription_t {
 public:
  using TrackSegments_t = std::vector<std::vector<std::shared_ptr<CompositionTrackSegmentInfo>>>;
  using AudioInputs_t = std::vector<std::shared_ptr<AudioMixInputParametersInfo>>;
  using Instructions_t = std::vector<std::shared_ptr<VideoCompositionInstructionInfo>>;

  CompositionDebugDescription_t();
  ~CompositionDebugDescription_t();

  // Collects the records of each object given (an object not given leaves its records of
  // an earlier call as they were) and makes a new renderer over them. The view keeps the
  // objects alive while their records refer to them.
  void synchronize(std::shared_ptr<const av::MutableComposition_t> composition,
                   std::shared_ptr<const av::VideoComposition_t> videoComposition,
                   std::shared_ptr<const av::AudioMix_t> audioMix);

  const std::optional<TrackSegments_t>& compositionTrackSegmentsInfos() const { return mCompositionTrackSegmentsInfos; }
  const std::optional<AudioInputs_t>& audioMixInputParametersInfos() const { return mAudioMixInputParametersInfos; }
  const std::optional<Instructions_t>& videoCompositionInstructionInfos() const {
    return mVideoCompositionInstructionInfos;
  }
  // The length the ramps reach: at least one second.
  av::Time_t duration() const { return mDuration; }
  const std::shared_ptr<CompositionDebugRenderer>& renderer() const { return mRenderer; }

 private:
  std::optional<TrackSegments_t> mCompositionTrackSegmentsInfos;
  std::optional<AudioInputs_t> mAudioMixInputParametersInfos;
  std::optional<Instructions_t> mVideoCompositionInstructionInfos;
  av::Time_t mDuration;
  std::shared_ptr<CompositionDebugRenderer> mRenderer;
  std::shared_ptr<const av::MutableComposition_t> mComposition;
  std::shared_ptr<const av::VideoComposition_t> mVideoComposition;
  std::shared_ptr<const av::AudioMix_t> mAudioMix;
};
