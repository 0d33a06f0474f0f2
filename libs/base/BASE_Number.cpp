/*
 * Runs the C library's number conversions under one shared C locale. Reading passes that locale
 * straight to strtod_l and wcstod_l, while formatting switches the calling thread to it through
 * CLocaleScope_t until the call returns.
 */
#include "BASE_Number.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <stdexcept>
#include <vector>

namespace base::number {

namespace base_number {

// The C locale, made once and never freed.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// printf has no form that takes a locale: the C locale is made the thread's around it.
using InCLocale_t = CLocaleScope_t;

}  // namespace base_number

// Keeps the thread's former locale for the destructor, so nested scopes must end in reverse order
// and on the thread that opened them.
CLocaleScope_t::CLocaleScope_t() : mPrevious(uselocale(base_number::CLocale())) {}
CLocaleScope_t::~CLocaleScope_t() { uselocale(static_cast<locale_t>(mPrevious)); }

double StrToDouble(const char* text, char** end) { return strtod_l(text, end, base_number::CLocale()); }

double WcsToDouble(const wchar_t* text, wchar_t** end) { return wcstod_l(text, end, base_number::CLocale()); }

double StringToDouble(const std::string& text) {
  const int saved = errno;
  // strtod leaves errno alone on success, so it must be cleared for the ERANGE test to mean this
  // call.
  errno = 0;
  char* end = nullptr;
  const double value = StrToDouble(text.c_str(), &end);
  if (end == text.c_str()) throw std::invalid_argument("stod");
  if (errno == ERANGE) throw std::out_of_range("stod");
  errno = saved;
  return value;
}

std::string VFormatC(const char* format, va_list arguments) {
  const base_number::InCLocale_t c;
  // The first vsnprintf uses up its argument list; the original is kept for a second pass.
  va_list copy;
  va_copy(copy, arguments);
  char buffer[256];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (static_cast<std::size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(length));
  // One extra character for the terminator, which the resize below cuts off again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string FormatC(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = VFormatC(format, arguments);
  va_end(arguments);
  return text;
}

std::wstring WFormatC(const wchar_t* format, ...) {
  const base_number::InCLocale_t c;
  std::vector<wchar_t> buffer(256);
  while (true) {
    va_list arguments;
    // Started afresh for each try, as the previous one consumed the arguments. The room grows from
    // 256 to 1048576 in seven tries at most.
    va_start(arguments, format);
    const int length = std::vswprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    if (length >= 0) return std::wstring(buffer.data(), static_cast<std::size_t>(length));
    // vswprintf says only that the room was too small (or the format is bad): bounded tries.
    if (buffer.size() >= (1u << 20)) return std::wstring();
    buffer.resize(buffer.size() * 4);
  }
}

}  // namespace base::number
