/*
 * Turns the parser library's exceptions into this layer's own, so that callers can catch
 * xml::Exception_t without knowing the library's types. The converters compose a text from the
 * context and the exception's code or message, then throw and never return. For the coded
 * exceptions DomMessage adds the library's own text when it finds one.
 */
#include "XML_Exception.h"

#include <sstream>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/util/XMLDOMMsg.hpp>

#include "XML_String.h"

namespace xml {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message, std::string(), false) {}

ParseException_t::ParseException_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

SaxException_t::SaxException_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

DomException_t::DomException_t(const char* file, uint16_t line, const std::wstring& message,
                               uint16_t code)
    : Exception_t(file, line, message), mCode(code) {}

// The code goes to the DomException_t base, so a handler for that type also catches this one, and
// Code() then holds an LS code.
DomLSException_t::DomLSException_t(const char* file, uint16_t line, const std::wstring& message,
                                   uint16_t code)
    : DomException_t(file, line, message, code) {}

namespace xml_exception {

// The parser library's message text for a DOM or LS exception code, empty when it has
// none. The DOM messages are numbered from the library's DOM base.
std::wstring DomMessage(unsigned code, bool ls) {
  // One character longer than the limit of 2047 passed below, which leaves room for the
  // terminating zero.
  XMLCh buffer[2048] = {};
  bool found = false;
  try {
    const unsigned base = ls ? xercesc::XMLDOMMsg::DOMLSEXCEPTION_ERRX
                             : xercesc::XMLDOMMsg::DOMEXCEPTION_ERRX;
    found = xercesc::DOMImplementation::loadDOMExceptionMsg(static_cast<short>(base + code),
                                                            buffer, 2047);
  } catch (...) {
    // The text is only an addition. An exception escaping from here would replace the error being
    // converted, so a failed lookup gives an empty text and the converter still reports the code.
    return std::wstring();
  }
  if (!found || buffer[0] == 0) return std::wstring();
  return XercesToWide(buffer);
}

}  // namespace xml_exception

void ConvertDomException(const xercesc::DOMException& e, const std::wstring& context) {
  std::wostringstream text;
  // With an empty context the text begins at the code: code 8 gives "Dom Exception code is: 8",
  // then the library's message on the next line if there is one.
  if (!context.empty()) text << L"Dom Error in document: '" << context << L"'\n";
  text << L"Dom Exception code is: " << static_cast<unsigned>(e.code);
  const std::wstring message = xml_exception::DomMessage(e.code, false);
  if (!message.empty()) text << L"\nDom Exception Message is: " << message;
  BASE_THROW(DomException_t, text.str(), static_cast<uint16_t>(e.code));
}

void ConvertDomLSException(const xercesc::DOMLSException& e, const std::wstring& context) {
  std::wostringstream text;
  text << L"DomLSException code is: " << static_cast<unsigned>(e.code);
  const std::wstring message = xml_exception::DomMessage(e.code, true);
  if (!message.empty()) text << L"\nDomLSException Exception Message is: " << message;
  if (!context.empty()) text << L"DomLSException info from error handler: '" << context << L"'\n";
  BASE_THROW(DomLSException_t, text.str(), static_cast<uint16_t>(e.code));
}

void ConvertXmlException(const xercesc::XMLException& e, const std::wstring& context) {
  std::wostringstream text;
  if (!context.empty()) text << L"Error in document: '" << context << L"'\n";
  // Without a message the text is the context line alone, or empty when there is no context
  // either.
  if (e.getMessage() != nullptr && e.getMessage()[0] != 0) {
    text << L"Exception message is: " << XercesToWide(e.getMessage());
  }
  // This throws the base type, so handlers for ParseException_t, SaxException_t or DomException_t
  // do not catch it.
  BASE_THROW(Exception_t, text.str());
}

void ConvertSaxException(const xercesc::SAXException& e, const std::wstring& context) {
  std::wostringstream text;
  if (!context.empty()) text << L"Sax Error in document: '" << context << L"'\n";
  text << L"Sax Exception message is: " << XercesToWide(e.getMessage());
  BASE_THROW(SaxException_t, text.str());
}

}  // namespace xml
