// Errors of ADM user-data files.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace adm {

// A file that is not an ADM user-data file.
class InvalidFileFormat_t : public glo::Exception_t {
 public:
  InvalidFileFormat_t(const char* file, uint16_t line, const std::wstring& message);
};

// An ADM user-data file of a version this program does not read.
class VersionMismatch_t : public glo::Exception_t {
 public:
  VersionMismatch_t(const char* file, uint16_t line, const std::wstring& message);
};

}  // namespace adm
