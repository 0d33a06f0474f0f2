// A test bundle whose fonts folder holds the base font ("Verdana", a copy of DejaVu Sans),
// made the main bundle, with the map font set to DejaVu Sans at 20 points.
#pragma once

#include <filesystem>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDI_Font.h"
#include "MAP_Font.h"
#include "TLX_TestFolder.h"

namespace map_test {

inline void UseMapFontBundle(tlx::test::TempFolder_t const& folder) {
  std::filesystem::create_directories(base::string::ToUtf8(folder.PathOf("bundle/Fonts")));
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             base::string::ToUtf8(folder.PathOf("bundle/Fonts/Verdana.ttf")));
  fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(folder.PathOf("bundle")));
  map::Font().Set(gdi::FontDescription_t(L"DejaVu Sans", 20.0));
}

}  // namespace map_test
