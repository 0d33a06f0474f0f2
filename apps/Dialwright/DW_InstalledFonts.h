// The fonts installed on the computer, as the designer's font choices list them: each by
// its PostScript name (what a gauge stores) and its display name (what the user reads).
#pragma once

#include <string>
#include <vector>

namespace app {

struct InstalledFont_t {
  std::wstring postScriptName;
  // The font's full name; empty when it has none.
  std::wstring displayName;
};

// Every installed font once, by PostScript name in code-point order; read from fontconfig
// at each call.
std::vector<InstalledFont_t> AvailableFonts();

}  // namespace app
