#include "OAUTH_PlatformError.h"

namespace oauth {

ak::Error_t ToPlatformError(const Error_t& error) {
  ak::Error_t converted;
  converted.domain = error.domain;
  converted.code = error.code;
  converted.localizedDescription = error.description;
  converted.localizedFailureReason = error.failureReason;
  return converted;
}

}  // namespace oauth
