// Errors of the XML layer and the converters that turn the parser library's own
// exceptions into them.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"
#include "XML_XercesFwd.h"

namespace xml {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

class ParseException_t : public Exception_t {
 public:
  ParseException_t(const char* file, uint16_t line, const std::wstring& message);
};

class SaxException_t : public Exception_t {
 public:
  SaxException_t(const char* file, uint16_t line, const std::wstring& message);
};

class DomException_t : public Exception_t {
 public:
  DomException_t(const char* file, uint16_t line, const std::wstring& message, uint16_t code);
  // The parser library's DOM exception code.
  uint16_t Code() const { return mCode; }

 private:
  uint16_t mCode;
};

class DomLSException_t : public DomException_t {
 public:
  DomLSException_t(const char* file, uint16_t line, const std::wstring& message, uint16_t code);
};

// Each composes a message from the parser library's exception and the context (extra
// text about the document, usually empty) and throws the matching error.
[[noreturn]] void ConvertDomException(const xercesc::DOMException& e, const std::wstring& context);
[[noreturn]] void ConvertDomLSException(const xercesc::DOMLSException& e,
                                        const std::wstring& context);
[[noreturn]] void ConvertXmlException(const xercesc::XMLException& e, const std::wstring& context);
[[noreturn]] void ConvertSaxException(const xercesc::SAXException& e, const std::wstring& context);

}  // namespace xml
