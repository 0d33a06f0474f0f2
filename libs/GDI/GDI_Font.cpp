/*
 * Turns a font description into a font face, trying the application's bundled font files before
 * the system's fonts. The cache hands out one shared font for each description and makes it on
 * first request. When the system answers under another PostScript name, that name is remembered
 * and asked for directly next time. The base font name is chosen from the user's preferred
 * localization.
 */
#include "GDI_Font.h"

#include <mutex>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Text.h"
#include "FND_Bundle.h"

namespace gdi {

namespace gdi_font {

// Requested names that the system answered under another PostScript name. Changed only
// while a font is made; guarded on its own, since fonts may be made outside the cache.
std::mutex gCorrectedMutex;
std::map<std::wstring, std::wstring> gCorrected;

// Text that converts to UTF-8: Unicode scalar values without NUL.
bool ConvertsToUtf8(const std::wstring& text) {
  for (const wchar_t c : text) {
    // The conversion to unsigned lets the upper limit catch negative wchar_t values as well.
    const auto u = static_cast<uint32_t>(c);
    if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
  }
  return !text.empty();
}

}  // namespace gdi_font

FontCreationException_t::FontCreationException_t(const char* file, uint16_t line, const std::wstring& familyName)
    : Exception_t(file, line, familyName) {}

Font_t::Font_t(const FontDescription_t& description) : mName(description.name), mSize(description.size) {
  using base::string::FromUtf8;
  using base::string::ToUtf8;
  if (!gdi_font::ConvertsToUtf8(description.name)) {
    throw FontCreationException_t("libs/GDI/mac/impl/GDI_Font", static_cast<uint16_t>(__LINE__), description.name);
  }
  // A bundled font ends the search here, so no corrected name is recorded for it.
  if (InitWithBundleFont(description)) return;
  std::wstring asked = description.name;
  {
    // Held only for the map access, not during the font lookup below.
    std::lock_guard<std::mutex> lock(gdi_font::gCorrectedMutex);
    auto corrected = gdi_font::gCorrected.find(description.name);
    if (corrected != gdi_font::gCorrected.end()) asked = corrected->second;
  }
  const std::optional<std::string> face = cg::FindFontFace(ToUtf8(asked));
  if (!face) BASE_THROW(FontCreationException_t, description.name);
  mFace = *face;
  const std::wstring postScript = FromUtf8(cg::ResolveFontFace(mFace).postScriptName);
  // If \"Alpha\" was answered as \"Alpha-Regular\", that pair is stored. The next font of that
  // name asks for \"Alpha-Regular\", gets the same name back and leaves the map alone.
  if (!postScript.empty() && postScript != asked) {
    std::lock_guard<std::mutex> lock(gdi_font::gCorrectedMutex);
    gdi_font::gCorrected[description.name] = postScript;
  }
}

Font_t::~Font_t() = default;

bool Font_t::InitWithBundleFont(const FontDescription_t& description) {
  const std::string name = base::string::ToUtf8(description.name);
  const fnd::Bundle_t& bundle = fnd::Bundle_t::Main();
  // A file that registers no family, or whose first family has no face, does not end the search:
  // the next extension is tried.
  for (const char* extension : {"ttf", "otf"}) {
    const std::optional<std::string> path = bundle.PathForResource(name, extension, "Fonts");
    if (!path) continue;
    const std::vector<std::string> families = cg::AddApplicationFontFile(*path);
    if (families.empty()) continue;
    if (std::optional<std::string> face = cg::FindFontFace(families.front())) {
      mFace = *face;
      return true;
    }
  }
  return false;
}

glo::SmartPtr_t<Font_t> FontCache_t::CreateOrRetrieveFont(const FontDescription_t& description) {
  // Held while the font is made, so two threads asking for the same description get the same font.
  // If the constructor throws, nothing is stored and the next request tries again.
  win::SmartCriticalSection_t lock(&mLock);
  auto found = mFonts.find(description);
  if (found != mFonts.end()) return found->second;
  glo::SmartPtr_t<Font_t> font(new Font_t(description));
  mFonts.emplace(description, font);
  return font;
}

size_t FontCache_t::Count() {
  win::SmartCriticalSection_t lock(&mLock);
  return mFonts.size();
}

FontCache_t& FontCache() {
  static FontCache_t* cache = new FontCache_t;  // kept until the process ends
  return *cache;
}

std::wstring BaseFontNameFor(const std::string& localization) {
  std::string locale = localization.empty() ? std::string("en") : localization;
  for (char& c : locale) {
    if (c == '_') c = '-';
  }
  // Without a hyphen find returns npos and the whole string is the language, as with \"ja\";
  // \"ja_JP\" has become \"ja-JP\" by now and gives \"ja\" too.
  const std::string language = locale.substr(0, locale.find('-'));
  // The CJK faces stand in for the platform's own fonts of those languages.
  if (locale.rfind("zh-Hans", 0) == 0) return L"Noto Sans CJK SC";
  if (locale.rfind("zh-Hant", 0) == 0) return L"Noto Sans CJK TC";
  if (language == "ja") return L"Noto Sans CJK JP";
  if (language == "ko") return L"Noto Sans CJK KR";
  return base::string::FromUtf8(cg::ResolveFontFace(cg::SystemFontFace()).family);
}

const std::wstring& BaseFontName() {
  // Worked out on the first call and kept, so a later change of the preferred localizations has no
  // effect in this process.
  static const std::wstring name = [] {
    const std::vector<std::string> preferred = fnd::Bundle_t::Main().PreferredLocalizations();
    return BaseFontNameFor(preferred.empty() ? std::string("en") : preferred.front());
  }();
  return name;
}

// Returns a copy made under the lock. Empty means no differing name has been recorded, which is
// also the case for a bundled font or a name not yet requested.
std::optional<std::wstring> CorrectedFontName(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(gdi_font::gCorrectedMutex);
  auto found = gdi_font::gCorrected.find(name);
  if (found == gdi_font::gCorrected.end()) return std::nullopt;
  return found->second;
}

}  // namespace gdi
