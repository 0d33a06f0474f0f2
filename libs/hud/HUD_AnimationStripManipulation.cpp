#include "HUD_AnimationStripManipulation.h"

#include <json/value.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "GRAPHICS_RenderIntf.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_animationstripmanipulation {

const wchar_t* const cAnimationStrip = L"animationStrip";

// Truncates toward zero into 32 bits; values beyond the range (a near-zero frame rate
// gives a period of years) are held at its ends.
int32_t TruncatedInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace hud_animationstripmanipulation

AnimationStripManipulation_t::AnimationStripManipulation_t(const Json::Value& json, std::wostream& errors)
    : Manipulation_t(json, errors) {
  mMinFramesPerSecond = DoubleValue("minFramesPerSecond", json, 1.0, errors);
  mMaxFramesPerSecond = DoubleValue("maxFramesPerSecond", json, 1.0, errors);
  mNumberOfFrames = UInt32Value("numberOfFrames", json, 1, errors);
  mFrameRect = GfxRectValue("frameRect", json, base::graphics::Rect_t(), errors);
}

AnimationStripManipulation_t::~AnimationStripManipulation_t() = default;

std::unique_ptr<Manipulation_t> AnimationStripManipulation_t::Clone() const {
  return std::make_unique<AnimationStripManipulation_t>(*this);
}

const std::set<std::wstring>& AnimationStripManipulation_t::SupportedManipulationTypes() {
  static const std::set<std::wstring> types{hud_animationstripmanipulation::cAnimationStrip};
  return types;
}

void AnimationStripManipulation_t::Manipulate(graphics::RenderIntf_t& renderer,
                                              std::shared_ptr<DrawingModifiersIntf_t>,
                                              const base::graphics::Rect_t&, const ValueData_t& value,
                                              const ValueDataMap_t& values) const {
  using namespace hud_animationstripmanipulation;
  ValueData_t ranged = value;
  if (mMinimumValue) ranged.minimum = mMinimumValue.value();
  if (mMaximumValue) ranged.maximum = mMaximumValue.value();
  const double p = ranged.PercentageValue(mWrapValue);

  const auto movieTime = values.find(ValueDataType_t::movieTime);
  if (movieTime != values.end() && movieTime->second.value) {
    const double t = movieTime->second.value.value();
    if (t < 0.001) {
      // The start of the movie: the animation starts again.
      mFrameIndex = 0;
      mLastStepTime = 0.0;
    } else {
      const double rate = mMinFramesPerSecond + (mMaxFramesPerSecond - mMinFramesPerSecond) * p;
      const double period = 1.0 / rate;
      const double dt = t - mLastStepTime;
      if (std::fabs(dt) >= period) {
        // Whole milliseconds, as 64-bit so that no quotient of 32-bit ends overflows.
        const int64_t m = TruncatedInt32(dt * 1000.0);
        int64_t q = TruncatedInt32(period * 1000.0);
        // Rates above 1000 frames per second have a period below one millisecond: they
        // step once per elapsed millisecond rather than divide by zero.
        if (q == 0) q = 1;
        const int64_t stepped = static_cast<int64_t>(mFrameIndex) + m / q;
        if (mNumberOfFrames == 0) {
          // No frames to wrap into: the strip stays at its first frame.
          mFrameIndex = 0;
        } else {
          const int64_t n = mNumberOfFrames;
          int64_t index = stepped % n;
          if (index < 0) index += n;  // back from the end: -1 is the last frame
          mFrameIndex = static_cast<int32_t>(index);
        }
        // What did not make a whole step is carried over to the next draw.
        mLastStepTime = t - static_cast<double>(m % q) / 1000.0;
      }
    }
  }

  const double shift = static_cast<double>(mFrameIndex) * mFrameRect.width;
  renderer.TranslateContext(static_cast<float>(-shift), 0.0f);
  renderer.SetClip(base::graphics::Rect_t(mFrameRect.x + shift, mFrameRect.y, mFrameRect.width, mFrameRect.height));
}

void AnimationStripManipulation_t::UpdateForFramePositionChange(double dx, double dy) {
  mFrameRect.x += dx;
  mFrameRect.y += dy;
}

Manipulation_t::Keys_t AnimationStripManipulation_t::SupportedKeys() const {
  Keys_t keys = Manipulation_t::SupportedKeys();
  keys.insert({"type", "minFramesPerSecond", "maxFramesPerSecond", "numberOfFrames", "frameRect"});
  return keys;
}

std::unique_ptr<Json::Value> AnimationStripManipulation_t::JsonRepresentation() const {
  std::unique_ptr<Json::Value> json = Manipulation_t::JsonRepresentation();
  if (!json) json = std::make_unique<Json::Value>(Json::objectValue);
  Json::Value& object = *json;
  object["type"] = "animationStrip";
  object["minFramesPerSecond"] = mMinFramesPerSecond;
  object["maxFramesPerSecond"] = mMaxFramesPerSecond;
  object["numberOfFrames"] = Json::UInt(mNumberOfFrames);
  object["frameRect"] = ValueFromGfxRect(mFrameRect);
  return json;
}

}  // namespace hud
