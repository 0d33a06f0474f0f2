/*
 * Maps the main bundle's first preferred localisation to the identifiers of other systems through
 * one constant table. Most getters fetch the current key, look up its row and fall back to an
 * English value when no row matches. AppISOLangID and PreferredISOLangIDs bypass the table and
 * work from the language names themselves. Several results are function-local statics fixed at the
 * first call, while the abbreviation and culture name are looked up afresh on each call.
 */
#include "WIN_Language.h"

#include "WIN_Encoding.h"

#include "BASE_Utf.h"
#include "FND_Bundle.h"

#include <unicode/uloc.h>

#include <algorithm>

namespace win {
namespace detail {
namespace {

// Chinese has two spellings per script, since keys are compared as whole strings. Plain "pt" is
// the European row (pt-PT, 0x0816), and "pt-BR" has the culture name "pt". A languageId of 0 makes
// AppLanguageId answer English, although the row's other columns still apply.
constexpr LanguageRow_t kLanguages[] = {
    {"en", 1252, L"enu", L"en", 0x0409},
    {"ar", 1256, L"aru", L"ar", 0},
    {"zh-Hans", 936, L"chs", L"zh-Hans", 0x0804},
    {"zh_CN", 936, L"chs", L"zh-Hans", 0},
    {"zh-Hant", 950, L"cht", L"zh-Hant", 0x0404},
    {"zh_TW", 950, L"cht", L"zh-Hant", 0},
    {"cs", 1250, L"csy", L"cs", 0x0405},
    {"da", 1252, L"dan", L"da", 0x0406},
    {"de", 1252, L"deu", L"de", 0x0407},
    {"el", 1253, L"ell", L"el", 0x0408},
    {"es", 1252, L"esp", L"es", 0x040A},
    {"fi", 1252, L"fin", L"fi", 0x040B},
    {"fr", 1252, L"fra", L"fr", 0x040C},
    {"he", 1255, L"heb", L"he", 0},
    {"hu", 1250, L"hun", L"hu", 0x040E},
    {"hr", 1250, L"hrv", L"hr", 0x041A},
    {"it", 1252, L"ita", L"it", 0x0410},
    {"ja", 932, L"jpn", L"ja", 0x0411},
    {"ko", 949, L"kor", L"ko", 0x0412},
    {"nl", 1252, L"nld", L"nl", 0x0413},
    {"nb", 1252, L"nor", L"nb-NO", 0x0414},
    {"pl", 1250, L"plk", L"pl", 0x0415},
    {"pt", 1252, L"ptg", L"pt-PT", 0x0816},
    {"pt-BR", 1252, L"ptb", L"pt", 0x0416},
    {"ru", 1251, L"rus", L"ru", 0x0419},
    {"sk", 1250, L"sky", L"sk", 0x041B},
    {"sl", 1250, L"slv", L"sl", 0x0424},
    {"sv", 1252, L"sve", L"sv-SE", 0x041D},
    {"th", 874, L"tha", L"th", 0x041E},
    {"tr", 1254, L"trk", L"tr", 0x041F},
    {"uk", 1251, L"ukr", L"uk", 0},
};

}  // namespace

// Exact, case-sensitive match with no fallback to a parent language: "de-AT" gives nullptr even
// though "de" has a row.
LanguageRow_t const* FindLanguageRow(std::string_view key) {
  for (auto const& row : kLanguages)
    if (row.key == key) return &row;
  return nullptr;
}

std::string CurrentLanguageKey() {
  // The localisation's name is its locale identifier.
  const std::vector<std::string> localizations = fnd::Bundle_t::Main().PreferredLocalizations();
  return localizations.empty() ? std::string("en") : localizations.front();
}

}  // namespace detail

namespace {

detail::LanguageRow_t const* CurrentRow() { return detail::FindLanguageRow(detail::CurrentLanguageKey()); }

}  // namespace

// Kept after the first call, so a later change of localisation has no effect here or in
// AppEncoding. An unknown key gets 1252.
unsigned int WindowsCodePage() {
  static const unsigned int codePage = [] {
    auto const* row = CurrentRow();
    return row ? row->codePage : 1252u;
  }();
  return codePage;
}

StringEncoding_t const& AppEncoding() {
  static const StringEncoding_t encoding = EncodingFromWindowsCodePage(WindowsCodePage());
  return encoding;
}

std::wstring AppWinLangID() {
  auto const* row = CurrentRow();
  return row ? std::wstring(row->abbreviation) : std::wstring(L"enu");
}

std::wstring AppWinDotNetLangID() {
  auto const* row = CurrentRow();
  return row ? std::wstring(row->cultureName) : std::wstring(L"en");
}

unsigned short AppLanguageId() {
  // Keys without an identifier of their own (ar, he, uk, zh_CN, zh_TW, keys outside the
  // table) get English, so that callers always have a valid number.
  static const unsigned short id = [] {
    auto const* row = CurrentRow();
    // For "uk" the row exists but holds 0, so the result is 0x0409, while WindowsCodePage still
    // gives 1251 for the same key.
    return row && row->languageId != 0 ? row->languageId : static_cast<unsigned short>(0x0409);
  }();
  return id;
}

std::wstring AppISOLangID() {
  static const std::wstring code = [] {
    const std::vector<std::string> localizations = fnd::Bundle_t::Main().PreferredLocalizations();
    if (localizations.empty()) return std::wstring(L"en");
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode err = U_ZERO_ERROR;
    // ICU cuts the language subtag out of the identifier, so "zh-Hans" gives "zh" and keys outside
    // the table work too.
    uloc_getLanguage(localizations.front().c_str(), language, sizeof language, &err);
    if (U_FAILURE(err) || language[0] == '\0') return std::wstring(L"en");
    return base::string::FromUtf8(language);
  }();
  return code;
}

std::vector<std::wstring> PreferredISOLangIDs() {
  static const std::vector<std::wstring> languages = [] {
    std::vector<std::wstring> result;
    // Taken by value because the separators are rewritten in place.
    for (std::string language : fnd::PreferredLanguages()) {
      std::replace(language.begin(), language.end(), '_', '-');
      std::wstring tag = base::string::FromUtf8(language);
      // Compared after the rewrite, so "de_DE" and "de-DE" count as one tag, which keeps the
      // position of its first appearance.
      if (std::find(result.begin(), result.end(), tag) == result.end()) result.push_back(std::move(tag));
    }
    if (result.empty()) result.push_back(L"en");
    return result;
  }();
  return languages;
}

}  // namespace win
