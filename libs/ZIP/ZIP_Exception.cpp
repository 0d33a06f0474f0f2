/*
 * Hands the throw site and message of a zip error to glo::Exception_t, so handlers of that base
 * class catch zip errors too.
 */
#include "ZIP_Exception.h"

namespace zip {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

Exception_t::Exception_t(const char* file, uint16_t line, const std::string& message)
    : glo::Exception_t(file, line, message) {}

// Defined out of line, which under the Itanium C++ ABI keeps the vtable in this object file.
Exception_t::~Exception_t() = default;

FileException_t::FileException_t(const char* file, uint16_t line, const std::wstring& path)
    : Exception_t(file, line, path), mPath(path) {}

InvalidZipFileFormatException_t::InvalidZipFileFormatException_t(const char* file, uint16_t line)
    : Exception_t(file, line, std::wstring()) {}

}  // namespace zip
