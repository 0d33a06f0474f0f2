// Hexadecimal digits and percent escapes, as URLs, URL parameters and string tables
// write bytes.
#pragma once

#include <string>
#include <string_view>

namespace base::string {

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The bytes with every byte for which keep is false written as "%" and two upper-case
// hexadecimal digits.
std::string PercentEncode(std::string_view bytes, bool (*keep)(unsigned char));

}  // namespace base::string
