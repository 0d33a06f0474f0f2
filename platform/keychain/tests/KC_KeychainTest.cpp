
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "KC_Keychain.h"
#include "TLX_PrivateKeyring.h"
#include "TLX_TestFolder.h"

namespace {

using kc::Status_t;

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv_t {
 public:
  ScopedEnv_t(const char* name, const char* value) : mName(name) {
    const char* old = std::getenv(name);
    mHad = old != nullptr;
    if (mHad) mOld = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv_t() {
    if (mHad) ::setenv(mName.c_str(), mOld.c_str(), 1);
    else ::unsetenv(mName.c_str());
  }

 private:
  std::string mName;
  std::string mOld;
  bool mHad = false;
};

TEST(MemoryKeychain, StoresFindsReplacesAndRemovesByItemName) {
  kc::MemoryKeychain_t keychain;
  std::string secret = "untouched";
  EXPECT_EQ(keychain.Find("Kavo: Vimeo", secret), Status_t::kNotFound);
  EXPECT_EQ(secret, "untouched");
  EXPECT_EQ(keychain.Store("Kavo: Vimeo", "one"), Status_t::kOk);
  EXPECT_EQ(keychain.Store("Kavo: Youku", "two"), Status_t::kOk);
  EXPECT_EQ(keychain.Store("Kavo: Vimeo", "three"), Status_t::kOk);
  EXPECT_EQ(keychain.Count(), 2u);
  EXPECT_EQ(keychain.Find("Kavo: Vimeo", secret), Status_t::kOk);
  EXPECT_EQ(secret, "three");
  EXPECT_EQ(keychain.Remove("Kavo: Vimeo"), Status_t::kOk);
  EXPECT_EQ(keychain.Remove("Kavo: Vimeo"), Status_t::kNotFound);
  EXPECT_EQ(keychain.Find("Kavo: Youku", secret), Status_t::kOk);
  EXPECT_EQ(secret, "two");

  keychain.SetUnavailable(true);
  EXPECT_EQ(keychain.Store("Kavo: Vimeo", "x"), Status_t::kUnavailable);
  EXPECT_EQ(keychain.Find("Kavo: Youku", secret), Status_t::kUnavailable);
  EXPECT_EQ(keychain.Remove("Kavo: Youku"), Status_t::kUnavailable);
}

TEST(Keychain, ProgramKeychainCanBeReplacedAndRestored) {
  auto fake = std::make_shared<kc::MemoryKeychain_t>();
  kc::SetKeychain(fake);
  EXPECT_EQ(&kc::Keychain(), fake.get());
  EXPECT_EQ(kc::Keychain().Store("a", "b"), Status_t::kOk);
  EXPECT_EQ(fake->Count(), 1u);
  kc::SetKeychain(nullptr);
  EXPECT_NE(dynamic_cast<kc::SecretServiceKeychain_t*>(&kc::Keychain()), nullptr);
}

// Without any session bus the Secret Service keychain answers "unavailable" at once, and
// neither starts a bus nor writes the secret anywhere.
TEST(SecretServiceKeychain, WithoutSessionBusIsUnavailable) {
  tlx::test::TempFolder_t folder;
  ScopedEnv_t bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv_t runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
  kc::SecretServiceKeychain_t keychain;
  std::string secret;
  EXPECT_EQ(keychain.Store("Kavo: Test", "s3cret"), Status_t::kUnavailable);
  EXPECT_EQ(keychain.Find("Kavo: Test", secret), Status_t::kUnavailable);
  EXPECT_EQ(keychain.Remove("Kavo: Test"), Status_t::kUnavailable);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// A bus address that leads nowhere: the keyring is unavailable, not failed.
TEST(SecretServiceKeychain, UnreachableBusIsUnavailable) {
  tlx::test::TempFolder_t folder;
  const std::string address = "unix:path=" + (folder.Path() / "no-bus").string();
  ScopedEnv_t bus("DBUS_SESSION_BUS_ADDRESS", address.c_str());
  kc::SecretServiceKeychain_t keychain;
  std::string secret;
  EXPECT_EQ(keychain.Store("Kavo: Test", "s3cret"), Status_t::kUnavailable);
  EXPECT_EQ(keychain.Find("Kavo: Test", secret), Status_t::kUnavailable);
}

// --- The real keyring -------------------------------------------------------------------
// The test runs this program again inside a private session (TLX_PrivateKeyring.h), where
// RealKeyringSession starts the keyring daemon and works on it.

constexpr char kTestSecret[] = "{\"access_token\":\"tok-7f3e9a1c5b\",\"token_type\":\"bearer\"}";

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RealKeyring, StoreFindAndRemoveInAPrivateKeyring) {
  if (!tlx::test::PrivateKeyringAvailable()) {
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing (scripts/install-deps.sh)";
  }
  tlx::test::TempFolder_t folder;
  const std::filesystem::path home = folder.Path() / "home";
  std::string output;
  const int status = tlx::test::RunInPrivateKeyringSession("RealKeyringSession.*", home, folder.Path() / "run", output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  EXPECT_EQ(output.find("tok-7f3e9a1c5b"), std::string::npos) << "the secret reached the output";

  // The keyring file holds the item, encrypted: the secret's text is nowhere in the home.
  bool sawKeyring = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().extension() == ".keyring") sawKeyring = true;
    EXPECT_EQ(FileText(entry.path()).find("tok-7f3e9a1c5b"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(sawKeyring);
}

// Runs only inside the private session made above.
TEST(RealKeyringSession, StoreFindAndRemove) {
  if (!tlx::test::InPrivateKeyringSession()) GTEST_SKIP() << "runs inside RealKeyring's private session";
  tlx::test::KeyringDaemon_t daemon;
  ASSERT_TRUE(daemon.Started());
  ASSERT_TRUE(daemon.WaitUntilServing());

  kc::SecretServiceKeychain_t keychain;
  std::string secret;
  // The daemon is ready once it answers on the bus.
  Status_t probe = Status_t::kUnavailable;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    probe = keychain.Find("Kavo: Probe", secret);
    if (probe != Status_t::kUnavailable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(probe, Status_t::kNotFound);

  EXPECT_EQ(keychain.Store("Kavo: Test", "first"), Status_t::kOk);
  EXPECT_EQ(keychain.Store("Kavo: Test", kTestSecret), Status_t::kOk);
  EXPECT_EQ(keychain.Store("Kavo: Other", "other"), Status_t::kOk);
  ASSERT_EQ(keychain.Find("Kavo: Test", secret), Status_t::kOk);
  EXPECT_EQ(secret, kTestSecret);
  EXPECT_EQ(keychain.Remove("Kavo: Test"), Status_t::kOk);
  EXPECT_EQ(keychain.Find("Kavo: Test", secret), Status_t::kNotFound);
  EXPECT_EQ(keychain.Remove("Kavo: Test"), Status_t::kNotFound);
  ASSERT_EQ(keychain.Find("Kavo: Other", secret), Status_t::kOk);
  EXPECT_EQ(secret, "other");
  // Kept for the outer test's look at the keyring file.
  EXPECT_EQ(keychain.Store("Kavo: Test", kTestSecret), Status_t::kOk);
}

}  // namespace
