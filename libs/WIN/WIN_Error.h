// The errors of the platform layer.
#pragma once

#include <cstdint>
#include <new>

#include "GLO_Exception.h"

namespace win {

// A failed platform call. The platform status is accepted and not kept.
class Error_t : public glo::Exception_t {
 public:
  Error_t(const char* file, uint16_t line);
  Error_t(const char* file, uint16_t line, int64_t status);
};

// Too little room on a volume for a file about to be written.
class InsufficientDiskSpace_t : public glo::Exception_t {
 public:
  InsufficientDiskSpace_t(const char* file, uint16_t line, uint64_t bytesNeeded);
  uint64_t BytesNeeded() const { return mBytesNeeded; }

 private:
  uint64_t mBytesNeeded;
};

// Out of memory, catchable both as an error of the system and as std::bad_alloc.
class BadAllocation_t : public base::except::ExceptionBase_t, public std::bad_alloc {
 public:
  const char* what() const noexcept override;
};

}  // namespace win
