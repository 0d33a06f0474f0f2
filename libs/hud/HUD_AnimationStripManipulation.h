// The manipulation that shows one frame of a horizontal strip of equally wide animation
// frames (a spinning wheel, a beating heart): the shown frame advances with the movie time
// at a rate between two frame rates that the component's value chooses.
//
// It keeps the shown frame and the time of its last step between draws, so one object
// expects the draws of its component in movie-time order from one thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "HUD_Manipulation.h"

namespace hud {

class AnimationStripManipulation_t : public Manipulation_t {
 public:
  // Reads the base keys, then "minFramesPerSecond", "maxFramesPerSecond" (1 when absent),
  // "numberOfFrames" (1 when absent) and "frameRect".
  AnimationStripManipulation_t(const Json::Value& json, std::wostream& errors);
  AnimationStripManipulation_t(const AnimationStripManipulation_t&) = default;
  AnimationStripManipulation_t& operator=(const AnimationStripManipulation_t&) = default;
  ~AnimationStripManipulation_t() override;

  std::unique_ptr<Manipulation_t> Clone() const override;

  // {"animationStrip"}.
  static const std::set<std::wstring>& SupportedManipulationTypes();

  // Steps the frame index by the whole frame periods elapsed since the last step (the
  // movie time comes from the value map's movie-time entry; without it nothing moves),
  // then shifts the strip so that the frame rectangle shows that frame and clips to it.
  void Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t> modifiers,
                  const base::graphics::Rect_t& frame, const ValueData_t& value,
                  const ValueDataMap_t& values) const override;
  void UpdateForFramePositionChange(double dx, double dy) override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;

  int32_t FrameIndex() const { return mFrameIndex; }
  double LastStepTime() const { return mLastStepTime; }
  const base::graphics::Rect_t& FrameRect() const { return mFrameRect; }

 private:
  double mMinFramesPerSecond = 1.0;
  double mMaxFramesPerSecond = 1.0;
  uint32_t mNumberOfFrames = 1;
  base::graphics::Rect_t mFrameRect;
  // Drawing state, not part of the gauge file.
  mutable int32_t mFrameIndex = 0;
  mutable double mLastStepTime = 0.0;
};

}  // namespace hud
