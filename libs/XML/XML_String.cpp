/*
 * Converts between the parser's UTF-16 text and wide text, and filters out characters that XML
 * forbids.
 */
#include "XML_String.h"

#include <cstdint>

#include "BASE_Utf.h"

namespace xml {

bool IsXmlCharacter(wchar_t c) {
  // Where wchar_t is signed, a negative value becomes a huge code here and is refused.
  const auto code = static_cast<uint32_t>(c);
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

std::wstring WithXmlCharactersOnly(std::wstring text) {
  std::erase_if(text, [](wchar_t c) { return !IsXmlCharacter(c); });
  return text;
}

std::wstring XercesToWide(const XMLCh* text) {
  // A string view must not be built from a null pointer.
  if (text == nullptr) return std::wstring();
  return base::string::FromUtf16(std::u16string_view(text));
}

std::wstring XercesToWide(const XercesString_t& text) {
  // Passing the size keeps zero units inside the text, at which the pointer overload would stop.
  return base::string::FromUtf16(std::u16string_view(text.data(), text.size()));
}

XercesString_t WideToXerces(const wchar_t* text) {
  if (text == nullptr) return XercesString_t();
  return base::string::ToUtf16(std::wstring_view(text));
}

XercesString_t WideToXerces(const std::wstring& text) {
  return base::string::ToUtf16(std::wstring_view(text));
}

OptXercesString_t::OptXercesString_t(const XMLCh* text) {
  if (text != nullptr) Value(XercesString_t(text));
}

OptXercesString_t::OptXercesString_t(const XercesString_t& text) { Value(text); }

}  // namespace xml
