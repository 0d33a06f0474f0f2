// Errors of map disk images. Each is a glo::Exception_t with an empty text that carries
// the source position of the throw.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace dsk {

// A disk image that cannot be read: damaged, truncated or of an unknown layout.
class BadStream_t : public glo::Exception_t {
 public:
  BadStream_t(const char* file, uint16_t line, const std::wstring& message = std::wstring());
};

// A file of the image lists a block number outside its partition.
class BadImageHeader_t : public glo::Exception_t {
 public:
  BadImageHeader_t(const char* file, uint16_t line);
};

// No room: no free block, too few unpartitioned sectors, or a count beyond 16 bits.
class DiskFull_t : public glo::Exception_t {
 public:
  DiskFull_t(const char* file, uint16_t line);
};

// A set of files would need more than 8,388,608 sectors.
class ExceededMaxDiskSize_t : public glo::Exception_t {
 public:
  ExceededMaxDiskSize_t(const char* file, uint16_t line);
};

// A root directory would need a block that does not directly follow its last block.
class RootDirFull_t : public glo::Exception_t {
 public:
  RootDirFull_t(const char* file, uint16_t line);
};

}  // namespace dsk
