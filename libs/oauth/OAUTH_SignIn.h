// One sign-in, apart from the window that shows it: the address to open, the redirect caught
// before it is loaded, the code exchanged for tokens and the tokens kept in the keychain.
// The sign-in dialog (OAUTH_SignInDialog.h) shows the pages; tests drive it by hand.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OAUTH_Authentication.h"

namespace network {
class FactoryIntf_t;
}

namespace oauth {

class SignIn_t {
 public:
  using Completion_t = std::function<void(std::shared_ptr<Authentication_t> auth, std::optional<Error_t> error)>;

  struct Options_t {
    std::string authorizationPage;  // the provider's authorisation page
    std::string keychainItemName;   // where the sign-in is kept ("Kavo: Vimeo")
    // The setting that holds the client id, named in the failure when the id is empty.
    std::wstring clientIdSettingName;
    // The transport of the token requests; nullptr for the program's own.
    const network::FactoryIntf_t* factory = nullptr;
  };

  SignIn_t(std::shared_ptr<Authentication_t> auth, Options_t options);
  ~SignIn_t();
  SignIn_t(const SignIn_t&) = delete;
  SignIn_t& operator=(const SignIn_t&) = delete;

  // Starts the sign-in with a new random state: the address the window opens, or nothing
  // when the sign-in cannot start (no client id), in which case the completion runs from
  // the run loop with the failure. The completion runs once, on the run loop of this thread.
  std::optional<std::string> Begin(Completion_t completion);
  // The window is about to request `url`: true when the sign-in caught it as the redirect,
  // and the window must not request it.
  bool WillLoad(const std::string& url);
  // The user closed the window: ends the sign-in with kErrorWindowClosed (nothing when it
  // has ended already).
  void WindowClosed();
  bool Finished() const { return mFinished; }
  // Whether the tokens go to the keychain when the sign-in succeeds (by default yes).
  void SetKeepsSignIn(bool keeps) { mKeepsSignIn = keeps; }
  // The state sent with this sign-in.
  const std::string& State() const { return mState; }

  // Who tells the user, once per run, that no keyring keeps the sign-in (it then holds for
  // this run only and is written nowhere). By default a warning in the log.
  static void SetKeyringUnavailableNotice(std::function<void()> notice);

 private:
  void Finish(std::optional<Error_t> error);
  void TokensArrived(std::optional<Tokens_t> tokens, std::optional<Error_t> error);

  std::shared_ptr<Authentication_t> mAuth;
  Options_t mOptions;
  std::unique_ptr<network::FactoryIntf_t> mOwnFactory;
  std::string mState;
  Completion_t mCompletion;
  std::shared_ptr<TokenRequest_t> mTokenRequest;
  std::shared_ptr<bool> mAlive;
  bool mFinished = false;
  bool mRedirectCaught = false;
  bool mKeepsSignIn = true;
};

}  // namespace oauth
