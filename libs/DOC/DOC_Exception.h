// Errors of document readers: a record of the wrong type where a header record belongs,
// and a document version the reader cannot handle. The whole content of each is the
// message text built at construction.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace doc {

class InvalidRecordTypeException_t : public glo::Exception_t {
 public:
  InvalidRecordTypeException_t(const char* file, uint16_t line, char received, char expected,
                               std::wstring const& message);
};

class InvalidVersionException_t : public glo::Exception_t {
 public:
  InvalidVersionException_t(const char* file, uint16_t line, unsigned short received, unsigned short expected,
                            std::wstring const& message);
};

}  // namespace doc
