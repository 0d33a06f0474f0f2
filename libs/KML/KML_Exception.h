// The errors of the KML library. Their texts are localised messages that callers show.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace kml {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

// Reading or importing a KML file or KMZ archive failed.
class InvalidKmlFile_t : public Exception_t {
 public:
  InvalidKmlFile_t(const char* file, uint16_t line, const std::wstring& message);
};

}  // namespace kml
