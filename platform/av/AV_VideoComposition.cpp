/*
 * Evaluates a layer's transform and opacity at a time, finds the instruction for a time, and
 * rebuilds a composition at a smaller render size. Evaluation scans entries in the order they were
 * added, so they need not be sorted by time, and picks the latest start not after the time.
 * Scaling relies on that same tie rule when it puts a base transform ahead of a layer's own
 * entries.
 */
#include "AV_VideoComposition.h"

#include <algorithm>
#include <cmath>

namespace av {

namespace av_video_composition {

// How far the time lies through the range, held to 0..1: 3 s in a range from 2 s lasting 4 s gives
// 0.25. A zero or NaN length gives 1, so such a ramp shows its end value.
double Fraction(TimeRange_t range, Time_t time) {
  const double length = GetSeconds(range.duration);
  if (!(length > 0)) return 1;
  const double fraction = (GetSeconds(time) - GetSeconds(range.start)) / length;
  return fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}

double Mix(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace av_video_composition

cg::AffineTransform_t VideoCompositionLayerInstruction_t::transformAtTime(Time_t time) const {
  using namespace av_video_composition;
  // The latest entry starting at or before the time; with equal starts the later call wins.
  const TransformAtTime_t* set = nullptr;
  for (const TransformAtTime_t& entry : mTransforms) {
    if (Compare(entry.time, time) <= 0 && (set == nullptr || Compare(entry.time, set->time) >= 0)) set = &entry;
  }
  const TransformRamp_t* ramp = nullptr;
  for (const TransformRamp_t& entry : mTransformRamps) {
    // A ramp that is already over stays a candidate, which is how its end value holds afterwards.
    if (!entry.timeRange.IsValid() || Compare(entry.timeRange.start, time) > 0) continue;
    if (ramp == nullptr || Compare(entry.timeRange.start, ramp->timeRange.start) >= 0) ramp = &entry;
  }
  // On equal starts the ramp beats the set transform. A transform set later cuts a running ramp
  // short: one set at 3 s replaces a ramp over 2-6 s from 3 s on.
  if (ramp != nullptr && (set == nullptr || Compare(ramp->timeRange.start, set->time) >= 0)) {
    const double f = Fraction(ramp->timeRange, time);
    const cg::AffineTransform_t& a = ramp->start;
    const cg::AffineTransform_t& b = ramp->end;
    // Returns the end exactly, where a + (b - a) could differ by floating-point rounding.
    if (f >= 1) return b;
    return cg::AffineTransform_t{Mix(a.a, b.a, f), Mix(a.b, b.b, f),   Mix(a.c, b.c, f),
                                 Mix(a.d, b.d, f), Mix(a.tx, b.tx, f), Mix(a.ty, b.ty, f)};
  }
  return set != nullptr ? set->transform : cg::AffineTransform_t::Identity();
}

float VideoCompositionLayerInstruction_t::opacityAtTime(Time_t time) const {
  using namespace av_video_composition;
  const OpacityRamp_t* ramp = nullptr;
  for (const OpacityRamp_t& entry : mOpacityRamps) {
    if (!entry.timeRange.IsValid() || Compare(entry.timeRange.start, time) > 0) continue;
    if (ramp == nullptr || Compare(entry.timeRange.start, ramp->timeRange.start) >= 0) ramp = &entry;
  }
  if (ramp == nullptr) return 1.0f;
  return static_cast<float>(Mix(ramp->start, ramp->end, Fraction(ramp->timeRange, time)));
}

const VideoCompositionInstruction_t* VideoComposition_t::instructionForTime(Time_t time) const {
  // The first match wins where ranges overlap. The pointer refers into the vector and lasts only
  // until that is changed.
  for (const VideoCompositionInstruction_t& instruction : instructions) {
    if (ContainsTime(instruction.timeRange, time)) return &instruction;
  }
  return nullptr;
}

}  // namespace av

namespace av {

VideoComposition_t ScaledToFit(const VideoComposition_t& composition, cg::Size_t bounds) {
  const cg::Size_t size = composition.renderSize;
  // Written as a negated test so that NaN sizes also return the composition unchanged.
  if (!(bounds.width >= 1 && bounds.height >= 1 && size.width > 0 && size.height > 0)) return composition;
  const double scale = std::min(bounds.width / size.width, bounds.height / size.height);
  if (!(scale < 1)) return composition;
  // 1920x1080 into 500x500 has scale 0.2604, giving 500x281. The minimum of 1 keeps a very thin
  // frame from rounding to zero pixels.
  const cg::Size_t rounded{std::max(1.0, std::round(size.width * scale)), std::max(1.0, std::round(size.height * scale))};
  // Each axis by the factor that maps the render size onto the whole pixels of the smaller
  // one: a picture that filled the frame fills the smaller frame exactly, and is scaled
  // into place in one pass rather than sampled through a transform.
  const double sx = rounded.width / size.width, sy = rounded.height / size.height;
  // Scales the output of the transform: a, c and tx make up x, b, d and ty make up y.
  auto scaled = [sx, sy](const cg::AffineTransform_t& t) {
    return cg::AffineTransform_t{t.a * sx, t.b * sy, t.c * sx, t.d * sy, t.tx * sx, t.ty * sy};
  };
  VideoComposition_t result;
  result.frameDuration = composition.frameDuration;
  result.renderSize = rounded;
  for (const VideoCompositionInstruction_t& instruction : composition.instructions) {
    VideoCompositionInstruction_t copy;
    copy.timeRange = instruction.timeRange;
    for (const VideoCompositionLayerInstruction_t& layer : instruction.layerInstructions) {
      VideoCompositionLayerInstruction_t made(layer.trackID());
      // Before the layer's first transform it is drawn untransformed: scaled alone.
      const Time_t first = instruction.timeRange.IsValid() ? instruction.timeRange.start : gcTimeZero;
      // Added before the layer's own entries, so one set at the same time overrides it.
      made.setTransform(scaled(cg::AffineTransform_t::Identity()), Minimum(first, gcTimeZero));
      for (const TransformAtTime_t& entry : layer.transforms()) made.setTransform(scaled(entry.transform), entry.time);
      for (const TransformRamp_t& ramp : layer.transformRamps()) {
        made.setTransformRamp(scaled(ramp.start), scaled(ramp.end), ramp.timeRange);
      }
      // Opacity does not depend on size and is copied as it is.
      for (const OpacityRamp_t& ramp : layer.opacityRamps()) made.setOpacityRamp(ramp.start, ramp.end, ramp.timeRange);
      copy.layerInstructions.push_back(std::move(made));
    }
    result.instructions.push_back(std::move(copy));
  }
  return result;
}

}  // namespace av
