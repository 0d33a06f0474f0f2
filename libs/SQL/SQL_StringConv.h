// Text values reach the engine as UTF-16; the libraries keep text as wide text.
#pragma once

#include <string>

namespace sql {

// Wide text to UTF-16 code units. A null pointer gives an empty result; the input
// ends at its first zero character.
std::u16string WideToSql(const wchar_t* text);
std::u16string WideToSql(const std::wstring& text);

// UTF-16 code units to wide text, surrogate pairs joined into one character. A null
// pointer gives an empty result; the input ends at its first zero unit.
std::wstring SqlToWide(const char16_t* text);
std::wstring SqlToWide(const std::u16string& text);

}  // namespace sql
