// The authentication service against a loopback HTTPS token service: request bodies read
// back with `protoc --decode_raw`, answers built with `protoc --encode` (some gzipped).
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GCS_AnswerTexts.h"
#include "GCS_AuthenticationService.h"
#include "GCS_ProtocTools.h"
#include "NET_ServerSession.h"
#include "TLX_HttpServer.h"
#include "TLX_HttpsServer.h"
#include "TLX_TestFolder.h"

namespace gcs {

// The tests' way to the transport reports the HTTP layer makes only in rare cases.
struct AuthenticationServiceProbe_t {
  static void TimedOut(AuthenticationService_t& service) { service.ConnectionTimedOut(); }
  static void AuthenticationRefused(AuthenticationService_t& service) { service.AuthenticationFailed(); }
};

namespace authtest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;

// The token answer of the loopback service.
std::string TokenAnswer() { return protoc::Encode(answers::kTokens); }

class Callback_t : public AuthenticationServiceCallbackIntf_t {
 public:
  void TokensFetched(Credentials_t const& c) override {
    events.push_back("fetched");
    last = c;
  }
  void ErrorFetchingTokens(Error_t error) override { events.push_back("error " + std::to_string(error)); }
  void TokensValid(Credentials_t const& c) override {
    events.push_back("valid");
    last = c;
  }
  void TokensNotValid(Credentials_t const& c) override {
    events.push_back("not valid");
    last = c;
  }
  void RequestCancelled() override { events.push_back("cancelled"); }

  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    return fnd::RunLoop_t::Current().RunUntil([&] { return events.size() >= count; },
                                               fnd::RunLoopClock_t::now() + limit);
  }

  std::vector<std::string> events;
  Credentials_t last;
};

class GcsAuthenticationService : public ::testing::Test {
 protected:
  void SetUp() override {
    mServer = std::make_unique<tlx::test::HttpsServer_t>(mFolder.Path().string(), [this](HttpRequest_t const&) {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mAnswers.empty()) return HttpReply_t(200, "");
      HttpReply_t reply = mAnswers.front();
      mAnswers.pop_front();
      return reply;
    });
    MakeService(base::string::FromUtf8(mServer->Url("/token")), base::string::FromUtf8(mServer->Url("/validate")));
  }

  void MakeService(std::wstring const& token, std::wstring const& validation) {
    mService = std::make_unique<AuthenticationService_t>(token, validation, mCallback);
    mService->Connection().SetTrustedCertificates(mServer->CertificateFile());
  }

  void Answer(HttpReply_t const& reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(reply);
  }

  static Credentials_t Remembered() {
    Credentials_t c;
    c.mUserName = L"ALICE";
    c.mPassword = L"pa55word";
    c.mTokenUserName = L"TOKUSER";
    c.mTokenPassword = L"tokpass1";
    c.mDisplayName = L"Al";
    return c;
  }

  tlx::test::TempFolder_t mFolder{"gcs_auth_"};
  std::mutex mMutex;
  std::deque<HttpReply_t> mAnswers;
  std::unique_ptr<tlx::test::HttpsServer_t> mServer;
  Callback_t mCallback;
  std::unique_ptr<AuthenticationService_t> mService;
};

TEST_F(GcsAuthenticationService, FetchPostsTheBareEnvelopeWithBasicCredentialsAndReadsTheTokens) {
  Answer(HttpReply_t(200, TokenAnswer()));
  mService->FetchTokens({L"alice", L"pa55word"});
  EXPECT_EQ(mService->State(), AuthenticationService_t::FetchingTokens);
  ASSERT_TRUE(mCallback.WaitFor(1));
  EXPECT_EQ(mCallback.events, std::vector<std::string>{"fetched"});
  EXPECT_EQ(mService->State(), AuthenticationService_t::Idle);
  EXPECT_EQ(mCallback.last.mUserName, L"AL\u00c9CE");  // the server's name, upper-cased
  EXPECT_EQ(mCallback.last.mPassword, L"pa55word");    // the typed one
  EXPECT_EQ(mCallback.last.mTokenUserName, L"TOKUSER");
  EXPECT_EQ(mCallback.last.mTokenPassword, L"tokpass1");

  const auto requests = mServer->Requests();
  ASSERT_EQ(requests.size(), 1u);
  const HttpRequest_t& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/token");
  const std::string version = base::string::ToUtf8(base::system::AppMetaData().FormattedVersion());
  EXPECT_EQ(protoc::DecodeRaw(post.body), "2: 65\n3: \"" + version + "\"\n4: 0\n");
  EXPECT_EQ(post.headers.at("appid"), "Mac " + base::string::ToUtf8(base::system::AppMetaData().ProductName()));
  EXPECT_EQ(post.headers.at("output"), "proto");
  EXPECT_EQ(post.headers.count("protocol"), 0u);
  EXPECT_EQ(post.headers.at("accept-encoding"), "gzip");
  EXPECT_EQ(post.headers.at("content-type"), "application/x-protobuf");
  EXPECT_EQ(post.headers.at("authorization"), "Basic YWxpY2U6cGE1NXdvcmQ=");  // alice:pa55word
}

