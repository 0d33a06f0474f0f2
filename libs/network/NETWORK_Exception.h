// The errors of the HTTP layer: the root of its family, and the two errors of a service
// answer that does not fit the request (a refused request, an unreadable answer).
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace net {

// Root of the errors of the HTTP layer.
class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

// An answer that does not fit the request. The message is "Request=<request>\n" when the
// request text is not empty, followed by "Response=<answer>\n" when the answer text is not
// empty (both texts taken as ASCII, one character per byte).
class InvalidResponse_t : public Exception_t {
 public:
  InvalidResponse_t(const char* file, uint16_t line, const std::string& request, const std::string& answer);

  const std::string& Request() const { return mRequest; }
  const std::string& Response() const { return mResponse; }

 private:
  std::string mRequest;
  std::string mResponse;
};

// An answer in which the service refused the request; carries the request text.
class InvalidRequest_t : public InvalidResponse_t {
 public:
  InvalidRequest_t(const char* file, uint16_t line, const std::string& request);
};

}  // namespace net
