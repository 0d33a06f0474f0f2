/*
 * Carries a sign-in from the authorisation page to stored tokens. A state from NewState goes into
 * AuthorizationUrl, ReadRedirect compares it with the one that comes back and yields the code, and
 * TokenRequestBody turns that code into a body for TokenRequest_t::Start. The transfer runs on a
 * detached thread, and its result returns through the run loop of the thread that started it.
 * RefreshTokens uses the same path to renew tokens and writes them into the Authentication_t
 * there. Authentication_t has no lock, so its users must not share it between threads without
 * their own.
 */
#include "OAUTH_Authentication.h"

#include <curl/curl.h>
#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "NETWORK_Http.h"
#include "NETWORK_TransferPolicy.h"
#include "NET_UriParam.h"
#include "THR_ExitGate.h"

namespace oauth {
namespace oauth_authentication {

constexpr unsigned kTokenTimeoutSeconds = 30;

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 could be.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Name and value are encoded separately, so a '&' or '=' inside either cannot be taken for a
// separator. The same form serves for address queries and for request bodies.
void AppendParameter(std::string& query, const std::string& name, const std::string& value) {
  if (!query.empty()) query += '&';
  query += net::UriEncodeParam(name) + '=' + net::UriEncodeParam(value);
}

// The parts of an address that tell the redirect apart, and its query and fragment.
struct Parts_t {
  std::string scheme, host, port, path, query, fragment;
};

// Takes an address apart with libcurl's URL parser and returns nothing when it cannot be parsed.
// Scheme and host are put in lower case because they do not depend on case; the path is left as it
// is and does. Query and fragment stay percent-encoded, so Pairs can split them before decoding.
std::optional<Parts_t> Split(const std::string& url) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return {};
  std::optional<Parts_t> parts;
  // The flag admits schemes libcurl has no transfer code for, so a redirect address with an
  // application's own scheme can be parsed too.
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    Parts_t made;
    // A part the address lacks leaves its member empty and is no error. The text belongs to
    // libcurl and has to be released with curl_free.
    auto get = [handle](CURLUPart part, std::string& out, unsigned flags) {
      char* text = nullptr;
      if (curl_url_get(handle, part, &text, flags) == CURLUE_OK && text != nullptr) out = text;
      curl_free(text);
    };
    get(CURLUPART_SCHEME, made.scheme, 0);
    get(CURLUPART_HOST, made.host, 0);
    get(CURLUPART_PORT, made.port, CURLU_DEFAULT_PORT);
    get(CURLUPART_PATH, made.path, 0);
    get(CURLUPART_QUERY, made.query, 0);
    get(CURLUPART_FRAGMENT, made.fragment, 0);
    made.scheme = Lower(made.scheme);
    made.host = Lower(made.host);
    // An address without a path and one ending in "/" name the same place, so both compare equal.
    if (made.path.empty()) made.path = "/";
    parts = made;
  }
  curl_url_cleanup(handle);
  return parts;
}

// Splits at '&' first and decodes afterwards, so an encoded separator stays inside its value. For
// "a=1&a=2&b" the result is a with "1" and b with an empty value.
std::map<std::string, std::string> Pairs(const std::string& query) {
  std::map<std::string, std::string> pairs;
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(start, end - start);
    const std::size_t equals = piece.find('=');
    const std::string name = net::UriDecodeParam(piece.substr(0, equals));
    const std::string value = equals == std::string::npos ? std::string() : net::UriDecodeParam(piece.substr(equals + 1));
    pairs.emplace(name, value);  // the first of a repeated name counts
    start = end + 1;
  }
  return pairs;
}

// Errors made here share one code, so only the description and the reason tell them apart.
Error_t Failure(const std::string& description, const std::string& reason = {}) {
  Error_t error;
  error.code = kErrorAuthorizationFailed;
  error.description = base::string::FromUtf8(description);
  error.failureReason = base::string::FromUtf8(reason);
  return error;
}

}  // namespace oauth_authentication

Authentication_t::Authentication_t(std::wstring serviceProvider, std::string tokenUrl, std::string redirectUrl,
                                   std::string clientId, std::string clientSecret)
    : mServiceProvider(std::move(serviceProvider)),
      mTokenUrl(std::move(tokenUrl)),
      mRedirectUrl(std::move(redirectUrl)),
      mClientId(std::move(clientId)),
      mClientSecret(std::move(clientSecret)) {}

void Authentication_t::SetAuthorizationParameter(const std::string& name, const std::string& value) {
  mParameters[name] = value;
}

std::map<std::string, std::string> Authentication_t::TokenResponseParameters() const {
  return oauth::TokenResponseParameters(mTokens);
}

