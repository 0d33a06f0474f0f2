// Text conversion of the FIT layer. FIT strings in files are UTF-8. The wide strings of the FIT
// layer hold UTF-16 code units, one per wide character, so a character above U+FFFF is a
// surrogate pair of two wide characters. The rest of the system keeps one character per wide
// character (UTF-32); Encode_BaseToSystem and Encode_SystemToBase convert at that boundary, so
// such characters reach geodata names and later UTF-8 output intact.
// Malformed input is dropped part by part, never reported.
#pragma once

#include <cstdint>
#include <string>

#include "FIT_RuntimeException.h"

namespace fit {

// Encoding numbers of ConvertStringEncoding.
constexpr uint8_t ENCODING_UTF8 = 0;
constexpr uint8_t ENCODING_UTF16 = 1;
constexpr uint8_t ENCODING_UTF32 = 2;

// One malformed part of a text, with a code for its kind. Kept for the kinds it names; the
// conversion drops malformed parts without raising it, so it never reaches a caller.
class StringConversionException : public RuntimeException {
 public:
  explicit StringConversionException(uint8_t code) : RuntimeException(std::string()), code_(code) {}
  uint8_t GetCode() const { return code_; }

 private:
  uint8_t code_;
};

// Converts a whole text, one code point at a time, appending to dest (which is cleared first).
// Narrow strings hold UTF-8; wide strings hold UTF-16 units (only the low 16 bits of each wide
// character count) or UTF-32 code points, as the encoding says. Always returns 1.
int ConvertStringEncoding(std::string& dest, uint8_t destEncoding, const std::wstring& src, uint8_t srcEncoding);
int ConvertStringEncoding(std::wstring& dest, uint8_t destEncoding, const std::string& src, uint8_t srcEncoding);
int ConvertStringEncoding(std::wstring& dest, uint8_t destEncoding, const std::wstring& src, uint8_t srcEncoding);

class Unicode {
 public:
  // UTF-8 text to the FIT layer's wide text (UTF-16 units).
  static std::wstring Encode_UTF8ToBase(const std::string& text);
  // The FIT layer's wide text (UTF-16 units) to UTF-8.
  static std::string Encode_BaseToUTF8(const std::wstring& text);
  // Copies of narrow text, unchanged.
  static std::string Copy_StdToUTF8(const std::string& text) { return text; }
  static std::string Copy_UTF8ToStd(const std::string& text) { return text; }

  // The FIT layer's wide text (UTF-16 units) to the system's wide text (one character per
  // wide character), joining surrogate pairs; and back.
  static std::wstring Encode_BaseToSystem(const std::wstring& text);
  static std::wstring Encode_SystemToBase(const std::wstring& text);
};

}  // namespace fit
