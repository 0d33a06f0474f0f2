/*
 * Turns a composition, its audio mix and its video composition into lists of titled time ranges
 * and (seconds, value) points, and gives these to a renderer that can draw them on one time axis.
 * synchronize does the walk; the helpers before it make the titles and the volume and opacity
 * lines. A null argument skips its part, so the list from an earlier call stays and goes to the
 * new renderer too. The composition has to be handled first, because the volume lines run to the
 * duration it sets.
 */
#include "CW_CompositionDebugInfo.h"

#include <algorithm>
#include <cstdio>

#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "BASE_Utf.h"
#include "CW_CompositionDebugRenderer.h"
#include "BASE_Number.h"

namespace cw_composition_debug_info {

// A time that is not numeric, such as an invalid or indefinite one, counts as 0, so no title or
// point is worked out from it.
double Seconds(av::Time_t time) { return time.IsNumeric() ? av::GetSeconds(time) : 0; }

// The last component of a path.
std::string LastPathComponent(const std::string& path) {
  // Trailing slashes go first, or the name would come out empty: "/media/a.mov/" gives "a.mov".
  // The size test keeps back() off an empty string.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// `%1.1f - %1.1f: "name" ` followed by the track's kind and number.
std::wstring SegmentTitle(const av::TimeRange_t& range, const std::string& name, av::MediaType_t type,
                          int32_t trackID) {
  // The name is appended and not passed through the format, so a percent sign in a file name does
  // no harm. A video segment of track 1 from 1.5 s lasting 2 s reads: 1.5 - 3.5: "a.mov" (v-1).
  std::string title =
      base::number::FormatC("%1.1f - %1.1f: \"", Seconds(range.start), Seconds(av::GetEnd(range))) + name + "\" ";
  char tail[64];
  if (type == av::MediaType_t::video) {
    std::snprintf(tail, sizeof tail, "(v-%i)", static_cast<int>(trackID));
  } else if (type == av::MediaType_t::audio) {
    std::snprintf(tail, sizeof tail, "(a-%i)", static_cast<int>(trackID));
  } else {
    std::snprintf(tail, sizeof tail, "('%s'-%i)", av::MediaTypeText(type), static_cast<int>(trackID));
  }
  return base::string::FromUtf8(title + tail);
}

std::wstring Number(int32_t value) { return std::to_wstring(value); }

// The volume line of an input: from time 0 at volume 1 through each ramp (a set volume is
// a ramp of no length), held at the last volume to `duration`.
CompositionDebugPoints_t VolumePoints(const av::AudioMixInputParameters_t& input, av::Time_t duration) {
  // With a duration of 10 s, one ramp from 2 to 4 s falling from 1 to 0.2 gives (0, 1), (2, 1),
  // (2, 1), (4, 0.2), (10, 0.2).
  CompositionDebugPoints_t points;
  av::Time_t time = av::gcTimeZero;
  double lastEnd = 1.0;
  for (const av::VolumeRamp_t& ramp : input.volumeRamps()) {
    const av::Time_t end = av::GetEnd(ramp.timeRange);
    // Ramps without numeric times are passed over, since Seconds would put them at 0. So is a ramp
    // that ends before the last kept one, which would make the line run backwards.
    if (!ramp.timeRange.start.IsNumeric() || !end.IsNumeric() || av::Compare(end, time) < 0) continue;
    const double start = Seconds(ramp.timeRange.start);
    if (av::Compare(time, av::gcTimeZero) == 0 && av::Compare(ramp.timeRange.start, av::gcTimeZero) > 0) {
      points.push_back({0, 1});
      points.push_back({start, 1});
    }
    points.push_back({start, ramp.startVolume});
    points.push_back({Seconds(end), ramp.endVolume});
    time = end;
    lastEnd = ramp.endVolume;
  }
  // A last ramp that reaches or passes the duration gets no closing point, and its end is not
  // clipped.
  if (av::Compare(time, duration) < 0) points.push_back({Seconds(duration), lastEnd});
  return points;
}

// The opacity line of a layer: each ramp's end, and the first ramp's start when it starts
// after time 0.
CompositionDebugPoints_t OpacityPoints(const av::VideoCompositionLayerInstruction_t& layer) {
  // Sorts a local copy, because the loop below drops a ramp that ends before its predecessor and
  // so relies on time order. The stable sort keeps ramps with equal starts in their given order.
  std::vector<av::OpacityRamp_t> ramps = layer.opacityRamps();
  std::stable_sort(ramps.begin(), ramps.end(), [](const av::OpacityRamp_t& a, const av::OpacityRamp_t& b) {
    return av::Compare(a.timeRange.start, b.timeRange.start) < 0;
  });
  CompositionDebugPoints_t points;
  av::Time_t time = av::gcTimeZero;
  for (const av::OpacityRamp_t& ramp : ramps) {
    const av::Time_t end = av::GetEnd(ramp.timeRange);
    if (!ramp.timeRange.start.IsNumeric() || !end.IsNumeric() || av::Compare(end, time) < 0) continue;
    if (av::Compare(time, av::gcTimeZero) == 0 && av::Compare(ramp.timeRange.start, av::gcTimeZero) > 0) {
      points.push_back({Seconds(ramp.timeRange.start), ramp.start});
    }
    // Ramps from 2 to 3 s (1 to 0) and 3 to 4 s (0 to 1) give (2, 1), (3, 0), (4, 1).
    points.push_back({Seconds(end), ramp.end});
    time = end;
  }
  return points;
}

}  // namespace cw_composition_debug_info

namespace ccdi = cw_composition_debug_info;

CompositionDebugDescription_t::CompositionDebugDescription_t() : mDuration(av::Time_t::Make(1, 1)) {}
CompositionDebugDescription_t::~CompositionDebugDescription_t() = default;

void CompositionDebugDescription_t::synchronize(std::shared_ptr<const av::MutableComposition_t> composition,
                                                std::shared_ptr<const av::VideoComposition_t> videoComposition,
                                                std::shared_ptr<const av::AudioMix_t> audioMix) {
  // Starting again from one second lets the duration shrink with a shorter composition, yet never
  // to zero: 0.4 s gives 1 s, 12 s gives 12 s.
  mDuration = av::Time_t::Make(1, 1);
  // The renderer's axis: at least the duration of the composition given now.
  const av::Time_t compositionDuration = composition ? composition->duration() : av::gcTimeZero;
  if (composition) {
    TrackSegments_t tracks;
    for (const auto& track : composition->tracks()) {
      std::vector<std::shared_ptr<CompositionTrackSegmentInfo>> segments;
      for (const av::CompositionTrackSegment_t& segment : track->segments()) {
        auto info = std::make_shared<CompositionTrackSegmentInfo>();
        // The target range is the segment's place on the composition's timeline, not the range
        // within its source file.
        info->timeRange = segment.timeMapping.target;
        info->empty = segment.isEmpty();
        info->mediaType = base::string::FromUtf8(av::MediaTypeText(track->mediaType()));
        // This pointer and the next own nothing; they refer into the composition, which
        // mComposition holds from the end of this block.
        info->parentTrack = track.get();
        info->trackSegment = &segment;
        // An empty segment, a gap in the track, stays in the list with its range but gets no title
        // or track number.
        if (!info->empty) {
          info->title = ccdi::SegmentTitle(info->timeRange, ccdi::LastPathComponent(segment.source.path),
                                           track->mediaType(), track->trackID());
          info->trackID = track->trackID();
        }
        segments.push_back(std::move(info));
      }
      tracks.push_back(std::move(segments));
    }
    // Replaced before mComposition, so that this list does not point into an earlier composition
    // already let go.
    mCompositionTrackSegmentsInfos = std::move(tracks);
    mDuration = av::Maximum(mDuration, composition->duration());
    mComposition = std::move(composition);
  }
  if (audioMix) {
    AudioInputs_t inputs;
    for (const auto& parameters : audioMix->inputParameters) {
      if (!parameters) continue;
      auto info = std::make_shared<AudioMixInputParametersInfo>();
      info->volumeRampPoints = ccdi::VolumePoints(*parameters, mDuration);
      info->title = ccdi::Number(parameters->trackID());
      info->trackID = parameters->trackID();
      inputs.push_back(std::move(info));
    }
    mAudioMixInputParametersInfos = std::move(inputs);
    mAudioMix = std::move(audioMix);
  }
  if (videoComposition) {
    // Every instruction of our video compositions is of the standard kind.
    Instructions_t instructions;
    for (const av::VideoCompositionInstruction_t& instruction : videoComposition->instructions) {
      auto info = std::make_shared<VideoCompositionInstructionInfo>();
      info->timeRange = instruction.timeRange;
      info->videoCompositionInstruction = &instruction;
      for (const av::VideoCompositionLayerInstruction_t& layer : instruction.layerInstructions) {
        auto layerInfo = std::make_shared<LayerInstructionInfo>();
        // A layer takes the time range of the instruction it belongs to.
        layerInfo->timeRange = instruction.timeRange;
        layerInfo->opacityRamp = ccdi::OpacityPoints(layer);
        layerInfo->title = ccdi::Number(layer.trackID());
        layerInfo->trackID = layer.trackID();
        info->layerInstructionInfos.push_back(std::move(layerInfo));
      }
      instructions.push_back(std::move(info));
    }
    mVideoCompositionInstructionInfos = std::move(instructions);
    mVideoComposition = std::move(videoComposition);
  }
  // Built anew on every call, even with three null arguments. The duration was read at the top
  // because composition has been moved from by now.
  mRenderer = std::make_shared<CompositionDebugRenderer>(mCompositionTrackSegmentsInfos, mAudioMixInputParametersInfos,
                                                          mVideoCompositionInstructionInfos,
                                                          av::Maximum(mDuration, compositionDuration));
}
