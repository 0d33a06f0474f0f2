// The application's language in the forms other systems expect: Windows code pages,
// Windows language identifiers and abbreviations, .NET culture names and ISO 639 codes.
//
// The language key is the first of the main bundle's preferred localisations ("en" when
// the bundle has none). The code page of the key is WindowsCodePage() in WIN_Encoding.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win {

// The Windows abbreviation of the language ("ptb", "deu", ...); "enu" when the key is
// not in the table.
std::wstring AppWinLangID();
// The .NET culture name of the language ("pt", "de", "nb-NO", ...); "en" when the key
// is not in the table.
std::wstring AppWinDotNetLangID();
// The Windows language identifier of the language (0x0416 for pt-BR); the English
// 0x0409 for a key the table gives no identifier for. Read once and kept.
unsigned short AppLanguageId();
// The ISO 639 language code of the first preferred localisation ("pt" for pt-BR); "en"
// when the bundle has none. Read once and kept.
std::wstring AppISOLangID();
// The user's preferred languages in the user's order, as language tags ("de-DE"); a list
// holding only "en" when the user names none. Read once and kept.
std::vector<std::wstring> PreferredISOLangIDs();

namespace detail {

struct LanguageRow_t {
  std::string_view key;
  unsigned int codePage;
  std::wstring_view abbreviation;  // empty when the key has none
  std::wstring_view cultureName;   // empty when the key has none
  unsigned short languageId;       // 0 when the key has none
};

// The row of the language table for a key; nullptr when the key is not in it.
LanguageRow_t const* FindLanguageRow(std::string_view key);
// The language key as it is now (not kept).
std::string CurrentLanguageKey();

}  // namespace detail
}  // namespace win
