// Text of the XML parser library (16-bit units) and its conversion to and from the
// program's wide text.
#pragma once

#include <string>

#include "GLO_Optional.h"
#include "XML_XercesFwd.h"

namespace xml {

// Whether XML 1.0 allows the character in a document: tab, line feed, carriage return and
// every code point from U+0020 on except the surrogates, U+FFFE and U+FFFF.
bool IsXmlCharacter(wchar_t c);

// The text without the characters that XML 1.0 does not allow (control characters other
// than tab and line breaks, unpaired surrogates, U+FFFE and U+FFFF).
std::wstring WithXmlCharactersOnly(std::wstring text);

// The parser library's text: UTF-16 code units.
using XercesString_t = std::basic_string<XMLCh>;

// Parser text to wide text. Surrogate pairs become one wide character each, so that
// characters above U+FFFF survive; an unpaired surrogate becomes U+FFFD. A null
// pointer gives empty text.
std::wstring XercesToWide(const XMLCh* text);
std::wstring XercesToWide(const XercesString_t& text);

// Wide text to parser text; characters above U+FFFF become surrogate pairs. A null
// pointer gives empty text.
XercesString_t WideToXerces(const wchar_t* text);
XercesString_t WideToXerces(const std::wstring& text);

// Optional parser text: set or unset.
class OptXercesString_t : public glo::Optional_t<XercesString_t> {
 public:
  OptXercesString_t() = default;
  // A null pointer gives an unset value; any other pointer (also one to empty text)
  // a set value holding a copy of the text.
  OptXercesString_t(const XMLCh* text);  // NOLINT: implicit on purpose
  OptXercesString_t(const XercesString_t& text);  // NOLINT
};

}  // namespace xml
