// The login window as the login manager sees it, and the manager as the window sees it.
// The window itself is user-interface code above this library: the program installs the
// factory that makes it (SetLoginGuiControllerFactory) before the login manager is made.
#pragma once

#include <functional>
#include <string>

#include "GCS_Credentials.h"
#include "GLO_AutoPtr.h"

namespace gcs {

class LoginGuiControllerIntf_t {
 public:
  virtual ~LoginGuiControllerIntf_t();
  // Shows the account login form.
  virtual void ShowAuthWindow() = 0;
  // An error message for the login form.
  virtual void CredentialsInvalid(std::wstring const& message) = 0;
  virtual void ShowDisplayNameWindow() = 0;
  // An error message for the display-name form.
  virtual void DisplayNameInvalid(std::wstring const& message) = 0;
  // The marine-community login form.
  virtual void ShowHarborlogAuthWindow() = 0;
  virtual void CloseWindow() = 0;
};

class LoginGuiControllerCallbackIntf_t {
 public:
  virtual ~LoginGuiControllerCallbackIntf_t();
  virtual void LoginCredentialsEntered(LoginCredentials_t const& credentials, bool remember) = 0;
  virtual void DisplayNameEntered(std::wstring const& displayName) = 0;
  virtual void UserCanceled() = 0;
};

using LoginGuiControllerFactory_t = std::function<LoginGuiControllerIntf_t*(LoginGuiControllerCallbackIntf_t&)>;

// Installs the maker of the program's login window; nullptr removes it.
void SetLoginGuiControllerFactory(LoginGuiControllerFactory_t factory);
// The login window for the callback, made by the installed factory. Without one the window
// only logs what it was asked to show (a program without a user interface).
glo::AutoPtr<LoginGuiControllerIntf_t> CreateLoginGuiController(LoginGuiControllerCallbackIntf_t& callback);

}  // namespace gcs
