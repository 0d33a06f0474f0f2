// Component objects of gauge files for the component tests and the fuzz seeds: every key
// of the component base and every form of the transform manipulation, in good and in
// damaged shapes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hud::test {

// (name, document text)
inline std::vector<std::pair<std::string, std::string>> ComponentJsonSamples() {
  return {
      {"full_component.cwg", R"({
  "type": "box",
  "frame": {"x": 10, "y": 20, "width": 30, "height": 40},
  "color": {"r": 1, "g": 2, "b": 3, "a": 4},
  "auxiliaryType": "speed",
  "colorStyle": "accent2",
  "manipulation": {"type": "dynamicRotate", "maxAngle": 90},
  "manipulations": [{"type": "dynamicTranslate", "maxX": 5}, {"type": "nope"}, 3],
  "hideWhenUnknown": true
})"},
      {"manipulations.cwg", R"({
  "frame": {"x": 0, "y": 0, "width": 100, "height": 100},
  "colorStyle": {"r": 10, "g": 20, "b": 30, "a": 40},
  "manipulations": [
    {"type": "dynamicRotate", "minAngle": -90, "maxAngle": 90, "pivotPointX": 50, "pivotPointY": 50,
     "minValue": 0, "maxValue": 200, "wrapValue": true},
    {"type": "dynamicTranslate", "minX": 0, "maxX": 100, "minY": -3, "maxY": 3, "moveDirection": "maxToMin",
     "maxRadius": 12.5, "invertXAxis": true, "invertYAxis": true,
     "clipRect": {"x": 1, "y": 2, "width": 30, "height": 40}},
    {"type": "dynamicWidthClip", "minX": 0, "maxX": 10}
  ]
})"},
      {"damaged_component.cwg", R"({
  "frame": {"x": "ten", "w": 3},
  "color": [255],
  "auxiliaryType": 7,
  "colorStyle": "Accent",
  "manipulation": [{"type": "dynamicRotate"}],
  "manipulations": {"type": "dynamicRotate"},
  "hideWhenUnknown": {"a": 1},
  "children": [{"type": "dynamicTranslate", "moveDirection": "sideways", "minX": null, "clipRect": 3},
               {"type": 5}, null, {"minValue": "x", "maxValue": true}]
})"},
  };
}

}  // namespace hud::test
