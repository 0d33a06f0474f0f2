/*
 * Gives the binding runtime's narrow and wide decimals one common text by sending both through
 * AppendDecimalText.
 */
#include "impl/GPXEX_DecimalText.h"

#include <charconv>

#include "xml-schema.hxx"

namespace gpxex {

void AppendDecimalText(double value, std::string& out) {
  // Fixed notation of the largest double takes 309 digits.
  char buffer[400];
  // Tiny values run longest, about 327 characters with sign; to_chars writes no terminator, so
  // r.ptr marks the end.
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, r.ptr);
}

}  // namespace gpxex

namespace xsd::cxx::tree::bits {

template <>
std::basic_string<char> insert<char>(const as_decimal<double>& d) {
  std::string text;
  gpxex::AppendDecimalText(d.x, text);
  return text;
}

template <>
std::basic_string<wchar_t> insert<wchar_t>(const as_decimal<double>& d) {
  std::string text;
  gpxex::AppendDecimalText(d.x, text);
  // The text is pure ASCII, so widening each char keeps it exact.
  return std::wstring(text.begin(), text.end());
}

}  // namespace xsd::cxx::tree::bits