bool Authentication_t::ShouldRefresh(std::int64_t now) const {
  // The minute in hand keeps a token from running out on its way to the server. With expiresAt at
  // 1000 the answer is false at 939 and true from 940 on. An expiresAt of 0 counts as no known
  // end, so it never asks for a refresh.
  return !mTokens.refreshToken.empty() && mTokens.expiresAt != 0 && now + 60 >= mTokens.expiresAt;
}

std::string Authentication_t::AuthorizationHeaderValue() const {
  if (!CanAuthorize()) return {};
  return "Bearer " + mTokens.accessToken;
}

bool Authentication_t::LoadFromKeychain(const std::string& itemName, kc::KeychainIntf_t& keychain) {
  std::string record;
  if (keychain.Find(itemName, record) != kc::Status_t::kOk) return false;
  std::optional<Tokens_t> tokens = ReadRecord(record);
  if (!tokens) return false;
  mTokens = *tokens;
  return true;
}

kc::Status_t Authentication_t::SaveToKeychain(const std::string& itemName, kc::KeychainIntf_t& keychain) const {
  return keychain.Store(itemName, WriteRecord(mTokens));
}

kc::Status_t Authentication_t::RemoveFromKeychain(const std::string& itemName, kc::KeychainIntf_t& keychain) {
  return keychain.Remove(itemName);
}

// The state should be a fresh one from NewState, and the caller has to keep it to pass to
// ReadRedirect later.
std::string Authentication_t::AuthorizationUrl(const std::string& authorizationPage, const std::string& state) const {
  std::string query;
  oauth_authentication::AppendParameter(query, "response_type", "code");
  oauth_authentication::AppendParameter(query, "client_id", mClientId);
  oauth_authentication::AppendParameter(query, "redirect_uri", mRedirectUrl);
  if (!mScope.empty()) oauth_authentication::AppendParameter(query, "scope", mScope);
  oauth_authentication::AppendParameter(query, "state", state);
  for (const auto& [name, value] : mParameters) {
    // The names written above are skipped, so an extra parameter can neither repeat nor replace
    // them. An extra "scope" is dropped even when no scope is set.
    if (name == "state" || name == "response_type" || name == "client_id" || name == "redirect_uri" ||
        name == "scope") {
      continue;
    }
    oauth_authentication::AppendParameter(query, name, value);
  }
  // Anything after '#' would not be sent to the server, so the fragment is cut off before the
  // query is added. "page?x=1#top" becomes "page?x=1&response_type=code" and so on, while "page"
  // alone gets a '?'.
  const std::size_t hash = authorizationPage.find('#');
  const std::string page = authorizationPage.substr(0, hash);
  return page + (page.find('?') == std::string::npos ? '?' : '&') + query;
}

std::string Authentication_t::TokenRequestBody(const std::string& code) const {
  std::string body;
  oauth_authentication::AppendParameter(body, "grant_type", "authorization_code");
  oauth_authentication::AppendParameter(body, "code", code);
  // OAuth requires the same redirect address here as in the authorisation request, so both are
  // built from mRedirectUrl.
  oauth_authentication::AppendParameter(body, "redirect_uri", mRedirectUrl);
  oauth_authentication::AppendParameter(body, "client_id", mClientId);
  oauth_authentication::AppendParameter(body, "client_secret", mClientSecret);
  return body;
}

// Does not check that a refresh token is held; RefreshTokens does that before it asks for this
// body.
std::string Authentication_t::RefreshRequestBody() const {
  std::string body;
  oauth_authentication::AppendParameter(body, "grant_type", "refresh_token");
  oauth_authentication::AppendParameter(body, "refresh_token", mTokens.refreshToken);
  oauth_authentication::AppendParameter(body, "client_id", mClientId);
  oauth_authentication::AppendParameter(body, "client_secret", mClientSecret);
  return body;
}

std::string NewState() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on until all 16 are filled. Any other failure throws, so no sign-in starts with a
  // predictable state.
  while (filled < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n > 0) filled += static_cast<std::size_t>(n);
    else if (errno != EINTR) throw std::runtime_error("no random source for the sign-in state");
  }
  static const char kHex[] = "0123456789abcdef";
  std::string state;
  for (unsigned char byte : bytes) {
    // Each byte gives two digits, high half first: 0xA7 becomes "a7", and 16 bytes make 32 digits.
    state += kHex[byte >> 4];
    state += kHex[byte & 15];
  }
  return state;
}

