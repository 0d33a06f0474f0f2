/*
 * Builds the exceptions with an empty message, so a catcher learns the source position and, for a
 * full disk, the byte count, but gets no text.
 */
#include "WIN_Error.h"

namespace win {

Error_t::Error_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

Error_t::Error_t(const char* file, uint16_t line, int64_t /*status*/)
    : glo::Exception_t(file, line, std::wstring()) {}

InsufficientDiskSpace_t::InsufficientDiskSpace_t(const char* file, uint16_t line, uint64_t bytesNeeded)
    : glo::Exception_t(file, line, std::wstring()), mBytesNeeded(bytesNeeded) {}

const char* BadAllocation_t::what() const noexcept { return "win::BadAllocation_t"; }

}  // namespace win
