/*
 * Runs a sign-in as a chain of asynchronous steps: typed credentials go to the authentication
 * service, the credentials it returns go on to the display-name service, and only when a display
 * name is found or created are they kept and observers told. mState names the step under way. The
 * silent check of remembered credentials uses the same callbacks as a typed login, so mState also
 * decides whether a result reaches the window or ends quietly. A cancel during a request sets
 * mCancelPending, and the next report from a service, whatever its result, then ends in
 * LoginManager_t::RequestCancelled().
 */
#include "GCS_LoginManager.h"

#include "BASE_Exception.h"
#include "GCS_Registry.h"
#include "NET_ServerSession.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"

namespace gcs_loginmanager {

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gcs", key); }

// One event name serves the token, display-name fetch and display-name create failures; the data
// text passed to RecordUsage() tells them apart.
constexpr wchar_t cLoginFailedEvent[] = L"gcs_login_failed";

// The program's manager once LoginManager() has made it (main thread).
gcs::LoginManager_t* gMade = nullptr;

}  // namespace gcs_loginmanager

namespace gcs {

LoginManagerObserver_t::~LoginManagerObserver_t() = default;

// ---- Broadcaster ------------------------------------------------------------------------

void LoginManagerBroadcaster_t::DidLogin(std::wstring const& userName) {
  // Declared before the loop so that its scope covers the whole walk over mObservers.
  NotificationInProgress_t notifying(*this);
  for (LoginManagerObserver_t* observer : mObservers) observer->DidLogin(userName);
}

void LoginManagerBroadcaster_t::DidCancelLogin() {
  NotificationInProgress_t notifying(*this);
  for (LoginManagerObserver_t* observer : mObservers) observer->DidCancelLogin();
}

void LoginManagerBroadcaster_t::DidLogout() {
  NotificationInProgress_t notifying(*this);
  for (LoginManagerObserver_t* observer : mObservers) observer->DidLogout();
}

// ---- Display-name service ---------------------------------------------------------------

DisplayNameService_t::DisplayNameService_t(LoginManager_t& manager)
    : DisplayNameService_t(manager, new AdventureFactory_t()) {}

DisplayNameService_t::DisplayNameService_t(LoginManager_t& manager, AdventureFactory_t* client)
    : mManager(manager), mClient(client) {}

DisplayNameService_t::~DisplayNameService_t() = default;

// Keeps a copy of the credentials, because CreateDisplayName() later receives only the name and
// completes this copy with it.
void DisplayNameService_t::RequestDisplayName(Credentials_t const& credentials) {
  mCredentials = credentials;
  mClient->StartSession(this, glo::Optional_t<Credentials_t>(credentials));
  // Set before the request starts: the completion ignores reports while mRequest is None, so the
  // failure reported from the catch block would otherwise be dropped and the manager would wait
  // forever.
  mRequest = Retrieve;
  try {
    mClient->StartRequestDisplayNameRetrieve();
  } catch (base::except::Exception_t const&) {
    // The request could not be posted (an address the HTTP layer refuses): a failed read.
    DisplayNameRetrieveRequestComplete(std::wstring());
  }
}

// Needs an earlier RequestDisplayName(), which opened the session and supplied the credentials
// that the new name is added to.
void DisplayNameService_t::CreateDisplayName(std::wstring const& displayName) {
  mCredentials.mDisplayName = displayName;
  mRequest = Create;
  try {
    // A refused start brings no completion, so it is reported here as status 3, which the manager
    // turns into the general service error message.
    if (!mClient->StartRequestDisplayNameCreate(displayName)) DisplayNameCreateRequestComplete(3);
  } catch (base::except::Exception_t const&) {
    DisplayNameCreateRequestComplete(3);
  }
}

// Both kinds are cancelled without looking at mRequest; the end of the cancel arrives in
// RequestCancelled().
void DisplayNameService_t::CancelRequest() {
  mClient->CancelRequestDisplayNameCreate();
  mClient->CancelRequestDisplayNameRetrieve();
}

// A request ends once: after a failure of the connection has been reported, the client's
// own completion of the failed request is not reported again.
void DisplayNameService_t::DisplayNameRetrieveRequestComplete(std::wstring const& name) {
  if (mRequest == None) return;
  // Cleared before the manager is told, because its reaction can lead to CreateDisplayName();
  // clearing afterwards would wipe out the new Create and its result would be ignored.
  mRequest = None;
  // An empty name stands both for an account without a display name and for a failed read, so the
  // manager handles the two alike.
  if (name.empty()) {
    mManager.DisplayNameFetchError();
    return;
  }
  mCredentials.mDisplayName = name;
  mManager.DisplayNameFetchSuccess(mCredentials);
}

void DisplayNameService_t::DisplayNameCreateRequestComplete(DisplayNameStatus_t status) {
  if (mRequest == None) return;
  mRequest = None;
  if (status == 0) {
    mManager.DisplayNameCreateSuccess(mCredentials);
  } else {
    mManager.DisplayNameCreateError(status);
  }
}

void DisplayNameService_t::AuthenticationFailed() { ConnectionFailed(); }

// Turns a connection error into the failed completion of whichever request is open; with None open
// nothing is reported.
void DisplayNameService_t::ConnectionFailed() {
  if (mRequest == Create) {
    DisplayNameCreateRequestComplete(3);
  } else if (mRequest == Retrieve) {
    DisplayNameRetrieveRequestComplete(std::wstring());
  }
}

void DisplayNameService_t::ConnectionTimedOut() {
  // A timed-out request leaves the client busy until its session starts again; without a
  // new session the display name the user types next could never be sent.
  if (mRequest != None) mClient->StartSession(this, glo::Optional_t<Credentials_t>(mCredentials));
  // Reported only after the session has been restarted, since the report may already lead to the
  // next create request.
  ConnectionFailed();
}

// Forgetting the request first makes a late completion of it fall out at the None check.
void DisplayNameService_t::RequestCancelled() {
  mRequest = None;
  mManager.RequestCancelled();
}

// ---- Login manager ----------------------------------------------------------------------

LoginManager_t::LoginManager_t() : LoginManager_t(LoginManagerParts_t()) {}

// Each part comes from its maker or address in parts if given, else from the program's default;
// Registry() is asked only for addresses that are missing. The window's maker receives this
// manager before its services exist, so it may keep the reference but must not call back yet.
LoginManager_t::LoginManager_t(LoginManagerParts_t const& parts) {
  mWindow.reset(parts.mWindow ? parts.mWindow(*this) : CreateLoginGuiController(*this).release());
  mStorer.reset(parts.mStorer ? parts.mStorer() : CreateCredentialsStorer().release());
  const std::wstring tokenUrl = parts.mTokenUrl.IsKnown() ? parts.mTokenUrl.Value() : Registry().AdventuresAuthURL();
  const std::wstring validationUrl =
      parts.mValidationUrl.IsKnown() ? parts.mValidationUrl.Value() : Registry().AdventuresValidateTokensURL();
  mAuthentication.reset(new AuthenticationService_t(tokenUrl, validationUrl, *this));
  const std::wstring adventuresUrl =
      parts.mAdventuresUrl.IsKnown() ? parts.mAdventuresUrl.Value() : Registry().AdventuresURL();
  const std::wstring searchUrl = parts.mSearchUrl.IsKnown() ? parts.mSearchUrl.Value() : Registry().AdventuresSearchURL();
  auto* client = new AdventureFactory_t(adventuresUrl, searchUrl);
  // Both connections get the certificates before ValidateTokens() below can send the first
  // request.
  if (!parts.mTrustedCertificates.empty()) {
    mAuthentication->Connection().SetTrustedCertificates(parts.mTrustedCertificates);
    client->Connection().SetTrustedCertificates(parts.mTrustedCertificates);
  }
  mDisplayNames.reset(new DisplayNameService_t(*this, client));

  // Stays last: the validation reports back into this object and its callbacks use mDisplayNames
  // and mState. The remembered account counts as signed in at once, while its tokens are still
  // being checked, and mRemember is set so that the refreshed credentials are stored again.
  const glo::Optional_t<Credentials_t> remembered = mStorer->RetrieveStoredCredentials();
  if (remembered.IsKnown()) {
    mCredentials = remembered;
    mState = ValidatingStoredTokens;
    mRemember = true;
    mAuthentication->ValidateTokens(remembered.Value());
  }
}

LoginManager_t::~LoginManager_t() { mCredentials.MakeUnknown(); }

void LoginManager_t::Initialize(usg::AnalyticsCollectorIntf_t& analytics) { mAnalytics = &analytics; }

glo::Optional_t<std::wstring> LoginManager_t::Username() const {
  glo::Optional_t<std::wstring> name;
  if (mCredentials.IsKnown()) name = mCredentials.Value().mUserName;
  return name;
}

glo::Optional_t<std::wstring> LoginManager_t::DisplayName() const {
  glo::Optional_t<std::wstring> name;
  if (mCredentials.IsKnown()) name = mCredentials.Value().mDisplayName;
  return name;
}

glo::Optional_t<TokenCredentials_t> LoginManager_t::TokenCredentials() const {
  glo::Optional_t<TokenCredentials_t> tokens;
  if (mCredentials.IsKnown()) tokens = mCredentials.Value().TokenCredentials();
  return tokens;
}

void LoginManager_t::Attach(LoginManagerObserver_t& observer) { mObservers.Attach(&observer); }

void LoginManager_t::Detach(LoginManagerObserver_t& observer) { mObservers.Detach(&observer); }

// Data recorded before Initialize() is dropped.
void LoginManager_t::RecordUsage(std::wstring const& data) {
  if (mAnalytics) mAnalytics->RecordUsageData(gcs_loginmanager::cLoginFailedEvent, data);
}

void LoginManager_t::Login() {
  // A login asked for while a cancel is under way runs once the cancelled request has
  // ended (it would otherwise be lost: the step being cancelled is not idle yet).
  if (mCancelPending) {
    mLoginPending = true;
    return;
  }
  // Ignored while somebody is signed in or a step is running, so a second call cannot open the
  // form over a login already in progress.
  if (mCredentials.IsKnown() || mState != Idle) return;
  mState = AwaitingUser;
  mWindow->ShowAuthWindow();
}

// Leaves mState alone: a revalidation still running finds mCredentials unknown in
// DisplayNameFetchSuccess() and stops there. Observers are told even if nobody was signed in.
void LoginManager_t::Logout() {
  mStorer->ClearStoredCredentials();
  mCredentials.MakeUnknown();
  mObservers.DidLogout();
}

// The remember choice is only noted here; it takes effect in DisplayNameFetchSuccess(), once the
// credentials are complete.
void LoginManager_t::LoginCredentialsEntered(LoginCredentials_t const& credentials, bool remember) {
  mRemember = remember;
  mState = FetchingTokens;
  mAuthentication->FetchTokens(credentials);
}

void LoginManager_t::TokensFetched(Credentials_t const& credentials) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // Tokens renewed for a remembered account lead to the silent refresh; tokens for a typed login
  // lead to FetchingDisplayName, which ends by closing the window and calling DidLogin().
  mState = mState == ValidatingStoredTokens ? RefreshingDisplayName : FetchingDisplayName;
  mDisplayNames->RequestDisplayName(credentials);
}

