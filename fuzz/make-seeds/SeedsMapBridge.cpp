// Seeds of the map bridge: the calls the map pages make (the stub page of the map tests makes
// the same), each as the callback's name, a line break and its arguments as the page's
// bridge writes them, with a few refused ones beside them.
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t MapBridgeSeeds() {
  const std::pair<const char*, const char*> calls[] = {
      {"log", "log\n[\"stub page loaded\"]"},
      {"log-object", "log\n[{\"command\":\"SetTrack\",\"count\":2}]"},
      {"map-did-initialize", "MapDidInitialize\n[]"},
      {"drag-start", "DragStartHandler\n[]"},
      {"drag-end", "DragEndHandler\n[]"},
      {"closest", "GetClosestPositionOnTrack\n[47.3769,8.5417]"},
      {"marker", "MarkerPositionChanged\n[47.3769,8.5417]"},
      {"draggable", "setMarkerDraggable\n[true]"},
      {"map-type", "MapTypeChanged\n[\"aerial\"]"},
      {"nan", "GetClosestPositionOnTrack\n[null,8.5]"},
      {"extra", "MapDidInitialize\n[1]"},
      {"unknown", "writeToLog\n[\"x\"]"},
  };
  Seeds_t seeds;
  for (const auto& [seed, call] : calls) seeds.emplace_back(seed, BytesOf(std::string(call)));
  return seeds;
}

}  // namespace tlx::fuzz
