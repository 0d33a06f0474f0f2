/*
 * Each constructor hands the throw's file and line down to glo::Exception_t, with an empty text
 * and nothing added.
 */
#include "ADM_Exception.h"

#include <string>

namespace adm {

Exception_t::Exception_t(const char* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

InvalidFileFormat_t::InvalidFileFormat_t(const char* file, uint16_t line) : Exception_t(file, line) {}

VersionMismatch_t::VersionMismatch_t(const char* file, uint16_t line) : Exception_t(file, line) {}

}  // namespace adm
