#include "HUD_RelativePosition.h"

#include <json/value.h>

#include "HUD_JsonValue.h"

namespace hud_relativeposition {

// One axis of a position: its offset and its reference flag.
struct Axis_t {
  double offset;
  uint32_t edge;
};

Axis_t ReadAxis(const Json::Value& position, const char* name, double defaultOffset, uint32_t minEdge,
                uint32_t midEdge, uint32_t maxEdge, std::wostream& errors) {
  // A holder that is neither an object nor null has no axis; a missing axis reads as a
  // value that is no object, so both of its fields are reported.
  const Json::Value* found = position.isObject() ? position.find(name, name + std::char_traits<char>::length(name))
                                                 : nullptr;
  const Json::Value axis = found != nullptr ? *found : Json::Value(false);
  Axis_t result{hud::GfxFloatValue("offset", axis, defaultOffset, errors), minEdge};
  const std::wstring edge = hud::WStringValue("fromEdge", axis, L"", errors);
  if (edge == L"mid") {
    result.edge = midEdge;
  } else if (edge == L"max") {
    result.edge = maxEdge;
  }
  return result;
}

Json::Value WriteAxis(double offset, uint32_t edges, uint32_t minEdge, uint32_t midEdge, uint32_t maxEdge) {
  Json::Value axis(Json::objectValue);
  axis["offset"] = offset;
  if (edges & minEdge) {
    axis["fromEdge"] = "min";
  } else if (edges & midEdge) {
    axis["fromEdge"] = "mid";
  } else if (edges & maxEdge) {
    axis["fromEdge"] = "max";
  } else {
    axis["fromEdge"] = "";
  }
  return axis;
}

}  // namespace hud_relativeposition

namespace hud {

RelativePosition_t RelativePositionValue(const std::string& key, const Json::Value& holder,
                                         const RelativePosition_t& defaultValue, std::wostream& errors) {
  const Json::Value* found = holder.isObject() ? holder.find(key.data(), key.data() + key.size()) : nullptr;
  const Json::Value position = found != nullptr ? *found : Json::Value(Json::objectValue);
  const auto x = hud_relativeposition::ReadAxis(position, "x", defaultValue.xOffset, RelativePosition_t::eLeft,
                                                RelativePosition_t::eCenterX, RelativePosition_t::eRight, errors);
  const auto y = hud_relativeposition::ReadAxis(position, "y", defaultValue.yOffset, RelativePosition_t::eTop,
                                                RelativePosition_t::eCenterY, RelativePosition_t::eBottom, errors);
  return RelativePosition_t{x.offset, y.offset, x.edge | y.edge};
}

Json::Value ValueFromRelativePosition(const RelativePosition_t& position) {
  Json::Value value(Json::objectValue);
  value["x"] = hud_relativeposition::WriteAxis(position.xOffset, position.edges, RelativePosition_t::eLeft,
                                               RelativePosition_t::eCenterX, RelativePosition_t::eRight);
  value["y"] = hud_relativeposition::WriteAxis(position.yOffset, position.edges, RelativePosition_t::eTop,
                                               RelativePosition_t::eCenterY, RelativePosition_t::eBottom);
  return value;
}

const std::set<std::string>& SupportedRelativePositionKeys() {
  static const std::set<std::string> keys{"fromEdge", "offset", "x", "y"};
  return keys;
}

}  // namespace hud