// Works in a fixed order: is this the redirect at all, does the state match, and only then error
// or code. An address that cannot be parsed counts as no redirect.
Redirect_t ReadRedirect(const std::string& url, const std::string& redirectUrl, const std::string& expectedState) {
  Redirect_t result;
  const auto target = oauth_authentication::Split(url);
  const auto redirect = oauth_authentication::Split(redirectUrl);
  if (!target || !redirect) return result;
  // The port was filled in with the scheme's default where libcurl knows one, so an http address
  // with ":80" matches one without a port.
  if (target->scheme != redirect->scheme || target->host != redirect->host || target->port != redirect->port ||
      target->path != redirect->path) {
    return result;
  }
  std::map<std::string, std::string> pairs = oauth_authentication::Pairs(target->query);
  // The fragment is read only when the query holds neither a code nor an error.
  if (!pairs.count("code") && !pairs.count("error") && !target->fragment.empty()) {
    pairs = oauth_authentication::Pairs(target->fragment);
  }
  const auto state = pairs.find("state");
  // The state is compared before anything else in the answer is used, so neither a code nor an
  // error text is taken from an answer to some other sign-in. An empty expected state matches
  // nothing, so a caller that lost its state gets a mismatch.
  if (expectedState.empty() || state == pairs.end() || state->second != expectedState) {
    result.kind = Redirect_t::kStateMismatch;
    return result;
  }
  const auto error = pairs.find("error");
  const auto code = pairs.find("code");
  // An error wins over a code that comes with it, and a missing or empty code counts as a refusal.
  // With error "access_denied" and description "no consent" the text is "access_denied: no
  // consent".
  if (error != pairs.end() || code == pairs.end() || code->second.empty()) {
    result.kind = Redirect_t::kRefused;
    result.error = error != pairs.end() ? error->second : "no authorization code";
    const auto description = pairs.find("error_description");
    if (description != pairs.end() && !description->second.empty()) result.error += ": " + description->second;
    return result;
  }
  result.kind = Redirect_t::kCode;
  result.code = code->second;
  return result;
}

// Shared by the request object, its thread and the function posted to the loop, so it lives until
// the last of them lets go. The lock guards both the flag and the completion.
struct TokenRequest_t::State_t {
  std::mutex lock;
  bool cancelled = false;
  Completion_t completion;
};

namespace oauth_authentication {

// One token request on its thread: the transfer, then the answer read and its completion
// posted to the loop of the thread that started it.
void Exchange(const std::shared_ptr<TokenRequest_t::State_t>& state,
              const std::shared_ptr<fnd::RunLoop_t>& loop, network::HttpRequestIntf_t* http) {
  std::unique_ptr<network::HttpResponseIntf_t> response;
  if (http) response = http->SendSynchronously(kTokenTimeoutSeconds);
  std::optional<Tokens_t> tokens;
  std::optional<Error_t> error;
  // A missing request, a missing response and a status of 0 are all treated as a failure to reach
  // the endpoint.
  if (!response || response->StatusCode() == 0) {
    error = Failure("The sign-in could not reach the token endpoint.");
  } else {
    const TokenAnswer_t answer = ParseTokenAnswer(response->Data(), Now());
    // Both conditions are needed: a 200 whose body yields no tokens is a refusal, and so is any
    // other status even if tokens could be read.
    if (response->StatusCode() == 200 && answer.tokens) {
      tokens = answer.tokens;
    } else {
      // Status 400 with error "invalid_grant" and description "expired" gives "HTTP status 400,
      // invalid_grant: expired".
      std::string reason = "HTTP status " + std::to_string(response->StatusCode());
      if (!answer.error.empty()) reason += ", " + answer.error;
      if (!answer.errorDescription.empty()) reason += ": " + answer.errorDescription;
      error = Failure("The token endpoint refused the sign-in.", reason);
    }
  }
  // The results are captured by value because this thread may have ended by the time the loop runs
  // the function.
  loop->Post([state, tokens, error] {
    TokenRequest_t::Completion_t completion;
    {
      // The completion is moved out under the lock but called after it is released. The mutex is
      // not recursive, so a completion that calls Cancel would otherwise block itself.
      std::lock_guard<std::mutex> guard(state->lock);
      if (state->cancelled) return;
      completion = std::move(state->completion);
      state->completion = nullptr;
    }
    if (completion) completion(tokens, error);
  });
}

}  // namespace oauth_authentication

