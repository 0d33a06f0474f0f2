// Errors of the GPX layer.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace gpxex {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

// A GPX file that cannot be read. It always names the reading entry points' source and
// the line that tells the reason (see GPXEX_DocumentFactory.h), with an empty text or the
// parser's message.
class InvalidGpxFile_t : public Exception_t {
 public:
  static constexpr const char* mcFile = "libs/GPXEX/impl/GPXEX_DocumentFactory";

  explicit InvalidGpxFile_t(uint16_t line, const std::wstring& message = std::wstring());
};

}  // namespace gpxex
