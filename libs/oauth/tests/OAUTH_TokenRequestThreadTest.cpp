// Token requests meeting the threads around them: requests let go of or cancelled while their
// answers come, a sign-in destroyed while its code is exchanged, a request whose starting
// thread (with its run loop) ends before the answer, and one still waiting when the process
// ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "NETWORK_Http.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_SignIn.h"
#include "OAUTH_SignInFixture.h"
#include "TLX_HttpServer.h"
#include "TLX_HttpsServer.h"
#include "TLX_TestFolder.h"

namespace oauth_token_request_thread_test {

using oauth_signin_test::MakeAuth;
using oauth_signin_test::SignInTest;

constexpr char kGrant[] = R"({"access_token":"tok-thread","token_type":"bearer"})";

void SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  fnd::RunLoop_t::Current().RunUntil(done, fnd::RunLoopClock_t::now() + limit);
}
// Waits with the run loop left alone, so that no answer is delivered meanwhile.
void WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A request whose object is let go still completes; a cancelled one never does, however its
// cancel and its answer's delivery fall.
TEST(OAuthTokenRequestThreads, RequestsLetGoOfOrCancelledWhileTheirAnswersCome) {
  tlx::test::HttpServer_t server(
      [](const tlx::test::HttpRequest_t&) { return tlx::test::HttpReply_t(200, kGrant, {{"Content-Type", "application/json"}}); });
  server.ServeConcurrently();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/token";
  network::Factory_t factory;
  constexpr int kRequests = 12;
  int completed = 0;
  int cancelledCompleted = 0;
  std::vector<std::shared_ptr<oauth::TokenRequest_t>> cancelled;
  for (int i = 0; i < kRequests; ++i) {
    const bool cancel = i % 2 == 1;
    auto request = oauth::TokenRequest_t::Start(
        factory, url, "grant_type=authorization_code&code=" + std::to_string(i),
        [&, cancel](std::optional<oauth::Tokens_t> tokens, std::optional<oauth::Error_t> error) {
          if (cancel) ++cancelledCompleted;
          ++completed;
          EXPECT_TRUE(tokens && tokens->accessToken == "tok-thread");
          EXPECT_FALSE(error);
        });
    if (!cancel) continue;  // let go of at once
    // Cancelled at once, after a moment, or once its answer is on the way.
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (i % 3 == 1) {
      WaitUntil([&] { return server.RequestCount() >= static_cast<size_t>(i + 1); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    request->Cancel();
    cancelled.push_back(request);
  }
  SpinUntil([&] { return completed == kRequests / 2 && server.RequestCount() == kRequests; }, std::chrono::seconds(30));
  // The answers of the cancelled requests may still be on their way to this loop.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
  EXPECT_EQ(server.RequestCount(), static_cast<size_t>(kRequests));
  EXPECT_EQ(completed, kRequests / 2);
  EXPECT_EQ(cancelledCompleted, 0);
}

// The window goes with its sign-in while the code is being exchanged: the answer that still
// comes finds nothing to call and keeps nothing.
TEST_F(SignInTest, ASignInDestroyedWhileItsTokenAnswerComesCompletesNothing) {
  mReply.holdBodyMs = 100;
  auto auth = MakeAuth(mTokenUrl);
  int completions = 0;
  {
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin([&](std::shared_ptr<oauth::Authentication_t>, std::optional<oauth::Error_t>) { ++completions; }));
    EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State())));
    WaitUntil([&] { return mServer->RequestCount() == 1; });
  }
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(400));
  EXPECT_EQ(mServer->RequestCount(), 1u);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(auth->CanAuthorize());
  EXPECT_EQ(mKeychain->Count(), 0u);
}

