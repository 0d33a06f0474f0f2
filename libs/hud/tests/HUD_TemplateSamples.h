// Gauge and template files for the template tests, the benchmark and the fuzz seeds: a text
// gauge, a graph gauge, a classic gauge of three rows with its pictures, and template
// documents placing them, in good and in damaged shapes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "TLX_PngFixture.h"

namespace hud::test {

// A value with its unit, a caption and a bar whose colour follows the accent.
inline const char* const cTextGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 240, "height": 90},
  "components": [
    {"type": "text", "frame": {"x": 120, "y": 20, "width": 200, "height": 20}, "textValue": "SPEED",
     "fontSize": 16, "colorStyle": "autoForeground"},
    {"type": "text", "frame": {"x": 120, "y": 55, "width": 200, "height": 50}, "autoTextType": "valueAndUnit",
     "fontSize": 40, "colorStyle": "accent"}
  ]
})";

// The history of the gauge's kind with a marker on the line and the value beside it.
inline const char* const cGraphGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 400, "height": 150},
  "components": [
    {"type": "graphLine", "frame": {"x": 0, "y": 30, "width": 400, "height": 120}, "colorStyle": "accent",
     "lineWidth": 3, "bottomFillColor": {"r": 255, "g": 255, "b": 255, "a": 60},
     "lineMarkerComponent": {"type": "text", "textValue": "o", "fontSize": 14}},
    {"type": "text", "frame": {"x": 200, "y": 15, "width": 200, "height": 30}, "autoTextType": "valueAndUnit",
     "fontSize": 24}
  ]
})";

// Three rows of background, value and icon; the rows show speed, heart rate and power.
inline const char* const cClassicGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 180},
  "components": [
    {"type": "image", "frame": {"x": 0, "y": 0, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 30, "width": 200, "height": 40}, "auxiliaryType": "speed",
     "autoTextType": "valueAndUnit", "fontSize": 28},
    {"type": "image", "frame": {"x": 10, "y": 10, "width": 40, "height": 40}, "autoImageType": "icon"},
    {"type": "image", "frame": {"x": 0, "y": 60, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 90, "width": 200, "height": 40}, "auxiliaryType": "heartRate",
     "autoTextType": "valueAndUnit", "fontSize": 28},
    {"type": "image", "frame": {"x": 10, "y": 70, "width": 40, "height": 40}, "autoImageType": "icon"},
    {"type": "image", "frame": {"x": 0, "y": 120, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 150, "width": 200, "height": 40}, "auxiliaryType": "power",
     "autoTextType": "valueAndUnit", "fontSize": 28},
    {"type": "image", "frame": {"x": 10, "y": 130, "width": 40, "height": 40}, "autoImageType": "icon"}
  ]
})";

// A half-transparent dark grey picture of w x h pixels.
inline std::vector<uint8_t> RowPicture(int w = 30, int h = 6) {
  tlx::test::PngFixture_t png;
  png.width = w;
  png.height = h;
  png.kind = tlx::test::PngFixture_t::Kind_t::rgba;
  for (int i = 0; i < w * h; ++i) png.samples.insert(png.samples.end(), {40, 40, 40, 160});
  return png.Bytes();
}

// A template of the three kinds of gauge, with every key of the file form.
inline const char* const cFullTemplate = R"({
  "name": "Ride",
  "category": "Cycling",
  "thumbnailPath": "ride.png",
  "backgroundColor": {"r": 10, "g": 20, "b": 30, "a": 255},
  "accentColor": {"r": 200, "g": 40, "b": 40, "a": 255},
  "accent2Color": {"r": 40, "g": 40, "b": 200, "a": 128},
  "widgets": [
    {"filename": "text.cwg", "valueType": "speed",
     "origin": {"x": {"offset": 40, "fromEdge": "min"}, "y": {"offset": -130, "fromEdge": "max"}}},
    {"filename": "graph.cwg", "valueType": "elevation",
     "origin": {"x": {"offset": -440, "fromEdge": "max"}, "y": {"offset": 40, "fromEdge": "min"}}},
    {"filename": "Classic.cwg",
     "origin": {"x": {"offset": -150, "fromEdge": "mid"}, "y": {"offset": -90, "fromEdge": "mid"}}}
  ]
})";

// Template documents in odd and damaged shapes, for the reader's tests and the fuzz seeds.
inline std::vector<std::pair<std::string, std::string>> TemplateSamples() {
  return {
      {"full.cwt", cFullTemplate},
      {"empty.cwt", "{}"},
      {"accent_only.cwt", R"({"accentColor": {"r": 1, "g": 2, "b": 3, "a": 255}, "widgets": []})"},
      {"odd_entries.cwt", R"({
  "unlisted": true,
  "widgets": [
    {"fileName": "text.cwg"},
    {"filename": "text.cwg", "valueType": ""},
    {"filename": "text.cwg", "valueType": "warpSpeed"},
    {"filename": "missing.cwg", "valueType": "power", "origin": {"x": {"offset": 5, "fromEdge": "max"}}},
    {"filename": "../escape/text.cwg"},
    {"filename": "/etc/text.cwg"},
    {"filename": "text.cwg", "origin": {"x": {"offset": "far", "fromEdge": "side"}, "z": 3}},
    7,
    null
  ]
})"},
      {"damaged.cwt", R"({
  "name": 12,
  "category": ["Cycling"],
  "thumbnailPath": "../../etc/passwd",
  "backgroundColor": {"r": "red", "q": 1},
  "accentColor": [1, 2, 3],
  "widgets": {"filename": "text.cwg"},
  "unlisted": "yes"
})"},
      {"not_an_object.cwt", "[1, 2, {\"widgets\": []}]"},
      {"broken.cwt", "{\"widgets\": [ {\"filename\": "},
  };
}

// Writes the gauge files, their picture and the sample templates into `folder`: gauges in
// folder/Widgets, templates in folder/Templates.
inline void WriteTemplateFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "Widgets");
  fs::create_directories(folder / "Templates");
  const auto write = [](const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  write(folder / "Widgets" / "text.cwg", cTextGauge);
  write(folder / "Widgets" / "graph.cwg", cGraphGauge);
  write(folder / "Widgets" / "classic.cwg", cClassicGauge);
  const std::vector<uint8_t> row = RowPicture();
  write(folder / "Widgets" / "row.png", std::string(row.begin(), row.end()));
  write(folder / "Templates" / "ride.png", std::string(row.begin(), row.end()));
  for (const auto& [name, text] : TemplateSamples()) write(folder / "Templates" / name, text);
}

}  // namespace hud::test
