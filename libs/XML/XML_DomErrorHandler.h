// Turns the parser library's error reports into one message text. Includes the parser
// library's headers: for the layer's parser and writer, not for wide use.
#pragma once

#include <string>

#include <xercesc/dom/DOMErrorHandler.hpp>

namespace xml {

class DomErrorHandler_t : public xercesc::DOMErrorHandler {
 public:
  DomErrorHandler_t() = default;
  ~DomErrorHandler_t() override;

  // Warnings are ignored (continue); any other report replaces the message and stops.
  bool handleError(const xercesc::DOMError& error) override;

  bool ErrorSeen() const { return mErrorSeen; }
  const std::wstring& Message() const { return mMessage; }

 private:
  bool mErrorSeen = false;
  std::wstring mMessage;
};

}  // namespace xml
