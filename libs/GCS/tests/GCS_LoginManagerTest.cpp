// The login manager as a table of events, against a fake window, a fake storer and the
// loopback token and adventure services (HTTPS, answers built with `protoc --encode`).
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GCS_AnswerTexts.h"
#include "GCS_LoginManager.h"
#include "GCS_ProtocTools.h"
#include "NET_ServerSession.h"
#include "TLX_HttpServer.h"
#include "TLX_HttpsServer.h"
#include "TLX_TestFolder.h"
#include "TLX_UsageCollectorFake.h"
#include "WIN_ResourceString.h"

namespace gcs::logintest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;

// Everything the manager does to the world, in order, as one list of texts.
using Events_t = std::vector<std::string>;

std::string Text(wchar_t const* key) { return base::string::ToUtf8(win::ResourceString(L"gcs", key)); }

class Window_t : public LoginGuiControllerIntf_t {
 public:
  explicit Window_t(Events_t& events) : mEvents(events) {}
  void ShowAuthWindow() override { mEvents.push_back("window: login form"); }
  void CredentialsInvalid(std::wstring const& m) override {
    mEvents.push_back("window: login error " + base::string::ToUtf8(m));
  }
  void ShowDisplayNameWindow() override { mEvents.push_back("window: display-name form"); }
  void DisplayNameInvalid(std::wstring const& m) override {
    mEvents.push_back("window: display-name error " + base::string::ToUtf8(m));
  }
  void ShowHarborlogAuthWindow() override { mEvents.push_back("window: harborlog"); }
  void CloseWindow() override { mEvents.push_back("window: close"); }

 private:
  Events_t& mEvents;
};

class Storer_t : public CredentialsStorerIntf_t {
 public:
  Storer_t(Events_t& events, glo::Optional_t<Credentials_t> remembered) : mEvents(events), mRemembered(remembered) {}
  glo::Optional_t<Credentials_t> RetrieveStoredCredentials() override { return mRemembered; }
  glo::Optional_t<Credentials_t> RetrieveStoredHarborlogCredentials() override { return {}; }
  void ClearStoredCredentials() override { mEvents.push_back("storer: clear"); }
  void ClearStoredHarborlogCredentials() override {}
  void StoreCredentials(Credentials_t const& c) override {
    mEvents.push_back("storer: store " + base::string::ToUtf8(c.mUserName + L"/" + c.mDisplayName));
  }
  void StoreHarborlogCredentials(Credentials_t const&) override {}

 private:
  Events_t& mEvents;
  glo::Optional_t<Credentials_t> mRemembered;
};

class Observer_t : public LoginManagerObserver_t {
 public:
  explicit Observer_t(Events_t& events) : mEvents(events) {}
  void DidLogin(std::wstring const& user) override { mEvents.push_back("did login " + base::string::ToUtf8(user)); }
  void DidCancelLogin() override { mEvents.push_back("did cancel"); }
  void DidLogout() override { mEvents.push_back("did logout"); }

 private:
  Events_t& mEvents;
};

class Usage_t : public tlx::test::UsageCollectorFake_t {
 public:
  explicit Usage_t(Events_t& events) : mEvents(events) {}

 protected:
  void Record(std::wstring const& name, std::optional<std::wstring> const& info) override {
    mEvents.push_back("usage: " + base::string::ToUtf8(name) + " " + base::string::ToUtf8(info.value_or(L"-")));
  }

 private:
  Events_t& mEvents;
};

std::string Adventures(std::string const& text) {
  return protoc::Encode("service_response { adventures_response { " + text + " } }");
}

class GcsLoginManager : public ::testing::Test {
 protected:
  void SetUp() override {
    mServer = std::make_unique<tlx::test::HttpsServer_t>(mFolder.Path().string(), [this](HttpRequest_t const& r) {
      std::lock_guard<std::mutex> lock(mMutex);
      auto& queue = mAnswers[r.target];
      if (queue.empty()) return HttpReply_t(500, "");
      HttpReply_t reply = queue.front();
      queue.pop_front();
      return reply;
    });
  }
  void TearDown() override {
    if (mManager) mManager->Detach(mObserver);
    mManager.reset();
  }

