// Conversions between wide text (UTF-32 in four-byte wchar_t), UTF-8 and UTF-16.
// These are the edges of the libraries: platform strings are UTF-8 here.
#pragma once

#include <string>
#include <string_view>

namespace base::string {

// Wide text to UTF-8. Values that are no Unicode scalar (surrogates, above U+10FFFF)
// become U+FFFD.
std::string ToUtf8(std::wstring_view text);
// UTF-8 to wide text. Malformed sequences become U+FFFD, one per bad byte.
std::wstring FromUtf8(std::string_view text);
// Strict form: false (and out untouched) when the bytes are not well-formed UTF-8.
bool TryFromUtf8(std::string_view text, std::wstring& out);

std::u16string ToUtf16(std::wstring_view text);
// Unpaired surrogates become U+FFFD.
std::wstring FromUtf16(std::u16string_view text);

}  // namespace base::string
