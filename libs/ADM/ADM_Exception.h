// Errors of ADM user-data files. They carry the place of the throw and no text: callers
// choose the user's message by the class.
#pragma once

#include <cstdint>

#include "GLO_Exception.h"

namespace adm {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line);
};

// A file that is not an ADM user-data file, or whose contents do not fit it.
class InvalidFileFormat_t : public Exception_t {
 public:
  InvalidFileFormat_t(const char* file, uint16_t line);
};

// An ADM user-data file of a format version this program does not read.
class VersionMismatch_t : public Exception_t {
 public:
  VersionMismatch_t(const char* file, uint16_t line);
};

}  // namespace adm
