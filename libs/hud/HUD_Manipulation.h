// A manipulation changes how a component is drawn according to the current value of the
// component's data: a needle turns with the speed, a marker slides along a scale, a bar is
// clipped, an opacity fades. Each component holds a list of them and runs them in order on
// the renderer before it draws (see Component_t).
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BASE_Geometry.h"
#include "BASE_Optional.h"
#include "HUD_ValueData.h"

namespace Json {
class Value;
}
namespace graphics {
class RenderIntf_t;
class BitmapPixelLockIntf_t;
}  // namespace graphics

namespace hud {

class DrawingModifiersIntf_t;

using ValueDataMap_t = std::map<ValueDataType_t, ValueData_t>;

class Manipulation_t {
 public:
  // The direction in which growing values move the component.
  enum class MoveDirection_t { minToMax = 0, maxToMin = 1 };
  using Keys_t = std::set<std::string>;

  Manipulation_t() = default;
  // Reads "moveDirection", "minValue", "maxValue" and "wrapValue"; problems become lines in
  // `errors` and the defaults stay.
  Manipulation_t(const Json::Value& json, std::wostream& errors);
  Manipulation_t(const Manipulation_t&) = default;
  Manipulation_t& operator=(const Manipulation_t&) = default;
  virtual ~Manipulation_t();

  // A new manipulation of the same kind with the same settings and state. Positions inside
  // a manipulation move with its component's frame, so a copy of a component holds copies
  // of its manipulations: moving one copy leaves the other where it was.
  virtual std::unique_ptr<Manipulation_t> Clone() const = 0;

  // Applies the manipulation to the renderer's transformation and clip and to the
  // component's drawing modifiers (empty for components without any). What it changes on
  // the renderer stays there for the rest of the component's drawing.
  virtual void Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t> modifiers,
                          const base::graphics::Rect_t& frame, const ValueData_t& value,
                          const ValueDataMap_t& values) const = 0;
  // Positions inside a manipulation are in the gauge's coordinates: they move with the
  // component's frame.
  virtual void UpdateForFramePositionChange(double dx, double dy) = 0;
  virtual Keys_t SupportedKeys() const;
  // False when the component is not to be drawn at all.
  virtual bool IsVisiblePostManipulation(const base::graphics::Rect_t& frame, const ValueData_t& value,
                                         const ValueDataMap_t& values) const;
  // True when the component is to be drawn through a bitmap that ManipulateBitmap changes.
  virtual bool ShouldDrawManipulatedBitmap(const ValueData_t& value, const ValueDataMap_t& values) const;
  virtual void ManipulateBitmap(graphics::BitmapPixelLockIntf_t& pixels, const ValueData_t& value,
                                const ValueDataMap_t& values) const;
  // A new JSON object with the keys that differ from the defaults.
  virtual std::unique_ptr<Json::Value> JsonRepresentation() const;

  // "minToMax" and the empty text give minToMax, "maxToMin" maxToMin; any other text gives
  // minToMax and a line in `errors`.
  static MoveDirection_t MoveDirectionFromString(const std::wstring& text, std::wostream& errors);
  // Empty for a number that names no direction.
  static std::wstring StringFromMoveDirection(MoveDirection_t direction);

  MoveDirection_t MoveDirection() const { return mMoveDirection; }
  const base::containers::optional<double>& MinimumValue() const { return mMinimumValue; }
  const base::containers::optional<double>& MaximumValue() const { return mMaximumValue; }
  bool WrapValue() const { return mWrapValue; }

 protected:
  // The value with this manipulation's own range in place of the value's range, where set;
  // only the fields a position in the range depends on.
  ValueData_t RangedValue(const ValueData_t& value) const;

  MoveDirection_t mMoveDirection = MoveDirection_t::minToMax;
  base::containers::optional<double> mMinimumValue;
  base::containers::optional<double> mMaximumValue;
  bool mWrapValue = false;
};

// The manipulation a gauge-file object describes, chosen by its "type"; empty, with a line
// in `errors`, when the object names no type or one no manipulation has.
std::unique_ptr<Manipulation_t> MakeManipulation(const Json::Value& json, std::wostream& errors);

}  // namespace hud
