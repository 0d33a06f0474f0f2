/*
 * Turns a pair of neighbouring clips and a kind number into the layer instructions that blend
 * them. The factory picks the class from a number or a saved dictionary, and either clip may be
 * null at the start or end of a movie. videoCompositionInstructionForTimeRange is the entry for
 * composing: it shortens the time range by a frame and asks the concrete kind for its layers
 * through the virtual transitionLayerArrayForTimeRange. The kinds build on shared helpers that
 * place a clip in the render size and then add ramps of opacity or position. Durations are limited
 * when asked for, while the user's own value is kept for saving.
 */
#include "PROJECT_TransitionInfo.h"

#include <algorithm>
#include <cmath>

#include "AV_Asset.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"

namespace project_transition_info {

// 45 % of the clip's trimmed duration, multiplied in double precision with the
// single-precision factor and rounded to single precision.
float ClipLimit(ClipInfo& clip) {
  // A 10 s clip gives 4.5 s. Since each transition takes at most 45 %, one at either end of a clip
  // still leaves about a tenth of it untouched.
  const double seconds = av::GetSeconds(clip.trimmedDuration());
  return static_cast<float>(seconds * static_cast<double>(0.45f));
}

// A clip without a video track gets ID 0 rather than a null dereference.
int32_t TrackID(const std::shared_ptr<const av::AssetTrack_t>& track) { return track ? track->trackID : 0; }

cg::AffineTransform_t ClipTransform(const ClipInfo& clip, cg::Size_t renderSize) {
  const std::shared_ptr<const av::AssetTrack_t> track = clip.videoAVTrack();
  // A clip may have no movie record; it is then placed as not rotated.
  const std::shared_ptr<RawMovieInfo> record = clip.rawMovieInfo();
  return app::TransformVideoTrack(renderSize, track.get(), record && record->movieRotated());
}

// Accepts whichever number type the property list holds, as a whole-number duration may be stored
// as an integer. A missing key or another type counts as 0.
double NumberIn(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return 0;
  if (const int64_t* i = it->second.GetInteger()) return static_cast<double>(*i);
  if (const double* r = it->second.GetReal()) return *r;
  if (const bool* b = it->second.GetBoolean()) return *b ? 1 : 0;
  return 0;
}

}  // namespace project_transition_info

namespace ptrans = project_transition_info;

AbstractTransitionInfo::AbstractTransitionInfo(const std::shared_ptr<ClipInfo>& fadeOutClip,
                                               const std::shared_ptr<ClipInfo>& fadeInClip, float duration)
    : mUserSpecifiedDuration(duration), mFadeInClip(fadeInClip), mFadeOutClip(fadeOutClip) {}

AbstractTransitionInfo::~AbstractTransitionInfo() = default;
TransitionInfo::~TransitionInfo() = default;

// Null, with a warning in the log, when the object is not one of the concrete kinds. Callers must
// check the result before asking for the type.
const TransitionInfo* AbstractTransitionInfo::concreteObj() const {
  const TransitionInfo* concrete = dynamic_cast<const TransitionInfo*>(this);
  if (!concrete) {
    win::Log(L"WARNING concreteObj -- called on TransitionInfo object that doesn't implement ConcreteTransitionInfo "
             L"protocol.");
  }
  return concrete;
}

bool AbstractTransitionInfo::hasTransition() const {
  const TransitionInfo* concrete = concreteObj();
  return concrete != nullptr && concrete->type() != 0;
}

// The user's duration cut to the limit of the shorter clip: with clips of 10 s and 4 s the limits
// are 4.5 and 1.8, so a wish of 2 s yields 1.8 s. A single clip sets the limit alone; without
// clips, or for kind 0, the result is 0.
float AbstractTransitionInfo::duration() const {
  if (!hasTransition()) return 0;
  const std::shared_ptr<ClipInfo> out = fadeOutClip();
  const std::shared_ptr<ClipInfo> in = fadeInClip();
  float limit = 0;
  if (out && in) {
    limit = std::min(ptrans::ClipLimit(*out), ptrans::ClipLimit(*in));
  } else if (out) {
    limit = ptrans::ClipLimit(*out);
  } else if (in) {
    limit = ptrans::ClipLimit(*in);
  }
  return std::min(limit, mUserSpecifiedDuration);
}

av::Time_t AbstractTransitionInfo::durationTime() const {
  return av::Time_t::MakeWithSeconds(duration(), 1000000000);
}

fnd::PlistDictionary_t AbstractTransitionInfo::serializableInfo() const {
  fnd::PlistDictionary_t d;
  // The uncut wish is saved, not duration(), so a transition shortened by a brief clip regains its
  // length when that clip grows.
  d["duration"] = fnd::PlistValue_t::Real(mUserSpecifiedDuration);
  const TransitionInfo* concrete = concreteObj();
  d["type"] = fnd::PlistValue_t::Integer(concrete ? concrete->type() : 0);
  return d;
}

