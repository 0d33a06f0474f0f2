// The cause reported under the catch-all error for a failure that is no media error of the
// decoders and no FFmpeg error (a broken precondition, a thread that could not start): the
// exception's text in the media layer's own domain.
#pragma once

#include <exception>

#include "AV_Error.h"

namespace av {

Error_t ExceptionCause(const std::exception& failure);

}  // namespace av