TEST_F(GcsAuthenticationService, AnAnswerWithoutTheAccountNameKeepsTheTypedNameUpperCased) {
  Answer(HttpReply_t(200, protoc::Encode(answers::kTokensWithoutAccountName)));
  mService->FetchTokens({L"alice", L"pa55word"});
  ASSERT_TRUE(mCallback.WaitFor(1));
  EXPECT_EQ(mCallback.events, std::vector<std::string>{"fetched"});
  EXPECT_EQ(mCallback.last.mUserName, L"ALICE");
  EXPECT_EQ(mCallback.last.mPassword, L"pa55word");
  EXPECT_EQ(mCallback.last.mTokenUserName, L"TOKUSER");
  EXPECT_EQ(mCallback.last.mTokenPassword, L"tokpass1");
}

TEST_F(GcsAuthenticationService, TokenAnswersThatGiveNoCredentials) {
  struct Case_t {
    const char* name;
    HttpReply_t reply;
    const char* event;
  };
  const std::string secondOnly = protoc::Encode(answers::kTokensInSecondResponse);
  const std::vector<Case_t> cases = {
      {"gzip answer", HttpReply_t(200, protoc::Gzip(TokenAnswer()), {{"Content-Encoding", "gzip"}}), "fetched"},
      {"bad gzip", HttpReply_t(200, "\x01\x02 no gzip", {{"Content-Encoding", "gzip"}}), "error 1"},
      {"credentials in the second response", HttpReply_t(200, secondOnly), "error 1"},
      {"no token password", HttpReply_t(200, protoc::Encode(answers::kTokensWithoutPassword)), "error 1"},
      {"no token user name", HttpReply_t(200, protoc::Encode(answers::kTokensWithoutUserName)), "error 1"},
      {"no service response", HttpReply_t(200, ""), "error 1"},
      {"status 401", HttpReply_t(401, TokenAnswer()), "error 1"},
      {"status 500", HttpReply_t(500, TokenAnswer()), "error 1"},
  };
  for (const Case_t& c : cases) {
    Answer(c.reply);
    mCallback.events.clear();
    mService->FetchTokens({L"alice", L"pw"});
    ASSERT_TRUE(mCallback.WaitFor(1)) << c.name;
    EXPECT_EQ(mCallback.events, std::vector<std::string>{c.event}) << c.name;
    EXPECT_EQ(mService->State(), AuthenticationService_t::Idle) << c.name;
  }
}

TEST_F(GcsAuthenticationService, ValidationLooksOnlyAtTheStatus) {
  Answer(HttpReply_t(200, "not a message at all"));
  Answer(HttpReply_t(403, ""));
  Answer(HttpReply_t(500, TokenAnswer()));
  const Credentials_t remembered = Remembered();
  for (const char* expected : {"valid", "not valid", "not valid"}) {
    mCallback.events.clear();
    mService->ValidateTokens(remembered);
    EXPECT_EQ(mService->State(), AuthenticationService_t::ValidatingTokens);
    ASSERT_TRUE(mCallback.WaitFor(1));
    EXPECT_EQ(mCallback.events, std::vector<std::string>{expected});
    EXPECT_EQ(mCallback.last, remembered);
  }
  const auto requests = mServer->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/validate");
  EXPECT_EQ(requests[0].headers.at("authorization"), "Basic VE9LVVNFUjp0b2twYXNzMQ==");  // TOKUSER:tokpass1
}

