/*
 * Passes place and message to the base exception and keeps the kind.
 */
#include "AV_MediaError.h"

namespace av {

MediaError_t::MediaError_t(const char* file, uint16_t line, Kind_t kind, const std::wstring& message)
    : base::except::Exception_t(file, line, message), mKind(kind) {}

}  // namespace av
