#include "GFI_Error.h"

namespace gfi {

Error_t::Error_t(char const* file, uint16_t line, std::wstring const& message)
    : glo::Exception_t(file, line, message) {}

}  // namespace gfi
