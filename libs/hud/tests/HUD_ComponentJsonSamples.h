// Component objects of gauge files for the component tests and the fuzz seeds: every key
// of the component base, of the text and the graph line components and every form of the
// transform manipulation, in good and in damaged shapes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hud::test {

// (name, document text)
inline std::vector<std::pair<std::string, std::string>> ComponentJsonSamples() {
  // Every sample is well-formed JSON; the damage lies in wrong value types, unknown names and
  // numbers out of range, such as a red of 300, so it gets past the parser and reaches the
  // component code. Some faults differ only in case, like "Accent" for "accent" or the key
  // "fontsize" for "fontSize". The full component also mixes an unknown manipulation and a bare
  // number into a list with a good entry. Texts are raw strings, so none may contain a closing
  // parenthesis followed by a double quote. The list is built anew on each call.
  return {
      {"full_component.cwg", R"({
  "type": "box",
  "frame": {"x": 10, "y": 20, "width": 30, "height": 40},
  "color": {"r": 1, "g": 2, "b": 3, "a": 4},
  "auxiliaryType": "speed",
  "colorStyle": "accent2",
  "manipulation": {"type": "dynamicRotate", "maxAngle": 90},
  "manipulations": [{"type": "dynamicTranslate", "maxX": 5}, {"type": "nope"}, 3],
  "hideWhenUnknown": true,
  "transparency": 0.25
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
      {"text_component.cwg", R"({
  "type": "text",
  "frame": {"x": 0, "y": 0, "width": 120, "height": 30},
  "fontColor": {"r": 200, "g": 100, "b": 0, "a": 255},
  "autoTextType": "labelValueUnit",
  "fontFamily": "sans-serif",
  "fontSize": 18,
  "textValue": "Speed: 12.3 km/h",
  "valuePrecision": 2,
  "horizontalAlign": "center",
  "verticalAlign": "bottom",
  "textPosition": {"x": 60, "y": 25},
  "manipulations": [{"type": "dynamicRotate", "maxAngle": 30, "pivotPointX": 60, "pivotPointY": 25}]
})"},
      {"interval_marking.cwg", R"({
  "type": "text", "autoTextType": "intervalMarking", "fontFamily": "Verdana", "fontSize": 9,
  "horizontalAlign": "right", "verticalAlign": "center", "colorStyle": "accent"
})"},
      {"damaged_text.cwg", R"({
  "type": "text",
  "fontColor": "red",
  "autoTextType": "Value",
  "fontFamily": 12,
  "fontSize": "big",
  "textValue": ["a"],
  "valuePrecision": 999,
  "horizontalAlign": 3,
  "verticalAlign": "middle",
  "textPosition": [1, 2],
  "fontsize": 9
})"},
      {"graph_component.cwg", R"({
  "type": "graphLine",
  "frame": {"x": 10, "y": 10, "width": 60, "height": 30},
  "auxiliaryType": "elevation",
  "colorStyle": "accent",
  "lineWidth": 2.5,
  "lineColor": {"r": 255, "g": 0, "b": 0, "a": 200},
  "bottomFillColor": {"r": 0, "g": 0, "b": 255, "a": 64},
  "xAxisMarkerComponent": {"type": "text", "textValue": "|", "fontSize": 8},
  "yAxisMarkerComponent": {"type": "text", "autoTextType": "valueAndUnit", "fontSize": 8},
  "lineMarkerComponent": {"type": "graphLine", "frame": {"x": -2, "y": -2, "width": 4, "height": 4},
                          "lineMarkerComponent": {"type": "text", "textValue": "o"}}
})"},
      {"damaged_graph.cwg", R"({
  "type": "graphLine",
  "lineWidth": "thick",
  "lineColor": [255],
  "bottomFillColor": {"r": 300, "x": 1},
  "xAxisMarkerComponent": 3,
  "yAxisMarkerComponent": {"type": "dial"},
  "lineMarkerComponent": null,
  "markers": []
})"},
  };
}

}  // namespace hud::test
