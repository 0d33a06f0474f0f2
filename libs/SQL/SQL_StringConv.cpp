/*
 * Converts between wide text and UTF-16 by handing base::string a view of the input that stops at
 * the first zero.
 */
#include "SQL_StringConv.h"

#include <string_view>

#include "BASE_Utf.h"

namespace sql {

namespace sql_stringconv {

// The view points into text and is valid only while text lives; both callers convert it at once.
// Five characters with a zero at position 2 give a view of length 2.
template <typename Char>
std::basic_string_view<Char> UpToFirstZero(const std::basic_string<Char>& text) {
  const auto end = text.find(Char(0));
  return std::basic_string_view<Char>(text.data(), end == std::basic_string<Char>::npos ? text.size() : end);
}

}  // namespace sql_stringconv

std::u16string WideToSql(const wchar_t* text) {
  if (text == nullptr) return std::u16string();
  return base::string::ToUtf16(std::wstring_view(text));
}

std::u16string WideToSql(const std::wstring& text) {
  return base::string::ToUtf16(sql_stringconv::UpToFirstZero(text));
}

std::wstring SqlToWide(const char16_t* text) {
  if (text == nullptr) return std::wstring();
  return base::string::FromUtf16(std::u16string_view(text));
}

std::wstring SqlToWide(const std::u16string& text) {
  return base::string::FromUtf16(sql_stringconv::UpToFirstZero(text));
}

}  // namespace sql
