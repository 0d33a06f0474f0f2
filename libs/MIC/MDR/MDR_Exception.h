// The exceptions of the search-index code (trimmer, Bloom filter, companion city index): the
// source file, the line and a narrow message; what() is the message alone.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace mdr {

class Exception_t : public std::exception {
 public:
  Exception_t(char const* file, unsigned line, std::string message = {})
      : mFile(file), mLine(static_cast<uint16_t>(line)), mMessage(std::move(message)) {}
  char const* what() const noexcept override { return mMessage.c_str(); }
  std::string const& File() const { return mFile; }
  uint16_t Line() const { return mLine; }

 private:
  std::string mFile;
  uint16_t mLine;
  std::string mMessage;
};

// A broken precondition: no message.
class Assert_t : public Exception_t {
 public:
  Assert_t(char const* file, unsigned line) : Exception_t(file, line) {}
};

}  // namespace mdr