std::shared_ptr<TokenRequest_t> TokenRequest_t::Start(const network::FactoryIntf_t& factory,
                                                      const std::string& tokenUrl, const std::string& body,
                                                      Completion_t completion) {
  auto request = std::make_shared<TokenRequest_t>();
  request->mState = std::make_shared<State_t>();
  request->mState->completion = std::move(completion);
  // The loop has to be fetched here on the calling thread, because inside the new thread the
  // current loop would not be the caller's.
  std::shared_ptr<fnd::RunLoop_t> loop = fnd::RunLoop_t::CurrentRef();
  std::shared_ptr<network::HttpRequestIntf_t> http =
      factory.CreateHttpRequest(tokenUrl, network::HttpMethod_t::Post, body);
  thr::exit_gate::Arm();
  // Nobody waits for this thread at quit: it works behind the exit gate, which waits a short
  // while for the transfer when the process ends. What the request holds, and what the TLS
  // library keeps for the thread, go while the pass lasts: the completion's captures may need
  // what the exit destroys, and the exit cleans the TLS library up.
  std::thread([state = request->mState, loop, http]() mutable {
    const thr::exit_gate::Pass_t pass;
    if (pass.Admitted()) oauth_authentication::Exchange(state, loop, http.get());
    // Captures live as long as the closure, which outlasts the pass declared in its body. They are
    // therefore released by hand while the pass still holds, which is why the lambda is mutable.
    state.reset();
    loop.reset();
    http.reset();
    network::ReleaseThreadTlsState();
  }).detach();
  // The thread holds the state itself, so dropping the returned object does not cancel the
  // request; only Cancel does.
  return request;
}

// Does not stop the transfer, which runs to its end; the function posted afterwards finds the flag
// and returns. Clearing the completion releases its captures now instead of when the transfer is
// over.
void TokenRequest_t::Cancel() {
  std::lock_guard<std::mutex> guard(mState->lock);
  mState->cancelled = true;
  mState->completion = nullptr;
}

std::shared_ptr<TokenRequest_t> RefreshTokens(std::shared_ptr<Authentication_t> auth,
                                              const network::FactoryIntf_t& factory,
                                              const std::string& keychainItemName,
                                              std::function<void(std::optional<Error_t>)> completion) {
  if (auth->Tokens().refreshToken.empty()) {
    // Posted and not called directly, so the completion never runs before RefreshTokens has
    // returned. There is no request to cancel in this case, hence the null result.
    fnd::RunLoop_t::Current().Post([completion] {
      if (completion) completion(oauth_authentication::Failure("The sign-in cannot be renewed: no refresh token."));
    });
    return nullptr;
  }
  return TokenRequest_t::Start(
      factory, auth->TokenUrl(), auth->RefreshRequestBody(),
      [auth, keychainItemName, completion](std::optional<Tokens_t> tokens, std::optional<Error_t> error) {
        if (tokens) {
          // Values the answer leaves out are filled in from the old tokens, which must happen
          // before SetTokens overwrites them.
          if (tokens->refreshToken.empty()) tokens->refreshToken = auth->Tokens().refreshToken;
          if (tokens->scope.empty()) tokens->scope = auth->Tokens().scope;
          if (tokens->email.empty()) tokens->email = auth->Tokens().email;
          auth->SetTokens(*tokens);
          if (!keychainItemName.empty()) {
            const kc::Status_t stored = auth->SaveToKeychain(keychainItemName);
            // The renewal still counts as a success when storing fails, because the new tokens are
            // already in use. The failure is only logged, and an unavailable keychain is not even
            // that.
            if (stored != kc::Status_t::kOk && stored != kc::Status_t::kUnavailable) {
              base::system::Log(0, "WARNING %s the renewed sign-in could not be kept: %s", __func__,
                                kc::StatusText(stored));
            }
          }
        }
        if (completion) completion(tokens ? std::nullopt : error);
      });
}

// This is the wall clock, so the result follows changes to the system time.
std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::shared_ptr<Authentication_t> GoogleAuthentication(const std::string& tokenUrl, const std::string& redirectUrl,
                                                       const std::string& clientId, const std::string& clientSecret,
                                                       const std::string& scope) {
  const std::string redirect = redirectUrl == cGoogleOutOfBandRedirect ? std::string(cGoogleLoopbackRedirect) : redirectUrl;
  auto auth = std::make_shared<Authentication_t>(L"Google", tokenUrl, redirect, clientId, clientSecret);
  std::string scopes = scope;
  bool hasEmail = false;
  // Compares whole blank-separated entries, so a longer scope that merely contains "email" does
  // not count. For "openid email" the entries are taken at 0 to 6 and 7 to 12, then start becomes
  // 13 and the loop ends. An empty scope makes one pass over an empty entry.
  for (size_t start = 0; start <= scope.size();) {
    size_t end = scope.find(' ', start);
    if (end == std::string::npos) end = scope.size();
    if (scope.compare(start, end - start, cGoogleEmailScope) == 0) hasEmail = true;
    start = end + 1;
  }
  // "openid" becomes "openid email", an empty scope becomes "email", and a scope that already has
  // the entry stays as it was.
  if (!hasEmail) scopes += scopes.empty() ? std::string(cGoogleEmailScope) : std::string(" ") + cGoogleEmailScope;
  auth->SetScope(scopes);
  return auth;
}

bool GoogleSignInNamesAccount(const Authentication_t& auth) { return auth.CanAuthorize() && !auth.Tokens().email.empty(); }

}  // namespace oauth
