/*
 * Asks fontconfig for the installed fonts' PostScript and full names and returns them as a list. A
 * map keyed by PostScript name merges duplicates and gives the order.
 */
#include "DW_InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>

#include "BASE_String.h"

namespace dw_installed_fonts {

std::wstring Text(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  // Index 0 takes the first value. The string belongs to the pattern, so it is converted to a copy
  // and not freed here.
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return std::wstring();
  return base::string::WStringWithNSString(std::string_view(reinterpret_cast<const char*>(value)));
}

}  // namespace dw_installed_fonts

namespace app {

std::vector<InstalledFont_t> AvailableFonts() {
  std::map<std::wstring, std::wstring> byName;
  if (FcInit()) {
    // An empty pattern matches every font; the object set limits what is returned to two
    // properties.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FULLNAME, nullptr), FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                FcFontSetDestroy);
    for (int i = 0; set && i < set->nfont; ++i) {
      const std::wstring name = dw_installed_fonts::Text(set->fonts[i], FC_POSTSCRIPT_NAME);
      if (name.empty()) continue;
      auto& display = byName[name];
      // Among fonts sharing a PostScript name, the first non-empty full name wins.
      if (display.empty()) display = dw_installed_fonts::Text(set->fonts[i], FC_FULLNAME);
    }
  }
  std::vector<InstalledFont_t> fonts;
  for (const auto& [name, display] : byName) fonts.push_back({name, display});
  return fonts;
}

}  // namespace app
