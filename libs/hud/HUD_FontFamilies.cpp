/*
 * Serves fixed font-name tables and resolves a family to the fonts to try.
 */
#include "HUD_FontFamilies.h"

#include <map>

namespace hud {

const std::list<std::wstring>& GenericFontFamilyNames() {
  static const std::list<std::wstring> names{L"serif", L"sans-serif", L"cursive", L"monospace"};
  return names;
}

std::list<std::wstring> FontNamesForFamily(const std::wstring& family) {
  // The keys must match GenericFontFamilyNames: a generic name missing here would resolve to
  // itself. Callers get a copy of the list, so changing it leaves the table intact.
  static const std::map<std::wstring, std::list<std::wstring>> fonts{
      {L"serif", {L"Georgia", L"Times New Roman", L"Times"}},
      {L"sans-serif", {L"Arial", L"Helvetica"}},
      {L"cursive", {L"Brush Script MT Italic", L"Lucida Handwriting Italic"}},
      {L"monospace", {L"Courier", L"Menlo"}},
  };
  const auto found = fonts.find(family);
  if (found != fonts.end()) return found->second;
  return {family};
}

const std::list<std::wstring>& BundledOverlayFonts() {
  static const std::list<std::wstring> names{L"Furore"};
  return names;
}

}  // namespace hud
