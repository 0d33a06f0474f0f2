#include "DSK_Exception.h"

namespace dsk {

BadStream_t::BadStream_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

}  // namespace dsk
