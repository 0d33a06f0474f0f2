// The errors of the request objects and the server session, in the family of the HTTP
// layer's errors (net::Exception_t).
#pragma once

#include <cstdint>
#include <string>

#include "NETWORK_Exception.h"

namespace net {

// An address that cannot be made into a URL that the transport fetches.
class InvalidFileUrl_t : public Exception_t {
 public:
  InvalidFileUrl_t(const char* file, uint16_t line, const std::wstring& url);
  const std::wstring& Url() const { return mUrl; }

 private:
  std::wstring mUrl;
};

// A request to a server that failed: no answer, an error of the transfer, or an answer
// that is not what was asked for.
class HttpCommError_t : public Exception_t {
 public:
  HttpCommError_t(const char* file, uint16_t line, const std::wstring& message);
};

// A server that did not answer, or paused a transfer, for longer than the time-out.
class ConnectionTimeout_t : public HttpCommError_t {
 public:
  ConnectionTimeout_t(const char* file, uint16_t line, const std::wstring& message);
};

}  // namespace net
