// Errors of disk images (map images read as disks).
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace dsk {

// A disk image that cannot be read: damaged, truncated or of an unknown layout.
class BadStream_t : public glo::Exception_t {
 public:
  BadStream_t(const char* file, uint16_t line, const std::wstring& message);
};

}  // namespace dsk