av::VideoCompositionInstruction_t AbstractTransitionInfo::videoCompositionInstructionForTimeRange(
    av::TimeRange_t range, cg::Size_t renderSize) const {
  av::VideoCompositionInstruction_t instruction;
  instruction.timeRange = range;
  float frameRate = 0;
  // The outgoing clip decides the frame rate. If it exists but has no video track, the incoming
  // clip is not consulted and the rate stays 0.
  if (const std::shared_ptr<ClipInfo> out = fadeOutClip()) {
    if (auto track = out->videoAVTrack()) frameRate = track->nominalFrameRate;
  } else if (const std::shared_ptr<ClipInfo> in = fadeInClip()) {
    if (auto track = in->videoAVTrack()) frameRate = track->nominalFrameRate;
  }
  // The ramps end one frame early so that the last frame already shows their final value: at 25
  // frames per second a 1 s transition ramps over 0.96 s. With no known rate a nanosecond is taken
  // off instead, which also avoids dividing by zero.
  const av::Time_t frame = frameRate > 0 ? av::Time_t::MakeWithSeconds(1.0f / frameRate, 1000000000)
                                         : av::Time_t::Make(1, 1000000000);
  const av::TimeRange_t layerRange = av::TimeRange_t::Make(range.start, av::Subtract(range.duration, frame));
  if (auto layers = transitionLayerArrayForTimeRange(layerRange, renderSize)) {
    instruction.layerInstructions = std::move(*layers);
  }
  return instruction;
}

std::optional<std::vector<av::VideoCompositionLayerInstruction_t>>
AbstractTransitionInfo::transitionLayerArrayForTimeRange(av::TimeRange_t, cg::Size_t) const {
  // Reached when a kind does not override this method. The missing value differs from the empty
  // list of TransitionInfoNone, which is a valid answer.
  win::Log(L"Warning transitionLayerArrayForTimeRange: Cannot instatiate TransitionInfo.");
  return std::nullopt;
}

std::optional<av::VideoCompositionLayerInstruction_t> AbstractTransitionInfo::layerInstructionForClip(
    const std::shared_ptr<ClipInfo>& clip, cg::Size_t renderSize) const {
  if (!clip) return std::nullopt;
  av::VideoCompositionLayerInstruction_t layer(ptrans::TrackID(clip->videoAVTrack()));
  layer.setTransform(ptrans::ClipTransform(*clip, renderSize), av::gcTimeZero);
  return layer;
}

std::optional<std::vector<av::VideoCompositionLayerInstruction_t>>
TransitionInfoNone::transitionLayerArrayForTimeRange(av::TimeRange_t, cg::Size_t) const {
  return std::vector<av::VideoCompositionLayerInstruction_t>();
}

std::optional<std::vector<av::VideoCompositionLayerInstruction_t>>
TransitionInfoCrossFade::transitionLayerArrayForTimeRange(av::TimeRange_t range, cg::Size_t renderSize) const {
  std::vector<av::VideoCompositionLayerInstruction_t> layers;
  // The incoming layer goes first in the list and so lies above the outgoing one; the opacity
  // handling below depends on this order.
  if (auto in = layerInstructionForClip(fadeInClip(), renderSize)) {
    in->setOpacityRamp(0.0f, 1.0f, range);
    layers.push_back(std::move(*in));
  }
  if (auto out = layerInstructionForClip(fadeOutClip(), renderSize)) {
    // Under an incoming clip the outgoing one stays opaque: the incoming layer's own ramp
    // mixes the two. Fading it as well would show it at (1 - t)^2 and darken the middle of
    // every cross-fade; alone (the last transition) it fades out to the background.
    if (!fadeInClip()) out->setOpacityRamp(1.0f, 0.0f, range);
    layers.push_back(std::move(*out));
  }
  return layers;
}

std::optional<std::vector<av::VideoCompositionLayerInstruction_t>>
TransitionInfoSlide::transitionLayerArrayForTimeRange(av::TimeRange_t range, cg::Size_t renderSize) const {
  int x = 0, y = 0;
  slideDirection(x, y);
  double tx = 0, ty = 0;
  // The offset is where an incoming clip starts or, with no incoming clip, where the outgoing one
  // ends. The opposite signs keep the motion in one direction: for x = 1 and a width of 1920 the
  // incoming clip moves from +1920 to 0, a lone outgoing clip from 0 to -1920.
  if (const std::shared_ptr<ClipInfo> in = fadeInClip()) {
    tx = x * in->outputFrameSize().width;
    ty = y * in->outputFrameSize().height;
  } else if (const std::shared_ptr<ClipInfo> out = fadeOutClip()) {
    tx = -x * out->outputFrameSize().width;
    ty = -y * out->outputFrameSize().height;
  }
  return transitionLayerArrayForTimeRange(range, tx, ty, renderSize);
}

