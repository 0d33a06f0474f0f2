// Answers of the sharing service as the client's tests use them, shared with the seeds of
// the answer readers' fuzz targets.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hud::test {

// (name, body) of search answers with status 200; the last one holds an item that cannot
// be read.
inline std::vector<std::pair<std::string, std::string>> SampleSearchAnswers() {
  return {
      {"empty.json", "[]"},
      {"object.json", "{}"},
      {"sorted.json", R"([{"id": 7, "name": "first"}, {"id": 12, "name": "twelve"}, {"id": 7, "name": "second"}])"},
      {"full.json", R"([{"id": 4000000000, "overlayId": "G-1", "owner": "J\u00fcrgen", "rendererVersion": 3,
        "payload": "https://x/data.zip", "name": "Speedo", "description": "d", "thumbnail": "t.png",
        "tags": ["a", null, "", "b"], "size": "medium", "valueTypes": ["speed", "no such kind", 5, "speed"],
        "hasGraph": true, "hasTrack": false, "hasLogo": true, "activity": "Running"}])"},
      {"bad-item.json", R"([{"id": "x"}])"},
  };
}

// (name, body) of bundle-address answers with status 200.
inline std::vector<std::pair<std::string, std::string>> SamplePayloadAnswers() {
  return {
      {"payload.json", R"({"payload": "https://host/b.zip"})"},
      {"empty.json", R"({"payload": ""})"},
      {"number.json", R"({"payload": 5})"},
      {"array.json", R"(["payload"])"},
  };
}

}  // namespace hud::test
