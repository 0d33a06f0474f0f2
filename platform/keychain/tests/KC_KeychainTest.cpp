#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "KC_Keychain.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

extern char** environ;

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
// The test runs this program again inside `dbus-run-session`, with a private home, data and
// runtime folder, where RealKeyringSession starts gnome-keyring-daemon unlocked with a test
// password and works on it.

constexpr char kSessionMarker[] = "TLX_KEYRING_SESSION";
constexpr char kTestSecret[] = "{\"access_token\":\"tok-7f3e9a1c5b\",\"token_type\":\"bearer\"}";

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RealKeyring, StoreFindAndRemoveInAPrivateKeyring) {
  const bool tools = tlx::test::Spawn({"sh", "-c",
                                       "command -v dbus-run-session >/dev/null && "
                                       "command -v gnome-keyring-daemon >/dev/null"}) == 0;
  if (!tools) GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing (scripts/install-deps.sh)";
  tlx::test::TempFolder_t folder;
  const std::filesystem::path home = folder.Path() / "home";
  const std::filesystem::path runtime = folder.Path() / "run";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  options.mergeErrors = true;
  const int status = tlx::test::Spawn(
      {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "GNOME_KEYRING_CONTROL", std::string(kSessionMarker) + "=1",
       "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
       "XDG_DATA_HOME=" + (home / ".local/share").string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
       "XDG_CACHE_HOME=" + (home / ".cache").string(), "dbus-run-session", "--", self,
       "--gtest_filter=RealKeyringSession.*"},
      options);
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
  if (std::getenv(kSessionMarker) == nullptr) GTEST_SKIP() << "runs inside RealKeyring's private session";

  // The daemon, unlocked with the test password read from its standard input.
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
                  const_cast<char*>("--unlock"), const_cast<char*>("--components=secrets"), nullptr};
  pid_t daemon = -1;
  const int spawned = ::posix_spawnp(&daemon, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ASSERT_EQ(spawned, 0);
  const std::string password = "test-password\n";
  EXPECT_EQ(::write(input[1], password.data(), password.size()), static_cast<ssize_t>(password.size()));
  ::close(input[1]);
  struct StopDaemon_t {
    pid_t pid;
    ~StopDaemon_t() {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  } stop{daemon};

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
