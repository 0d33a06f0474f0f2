// Sample title descriptions shared by the title tests and the fuzz seeds: the plain
// cases of each alignment, text outside ASCII, fractional times and sizes.
#pragma once

#include <vector>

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

}  // namespace hud::test