  // The manager, with remembered credentials when given.
  void Make(glo::Optional_t<Credentials_t> remembered = {}) {
    LoginManagerParts_t parts;
    parts.mWindow = [this](LoginGuiControllerCallbackIntf_t&) { return new Window_t(mEvents); };
    parts.mStorer = [this, remembered] { return new Storer_t(mEvents, remembered); };
    parts.mTokenUrl = Url("/token");
    parts.mValidationUrl = Url("/validate");
    parts.mAdventuresUrl = Url("/adventures");
    parts.mSearchUrl = Url("/search");
    parts.mTrustedCertificates = mServer->CertificateFile();
    mManager = std::make_unique<LoginManager_t>(parts);
    mManager->Attach(mObserver);
  }
  std::wstring Url(std::string const& path) const { return base::string::FromUtf8(mServer->Url(path)); }
  void Queue(std::string const& path, HttpReply_t const& reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers[path].push_back(reply);
  }
  // Runs the main loop until the manager is idle again (or the limit).
  bool RunUntilIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    return fnd::RunLoop_t::Current().RunUntil([&] { return mManager->State() == LoginManager_t::Idle; },
                                               fnd::RunLoopClock_t::now() + limit);
  }
  bool RunUntilState(LoginManager_t::State_t state) {
    return fnd::RunLoop_t::Current().RunUntil([&] { return mManager->State() == state; },
                                               fnd::RunLoopClock_t::now() + std::chrono::seconds(20));
  }
  static Credentials_t Remembered() { return {L"ALICE", L"pa55word", L"TOKUSER", L"tokpass1", L"Ally"}; }
  void TypeCredentials(bool remember) { Callback().LoginCredentialsEntered({L"alice", L"pa55word"}, remember); }
  LoginGuiControllerCallbackIntf_t& Callback() { return *mManager; }

  tlx::test::TempFolder_t mFolder{"gcs_login_"};
  std::mutex mMutex;
  std::map<std::string, std::deque<HttpReply_t>> mAnswers;
  std::unique_ptr<tlx::test::HttpsServer_t> mServer;
  Events_t mEvents;
  Observer_t mObserver{mEvents};
  Usage_t mUsage{mEvents};
  std::unique_ptr<LoginManager_t> mManager;
};

TEST_F(GcsLoginManager, RememberedCredentialsAreLoggedInAtOnceAndRevalidatedSilently) {
  Queue("/validate", HttpReply_t(200, ""));
  Queue("/adventures", HttpReply_t(200, Adventures("get_display_name_response { displayName: \"Ally2\" }")));
  Make(Remembered());
  EXPECT_TRUE(mManager->IsLoggedIn());
  EXPECT_EQ(mManager->State(), LoginManager_t::ValidatingStoredTokens);
  EXPECT_EQ(mManager->Username().Value(), L"ALICE");
  mManager->Login();  // logged in: nothing
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(mEvents, Events_t{"storer: store ALICE/Ally2"});
  EXPECT_EQ(mManager->DisplayName().Value(), L"Ally2");
  EXPECT_EQ(mManager->TokenCredentials().Value().mPassword, L"tokpass1");
  const auto requests = mServer->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/validate");
  EXPECT_EQ(requests[1].headers.at("authorization"), "Basic VE9LVVNFUjp0b2twYXNzMQ==");
}

TEST_F(GcsLoginManager, AtStartAConnectionFailureChangesNothingAndARejectedPasswordLogsOut) {
  Queue("/validate", HttpReply_t(200, "", {}, 0));
  mAnswers["/validate"].back().noAnswer = true;  // the connection drops: retried, then failed
  for (int i = 0; i < 8; ++i) Queue("/validate", mAnswers["/validate"].back());
  Make(Remembered());
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_TRUE(mEvents.empty()) << ::testing::PrintToString(mEvents);
  EXPECT_TRUE(mManager->IsLoggedIn());

  // Tokens refused, then the remembered password too: logged out, no window, no usage record.
  mManager.reset();
  mAnswers.clear();
  Queue("/validate", HttpReply_t(401, ""));
  Queue("/token", HttpReply_t(401, ""));
  Make(Remembered());
  mManager->Initialize(mUsage);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(mEvents, (Events_t{"storer: clear", "did logout"}));
  EXPECT_FALSE(mManager->IsLoggedIn());
  const auto requests = mServer->Requests();
  ASSERT_EQ(requests.back().target, "/token");
  EXPECT_EQ(requests.back().headers.at("authorization"), "Basic QUxJQ0U6cGE1NXdvcmQ=");  // ALICE:pa55word
}

TEST_F(GcsLoginManager, AnInteractiveLoginWhoseDisplayNameIsFetched) {
  for (bool remember : {true, false}) {
    mEvents.clear();
    Queue("/token", HttpReply_t(200, protoc::Encode(answers::kTokens)));
    Queue("/adventures", HttpReply_t(200, Adventures("get_display_name_response { displayName: \"Ally\" }")));
    Make();
    mManager->Initialize(mUsage);
    mManager->Login();
    EXPECT_EQ(mManager->State(), LoginManager_t::AwaitingUser);
    mManager->Login();  // a step runs: nothing
    TypeCredentials(remember);
    EXPECT_EQ(mManager->State(), LoginManager_t::FetchingTokens);
    ASSERT_TRUE(RunUntilIdle());
    Events_t expected = {"window: login form"};
    if (remember) expected.push_back("storer: store AL\xC3\x89" "CE/Ally");
    expected.insert(expected.end(), {"window: close", "did login AL\xC3\x89" "CE"});
    EXPECT_EQ(mEvents, expected) << remember;
    EXPECT_EQ(mManager->DisplayName().Value(), L"Ally");
    mManager->Logout();
    EXPECT_EQ(mEvents.back(), "did logout");
    mManager->Detach(mObserver);
    mManager.reset();
  }
}

