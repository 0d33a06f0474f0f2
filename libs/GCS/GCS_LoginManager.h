// The one place that knows whether the user is signed in to the MyTalvex account and with
// which credentials. It drives the login window, trades the typed credentials for tokens
// (authentication service), makes sure the account has a display name on the adventure
// service (display-name service), remembers the credentials between runs (credentials
// storer) and tells observers when a login completes, is cancelled or ends. At start it
// silently revalidates remembered credentials. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "GCS_AdventureFactory.h"
#include "GCS_AuthenticationService.h"
#include "GCS_Credentials.h"
#include "GCS_CredentialsStorer.h"
#include "GCS_LoginGuiController.h"
#include "GLO_AutoPtr.h"
#include "GLO_Broadcaster.h"
#include "GLO_Optional.h"

namespace usg {
class AnalyticsCollectorIntf_t;
}

namespace gcs {

class LoginManager_t;

class LoginManagerObserver_t {
 public:
  virtual ~LoginManagerObserver_t();
  virtual void DidLogin(std::wstring const& userName) = 0;
  virtual void DidCancelLogin() = 0;
  virtual void DidLogout() = 0;
};

// Forwards each notification to every attached observer, in the broadcaster's order.
class LoginManagerBroadcaster_t : public glo::Broadcaster_t<LoginManagerObserver_t>, public LoginManagerObserver_t {
 public:
  void DidLogin(std::wstring const& userName) override;
  void DidCancelLogin() override;
  void DidLogout() override;
};

// Fetches or creates the account's display name with its own adventure service client.
class DisplayNameService_t : public AdventureFactoryClientIntf_t {
 public:
  // On the service addresses of the settings.
  explicit DisplayNameService_t(LoginManager_t& manager);
  // With the given client (owned).
  DisplayNameService_t(LoginManager_t& manager, AdventureFactory_t* client);
  ~DisplayNameService_t() override;

  // Opens a signed-in session with the credentials and asks for their display name.
  void RequestDisplayName(Credentials_t const& credentials);
  // Asks the service to create the display name for the credentials of the last request.
  void CreateDisplayName(std::wstring const& displayName);
  // Cancels a display-name create or retrieve under way.
  void CancelRequest();

  void DisplayNameRetrieveRequestComplete(std::wstring const& name) override;
  void DisplayNameCreateRequestComplete(DisplayNameStatus_t status) override;
  void AuthenticationFailed() override;
  void ConnectionFailed() override;
  void ConnectionTimedOut() override;
  void RequestCancelled() override;

 private:
  enum Request_t : std::uint32_t { None = 0, Retrieve = 1, Create = 2 };

  LoginManager_t& mManager;
  glo::AutoPtr<AdventureFactory_t> mClient;
  Credentials_t mCredentials;
  Request_t mRequest = None;
};

// What the manager is made of; the defaults are the program's own (settings addresses, the
// installed login window, the keychain storer). Tests put their own in place.
struct LoginManagerParts_t {
  std::function<LoginGuiControllerIntf_t*(LoginGuiControllerCallbackIntf_t&)> mWindow;
  std::function<CredentialsStorerIntf_t*()> mStorer;
  glo::Optional_t<std::wstring> mTokenUrl;
  glo::Optional_t<std::wstring> mValidationUrl;
  glo::Optional_t<std::wstring> mAdventuresUrl;
  glo::Optional_t<std::wstring> mSearchUrl;
  // A PEM file of the authority the services' certificates are checked against instead of
  // the system's (a private service); empty for the system's store.
  std::string mTrustedCertificates;
};

class LoginManager_t : public LoginGuiControllerCallbackIntf_t, private AuthenticationServiceCallbackIntf_t {
 public:
  enum State_t : std::uint32_t {
    Idle = 0,
    ValidatingStoredTokens = 1,
    AwaitingUser = 2,
    FetchingTokens = 3,
    RefreshingDisplayName = 4,
    FetchingDisplayName = 5,
    CreatingDisplayName = 6,
  };

  LoginManager_t();
  explicit LoginManager_t(LoginManagerParts_t const& parts);
  ~LoginManager_t() override;
  LoginManager_t(LoginManager_t const&) = delete;
  LoginManager_t& operator=(LoginManager_t const&) = delete;

  // Keeps the usage recorder (not owned).
  void Initialize(usg::AnalyticsCollectorIntf_t& analytics);
  void Login();
  void Logout();
  bool IsLoggedIn() const { return mCredentials.IsKnown(); }
  glo::Optional_t<std::wstring> Username() const;
  glo::Optional_t<std::wstring> DisplayName() const;
  glo::Optional_t<TokenCredentials_t> TokenCredentials() const;
  void Attach(LoginManagerObserver_t& observer);
  void Detach(LoginManagerObserver_t& observer);
  // Sets the state, nothing else.
  void State(State_t state) { mState = state; }
  State_t State() const { return mState; }

  // Reports of the display-name service.
  void DisplayNameFetchSuccess(Credentials_t const& credentials);
  void DisplayNameFetchError();
  void DisplayNameCreateSuccess(Credentials_t const& credentials);
  void DisplayNameCreateError(DisplayNameStatus_t status);
  // The end of a cancelled request (of either service).
  void RequestCancelled() override;

  // ---- LoginGuiControllerCallbackIntf_t (the window) ----
  void LoginCredentialsEntered(LoginCredentials_t const& credentials, bool remember) override;
  void DisplayNameEntered(std::wstring const& displayName) override;
  void UserCanceled() override;

 private:
  // ---- AuthenticationServiceCallbackIntf_t ----
  void TokensFetched(Credentials_t const& credentials) override;
  void ErrorFetchingTokens(Error_t error) override;
  void TokensValid(Credentials_t const& credentials) override;
  void TokensNotValid(Credentials_t const& credentials) override;

  void RecordUsage(std::wstring const& data);

  glo::AutoPtr<LoginGuiControllerIntf_t> mWindow;
  glo::AutoPtr<CredentialsStorerIntf_t> mStorer;
  glo::AutoPtr<AuthenticationService_t> mAuthentication;
  glo::AutoPtr<DisplayNameService_t> mDisplayNames;
  LoginManagerBroadcaster_t mObservers;
  glo::Optional_t<Credentials_t> mCredentials;
  bool mRemember = false;
  State_t mState = Idle;
  bool mCancelPending = false;
  bool mLoginPending = false;
  usg::AnalyticsCollectorIntf_t* mAnalytics = nullptr;
};

// The program's login manager, made on first use (remembered credentials are revalidated
// then) and destroyed at exit.
LoginManager_t& LoginManager();
// The signed-in user's account name once the program's login manager exists (it is made
// when launching has finished); unset before that and while nobody is signed in.
glo::Optional_t<std::wstring> LoggedInUserName();

}  // namespace gcs