std::vector<av::VideoCompositionLayerInstruction_t> TransitionInfoSlide::transitionLayerArrayForTimeRange(
    av::TimeRange_t range, double tx, double ty, cg::Size_t renderSize) const {
  std::vector<av::VideoCompositionLayerInstruction_t> layers;
  const std::shared_ptr<ClipInfo> in = fadeInClip();
  const std::shared_ptr<ClipInfo> out = fadeOutClip();
  if (in) {
    if (auto layer = slidingLayerInstructionForClip(in, range, tx, ty, true, renderSize)) {
      layers.push_back(std::move(*layer));
    }
  }
  if (out) {
    // At the end of the movie the outgoing clip itself slides away; otherwise it stays in place
    // and fades beneath the incoming one.
    if (isLastTransition()) {
      if (auto layer = slidingLayerInstructionForClip(out, range, tx, ty, false, renderSize)) {
        layers.push_back(std::move(*layer));
      }
    } else if (auto layer = layerInstructionForClip(out, renderSize)) {
      // Frames of equal shape cover each other once the slide ends, so the outgoing clip may stop
      // at 0.3. With different shapes its edges could still show beside the incoming frame, so it
      // must reach 0. The null check on the incoming clip has to come first.
      const bool sameShape = in && app::AspectRatioOfFramesEqual(out->frameSize(), in->frameSize());
      layer->setOpacityRamp(1.0f, sameShape ? 0.3f : 0.0f, range);
      layers.push_back(std::move(*layer));
    }
  }
  return layers;
}

std::optional<av::VideoCompositionLayerInstruction_t> TransitionInfoSlide::slidingLayerInstructionForClip(
    const std::shared_ptr<ClipInfo>& clip, av::TimeRange_t range, double tx, double ty, bool slidingIn,
    cg::Size_t renderSize) const {
  if (!clip) return std::nullopt;
  const cg::AffineTransform_t placed = ptrans::ClipTransform(*clip, renderSize);
  cg::AffineTransform_t shifted = placed;
  // Added to the finished placement, the shift is in render coordinates and is not scaled or
  // turned with the clip.
  shifted.tx += tx;
  shifted.ty += ty;
  av::VideoCompositionLayerInstruction_t layer(ptrans::TrackID(clip->videoAVTrack()));
  if (slidingIn) {
    layer.setTransformRamp(shifted, placed, range);
  } else {
    layer.setTransformRamp(placed, shifted, range);
  }
  return layer;
}

TransitionInfoFactory& TransitionInfoFactory::sharedFactory() {
  static TransitionInfoFactory factory;
  return factory;
}

std::shared_ptr<AbstractTransitionInfo> TransitionInfoFactory::createWithFadeOutClip(
    const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, int type, float duration) const {
  // Also catches two null clips, which fail silently; one null clip is allowed.
  if (out == in) {
    if (out) win::Log(L"WARNING initWithFadeOutClip -- aFadeOutClip cannot equal aFadeInClip.");
    return nullptr;
  }
  // These numbers are also read from saved dictionaries, so renumbering would change the kind of
  // stored transitions.
  switch (type) {
    case 0: return std::make_shared<TransitionInfoNone>(out, in, duration);
    case 1: return std::make_shared<TransitionInfoCrossFade>(out, in, duration);
    case 2: return std::make_shared<TransitionInfoSlideLeft>(out, in, duration);
    case 3: return std::make_shared<TransitionInfoSlideRight>(out, in, duration);
    case 4: return std::make_shared<TransitionInfoSlideUp>(out, in, duration);
    case 5: return std::make_shared<TransitionInfoSlideDown>(out, in, duration);
    default: return nullptr;
  }
}

std::shared_ptr<AbstractTransitionInfo> TransitionInfoFactory::createWithFadeOutClip(
    const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in,
    const fnd::PlistDictionary_t* serializedInfo) const {
  if (!serializedInfo) return nullptr;
  // A missing "type" reads as 0 and gives TransitionInfoNone; 2.9 is cut to 2, a slide to the
  // left; 1e12 becomes -1 and yields null. The range test comes before the cast because converting
  // a double that does not fit an int is undefined.
  const double type = ptrans::NumberIn(*serializedInfo, "type");
  // An int of the stored number, as a number object gives it; values beyond int are no kind.
  const int kind = std::isfinite(type) && std::fabs(type) < 2147483647.0 ? static_cast<int>(type) : -1;
  return createWithFadeOutClip(out, in, kind, static_cast<float>(ptrans::NumberIn(*serializedInfo, "duration")));
}
