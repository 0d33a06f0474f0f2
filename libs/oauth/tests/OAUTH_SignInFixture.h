// What the sign-in tests share: the client they sign in with, and one sign-in against a
// loopback token endpoint with an in-memory keychain. One fixture for every file, so that
// the tests of one suite share it wherever the build puts them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "NETWORK_Http.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_SignIn.h"
#include "TLX_HttpServer.h"

namespace oauth_signin_test {

inline constexpr char kRedirect[] = "http://results.example.invalid/oauth/done";
inline constexpr char kItem[] = "Kavo: Test";

inline std::shared_ptr<oauth::Authentication_t> MakeAuth(const std::string& tokenUrl, const std::string& clientId = "cid") {
  auto auth = std::make_shared<oauth::Authentication_t>(L"Test Service", tokenUrl, kRedirect, clientId, "csecret");
  auth->SetScope("public upload edit");
  auth->SetAuthorizationParameter("state", "FIXED-STATE");
  auth->SetAuthorizationParameter("display", "popup");
  return auth;
}

// --- One sign-in against a loopback token endpoint --------------------------------------

class SignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mKeychain = std::make_shared<kc::MemoryKeychain_t>();
    kc::SetKeychain(mKeychain);
    mServer = std::make_unique<tlx::test::HttpServer_t>([this](const tlx::test::HttpRequest_t&) { return mReply; });
    mTokenUrl = "http://127.0.0.1:" + std::to_string(mServer->Port()) + "/oauth/access_token";
  }
  void TearDown() override {
    oauth::SignIn_t::SetKeyringUnavailableNotice(nullptr);
    kc::SetKeychain(nullptr);
  }

  oauth::SignIn_t::Options_t Options() {
    oauth::SignIn_t::Options_t options;
    options.authorizationPage = "http://127.0.0.1:" + std::to_string(mServer->Port()) + "/oauth/authorize";
    options.keychainItemName = kItem;
    options.clientIdSettingName = L"TestClientId";
    options.factory = &mFactory;
    return options;
  }

  // Runs the loop until the sign-in's completion has run.
  void Wait() {
    fnd::RunLoop_t::Current().RunUntil([this] { return mDone; },
                                      fnd::RunLoopClock_t::now() + std::chrono::seconds(40));
    ASSERT_TRUE(mDone);
  }
  oauth::SignIn_t::Completion_t Completion() {
    return [this](std::shared_ptr<oauth::Authentication_t>, std::optional<oauth::Error_t> error) {
      mDone = true;
      mError = error;
    };
  }
  std::string RedirectWith(const std::string& query) { return std::string(kRedirect) + "?" + query; }

  std::shared_ptr<kc::MemoryKeychain_t> mKeychain;
  network::Factory_t mFactory;
  tlx::test::HttpReply_t mReply{200, R"({"access_token":"tok-123","token_type":"bearer","scope":"public upload edit"})",
                                {{"Content-Type", "application/json"}}};
  std::unique_ptr<tlx::test::HttpServer_t> mServer;
  std::string mTokenUrl;
  bool mDone = false;
  std::optional<oauth::Error_t> mError;
};

}  // namespace oauth_signin_test
