// The account credentials that travel through the login code: what the user typed, the
// token credentials the adventure service accepts, and everything known about a signed-in
// user. Plain values, copied freely; only the keychain keeps their secrets between runs.
#pragma once

#include <string>

namespace gcs {

// The user name and password of the account as typed in the login window.
struct LoginCredentials_t {
  std::wstring mUserName;
  std::wstring mPassword;
};

// What the adventure service accepts in place of the account password.
struct TokenCredentials_t {
  std::wstring mUserName;
  std::wstring mPassword;
};

struct Credentials_t {
  // The account user name; after a token fetch the name the server returns, upper-cased.
  std::wstring mUserName;
  std::wstring mPassword;
  std::wstring mTokenUserName;
  std::wstring mTokenPassword;
  // The user's public name on the adventure service.
  std::wstring mDisplayName;

  TokenCredentials_t TokenCredentials() const { return {mTokenUserName, mTokenPassword}; }
  bool operator==(Credentials_t const&) const = default;
};

}  // namespace gcs
