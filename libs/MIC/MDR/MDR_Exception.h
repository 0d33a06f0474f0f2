// The exceptions of the search-index code (trimmer, name Bloom filter, companion city index):
// Exception_t for a failed read or write, with the source file, line and a narrow message
// (often empty); Assert_t, derived from it with an empty message, for a broken
// precondition; Abort_t ends a trim whose progress callback asked to stop.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace mdr {

class Exception_t : public std::exception {
 public:
  Exception_t(char const* file, unsigned line, std::string message = {})
      : mFile(file ? file : ""), mLine(static_cast<uint16_t>(line)), mMessage(std::move(message)) {}
  char const* what() const noexcept override { return mMessage.c_str(); }
  std::string const& File() const { return mFile; }
  uint16_t Line() const { return mLine; }
  std::string const& Message() const { return mMessage; }

 private:
  std::string mFile;
  uint16_t mLine = 0;
  std::string mMessage;
};

class Assert_t : public Exception_t {
 public:
  Assert_t(char const* file, unsigned line) : Exception_t(file, line) {}
};

class Abort_t {
 public:
  virtual ~Abort_t() = default;
};

}  // namespace mdr

// Throws mdr::Exception_t with the message (a narrow string) at this file and line.
#define MDR_THROW(message) throw ::mdr::Exception_t(__FILE__, __LINE__, (message))
// Throws mdr::Assert_t at this file and line unless the condition holds.
#define MDR_ASSERT(condition)                                      \
  do {                                                             \
    if (!(condition)) throw ::mdr::Assert_t(__FILE__, __LINE__);   \
  } while (false)
