// How the pictures of a composition's video tracks are combined over a stretch of time:
// an instruction covers a time range and lists layer instructions, the first the top layer.
// A layer instruction names a composition track and says, as plain data, how its picture
// is placed (a transform set at a time, or ramped linearly between two transforms over a
// range) and how opaque it is (likewise). The renderer reads these; nothing here draws.
#pragma once

#include <cstdint>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CG_AffineTransform.h"
#include "CG_Geometry.h"

namespace av {

struct TransformRamp_t {
  cg::AffineTransform_t start;
  cg::AffineTransform_t end;
  TimeRange_t timeRange = gcTimeRangeInvalid;
};

struct OpacityRamp_t {
  float start = 1.0f;
  float end = 1.0f;
  TimeRange_t timeRange = gcTimeRangeInvalid;
};

// A transform that holds from a time on, until the next one or a ramp.
struct TransformAtTime_t {
  cg::AffineTransform_t transform;
  Time_t time = gcTimeZero;
};

class VideoCompositionLayerInstruction_t {
 public:
  // The layer of the composition track with this identifier.
  explicit VideoCompositionLayerInstruction_t(int32_t trackID) : mTrackID(trackID) {}

  int32_t trackID() const { return mTrackID; }

  void setTransform(const cg::AffineTransform_t& transform, Time_t atTime) {
    mTransforms.push_back(TransformAtTime_t{transform, atTime});
  }
  void setTransformRamp(const cg::AffineTransform_t& start, const cg::AffineTransform_t& end, TimeRange_t range) {
    mTransformRamps.push_back(TransformRamp_t{start, end, range});
  }
  void setOpacityRamp(float start, float end, TimeRange_t range) {
    mOpacityRamps.push_back(OpacityRamp_t{start, end, range});
  }

  const std::vector<TransformAtTime_t>& transforms() const { return mTransforms; }
  const std::vector<TransformRamp_t>& transformRamps() const { return mTransformRamps; }
  const std::vector<OpacityRamp_t>& opacityRamps() const { return mOpacityRamps; }

  // The transform at a time: the last transform set or ramp starting at or before it, a
  // ramp interpolated linearly (each coefficient) inside its range and holding its end
  // after; the identity before the first.
  cg::AffineTransform_t transformAtTime(Time_t time) const;
  // The opacity at a time in the same way; 1 before the first ramp.
  float opacityAtTime(Time_t time) const;

 private:
  int32_t mTrackID;
  std::vector<TransformAtTime_t> mTransforms;
  std::vector<TransformRamp_t> mTransformRamps;
  std::vector<OpacityRamp_t> mOpacityRamps;
};

struct VideoCompositionInstruction_t {
  TimeRange_t timeRange = gcTimeRangeInvalid;
  // Top layer first.
  std::vector<VideoCompositionLayerInstruction_t> layerInstructions;
};

// How a composition's pictures are rendered: one frame every frame duration, of the render
// size, each made by the instruction whose range holds the frame's time (black where none
// does).
struct VideoComposition_t {
  Time_t frameDuration = Time_t::Make(1, 30);
  cg::Size_t renderSize;
  std::vector<VideoCompositionInstruction_t> instructions;

  // The instruction whose range holds the time, nullptr when none does.
  const VideoCompositionInstruction_t* instructionForTime(Time_t time) const;
};

// The composition drawn smaller to fit into `bounds` (its aspect kept): the render size
// scaled by one factor and rounded to whole pixels, every layer's transforms scaled onto
// that rounded size (each axis by its own factor, which differ by under a pixel). A
// composition that already fits, or empty bounds, comes back as it is.
VideoComposition_t ScaledToFit(const VideoComposition_t& composition, cg::Size_t bounds);

}  // namespace av
