/*
 * Both constructors only hand their arguments up towards glo::Exception_t.
 */
#include "impl/GPXEX_Exception.h"

namespace gpxex {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

// The file is always mcFile, so throwers pass just a reason number, such as 267.
InvalidGpxFile_t::InvalidGpxFile_t(uint16_t line, const std::wstring& message)
    : Exception_t(mcFile, line, message) {}

}  // namespace gpxex
