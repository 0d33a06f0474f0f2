/*
 * Turns the map page's calls into calls on a MapBridgeTargetIntf_t, and program values into JSON
 * for the page. A call passes through DecodeMapBridgeCall, which looks up the name, parses the
 * arguments under strict limits and checks their count and kinds; DispatchMapBridgeCall reaches
 * the target only with a call that passed all of this. The enum, the name list and the count table
 * share one order, and the position in it links them. No state is kept between calls.
 */
#include "CW_MapBridge.h"

#include <json/json.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "BASE_Utf.h"

namespace cw {
namespace cw_map_bridge {

// False covers overlong text, malformed JSON and a valid value that is not an array. The size is
// tested before parsing, so an overlong text costs no parsing work.
bool ReadArray(const std::string& text, Json::Value& out) {
  if (text.size() > kMaxMapBridgeArgumentsBytes) return false;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowSpecialFloats"] = false;
  builder["strictRoot"] = true;
  // Refuses anything but white space after the array, such as a second array in "[1][2]".
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = true;
  builder["stackLimit"] = 64;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) return false;
  } catch (const std::exception&) {
    // The reader throws past its nesting limit.
    return false;
  }
  return out.isArray();
}

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  // Seventeen significant digits are enough for a double to be read back as the same value.
  builder["precision"] = 17;
  return Json::writeString(builder, value);
}

// The limits themselves are accepted: a latitude of 90 passes, 90.5 is refused. On false the call
// may already hold the refused numbers, so the caller must drop it.
bool ReadDegrees(const Json::Value& args, MapBridgeCall_t& call) {
  if (!args[0].isNumeric() || !args[1].isNumeric()) return false;
  call.latitude = args[0].asDouble();
  call.longitude = args[1].asDouble();
  return std::isfinite(call.latitude) && std::isfinite(call.longitude) && std::fabs(call.latitude) <= 90.0 &&
         std::fabs(call.longitude) <= 180.0;
}

// Arguments the callbacks take, in the order of MapCallback_t.
constexpr unsigned kArgumentCounts[] = {1, 0, 0, 2, 2, 0, 1, 1};

}  // namespace cw_map_bridge

MapBridgeTargetIntf_t::~MapBridgeTargetIntf_t() = default;

const std::vector<std::string>& MapCallbackNames() {
  static const std::vector<std::string> names{"log",
                                              "DragStartHandler",
                                              "DragEndHandler",
                                              "GetClosestPositionOnTrack",
                                              "MarkerPositionChanged",
                                              "MapDidInitialize",
                                              "setMarkerDraggable",
                                              "MapTypeChanged"};
  return names;
}

std::optional<MapBridgeCall_t> DecodeMapBridgeCall(const std::string& name, const std::string& argumentsJson) {
  namespace m = cw_map_bridge;
  const std::vector<std::string>& names = MapCallbackNames();
  // The position found is also the enum value: "DragEndHandler" stops at 2, whose argument count
  // is 0, so only an empty array is accepted with it.
  size_t index = 0;
  while (index < names.size() && names[index] != name) ++index;
  if (index == names.size()) return std::nullopt;
  Json::Value args;
  if (!m::ReadArray(argumentsJson, args) || args.size() != m::kArgumentCounts[index]) return std::nullopt;
  MapBridgeCall_t call;
  call.callback = static_cast<MapCallback_t>(index);
  switch (call.callback) {
    case MapCallback_t::kLog:
      // ["abc"] gives the text abc without quotes, while [{"a":1}] gives {"a":1}. The length limit
      // below applies to this result, not to the JSON received.
      call.text = args[0].isString() ? args[0].asString() : m::CompactJson(args[0]);
      if (call.text.size() > kMaxMapBridgeTextBytes) return std::nullopt;
      break;
    case MapCallback_t::kGetClosestPositionOnTrack:
    case MapCallback_t::kMarkerPositionChanged:
      if (!m::ReadDegrees(args, call)) return std::nullopt;
      break;
    case MapCallback_t::kSetMarkerDraggable:
      if (!args[0].isBool()) return std::nullopt;
      call.flag = args[0].asBool();
      break;
    case MapCallback_t::kMapTypeChanged:
      if (!args[0].isString()) return std::nullopt;
      call.text = args[0].asString();
      if (call.text.size() > kMaxMapBridgeTextBytes) return std::nullopt;
      break;
    case MapCallback_t::kDragStart:
    case MapCallback_t::kDragEnd:
    case MapCallback_t::kMapDidInitialize:
      break;
  }
  return call;
}

std::string DispatchMapBridgeCall(MapBridgeTargetIntf_t& target, const std::string& name,
                                  const std::string& argumentsJson) {
  const std::optional<MapBridgeCall_t> call = DecodeMapBridgeCall(name, argumentsJson);
  if (!call) return {};
  switch (call->callback) {
    case MapCallback_t::kLog: target.writeToLog(call->text); break;
    case MapCallback_t::kDragStart: target.dragStarted(); break;
    case MapCallback_t::kDragEnd: target.dragEnded(); break;
    case MapCallback_t::kGetClosestPositionOnTrack: {
      const std::optional<std::pair<double, double>> closest = target.positionChangedToLat(call->latitude, call->longitude);
      // An empty array tells the page that no position was found, as distinct from the empty text
      // returned for a refused call.
      if (!closest) return "[]";
      return EncodeMapCommandArguments({closest->first, closest->second});
    }
    case MapCallback_t::kMarkerPositionChanged: target.markerPositionChangedToLat(call->latitude, call->longitude); break;
    case MapCallback_t::kMapDidInitialize: target.mapDidInitialize(); break;
    case MapCallback_t::kSetMarkerDraggable: target.setMarkerDraggable(call->flag); break;
    case MapCallback_t::kMapTypeChanged: target.mapTypeChanged(call->text); break;
  }
  return {};
}

std::string EncodeMapCommandArguments(const std::vector<MapCommandArgument_t>& arguments) {
  Json::Value array(Json::arrayValue);
  for (const MapCommandArgument_t& argument : arguments) {
    if (const auto* text = std::get_if<std::wstring>(&argument)) {
      array.append(Json::Value(base::string::ToUtf8(*text)));
    } else if (const auto* number = std::get_if<double>(&argument)) {
      // JSON has no infinity or NaN; null takes the number's place so that later arguments keep
      // their positions.
      array.append(std::isfinite(*number) ? Json::Value(*number) : Json::Value());
    } else {
      array.append(Json::Value(std::get<bool>(argument)));
    }
  }
  return cw_map_bridge::CompactJson(array);
}

}  // namespace cw
