/*
 * The constructors pass the place of the error and the message up to the base class;
 * BadImageStream_t uses its path as the message and keeps a copy for Path.
 */
#include "GDI_Exception.h"

namespace gdi {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

InvalidImage_t::InvalidImage_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

RenderFailed_t::RenderFailed_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

BadImageStream_t::BadImageStream_t(const char* file, uint16_t line, const std::wstring& path)
    : Exception_t(file, line, path), mPath(path) {}

}  // namespace gdi
