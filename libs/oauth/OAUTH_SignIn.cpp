#include "OAUTH_SignIn.h"

#include <atomic>
#include <mutex>

#include "BASE_Utf.h"
#include "BASE_System.h"
#include "FND_RunLoop.h"
#include "NETWORK_Http.h"

namespace oauth {
namespace oauth_sign_in {

std::mutex& NoticeLock() {
  static std::mutex lock;
  return lock;
}
std::function<void()>& Notice() {
  static std::function<void()> notice;
  return notice;
}
std::atomic<bool>& Told() {
  static std::atomic<bool> told{false};
  return told;
}

void TellKeyringUnavailable() {
  if (Told().exchange(true)) return;
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> guard(NoticeLock());
    notice = Notice();
  }
  if (notice) notice();
  else base::system::Log(0, "WARNING %s no keyring: the sign-in is kept for this run only", __func__);
}

}  // namespace oauth_sign_in

SignIn_t::SignIn_t(std::shared_ptr<Authentication_t> auth, Options_t options)
    : mAuth(std::move(auth)), mOptions(std::move(options)), mAlive(std::make_shared<bool>(true)) {}

SignIn_t::~SignIn_t() {
  *mAlive = false;
  if (mTokenRequest) mTokenRequest->Cancel();
}

void SignIn_t::SetKeyringUnavailableNotice(std::function<void()> notice) {
  std::lock_guard<std::mutex> guard(oauth_sign_in::NoticeLock());
  oauth_sign_in::Notice() = std::move(notice);
}

std::optional<std::string> SignIn_t::Begin(Completion_t completion) {
  mCompletion = std::move(completion);
  mFinished = false;
  mRedirectCaught = false;
  if (mAuth->ClientId().empty()) {
    Error_t error;
    error.code = kErrorAuthorizationFailed;
    error.description = L"The sign-in to " + mAuth->ServiceProvider() + L" is not set up.";
    error.failureReason = L"The client id setting \"" + mOptions.clientIdSettingName + L"\" is empty.";
    mFinished = true;
    fnd::RunLoop_t::Current().Post([alive = std::weak_ptr<bool>(mAlive), this, error] {
      if (alive.expired()) return;
      Completion_t done = std::move(mCompletion);
      mCompletion = nullptr;
      if (done) done(mAuth, error);
    });
    return std::nullopt;
  }
  mState = NewState();
  return mAuth->AuthorizationUrl(mOptions.authorizationPage, mState);
}

bool SignIn_t::WillLoad(const std::string& url) {
  const Redirect_t redirect = ReadRedirect(url, mAuth->RedirectUrl(), mState);
  if (redirect.kind == Redirect_t::kNotRedirect) return false;
  // Whatever it carries, the redirect address is never requested.
  if (mFinished || mRedirectCaught) return true;
  mRedirectCaught = true;
  switch (redirect.kind) {
    case Redirect_t::kStateMismatch: {
      Error_t error;
      error.description = L"The sign-in answer did not belong to this sign-in.";
      error.failureReason = L"Its state differs from the one sent.";
      Finish(error);
      break;
    }
    case Redirect_t::kRefused: {
      Error_t error;
      error.description = L"The sign-in to " + mAuth->ServiceProvider() + L" was refused.";
      error.failureReason = base::string::FromUtf8(redirect.error);
      Finish(error);
      break;
    }
    case Redirect_t::kCode: {
      const network::FactoryIntf_t* factory = mOptions.factory;
      if (factory == nullptr) {
        if (!mOwnFactory) mOwnFactory = std::make_unique<network::Factory_t>();
        factory = mOwnFactory.get();
      }
      std::weak_ptr<bool> alive = mAlive;
      mTokenRequest = TokenRequest_t::Start(*factory, mAuth->TokenUrl(), mAuth->TokenRequestBody(redirect.code),
                                            [this, alive](std::optional<Tokens_t> tokens, std::optional<Error_t> error) {
                                              if (alive.expired()) return;
                                              TokensArrived(std::move(tokens), std::move(error));
                                            });
      break;
    }
    case Redirect_t::kNotRedirect:
      break;
  }
  return true;
}

void SignIn_t::TokensArrived(std::optional<Tokens_t> tokens, std::optional<Error_t> error) {
  mTokenRequest.reset();
  if (mFinished) return;
  if (!tokens) {
    Finish(error ? error : std::optional<Error_t>(Error_t{}));
    return;
  }
  mAuth->SetTokens(*tokens);
  if (mKeepsSignIn && !mOptions.keychainItemName.empty()) {
    const kc::Status_t stored = mAuth->SaveToKeychain(mOptions.keychainItemName);
    if (stored == kc::Status_t::kUnavailable) {
      oauth_sign_in::TellKeyringUnavailable();
    } else if (stored != kc::Status_t::kOk) {
      base::system::Log(0, "WARNING %s the sign-in could not be kept: %s", __func__, kc::StatusText(stored));
    }
  }
  Finish(std::nullopt);
}

void SignIn_t::WindowClosed() {
  if (mFinished) return;
  if (mTokenRequest) {
    mTokenRequest->Cancel();
    mTokenRequest.reset();
  }
  Error_t error;
  error.code = kErrorWindowClosed;
  error.description = L"The sign-in window was closed.";
  Finish(error);
}

void SignIn_t::Finish(std::optional<Error_t> error) {
  if (mFinished) return;
  mFinished = true;
  Completion_t done = std::move(mCompletion);
  mCompletion = nullptr;
  if (done) done(mAuth, std::move(error));
}

}  // namespace oauth