TEST_F(GcsLoginManager, ALoginThatCreatesTheDisplayNameIsNotRemembered) {
  Queue("/token", HttpReply_t(200, protoc::Encode(answers::kTokens)));
  Queue("/adventures", HttpReply_t(200, Adventures("get_display_name_response { }")));
  Queue("/adventures", HttpReply_t(200, Adventures("set_display_name_response { result: DISPLAYNAME_ALREADY_TAKEN }")));
  Queue("/adventures", HttpReply_t(200, Adventures("set_display_name_response { result: INVALID_DISPLAYNAME }")));
  Queue("/adventures", HttpReply_t(200, Adventures("set_display_name_response { result: OTHER_EXCEPTION }")));
  Queue("/adventures", HttpReply_t(200, Adventures("set_display_name_response { result: SUCCESS }")));
  Make();
  mManager->Initialize(mUsage);
  mManager->Login();
  TypeCredentials(true);
  ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  for (int i = 0; i < 3; ++i) {
    Callback().DisplayNameEntered(L"Ally");
    EXPECT_EQ(mManager->State(), LoginManager_t::CreatingDisplayName);
    ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  }
  Callback().DisplayNameEntered(L"Ally");
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(mEvents, (Events_t{"window: login form", "usage: gcs_login_failed DisplayName Fetch Error",
                               "window: display-name form",
                               "usage: gcs_login_failed Display Name Create Error|2",
                               "window: display-name error " + Text(L"IDS_GCS_DISPLAYNAME_TAKEN"),
                               "usage: gcs_login_failed Display Name Create Error|1",
                               "window: display-name error " + Text(L"IDS_GCS_DISPLAYNAME_INVALID"),
                               "usage: gcs_login_failed Display Name Create Error|3",
                               "window: display-name error " + Text(L"IDS_GCS_MYTALVEX_ERROR"), "window: close",
                               "did login AL\xC3\x89" "CE"}));
  EXPECT_EQ(mManager->DisplayName().Value(), L"Ally");

  // Any other create status shows an empty message.
  mEvents.clear();
  mManager->State(LoginManager_t::CreatingDisplayName);
  mManager->DisplayNameCreateError(9);
  EXPECT_EQ(mEvents, (Events_t{"usage: gcs_login_failed Display Name Create Error|9", "window: display-name error "}));
}

TEST_F(GcsLoginManager, ARejectedPasswordShowsItsMessageAfterLoggingOut) {
  Queue("/token", HttpReply_t(401, ""));
  Make();
  mManager->Login();
  TypeCredentials(true);
  ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  // Without a usage recorder nothing is recorded.
  EXPECT_EQ(mEvents, (Events_t{"window: login form", "storer: clear", "did logout",
                               "window: login error " + Text(L"IDS_GCS_USERNAME_OR_PASS_INCORRECT")}));

  // An address the token request cannot use: the service's own error text and its usage record.
  mManager->Detach(mObserver);
  mEvents.clear();
  LoginManagerParts_t parts;
  parts.mWindow = [this](LoginGuiControllerCallbackIntf_t&) { return new Window_t(mEvents); };
  parts.mStorer = [this] { return new Storer_t(mEvents, {}); };
  parts.mTokenUrl = std::wstring(L"http://127.0.0.1:9/token");
  parts.mValidationUrl = parts.mAdventuresUrl = parts.mSearchUrl = std::wstring();
  mManager = std::make_unique<LoginManager_t>(parts);
  mManager->Attach(mObserver);
  mManager->Initialize(mUsage);
  mManager->Login();
  TypeCredentials(false);
  EXPECT_EQ(mEvents, (Events_t{"window: login form", "usage: gcs_login_failed Error Fetching Tokens|2",
                               "window: login error " + Text(L"IDS_GCS_MYTALVEX_ERROR")}));

  // Nobody listens at the token address: a connection error, shown with the service's text.
  const int closedPort = [] {
    tlx::test::HttpServer_t gone([](HttpRequest_t const&) { return HttpReply_t(); });
    return gone.Port();
  }();
  mManager->Detach(mObserver);
  mEvents.clear();
  parts.mTokenUrl = std::wstring(L"https://127.0.0.1:" + std::to_wstring(closedPort) + L"/token");
  mManager = std::make_unique<LoginManager_t>(parts);
  mManager->Attach(mObserver);
  mManager->Initialize(mUsage);
  mManager->Login();
  TypeCredentials(true);
  ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  EXPECT_EQ(mEvents, (Events_t{"window: login form", "usage: gcs_login_failed Error Fetching Tokens|0",
                               "window: login error " + Text(L"IDS_GCS_MYTALVEX_ERROR")}));
}

