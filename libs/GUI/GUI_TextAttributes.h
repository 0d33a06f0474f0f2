// The attributes of a text that the kit's text fitting works with: its font (family and
// size in points) and its colour. An empty family and a size of 0 mean "no font given".
#pragma once

#include <optional>
#include <string>

#include "BASE_Geometry.h"

namespace gui {

struct TextAttributes_t {
  std::wstring fontFamily;
  double fontSize = 0;
  std::optional<base::graphics::Color_t> foregroundColor;

  bool HasFont() const { return !fontFamily.empty() || fontSize > 0; }
};

}  // namespace gui
