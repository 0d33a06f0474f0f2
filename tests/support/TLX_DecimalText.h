// Numbers written into test fixtures (GPX, gauge files, logs) the way the files themselves
// write them: with a decimal point whatever the process' locale. printf's "%f" and
// std::to_string(double) follow the C locale, and a test running under a German locale
// would otherwise build fixtures with decimal commas. Header-only.
#pragma once

#include <charconv>
#include <string>

namespace tlx::test {

// `value` with exactly `decimals` digits after the point ("%.*f").
inline std::string Fixed(double value, int decimals) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

// `value` with at most `digits` significant digits ("%.*g").
inline std::string General(double value, int digits) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  return std::string(text, result.ptr);
}

}  // namespace tlx::test