TEST_F(GcsLoginManager, CancellingWhileTheWindowWaitsAndWhileARequestRuns) {
  Make();
  mManager->Login();
  Callback().UserCanceled();
  EXPECT_EQ(mEvents, (Events_t{"window: login form", "window: close", "storer: clear", "did cancel"}));
  EXPECT_EQ(mManager->State(), LoginManager_t::Idle);

  // During the token fetch: the cancel completes inside the call.
  mEvents.clear();
  Queue("/token", HttpReply_t(200, protoc::Encode(answers::kTokens), {}, 5000));
  mManager->Login();
  TypeCredentials(true);
  ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil([&] { return !mServer->Requests().empty(); },
                                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(10)));
  Callback().UserCanceled();
  EXPECT_EQ(mEvents, (Events_t{"window: login form", "window: close", "did cancel"}));
  EXPECT_EQ(mManager->State(), LoginManager_t::Idle);
}

TEST_F(GcsLoginManager, ACancelThatEndsWithTheRequestAndALoginMeanwhile) {
  Queue("/validate", HttpReply_t(200, "", {}, 1000));
  Make(Remembered());
  mManager->Logout();  // allowed in any state; the validation goes on
  EXPECT_EQ(mManager->State(), LoginManager_t::ValidatingStoredTokens);
  Callback().UserCanceled();
  mManager->Login();
  EXPECT_EQ(mEvents, (Events_t{"storer: clear", "did logout", "window: close"}));
  // The validation's end is the end of the cancelled request; the login then runs.
  ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  EXPECT_EQ(mEvents, (Events_t{"storer: clear", "did logout", "window: close", "did cancel", "window: login form"}));
}

TEST_F(GcsLoginManager, ADisplayNameCanBeCreatedAfterTheReadTimedOut) {
  // The read times out (the transport gives up on it); the display-name form that follows
  // must still be able to send the name.
  Make();
  auto* factory = new AdventureFactory_t(Url("/adventures"), Url("/search"));
  factory->Connection().SetTrustedCertificates(mServer->CertificateFile());
  DisplayNameService_t service(*mManager, factory);
  Queue("/adventures", HttpReply_t(200, Adventures("get_display_name_response { }"), {}, 60000));
  service.RequestDisplayName(Remembered());
  ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil([&] { return !mServer->Requests().empty(); },
                                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(10)));
  factory->ConnectionTimedOut();  // as the transport reports it: the read has ended
  EXPECT_TRUE(mEvents.empty()) << ::testing::PrintToString(mEvents);

  service.CreateDisplayName(L"Ally");
  EXPECT_EQ(factory->State(), AdventureFactory_t::DisplayNameCreatePending);
  EXPECT_TRUE(mEvents.empty()) << ::testing::PrintToString(mEvents);
  service.CancelRequest();
  EXPECT_EQ(mEvents, Events_t{"did cancel"});
}

TEST_F(GcsLoginManager, ASignOutDuringTheStartUpValidationStays) {
  // Signed out while the remembered account is still being revalidated: its end neither
  // logs the account in again nor remembers it again.
  Queue("/validate", HttpReply_t(200, "", {}, 500));
  Queue("/adventures", HttpReply_t(200, Adventures("get_display_name_response { displayName: \"Ally2\" }")));
  Make(Remembered());
  mManager->Logout();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(mEvents, (Events_t{"storer: clear", "did logout"}));
  EXPECT_FALSE(mManager->IsLoggedIn());
  EXPECT_FALSE(mManager->TokenCredentials().IsKnown());
}

TEST_F(GcsLoginManager, AConnectionFailureOfTheDisplayNameCreationIsReportedOnce) {
  Queue("/token", HttpReply_t(200, protoc::Encode(answers::kTokens)));
  Queue("/adventures", HttpReply_t(200, Adventures("get_display_name_response { }")));
  Make();
  mManager->Initialize(mUsage);
  mManager->Login();
  TypeCredentials(true);
  ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  HttpReply_t dropped(200, "");
  dropped.noAnswer = true;  // the connection drops: retried, then failed
  for (int i = 0; i < 9; ++i) Queue("/adventures", dropped);
  mEvents.clear();
  Callback().DisplayNameEntered(L"Ally");
  ASSERT_TRUE(RunUntilState(LoginManager_t::AwaitingUser));
  EXPECT_EQ(mEvents, (Events_t{"usage: gcs_login_failed Display Name Create Error|3",
                               "window: display-name error " + Text(L"IDS_GCS_MYTALVEX_ERROR")}));
}

}  // namespace gcs::logintest
