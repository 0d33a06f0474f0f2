// The sign-in client's errors: its own error domain with the two codes callers tell apart.
#pragma once

#include <string>

namespace oauth {

inline constexpr wchar_t kErrorDomain[] = L"com.talvex.oauth2";
// The user closed the sign-in window before the sign-in ended.
inline constexpr long kErrorWindowClosed = -1000;
// The sign-in failed: refused by the user or the provider, a forged or damaged answer, no
// answer from the token endpoint, a client not set up.
inline constexpr long kErrorAuthorizationFailed = -1001;

struct Error_t {
  std::wstring domain = kErrorDomain;
  long code = kErrorAuthorizationFailed;
  // What went wrong, and why (for the developer's log and the alert's detail).
  std::wstring description;
  std::wstring failureReason;
};

}  // namespace oauth