TEST_F(GcsAuthenticationService, ASecondRequestWhileOneRunsIsRefusedAndLogged) {
  Answer(HttpReply_t(200, TokenAnswer(), {}, 300));
  mService->FetchTokens({L"alice", L"pw"});
  testing::internal::CaptureStderr();
  mService->ValidateTokens(Remembered());
  mService->FetchTokens({L"bob", L"pw"});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Log: Called ValidateTokens() while not idle."), std::string::npos) << log;
  EXPECT_NE(log.find("Log: Called FetchTokens() while not idle."), std::string::npos) << log;
  ASSERT_TRUE(mCallback.WaitFor(1));
  mCallback.WaitFor(2, std::chrono::milliseconds(300));
  EXPECT_EQ(mCallback.events, std::vector<std::string>{"fetched"});
  EXPECT_EQ(mServer->Requests().size(), 1u);
}

TEST_F(GcsAuthenticationService, AddressesThatCannotCarryCredentialsAreNotStarted) {
  tlx::test::HttpServer_t plain([](HttpRequest_t const&) { return HttpReply_t(200, TokenAnswer()); });
  const std::wstring plainUrl = base::string::FromUtf8(plain.Url("/token"));
  for (const std::wstring& address : {std::wstring(L"::not a url"), plainUrl}) {
    MakeService(address, address);
    mCallback.events.clear();
    mService->FetchTokens({L"alice", L"pa55word"});
    EXPECT_EQ(mCallback.events, std::vector<std::string>{"error 2"});
    EXPECT_EQ(mService->State(), AuthenticationService_t::Idle);
    mService->ValidateTokens(Remembered());
    EXPECT_EQ(mCallback.events, (std::vector<std::string>{"error 2", "error 2"}));
  }
  EXPECT_EQ(plain.RequestCount(), 0u);  // the password never went out in clear text
}

TEST_F(GcsAuthenticationService, CancelAndTransportFailures) {
  mService->CancelRequest();  // idle: nothing
  EXPECT_TRUE(mCallback.events.empty());

  Answer(HttpReply_t(200, TokenAnswer(), {}, 5000));
  mService->FetchTokens({L"alice", L"pw"});
  ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil([&] { return mServer->Requests().size() == 1; },
                                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(10)));
  mService->CancelRequest();
  EXPECT_EQ(mCallback.events, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(mService->State(), AuthenticationService_t::Idle);
  mCallback.WaitFor(2, std::chrono::milliseconds(300));
  EXPECT_EQ(mCallback.events.size(), 1u);

  // Nobody listens: a connection error, and the service takes the next request.
  const int closedPort = [] {
    tlx::test::HttpServer_t gone([](HttpRequest_t const&) { return HttpReply_t(); });
    return gone.Port();
  }();
  MakeService(L"https://127.0.0.1:" + std::to_wstring(closedPort) + L"/token", L"");
  mCallback.events.clear();
  mService->FetchTokens({L"alice", L"pw"});
  ASSERT_TRUE(mCallback.WaitFor(1));
  EXPECT_EQ(mCallback.events, std::vector<std::string>{"error 0"});

  // A time-out and a refused authentication as the HTTP layer reports them.
  MakeService(base::string::FromUtf8(mServer->Url("/token")), L"");
  Answer(HttpReply_t(200, TokenAnswer(), {}, 5000));
  mCallback.events.clear();
  mService->FetchTokens({L"alice", L"pw"});
  AuthenticationServiceProbe_t::TimedOut(*mService);
  EXPECT_EQ(mCallback.events, std::vector<std::string>{"error 0"});
  Answer(HttpReply_t(200, TokenAnswer(), {}, 5000));
  mService->FetchTokens({L"alice", L"pw"});
  AuthenticationServiceProbe_t::AuthenticationRefused(*mService);
  EXPECT_EQ(mCallback.events, (std::vector<std::string>{"error 0", "error 1"}));
  EXPECT_EQ(mService->State(), AuthenticationService_t::Idle);
}

}  // namespace authtest
}  // namespace gcs
