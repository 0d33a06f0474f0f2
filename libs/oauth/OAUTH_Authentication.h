// An OAuth 2 authentication object: one provider's client (token endpoint, redirect address,
// client id and secret, scope, extra authorisation parameters) and the tokens of its
// sign-in, kept in the keychain under an item name. It builds the authorisation page's
// address and the token requests, reads the redirect that ends a sign-in, and serves as the
// bearer authorizer of the provider's requests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "KC_Keychain.h"
#include "OAUTH_Error.h"
#include "OAUTH_Tokens.h"

namespace network {
class FactoryIntf_t;
}

namespace oauth {

class Authentication_t {
 public:
  Authentication_t(std::wstring serviceProvider, std::string tokenUrl, std::string redirectUrl, std::string clientId,
                   std::string clientSecret);

  const std::wstring& ServiceProvider() const { return mServiceProvider; }
  const std::string& TokenUrl() const { return mTokenUrl; }
  const std::string& RedirectUrl() const { return mRedirectUrl; }
  const std::string& ClientId() const { return mClientId; }

  // The scopes asked for, blank-separated.
  void SetScope(std::string scope) { mScope = std::move(scope); }
  const std::string& Scope() const { return mScope; }
  // Further parameters of the authorisation page's address. A "state" given here is not
  // sent: every sign-in sends a new random state of its own.
  void SetAuthorizationParameter(const std::string& name, const std::string& value);
  const std::map<std::string, std::string>& AuthorizationParameters() const { return mParameters; }

  // Whether requests can be authorised: an access token is held.
  bool CanAuthorize() const { return !mTokens.accessToken.empty(); }
  const std::string& AccessToken() const { return mTokens.accessToken; }
  const Tokens_t& Tokens() const { return mTokens; }
  void SetTokens(Tokens_t tokens) { mTokens = std::move(tokens); }
  // The token answer's parameters ("scope" holds the granted scopes).
  std::map<std::string, std::string> TokenResponseParameters() const;
  // True when the access token has run out (or does within a minute) and a refresh token
  // is held.
  bool ShouldRefresh(std::int64_t now) const;
  // Forgets the tokens.
  void Reset() { mTokens = Tokens_t(); }

  // The bearer authorizer: the "Authorization" header's value, "Bearer <access token>";
  // empty when no token is held.
  std::string AuthorizationHeaderValue() const;

  // Reads the sign-in record stored under `itemName`; false (tokens untouched) when there is
  // none, no keyring, or the record cannot be read.
  bool LoadFromKeychain(const std::string& itemName, kc::KeychainIntf_t& keychain = kc::Keychain());
  kc::Status_t SaveToKeychain(const std::string& itemName, kc::KeychainIntf_t& keychain = kc::Keychain()) const;
  static kc::Status_t RemoveFromKeychain(const std::string& itemName, kc::KeychainIntf_t& keychain = kc::Keychain());

  // The authorisation page's address for one sign-in: the page with response_type=code,
  // client_id, redirect_uri, scope (when set), state and the extra parameters, each
  // percent-encoded.
  std::string AuthorizationUrl(const std::string& authorizationPage, const std::string& state) const;
  // The bodies of the token endpoint's requests (form-encoded; the client's secret goes in
  // the body, never in an address).
  std::string TokenRequestBody(const std::string& code) const;
  std::string RefreshRequestBody() const;

 private:
  std::wstring mServiceProvider;
  std::string mTokenUrl;
  std::string mRedirectUrl;
  std::string mClientId;
  std::string mClientSecret;
  std::string mScope;
  std::map<std::string, std::string> mParameters;
  Tokens_t mTokens;
};

// The Google flavour of the sign-in: the scope asked for gains "email", so that the token
// answer names the account (in its identity token), which is how the services tell who is
// signed in. Google's "out of band" redirect ("urn:ietf:wg:oauth:2.0:oob") shows the code
// on a page of Google's instead of redirecting, which the sign-in window could only read
// off that page; the loopback redirect replaces it, which the window catches before any
// request is made (and which could only reach this computer if it were not caught).
inline constexpr char cGoogleOutOfBandRedirect[] = "urn:ietf:wg:oauth:2.0:oob";
inline constexpr char cGoogleLoopbackRedirect[] = "http://127.0.0.1/oauth2callback";
inline constexpr char cGoogleEmailScope[] = "email";
std::shared_ptr<Authentication_t> GoogleAuthentication(const std::string& tokenUrl, const std::string& redirectUrl,
                                                       const std::string& clientId, const std::string& clientSecret,
                                                       const std::string& scope);
// Whether a Google sign-in can authorize requests and names the account's e-mail address.
bool GoogleSignInNamesAccount(const Authentication_t& auth);

// A new random "state" for one sign-in: 32 lower-case hexadecimal digits from the system's
// random source.
std::string NewState();

// What an address the sign-in window is about to load means for the sign-in.
struct Redirect_t {
  enum Kind_t {
    kNotRedirect,    // another address: the window loads it
    kCode,           // the redirect with the authorisation code and the state sent
    kRefused,        // the redirect with an "error" (the user or the provider refused)
    kStateMismatch,  // the redirect with a state other than the one sent (or none)
  };
  Kind_t kind = kNotRedirect;
  std::string code;
  std::string error;  // the provider's "error" and "error_description"
};

// Reads `url` against the client's redirect address: the same scheme, host, port and path
// make it the redirect, whose query (or fragment) carries code, state or error.
Redirect_t ReadRedirect(const std::string& url, const std::string& redirectUrl, const std::string& expectedState);

// One request to a token endpoint, made through the program's HTTP transport on a thread of
// its own; the completion runs on the run loop of the thread that started it, unless the
// request was cancelled first.
class TokenRequest_t {
 public:
  using Completion_t = std::function<void(std::optional<Tokens_t> tokens, std::optional<Error_t> error)>;

  static std::shared_ptr<TokenRequest_t> Start(const network::FactoryIntf_t& factory, const std::string& tokenUrl,
                                               const std::string& body, Completion_t completion);
  // The completion will not run.
  void Cancel();

  struct State_t;

 private:
  std::shared_ptr<State_t> mState;
};

// Renews the access token of `auth` with its refresh token through the token endpoint. On
// success the new tokens replace the old (a refresh token the answer leaves out is kept) and
// are stored under `keychainItemName` when it is not empty; the completion runs on this
// thread's run loop with the error or nothing. Without a refresh token it fails at once
// (from the run loop).
std::shared_ptr<TokenRequest_t> RefreshTokens(std::shared_ptr<Authentication_t> auth,
                                              const network::FactoryIntf_t& factory,
                                              const std::string& keychainItemName,
                                              std::function<void(std::optional<Error_t>)> completion);

// The current time in seconds since 1970.
std::int64_t Now();

}  // namespace oauth
