// The tokens of one OAuth 2 sign-in: read from a token endpoint's answer, and kept in the
// keychain as a sign-in record (a small JSON text) that is read back on the next start.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace oauth {

struct Tokens_t {
  std::string accessToken;
  std::string refreshToken;
  std::string tokenType;
  // The granted scopes as the provider wrote them (blank-separated).
  std::string scope;
  // The account's e-mail address, where the provider gives one.
  std::string email;
  // When the access token runs out, in seconds since 1970 (UTC); 0 when not told.
  std::int64_t expiresAt = 0;

  bool operator==(const Tokens_t&) const = default;
};

// The largest token answer or sign-in record read; anything longer is refused unread.
inline constexpr std::size_t kMaxTokenTextBytes = 64 * 1024;

// What a token endpoint answered.
struct TokenAnswer_t {
  std::optional<Tokens_t> tokens;  // set when the answer grants an access token
  // Otherwise: the provider's error code ("invalid_grant") and description, or a text
  // saying why the answer could not be read.
  std::string error;
  std::string errorDescription;
};

// Reads a token endpoint's answer: a JSON object ("access_token", "refresh_token",
// "token_type", "scope" as a text or a list of texts, "expires_in" in seconds, "email", or
// else the "email" claim of an OpenID "id_token"),
// or the older form-encoded answer ("access_token=...&expires=..."). `now` (seconds since
// 1970) turns the lifetime into an expiry. Never throws.
TokenAnswer_t ParseTokenAnswer(const std::string& body, std::int64_t now);

// The sign-in record kept in the keychain, and its reading back (nothing for a damaged or
// foreign record, or one without an access token).
std::string WriteRecord(const Tokens_t& tokens);
std::optional<Tokens_t> ReadRecord(const std::string& record);

// The token answer's parameters as the provider's callers read them: "access_token",
// "refresh_token", "token_type", "scope", "email", each when not empty.
std::map<std::string, std::string> TokenResponseParameters(const Tokens_t& tokens);

}  // namespace oauth