void LoginManager_t::TokensValid(Credentials_t const& credentials) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  mState = RefreshingDisplayName;
  mDisplayNames->RequestDisplayName(credentials);
}

void LoginManager_t::TokensNotValid(Credentials_t const& credentials) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // Trades the remembered name and password for new tokens. mState stays ValidatingStoredTokens,
  // which keeps both outcomes of this fetch silent.
  mAuthentication->FetchTokens(LoginCredentials_t{credentials.mUserName, credentials.mPassword});
}

void LoginManager_t::ErrorFetchingTokens(Error_t error) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  std::wstring message = gcs_loginmanager::Text(L"IDS_GCS_MYTALVEX_ERROR");
  // Only a rejection signs the account out and clears the store. After other errors, such as an
  // unreachable service at start, the remembered account stays signed in.
  if (error == CredentialsRejected) {
    message = gcs_loginmanager::Text(L"IDS_GCS_USERNAME_OR_PASS_INCORRECT");
    Logout();
  }
  // Nobody is looking at a form during the start-up check, so the error ends here without a
  // message or a usage record.
  if (mState == ValidatingStoredTokens) {
    mState = Idle;
    return;
  }
  RecordUsage(L"Error Fetching Tokens" + std::wstring(usg::gcSeparator) + std::to_wstring(error));
  mState = AwaitingUser;
  mWindow->CredentialsInvalid(message);
}

