// Font families of gauge and title texts: the generic families (as in style sheets) with
// the concrete fonts that stand for each, and the fonts shipped with the overlays.
#pragma once

#include <list>
#include <string>

namespace hud {

// "serif", "sans-serif", "cursive", "monospace".
const std::list<std::wstring>& GenericFontFamilyNames();
// The fonts to try in order: the generic family's list for one of the four generic names
// (exact, case-sensitive), otherwise the family itself as the only name.
std::list<std::wstring> FontNamesForFamily(const std::wstring& family);
// The fonts shipped with the overlays: "Furore".
const std::list<std::wstring>& BundledOverlayFonts();

}  // namespace hud
