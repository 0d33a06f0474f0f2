// The sign-in window: the provider's authorisation page in a web view of its own profile
// (nothing shared with other web views, nothing kept on disk), shown as a sheet over a
// window. Every request the page is about to make is checked first: the one to the client's
// redirect address is caught and never leaves the program, and its code is exchanged for
// the tokens (OAUTH_SignIn.h). Main thread only; needs the toolkit's application object.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OAUTH_SignIn.h"

class QWidget;

namespace network {
class FactoryIntf_t;
}

namespace oauth {

class SignInWindowController_t : public std::enable_shared_from_this<SignInWindowController_t> {
 public:
  using Completion_t = SignIn_t::Completion_t;

  // `keychainItemName` is where a kept sign-in goes ("Kavo: Vimeo").
  SignInWindowController_t(std::shared_ptr<Authentication_t> auth, std::string authorizationPage,
                           std::string keychainItemName);
  ~SignInWindowController_t();
  SignInWindowController_t(const SignInWindowController_t&) = delete;
  SignInWindowController_t& operator=(const SignInWindowController_t&) = delete;

  // Whether the window offers the "keep me signed in" check box (shown by default), and
  // whether the sign-in is kept in the keychain (by default yes).
  void SetShowsKeepSignInCheckBox(bool shows) { mShowsKeepCheckBox = shows; }
  void SetKeepSignInCheckBoxTitle(std::wstring title) { mKeepCheckBoxTitle = std::move(title); }
  void SetKeepsSignIn(bool keeps) { mKeepsSignIn = keeps; }
  // The setting that holds the client id, named when the id is empty.
  void SetClientIdSettingName(std::wstring name) { mClientIdSettingName = std::move(name); }
  // The transport of the token request (tests); the program's own by default.
  void SetNetworkFactory(const network::FactoryIntf_t* factory) { mFactory = factory; }

  // Opens the authorisation page in a sheet over `window` (an application-modal window when
  // nullptr). The completion runs once, on the main thread, after the sheet has ended. A
  // client without id ends at once with the failure, without a window.
  void BeginSheet(QWidget* window, Completion_t completion);
  // The window while it is shown (tests look at it); nullptr otherwise.
  QWidget* Window() const;
  bool IsSheet() const { return mIsSheet; }
  // Closes the window as the user does: the sign-in ends with kErrorWindowClosed.
  void Close();
  // Ends the sheet without ending the sign-in (nothing when no sheet is shown).
  void EndSheet();

  // The sign-in in progress (tests read its state).
  const SignIn_t* SignIn() const { return mSignIn.get(); }

  struct Window_t;

 private:
  void Finished(std::shared_ptr<Authentication_t> auth, std::optional<Error_t> error);

  std::shared_ptr<Authentication_t> mAuth;
  std::string mAuthorizationPage;
  std::string mKeychainItemName;
  std::wstring mClientIdSettingName;
  const network::FactoryIntf_t* mFactory = nullptr;
  std::wstring mKeepCheckBoxTitle = L"Keep me signed in";
  bool mShowsKeepCheckBox = true;
  bool mKeepsSignIn = true;
  bool mIsSheet = false;
  std::unique_ptr<SignIn_t> mSignIn;
  Window_t* mWindow = nullptr;
  Completion_t mCompletion;
};


}  // namespace oauth
