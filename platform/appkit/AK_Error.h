// An error described for the user: what went wrong, why, what to do about it, the choices
// offered to recover, and the error underneath it. Plain data.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ak {

struct Error_t {
  std::wstring domain;
  long code = 0;
  std::wstring localizedDescription;
  std::wstring localizedFailureReason;
  std::wstring localizedRecoverySuggestion;
  // Titles of the ways to recover, in order (one button each in an alert).
  std::vector<std::wstring> localizedRecoveryOptions;
  std::shared_ptr<const Error_t> underlyingError;
};

}  // namespace ak
