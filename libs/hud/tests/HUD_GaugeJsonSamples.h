// Small gauge documents for the JSON reader tests and the fuzz seeds: each holds the value
// forms the readers take (rectangles, points, colours, alignments, positions, paths) in
// good and in damaged shapes; one is a whole gauge whose pictures name the gauge file
// itself, an absolute file and a path that climbs out.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hud::test {

// (name, document text)
inline std::vector<std::pair<std::string, std::string>> GaugeJsonSamples() {
  return {
      {"text_gauge.cwg", R"({
  // a text gauge with every value form
  "type": "text",
  "frame": {"x": 10.5, "y": 20.0, "width": 300.0, "height": 80.25},
  "textPosition": {"x": 4.0, "y": -2.5},
  "fontColor": {"r": 255, "g": 128, "b": 0, "a": 200},
  "horizontalAlignment": "center",
  "verticalAlignment": "bottom",
  "fontSize": 36,
  "valuePrecision": 2,
  "visible": true,
  "text": "Speed \u00e9\u6f22",
  "imagePath": "./images//needle.png",
  /* the place in the template */
  "position": {"x": {"offset": 10, "fromEdge": "max"}, "y": {"offset": -5, "fromEdge": "mid"}},
  "children": [{"type": "image", "frame": {"x": 0, "y": 0, "width": 1, "height": 1}}, null, [1, 2]]
})"},
      {"damaged.cwg", R"({
  "frame": {"x": "ten", "y": null, "w": 3, "height": 1e308},
  "fontColor": {"r": 256, "g": -1, "b": 12.9, "a": true, "q": 0},
  "horizontalAlignment": "Center",
  "verticalAlignment": 7,
  "fontSize": 18446744073709551615,
  "valuePrecision": -9223372036854775808,
  "visible": "false",
  "text": 5,
  "imagePath": "../../etc/passwd",
  "position": {"x": 3, "y": null}
})"},
      {"pictures.cwg", R"({
  "frame": {"x": 0, "y": 0, "width": 240, "height": 120},
  "supportedTypes": ["defaultText", "generic", "nosuch"],
  "unsupportedTypes": ["power"],
  "thumbnailPath": "thumb.png",
  "unlisted": true,
  "foo": 1,
  "minValue": 0, "maxValue": 200, "minInterval": 25,
  "components": [
    {"type": "image", "imagePath": "gauge.cwg", "colorStyle": "accent", "isLogo": true},
    {"type": "image", "imagePath": "/etc/hostname"},
    {"type": "image", "imagePath": "pics/../../gauge.cwg"},
    {"type": "image", "autoImageType": "icon", "auxiliaryType": "heartRate"},
    {"type": "text", "autoTextType": "intervalMarking"},
    {"type": "group", "components": [{"type": "text", "textValue": "x", "auxiliaryType": "speed"}]}
  ]
})"},
      {"top_array.cwt", R"([{"frame": 5}, {"fontColor": [1, 2, 3]}, "text", 1.5, null])"},
      {"top_number.cwk", "42"},
      {"empty_object.jsn", "{ // nothing here\n}"},
  };
}

}  // namespace hud::test
