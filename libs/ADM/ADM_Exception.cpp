#include "ADM_Exception.h"

namespace adm {

InvalidFileFormat_t::InvalidFileFormat_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

VersionMismatch_t::VersionMismatch_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

}  // namespace adm
