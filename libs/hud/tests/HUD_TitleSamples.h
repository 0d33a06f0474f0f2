// Sample titles shared by the title tests and the fuzz seeds: descriptions covering each
// alignment, text outside ASCII, fractional times and sizes; and titles files, whole and
// damaged, as the project keeps them.
#pragma once

#include <json/value.h>
#include <json/writer.h>

#include <string>
#include <utility>
#include <vector>

#include "HUD_RelativePosition.h"
#include "HUD_TitleDescription.h"

namespace hud::test {

inline std::vector<TitleDescription_t> SampleTitleDescriptions() {
  using base::graphics::Color_t;
  using base::graphics::HorizontalAlignment_t;
  return {
      TitleDescription_t(L"Start", L"sans-serif", 48.0, Color_t(255, 255, 255, 255), HorizontalAlignment_t::center,
                         {8.0, 4.0, 0.5}),
      TitleDescription_t(L"Col du Galibier \u00e0 2642 m", L"serif", 36.5, Color_t(230, 15, 60, 200),
                         HorizontalAlignment_t::left, {10.25, 2.75, 0.0}),
      TitleDescription_t(L"\u65e5\u672c \u2014 \U0001F3C1 Ziel", L"Furore", 72.0, Color_t(17, 169, 237, 0),
                         HorizontalAlignment_t::right, {120.0, 0.0, 1.5}),
  };
}

// A place for each sample description, one for each kind of anchor.
inline std::vector<RelativePosition_t> SampleTitlePositions() {
  return {
      {-120, -24, RelativePosition_t::eCenterX | RelativePosition_t::eCenterY},
      {40.5, 900, RelativePosition_t::eLeft | RelativePosition_t::eTop},
      {-300, -80, RelativePosition_t::eRight | RelativePosition_t::eBottom},
  };
}

// Titles files by name: the samples written as the project writes them, then damaged
// variants a reader must survive.
inline std::vector<std::pair<std::string, std::string>> SampleTitlesFiles() {
  const auto descriptions = SampleTitleDescriptions();
  const auto positions = SampleTitlePositions();
  Json::Value titles(Json::arrayValue);
  for (size_t i = 0; i < descriptions.size(); ++i) {
    Json::Value title = descriptions[i].JsonRepresentation();
    title["position"] = ValueFromRelativePosition(positions[i]);
    titles.append(title);
  }
  Json::Value document(Json::objectValue);
  document["titles"] = titles;
  Json::Value unplaced(Json::objectValue);
  unplaced["titles"].append(descriptions[0].JsonRepresentation());
  return {
      {"samples.jsn", Json::StyledWriter().write(document)},
      {"empty.jsn", "{\n   \"titles\" : []\n}\n"},
      {"unplaced.jsn", Json::StyledWriter().write(unplaced)},
      {"titles-object.jsn", R"({"titles": {"text": "Start"}})"},
      {"bad-keys.jsn",
       R"({"titles": [{"text": 5, "fontSize": "big", "fontColor": [1], "horizontalAlignment": "middle",
                      "displayTime": 3, "position": {"x": "left", "y": {"offset": true}}}, 7, null]})"},
      {"top-array.jsn", R"([{"titles": []}])"},
      {"comments.jsn", "// saved by hand\n{\"titles\": [ /* one */ {\"text\": \"Hi\"}]}"},
      {"truncated.jsn", Json::StyledWriter().write(document).substr(0, 200)},
  };
}

}  // namespace hud::test
