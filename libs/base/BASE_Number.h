// Numbers read from and written to text the same way under every locale. The programs run
// under the user's locale (Qt sets it from the environment), which may write a decimal comma;
// the numbers of files, records, settings and the program's own texts always use the C
// locale's point. These are the C library's conversions, made in the C locale.
#pragma once

#include <cstdarg>
#include <string>

namespace base::number {

// strtod and wcstod in the C locale: the same end pointer and errno.
double StrToDouble(const char* text, char** end = nullptr);
double WcsToDouble(const wchar_t* text, wchar_t** end = nullptr);
// The whole of `text` read in the C locale (std::stod, which throws on text without a
// number, read in the C locale): std::invalid_argument or std::out_of_range as std::stod.
double StringToDouble(const std::string& text);

// Makes the C locale the calling thread's while the object lives, for a library whose
// conversions follow the thread's locale and take none of their own (libplist's XML reader).
class CLocaleScope_t {
 public:
  CLocaleScope_t();
  ~CLocaleScope_t();
  CLocaleScope_t(const CLocaleScope_t&) = delete;
  CLocaleScope_t& operator=(const CLocaleScope_t&) = delete;

 private:
  void* mPrevious;
};

// snprintf and swprintf in the C locale, into a string.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list arguments);
std::wstring WFormatC(const wchar_t* format, ...);

}  // namespace base::number
