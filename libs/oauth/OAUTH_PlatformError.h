// The sign-in client's error as the platform's error value that alerts show: the same
// domain and code, the description, and the reason as its failure reason.
#pragma once

#include "AK_Error.h"
#include "OAUTH_Error.h"

namespace oauth {

ak::Error_t ToPlatformError(const Error_t& error);

}  // namespace oauth
