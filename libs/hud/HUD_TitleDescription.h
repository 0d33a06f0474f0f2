// The plain value of a project title: one line of text with its font, colour and
// alignment, and the span of movie time during which it shows (fading in before it and
// out after it), with its JSON form in the project's titles file.
#pragma once

#include <iosfwd>
#include <string>

#include "BASE_Geometry.h"
#include "HUD_MovieTimeOpacityManipulation.h"

namespace Json {
class Value;
}

namespace hud {

struct TitleDescription_t {
  using DisplayTime_t = MovieTimeOpacityManipulation_t::DisplayTime_t;

  // Empty text and family, size 0, opaque black, centred, all times 0.
  TitleDescription_t() = default;
  TitleDescription_t(const std::wstring& text, const std::wstring& fontFamily, double fontSize,
                     const base::graphics::Color_t& fontColor, base::graphics::HorizontalAlignment_t horizontalAlignment,
                     const DisplayTime_t& displayTime);
  // Reads "text", "fontFamily", "fontSize", "fontColor", "horizontalAlignment" and
  // "displayTime" ("startTime", "duration", "fadeDuration"). Never throws for content: a
  // missing or unusable key keeps its default and problems become lines in `errors`.
  TitleDescription_t(const Json::Value& json, std::wostream& errors);

  // A JSON object with all six keys.
  Json::Value JsonRepresentation() const;

  std::wstring text;
  // The family name; FontNamesForFamily turns it into the fonts to try.
  std::wstring fontFamily;
  double fontSize = 0.0;
  base::graphics::Color_t fontColor{0, 0, 0, 255};
  // Which point of the text stays in place when the text changes.
  base::graphics::HorizontalAlignment_t horizontalAlignment = base::graphics::HorizontalAlignment_t::center;
  DisplayTime_t displayTime;
};

}  // namespace hud
