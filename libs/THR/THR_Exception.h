// The errors of calls between threads.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace thr {

// A cross-thread operation failed. The sub-identifier is always empty.
class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

// A pop asked for more bytes than the stack holds.
class BadStackException_t : public Exception_t {
 public:
  BadStackException_t(const char* file, uint16_t line, const std::wstring& message);
};

// Not an error: when it leaves a thread's run loop it ends that thread's message loop.
// The call dispatchers let it pass unchanged.
class AbortThread_t {};

}  // namespace thr
