// The script bridge between the web map page and the map controller, as data: the page's
// calls on its "console" object (a callback name with its arguments as a JSON array text)
// decoded into the controller's operations, and the arguments of the program's commands
// to the page written as JSON. The page is outside data: a call is taken only when it
// names one of the eight callbacks with exactly the arguments of the right kinds.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cw {

// The callbacks the page may call, by their names on the page.
enum class MapCallback_t {
  kLog,                        // "log": one value of any kind
  kDragStart,                  // "DragStartHandler": none
  kDragEnd,                    // "DragEndHandler": none
  kGetClosestPositionOnTrack,  // "GetClosestPositionOnTrack": latitude, longitude (degrees)
  kMarkerPositionChanged,      // "MarkerPositionChanged": latitude, longitude (degrees)
  kMapDidInitialize,           // "MapDidInitialize": none
  kSetMarkerDraggable,         // "setMarkerDraggable": one boolean
  kMapTypeChanged,             // "MapTypeChanged": one text
};

// The eight names, in the order of MapCallback_t.
const std::vector<std::string>& MapCallbackNames();

struct MapBridgeCall_t {
  MapCallback_t callback = MapCallback_t::kLog;
  // "log": the value (a text as it is, anything else as its JSON); "MapTypeChanged": the
  // type.
  std::string text;
  // Finite degrees, the latitude within ±90 and the longitude within ±180.
  double latitude = 0;
  double longitude = 0;
  bool flag = false;
};

// Longest arguments text taken, and longest text of "log" and "MapTypeChanged".
inline constexpr size_t kMaxMapBridgeArgumentsBytes = 64 * 1024;
inline constexpr size_t kMaxMapBridgeTextBytes = 4096;

// The call, or nothing when it is refused: another name, arguments that are no JSON array,
// too few or too many of them, a wrong kind, degrees out of range, an overlong text.
std::optional<MapBridgeCall_t> DecodeMapBridgeCall(const std::string& name, const std::string& argumentsJson);

// What the page's calls reach (the map controller).
class MapBridgeTargetIntf_t {
 public:
  virtual ~MapBridgeTargetIntf_t();
  virtual void writeToLog(const std::string& value) = 0;
  virtual void dragStarted() = 0;
  virtual void dragEnded() = 0;
  // The closest track position as latitude and longitude in degrees, or nothing.
  virtual std::optional<std::pair<double, double>> positionChangedToLat(double latitude, double longitude) = 0;
  virtual void markerPositionChangedToLat(double latitude, double longitude) = 0;
  virtual void mapDidInitialize() = 0;
  virtual void setMarkerDraggable(bool draggable) = 0;
  virtual void mapTypeChanged(const std::string& type) = 0;
};

// Decodes the call and runs it on the target. Returns the answer for the page as JSON:
// for "GetClosestPositionOnTrack" "[latitude,longitude]" or "[]", else empty (also for a
// refused call, which runs nothing).
std::string DispatchMapBridgeCall(MapBridgeTargetIntf_t& target, const std::string& name,
                                  const std::string& argumentsJson);

// One argument of a command to the page: a text, a number or a boolean.
using MapCommandArgument_t = std::variant<std::wstring, double, bool>;
// The arguments as a JSON array text (numbers with all their digits; a number that is not
// finite as null).
std::string EncodeMapCommandArguments(const std::vector<MapCommandArgument_t>& arguments);

}  // namespace cw
