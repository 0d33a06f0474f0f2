/*
 * Turns the byte texts of a failed service exchange into the wide message of the exception, while
 * the exception also keeps the original bytes. A refused request is built as an invalid response
 * with an empty answer.
 */
#include "NETWORK_Exception.h"

namespace network_exception {

// Each byte as one character: the texts of a service exchange are taken as ASCII.
std::wstring AsciiText(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  // Without the step through unsigned char, a byte such as 0xE9 could be sign-extended where char
  // is signed, instead of becoming 233.
  for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::wstring InvalidResponseMessage(const std::string& request, const std::string& answer) {
  std::wstring message;
  if (!request.empty()) message += L"Request=" + AsciiText(request) + L"\n";
  if (!answer.empty()) message += L"Response=" + AsciiText(answer) + L"\n";
  return message;
}

}  // namespace network_exception

namespace net {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

InvalidResponse_t::InvalidResponse_t(const char* file, uint16_t line, const std::string& request,
                                     const std::string& answer)
    : Exception_t(file, line, network_exception::InvalidResponseMessage(request, answer)),
      mRequest(request),
      mResponse(answer) {}

// The empty answer leaves the "Response=" line out of the message, and Response() returns an empty
// text.
InvalidRequest_t::InvalidRequest_t(const char* file, uint16_t line, const std::string& request)
    : InvalidResponse_t(file, line, request, std::string()) {}

}  // namespace net