void LoginManager_t::DisplayNameFetchSuccess(Credentials_t const& credentials) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // The user signed out while the remembered account was being revalidated: the account
  // stays signed out and forgotten.
  if (mState == RefreshingDisplayName && !mCredentials.IsKnown()) {
    mState = Idle;
    return;
  }
  mCredentials = credentials;
  if (mRemember) mStorer->StoreCredentials(credentials);
  // Only a typed login closes the window and notifies; a refresh replaces the credentials without
  // telling observers.
  if (mState == FetchingDisplayName) {
    mState = Idle;
    mWindow->CloseWindow();
    mObservers.DidLogin(credentials.mUserName);
  } else if (mState == RefreshingDisplayName) {
    mState = Idle;
  }
}

void LoginManager_t::DisplayNameFetchError() {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // In a typed login a missing name is not the end: the user is asked for one, and
  // DisplayNameEntered() carries on. A failed refresh just goes idle and keeps the credentials
  // already held.
  if (mState == FetchingDisplayName) {
    RecordUsage(L"DisplayName Fetch Error");
    mState = AwaitingUser;
    mWindow->ShowDisplayNameWindow();
  } else if (mState == RefreshingDisplayName) {
    mState = Idle;
  }
}

void LoginManager_t::DisplayNameEntered(std::wstring const& displayName) {
  mState = CreatingDisplayName;
  mDisplayNames->CreateDisplayName(displayName);
}

