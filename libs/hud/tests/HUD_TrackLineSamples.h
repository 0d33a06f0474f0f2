// Gauge-file objects of the track line and of the clip and animation-strip
// manipulations, for their tests and the fuzz seeds.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hud::test {

// A track line with two text knobs (accent and background styles) and one element the
// component factory refuses.
inline const char* const gcTrackLineWithKnobs = R"({
  "type": "trackLine", "frame": {"x": 0, "y": 0, "width": 50, "height": 40},
  "colorStyle": "accent", "padding": 3, "thickness": 2.5,
  "trackColor": {"r": 10, "g": 20, "b": 30, "a": 255},
  "trackKnobComponents": [
    {"type": "text", "frame": {"x": -2, "y": -2, "width": 4, "height": 4}, "colorStyle": "accent"},
    {"type": "text", "frame": {"x": -1, "y": -1, "width": 2, "height": 2}, "colorStyle": "background"},
    {"type": "dial"}
  ]})";

// (name, document text)
inline std::vector<std::pair<std::string, std::string>> TrackLineJsonSamples() {
  return {
      {"track_line.cwg", gcTrackLineWithKnobs},
      {"track_line_nested.cwg", R"({
  "type": "trackLine", "frame": {"x": 0, "y": 0, "width": 64, "height": 48}, "padding": -3, "thickness": 40,
  "trackColor": [1, 2],
  "trackKnobComponents": [
    {"type": "trackLine", "frame": {"x": -4, "y": -4, "width": 8, "height": 8},
     "trackKnobComponents": [{"type": "image", "imagePath": "knob.png", "frame": {"x": 0, "y": 0, "width": 2, "height": 2}}]},
    {"type": "group", "components": []}
  ]})"},
      {"clips_and_strips.cwg", R"({
  "type": "text", "frame": {"x": 0, "y": 0, "width": 120, "height": 20},
  "manipulations": [
    {"type": "dynamicWidthClip", "minX": 110, "maxX": 10, "padding": 4, "clipAngle": -30, "radius": 5},
    {"type": "dynamicHeightClip", "minY": 2, "maxY": 18, "moveDirection": "maxToMin", "clipAngle": 45},
    {"type": "dynamicRadialClip", "pivotPointX": 50, "pivotPointY": 50, "minAngle": 0, "maxAngle": 270,
     "padding": 10, "moveDirection": "maxToMin"},
    {"type": "animationStrip", "minFramesPerSecond": 1, "maxFramesPerSecond": 5000, "numberOfFrames": 10,
     "frameRect": {"x": 4, "y": 2, "width": 20, "height": 30}, "minValue": 0, "maxValue": 50, "wrapValue": true},
    {"type": "animationStrip", "numberOfFrames": 0, "minFramesPerSecond": -3}
  ]})"},
  };
}

}  // namespace hud::test
