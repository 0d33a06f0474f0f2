#include "JNX_Exception.h"

namespace jnx {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& text)
    : glo::Exception_t(file, line, text) {}

FileException_t::FileException_t(const char* file, uint16_t line, const std::wstring& path, const std::wstring& text)
    : Exception_t(file, line, text), mPath(path) {}

}  // namespace jnx
