// A call of the web map page on its bridge: the callback's name, a line break, and its
// arguments as the page sends them (a JSON array text). A taken call names one of the eight
// callbacks with arguments of the right kinds and finite degrees in range; anything else is
// refused and reaches nothing. Never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CW_MapBridge.h"
#include "TLX_FuzzSupport.h"

namespace fuzz_map_bridge {

// Counts what reaches the controller and checks what it is given.
class Target_t : public cw::MapBridgeTargetIntf_t {
 public:
  int calls = 0;
  void writeToLog(const std::string& value) override {
    ++calls;
    tlx::fuzz::Check(value.size() <= cw::kMaxMapBridgeTextBytes, "a bounded log text");
  }
  void dragStarted() override { ++calls; }
  void dragEnded() override { ++calls; }
  std::optional<std::pair<double, double>> positionChangedToLat(double lat, double lon) override {
    Degrees(lat, lon);
    return std::pair<double, double>{lat, lon};
  }
  void markerPositionChangedToLat(double lat, double lon) override { Degrees(lat, lon); }
  void mapDidInitialize() override { ++calls; }
  void setMarkerDraggable(bool) override { ++calls; }
  void mapTypeChanged(const std::string& type) override {
    ++calls;
    tlx::fuzz::Check(type.size() <= cw::kMaxMapBridgeTextBytes, "a bounded map type");
  }

 private:
  void Degrees(double lat, double lon) {
    ++calls;
    tlx::fuzz::Check(std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180,
                     "finite degrees in range");
  }
};

}  // namespace fuzz_map_bridge

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<char const*>(data), size);
  const size_t cut = bytes.find('\n');
  const std::string name(bytes.substr(0, cut));
  const std::string arguments(cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1));
  fuzz_map_bridge::Target_t target;
  const std::optional<cw::MapBridgeCall_t> call = cw::DecodeMapBridgeCall(name, arguments);
  const std::string answer = cw::DispatchMapBridgeCall(target, name, arguments);
  tlx::fuzz::Check(target.calls == (call ? 1 : 0), "a taken call reaches the controller once, a refused one never");
  if (call) {
    bool known = false;
    for (const std::string& known_name : cw::MapCallbackNames()) known = known || known_name == name;
    tlx::fuzz::Check(known, "only the eight callbacks are taken");
  }
  if (call && call->callback == cw::MapCallback_t::kGetClosestPositionOnTrack) {
    tlx::fuzz::Check(!answer.empty() && answer.front() == '[', "the closest position answers an array");
  }
  return 0;
}
