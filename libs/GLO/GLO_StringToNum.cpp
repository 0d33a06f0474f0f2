#include "GLO_StringToNum.h"

#include <cwctype>
#include <limits>

#include "GLO_Exception.h"

namespace glo {

namespace glo_string_to_num {

// The digit's value in the base, or -1 when the character is no digit of it.
int DigitValue(wchar_t c, int base) {
  int value = -1;
  if (c >= L'0' && c <= L'9') value = c - L'0';
  else if (c >= L'a' && c <= L'f') value = c - L'a' + 10;
  else if (c >= L'A' && c <= L'F') value = c - L'A' + 10;
  return value < base ? value : -1;
}

// Parses the magnitude with its sign into a value in [min, max]; false when no digit is
// there or the value lies outside.
bool Parse(std::wstring const& text, long double min, long double max, long double& result) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  int base = 10;
  if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
      i + 2 < text.size() && DigitValue(text[i + 2], 16) >= 0) {
    base = 16;
    i += 2;
  }
  // The limit of the magnitude: any value past it is out of range, so the loop stops
  // before the accumulator could lose digits.
  const long double limit = negative ? -min : max;
  long double magnitude = 0;
  bool digits = false;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) break;
    digits = true;
    if (!overflow) {
      magnitude = magnitude * base + digit;
      if (magnitude > limit) overflow = true;
    }
  }
  if (!digits || overflow) return false;
  result = negative ? -magnitude : magnitude;
  return result >= min && result <= max;
}

}  // namespace glo_string_to_num

template <typename T>
T StringToNum(std::wstring const& text, const char* file, uint16_t line) {
  static_assert(std::numeric_limits<T>::is_integer);
  long double value = 0;
  if (!glo_string_to_num::Parse(text, static_cast<long double>(std::numeric_limits<T>::min()),
                                static_cast<long double>(std::numeric_limits<T>::max()), value)) {
    throw BadNumberFormat_t(text, file, line);
  }
  return static_cast<T>(value);
}

template int8_t StringToNum<int8_t>(std::wstring const&, const char*, uint16_t);
template uint8_t StringToNum<uint8_t>(std::wstring const&, const char*, uint16_t);
template int16_t StringToNum<int16_t>(std::wstring const&, const char*, uint16_t);
template uint16_t StringToNum<uint16_t>(std::wstring const&, const char*, uint16_t);
template int32_t StringToNum<int32_t>(std::wstring const&, const char*, uint16_t);
template uint32_t StringToNum<uint32_t>(std::wstring const&, const char*, uint16_t);
template int64_t StringToNum<int64_t>(std::wstring const&, const char*, uint16_t);
template uint64_t StringToNum<uint64_t>(std::wstring const&, const char*, uint16_t);

}  // namespace glo
