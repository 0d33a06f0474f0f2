// The errors of the photo-tag library. They carry no text of their own, only the place of
// the throw; callers skip the photo or log.
#pragma once

#include <cstdint>

#include "GLO_Exception.h"

namespace xif {

// No file at the path, or a file the Exif library cannot open or does not recognise.
class UnknownImage_t : public glo::Exception_t {
 public:
  UnknownImage_t(const char* file, uint16_t line);
};

// The Exif library failed while writing the tags.
class ExivError_t : public glo::Exception_t {
 public:
  ExivError_t(const char* file, uint16_t line);
};

// A tag holds a value of the wrong shape (a position magnitude without three entries).
class InvalidExifData_t : public glo::Exception_t {
 public:
  InvalidExifData_t(const char* file, uint16_t line);
};

// The photo carries no Exif data (kept for callers that catch it with the others).
class NoExifData_t : public glo::Exception_t {
 public:
  NoExifData_t(const char* file, uint16_t line);
};

}  // namespace xif
