// Text helpers every library uses: conversions between wide text, narrow text in a
// named encoding and platform strings (UTF-8 std::string here), splitting, localised
// case-insensitive comparison, numbered placeholders and the localised texts of the
// string tables with their English fallback.
#pragma once

#include <initializer_list>
#include <optional>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "WIN_Encoding.h"

namespace base::string {

// ---- Platform-string conversions ----

// A platform string from narrow text in the encoding, read up to its first zero byte.
// Nothing when the bytes are not valid in the encoding (or the encoding is unknown).
std::optional<std::string> StringWithNString(const std::string& text, const win::StringEncoding_t& encoding);
// A platform string from wide text. Values that are no Unicode character become U+FFFD.
std::string StringWithWString(const std::wstring& text);
// A new random UUID in its standard text form (36 characters, upper-case hexadecimal).
std::string StringWithUUID();
// Narrow text in the encoding: the text up to its first zero character when it converts
// without loss, otherwise the whole text with the characters the encoding lacks replaced.
// A nil string gives the empty text.
std::string NStringWithNSString(const std::string* string, const win::StringEncoding_t& encoding);
std::string NStringWithNSString(const std::string& string, const win::StringEncoding_t& encoding);
// Wide text from a platform string: empty for nil, for text that is not valid UTF-8 and
// for text holding a zero character. Characters beyond U+FFFF convert as one character.
std::wstring WStringWithNSString(const std::string* string);
std::wstring WStringWithNSString(std::string_view string);
// Appends wide text to a platform string.
void AppendWString(std::string& string, std::wstring_view text);

// ---- Helpers on wide text ----

// The maximal runs of characters not in `delimiters`; never an empty piece. An empty
// delimiter set gives the whole text (when not empty).
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& delimiters);

// Equal under the user's locale when case is ignored (accents still count).
bool NoCaseEqual(const std::wstring& a, const std::wstring& b);

// Replaces the placeholders "{d}" (d a digit indexing `replacements`) in place. The
// file and line are the caller's, named in the console warning written when the number
// of replacements made differs from the number of entries.
void Replace(std::wstring& text, const std::vector<std::wstring>& replacements, const char* file,
             unsigned line);
void Replace(std::wstring& text, std::initializer_list<std::wstring> replacements, const char* file,
             unsigned line);
void Replace(std::wstring& text, const std::wstring& replacement, const char* file, unsigned line);

// ---- Platform strings ----

// A copy of `string` in which, for each element i in order, every "{i}" is replaced by
// the element. An element without an occurrence is reported on the standard error.
std::string Replace(const std::string& string, const std::vector<std::string>& array, const char* file,
                    unsigned line);

// The text of `key` in the string table `table` of the main bundle's preferred
// localisation; else its English text; else the key itself. The last two are reported
// on the standard error once per table, key and call site.
std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line);
// The same with "{0}", "{1}", "{2}" replaced.
std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::string& s0);
std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::string& s0, const std::string& s1);
std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::string& s0, const std::string& s1, const std::string& s2);
std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::vector<std::string>& array);
// "{0}" replaced by `value` written with the standard wide stream insertion, in the classic
// locale whatever the program's global one.
template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view> &&
           !std::is_same_v<std::remove_cvref_t<T>, std::vector<std::string>>)
std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const T& value) {
  std::wostringstream stream;
  stream.imbue(std::locale::classic());
  stream << value;
  return Resource(table, key, file, line, StringWithWString(stream.str()));
}
// Table and key as wide text; the result as wide text.
std::wstring Resource(const wchar_t* table, const wchar_t* key, const char* file, unsigned line);

// Text with "&", "<", ">", '"' and "'" written as character references, for HTML text and
// attribute values.
std::wstring HtmlEscape(const std::wstring& text);

}  // namespace base::string

namespace base::system {

// A new random UUID in its standard text form (36 characters, upper-case hexadecimal).
std::string CreateStringGUID();

}  // namespace base::system