// Started on a thread that ends (and its run loop with it) before the answer: the completion
// never runs, and what it holds is let go once the request's own thread is done.
TEST(OAuthTokenRequestThreads, ARequestOutlivingItsThreadsRunLoopLetsGoOfItsCompletion) {
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
    return tlx::test::HttpReply_t(200, kGrant, {{"Content-Type", "application/json"}}, 100);
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/token";
  network::Factory_t factory;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  std::atomic<bool> ran{false};
  std::thread starter([&, held = std::move(held)]() mutable {
    oauth::TokenRequest_t::Start(factory, url, "grant_type=refresh_token&refresh_token=r",
                                 [&ran, held](std::optional<oauth::Tokens_t>, std::optional<oauth::Error_t>) { ran = true; });
    held.reset();
  });
  starter.join();
  for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_FALSE(ran);
}

// The token endpoint of a child process that ends while its request waits: it lives through
// the exit.
tlx::test::HttpsServer_t* gLateEndpoint = nullptr;

// How long the second answer's body waits after its headers, and how long the exit's last
// step keeps the process alive afterwards.
int gAnswerHoldMs = 0;
int gLastStepMs = 0;

// In a child process: a token request over TLS waits for its answer, and the process ends;
// the answer comes while the exit runs. Ends the process with 0, or with the failed step's
// number.
void EndWhileATokenRequestWaits(int answerHoldMs, int lastStepMs) {
  gAnswerHoldMs = answerHoldMs;
  gLastStepMs = lastStepMs;
  // Runs last at exit, once the exit has destroyed the static objects made below: keeps the
  // process alive long enough for a request thread that goes on to read them.
  std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(gLastStepMs)); });
  static std::atomic<int> requests{0};
  static const tlx::test::TempFolder_t folder("oauth_exit_");
  gLateEndpoint = new tlx::test::HttpsServer_t(folder.Path().string(), [](const tlx::test::HttpRequest_t&) {
    // The second answer's body comes a while after the exit has begun.
    const int hold = ++requests == 1 ? 0 : gAnswerHoldMs;
    return tlx::test::HttpReply_t(200, kGrant, {{"Content-Type", "application/json"}}, hold);
  });
  auto* factory = new network::Factory_t(network::TlsOptions_t{gLateEndpoint->CertificateFile()});
  const std::string url = gLateEndpoint->Url("/token");
  {
    // A whole request first makes what reading an answer uses.
    bool done = false;
    bool granted = false;
    oauth::TokenRequest_t::Start(*factory, url, "grant_type=refresh_token&refresh_token=r",
                                 [&](std::optional<oauth::Tokens_t> tokens, std::optional<oauth::Error_t>) {
                                   done = true;
                                   granted = tokens.has_value();
                                 });
    SpinUntil([&] { return done; }, std::chrono::seconds(20));
    if (!done) std::_Exit(2);
    if (!granted) std::_Exit(3);
  }
  oauth::TokenRequest_t::Start(*factory, url, "grant_type=refresh_token&refresh_token=r",
                               [](std::optional<oauth::Tokens_t>, std::optional<oauth::Error_t>) {});
  WaitUntil([] { return requests.load() == 2; });
  if (requests.load() != 2) std::_Exit(4);
  std::exit(0);
}

// The child fails when the request's thread goes on through the exit: inside the TLS
// library once the exit has cleaned it up (the leak checker then finds the transfer's TLS
// objects lost, or the transfer fails), then reading the answer with what the exit destroyed.
TEST(OAuthTokenRequestDeathTest, ARequestStillWaitingWhenTheProcessEndsReadsNothingTheExitDestroys) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWhileATokenRequestWaits(400, 1000), ::testing::ExitedWithCode(0), "");
}

// An answer that would come only after the exit has stopped waiting for work under way (a
// couple of seconds): the transfer itself stops when the exit begins, so the thread's work
// ends while the exit still waits, and nothing runs on inside the TLS library.
TEST(OAuthTokenRequestDeathTest, ARequestWaitingLongerThanTheExitWaitsStopsItsTransfer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWhileATokenRequestWaits(2600, 1800), ::testing::ExitedWithCode(0), "");
}

}  // namespace oauth_token_request_thread_test
