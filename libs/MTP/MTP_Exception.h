// The MTP client's error: a closed unit, a failed folder creation, a malformed data set.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace mtp {

class Exception_t : public glo::CommunicationsError_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
  ~Exception_t() override;
};

}  // namespace mtp
