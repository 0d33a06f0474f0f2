/*
 * Passes the place of the throw to the glo::Exception_t base with an empty text, so only the type
 * tells these errors apart.
 */
#include "XIF_Exception.h"

namespace xif {

UnknownImage_t::UnknownImage_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}
ExivError_t::ExivError_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}
InvalidExifData_t::InvalidExifData_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}
NoExifData_t::NoExifData_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

}  // namespace xif