void LoginManager_t::DisplayNameCreateSuccess(Credentials_t const& credentials) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  // A display name made here is not remembered, whatever the user asked for.
  mCredentials = credentials;
  mState = Idle;
  mWindow->CloseWindow();
  mObservers.DidLogin(credentials.mUserName);
}

void LoginManager_t::DisplayNameCreateError(DisplayNameStatus_t status) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  std::wstring message;
  // Status 3 is also what DisplayNameService_t reports for a request that failed or could not
  // start. An unlisted status, say 7, is recorded with its number but shows an empty message.
  switch (status) {
    case 1:
      message = gcs_loginmanager::Text(L"IDS_GCS_DISPLAYNAME_INVALID");
      break;
    case 2:
      message = gcs_loginmanager::Text(L"IDS_GCS_DISPLAYNAME_TAKEN");
      break;
    case 3:
      message = gcs_loginmanager::Text(L"IDS_GCS_MYTALVEX_ERROR");
      break;
    default:
      break;
  }
  RecordUsage(L"Display Name Create Error" + std::wstring(usg::gcSeparator) + std::to_wstring(status));
  mState = AwaitingUser;
  mWindow->DisplayNameInvalid(message);
}

void LoginManager_t::UserCanceled() {
  // A repeated cancel is ignored while the first is still ending.
  if (mCancelPending) return;
  switch (mState) {
    case ValidatingStoredTokens:
    case FetchingDisplayName:
    case CreatingDisplayName:
      mWindow->CloseWindow();
      // Set before the cancel is sent: if the service answers within the call, RequestCancelled()
      // clears the flag, and setting it afterwards would leave every later Login() queued.
      mCancelPending = true;
      mDisplayNames->CancelRequest();
      break;
    case FetchingTokens:
      mWindow->CloseWindow();
      mCancelPending = true;
      mAuthentication->CancelRequest();
      break;
    // With a form waiting for input no request has to end first, so the cancel completes here, and
    // the stored credentials are forgotten too.
    default:
      mWindow->CloseWindow();
      mStorer->ClearStoredCredentials();
      mCredentials.MakeUnknown();
      mState = Idle;
      mObservers.DidCancelLogin();
      break;
  }
}

void LoginManager_t::RequestCancelled() {
  if (mState == AwaitingUser) mWindow->CloseWindow();
  // Flag and state are reset before observers run, so a Login() from one of them starts at once
  // instead of being queued. If it has opened the form, the queued login below finds AwaitingUser
  // and does nothing.
  mCancelPending = false;
  mState = Idle;
  mObservers.DidCancelLogin();
  if (mLoginPending) {
    mLoginPending = false;
    Login();
  }
}

LoginManager_t& LoginManager() {
  static LoginManager_t manager;
  // Assigned after construction, so LoggedInUserName() finds nullptr rather than a half-made
  // manager.
  gcs_loginmanager::gMade = &manager;
  return manager;
}

// Goes through gMade because calling LoginManager() would create the manager and start the check
// of remembered credentials just to answer a question.
glo::Optional_t<std::wstring> LoggedInUserName() {
  glo::Optional_t<std::wstring> name;
  if (gcs_loginmanager::gMade) name = gcs_loginmanager::gMade->Username();
  return name;
}

}  // namespace gcs
