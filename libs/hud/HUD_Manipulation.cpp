/*
 * Reads the settings that manipulations share from a JSON object, writes them back, and picks the
 * concrete class for an object by its "type". The transform, clip and animation strip classes are
 * asked in turn whether they support that type, and the same object then goes to the constructor
 * of the first that does. The virtual methods here are neutral defaults: the component stays
 * visible and no bitmap is changed.
 */
#include "HUD_Manipulation.h"

#include <json/value.h>

#include <ostream>

#include "BASE_Utf.h"
#include "HUD_AnimationStripManipulation.h"
#include "HUD_ClipManipulation.h"
#include "HUD_JsonValue.h"
#include "HUD_TransformManipulation.h"

namespace hud {

namespace hud_manipulation {

const std::string cMoveDirectionKey = "moveDirection";
const std::string cMinValueKey = "minValue";
const std::string cMaxValueKey = "maxValue";
const std::string cWrapValueKey = "wrapValue";

// The object test comes first because jsoncpp's find accepts only objects and null. A key whose
// value is null still counts as present.
bool HasMember(const Json::Value& json, const std::string& key) {
  return json.isObject() && json.find(key.data(), key.data() + key.size()) != nullptr;
}

}  // namespace hud_manipulation

Manipulation_t::Manipulation_t(const Json::Value& json, std::wostream& errors) {
  using namespace hud_manipulation;
  mMoveDirection = MoveDirectionFromString(WStringValue(cMoveDirectionKey, json, L"", errors), errors);
  // An absent limit stays unset rather than becoming 0, so RangedValue can tell "no limit given"
  // from a limit of 0.
  if (HasMember(json, cMinValueKey)) mMinimumValue = DoubleValue(cMinValueKey, json, 0.0, errors);
  if (HasMember(json, cMaxValueKey)) mMaximumValue = DoubleValue(cMaxValueKey, json, 0.0, errors);
  mWrapValue = BoolValue(cWrapValueKey, json, false, errors);
}

Manipulation_t::~Manipulation_t() = default;

Manipulation_t::Keys_t Manipulation_t::SupportedKeys() const {
  using namespace hud_manipulation;
  // "type" is not in this set, since MakeManipulation reads it and the constructor above does not.
  return {cMoveDirectionKey, cMinValueKey, cMaxValueKey, cWrapValueKey};
}

bool Manipulation_t::IsVisiblePostManipulation(const base::graphics::Rect_t&, const ValueData_t&,
                                               const ValueDataMap_t&) const {
  return true;
}

bool Manipulation_t::ShouldDrawManipulatedBitmap(const ValueData_t&, const ValueDataMap_t&) const { return false; }

void Manipulation_t::ManipulateBitmap(graphics::BitmapPixelLockIntf_t&, const ValueData_t&,
                                      const ValueDataMap_t&) const {}

std::unique_ptr<Json::Value> Manipulation_t::JsonRepresentation() const {
  using namespace hud_manipulation;
  auto json = std::make_unique<Json::Value>(Json::objectValue);
  // minToMax is left out because reading a missing key gives it back.
  if (mMoveDirection == MoveDirection_t::maxToMin) {
    (*json)[cMoveDirectionKey] = base::string::ToUtf8(StringFromMoveDirection(mMoveDirection));
  }
  // Tests whether a limit is set, not its number, so a limit of 0 is written too.
  if (mMinimumValue) (*json)[cMinValueKey] = mMinimumValue.value();
  if (mMaximumValue) (*json)[cMaxValueKey] = mMaximumValue.value();
  if (mWrapValue) (*json)[cWrapValueKey] = true;
  return json;
}

Manipulation_t::MoveDirection_t Manipulation_t::MoveDirectionFromString(const std::wstring& text,
                                                                        std::wostream& errors) {
  if (text == L"maxToMin") return MoveDirection_t::maxToMin;
  // The empty text passes without a line because the constructor hands it over when the key is
  // missing.
  if (!text.empty() && text != L"minToMax") errors << L"Invalid move direction specified: '" << text << L"'\n";
  return MoveDirection_t::minToMax;
}

std::wstring Manipulation_t::StringFromMoveDirection(MoveDirection_t direction) {
  switch (direction) {
    case MoveDirection_t::minToMax:
      return L"minToMax";
    case MoveDirection_t::maxToMin:
      return L"maxToMin";
  }
  return std::wstring();
}

ValueData_t Manipulation_t::RangedValue(const ValueData_t& value) const {
  // Each limit is replaced on its own and the value is not clamped: 50 in 0 to 200 with only a
  // minimum of 20 set becomes 50 in 20 to 200. Other fields keep their defaults.
  ValueData_t ranged;
  ranged.value = value.value;
  ranged.minimum = mMinimumValue ? mMinimumValue.value() : value.minimum;
  ranged.maximum = mMaximumValue ? mMaximumValue.value() : value.maximum;
  return ranged;
}

std::unique_ptr<Manipulation_t> MakeManipulation(const Json::Value& json, std::wostream& errors) {
  // JSON that is not an object ends here as well.
  if (!hud_manipulation::HasMember(json, "type")) {
    errors << L"Manipulations require the key \"type\"\n";
    return nullptr;
  }
  const std::wstring type = WStringValue("type", json, L"", errors);
  if (TransformManipulation_t::SupportedManipulationTypes().count(type) != 0) {
    return std::make_unique<TransformManipulation_t>(json, errors);
  }
  if (ClipManipulation_t::SupportedManipulationTypes().count(type) != 0) {
    return std::make_unique<ClipManipulation_t>(json, errors);
  }
  if (AnimationStripManipulation_t::SupportedManipulationTypes().count(type) != 0) {
    return std::make_unique<AnimationStripManipulation_t>(json, errors);
  }
  errors << L"Could not make manipulation of type \"" << type << L"\"\n";
  return nullptr;
}

}  // namespace hud
