// The sign-in kept in the desktop's real keyring (the Secret Service), in a private session.
// Not among the ThreadSanitizer tests: the keyring's client libraries are not built for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "OAUTH_SignInFixture.h"
#include "TLX_PrivateKeyring.h"
#include "TLX_TestFolder.h"

namespace {

using oauth_signin_test::MakeAuth;
using oauth_signin_test::SignInTest;

// The sign-in kept in a real keyring: this program runs itself again in a private session
// (TLX_PrivateKeyring.h), where RealKeyringSignInSession signs in, restores and removes.
TEST(RealKeyringSignIn, KeptRestoredAndRemovedUnderItsItemName) {
  if (!tlx::test::PrivateKeyringAvailable()) GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
  tlx::test::TempFolder_t folder;
  const std::filesystem::path home = folder.Path() / "home";
  std::string output;
  const int status =
      tlx::test::RunInPrivateKeyringSession("SignInTest.RealKeyringSession", home, folder.Path() / "run", output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  EXPECT_EQ(output.find("tok-real-5e8b"), std::string::npos);
  bool sawKeyring = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().extension() == ".keyring") sawKeyring = true;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("tok-real-5e8b"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(sawKeyring);
}

TEST_F(SignInTest, RealKeyringSession) {
  if (!tlx::test::InPrivateKeyringSession()) GTEST_SKIP() << "runs inside RealKeyringSignIn's private session";
  tlx::test::KeyringDaemon_t daemon;
  ASSERT_TRUE(daemon.Started());
  ASSERT_TRUE(daemon.WaitUntilServing());
  kc::SetKeychain(nullptr);  // the Secret Service
  std::string probe;
  kc::Status_t answer = kc::Status_t::kUnavailable;
  for (int i = 0; i < 200 && answer == kc::Status_t::kUnavailable; ++i) {
    answer = kc::Keychain().Find("Kavo: Probe", probe);
    if (answer == kc::Status_t::kUnavailable) fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(100));
  }
  ASSERT_EQ(answer, kc::Status_t::kNotFound);

  mReply.body = R"({"access_token":"tok-real-5e8b","scope":"public upload edit"})";
  auto auth = MakeAuth(mTokenUrl);
  oauth::SignIn_t::Options_t options = Options();
  options.keychainItemName = "Kavo: Vimeo";
  oauth::SignIn_t signIn(auth, options);
  ASSERT_TRUE(signIn.Begin(Completion()));
  signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State()));
  Wait();
  EXPECT_FALSE(mError);

  auto restored = MakeAuth(mTokenUrl);
  ASSERT_TRUE(restored->LoadFromKeychain("Kavo: Vimeo"));
  EXPECT_EQ(restored->AccessToken(), "tok-real-5e8b");
  EXPECT_EQ(restored->TokenResponseParameters().at("scope"), "public upload edit");
  EXPECT_EQ(oauth::Authentication_t::RemoveFromKeychain("Kavo: Vimeo"), kc::Status_t::kOk);
  EXPECT_FALSE(MakeAuth(mTokenUrl)->LoadFromKeychain("Kavo: Vimeo"));
  // Kept again for the outer test's look at the keyring file.
  EXPECT_EQ(auth->SaveToKeychain("Kavo: Vimeo"), kc::Status_t::kOk);
}

}  // namespace
