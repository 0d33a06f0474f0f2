/*
 * Keeps the text of the last report that is not a warning and tells the parser, by the return
 * value, whether to go on. ErrorSeen and Message give the outcome afterwards, and no method here
 * clears them.
 */
#include "XML_DomErrorHandler.h"

#include <sstream>

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMLocator.hpp>

#include "XML_String.h"

namespace xml {

DomErrorHandler_t::~DomErrorHandler_t() = default;

bool DomErrorHandler_t::handleError(const xercesc::DOMError& error) {
  if (error.getSeverity() == xercesc::DOMError::DOM_SEVERITY_WARNING) return true;

  std::wostringstream details;
  const xercesc::DOMLocator* location = error.getLocation();
  // Location and message are each optional; with neither, the text is just the severity prefix.
  if (location != nullptr && location->getURI() != nullptr && location->getURI()[0] != 0) {
    details << L"\nFile Path: " << XercesToWide(location->getURI())
            << L", line: " << location->getLineNumber()
            << L", char: " << location->getColumnNumber();
  }
  if (error.getMessage() != nullptr && error.getMessage()[0] != 0) {
    details << L"\nMessage: " << XercesToWide(error.getMessage());
  }
  const bool fatal = error.getSeverity() == xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR;
  mMessage = (fatal ? L"Fatal Error: " : L"Error: ") + details.str();
  mErrorSeen = true;
  return false;
}

}  // namespace xml
