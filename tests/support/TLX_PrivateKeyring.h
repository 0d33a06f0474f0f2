// A private keyring for tests: the test program runs itself again inside `dbus-run-session`
// with a home, data and runtime folder of its own (RunInPrivateKeyringSession), and there
// starts gnome-keyring-daemon unlocked with a test password (KeyringDaemon_t). Nothing of the
// user's own keyring or session bus is touched. Header-only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TLX_Spawn.h"

extern char** environ;

namespace tlx::test {

// Set in the program's environment inside the private session.
inline constexpr char kPrivateKeyringMarker[] = "TLX_KEYRING_SESSION";

inline bool InPrivateKeyringSession() { return std::getenv(kPrivateKeyringMarker) != nullptr; }

// Whether dbus-run-session and gnome-keyring-daemon are installed.
inline bool PrivateKeyringAvailable() {
  return Spawn({"sh", "-c", "command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null"}) ==
         0;
}

// Runs this program's tests that match `filter` inside a private session whose home is
// `home` and runtime folder `runtime` (both made here); the exit status, with the program's
// output (standard output and errors) in `output`.
inline int RunInPrivateKeyringSession(const std::string& filter, const std::filesystem::path& home,
                                      const std::filesystem::path& runtime, std::string& output) {
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  // The daemons make their sockets in the runtime folder (the keyring's is keyring/control),
  // and a socket's path must fit in 108 bytes: under a deep build folder the keyring cannot
  // bind its socket and never serves. The session then sees the folder through a short link.
  std::string runtimeSeen = runtime.string();
  char shortFolder[] = "/tmp/tlx-run.XXXXXX";
  const bool linked = runtimeSeen.size() + sizeof "/keyring/control" > 100 && ::mkdtemp(shortFolder) != nullptr;
  if (linked) {
    runtimeSeen = std::string(shortFolder) + "/r";
    std::error_code ignored;
    std::filesystem::create_directory_symlink(std::filesystem::absolute(runtime), runtimeSeen, ignored);
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  SpawnOptions_t options;
  options.output = &output;
  options.mergeErrors = true;
  const int status =
      Spawn({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "GNOME_KEYRING_CONTROL",
             std::string(kPrivateKeyringMarker) + "=1", "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtimeSeen,
             "XDG_DATA_HOME=" + (home / ".local/share").string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
             "XDG_CACHE_HOME=" + (home / ".cache").string(), "dbus-run-session", "--", self,
             "--gtest_filter=" + filter},
            options);
  if (linked) {
    ::unlink(runtimeSeen.c_str());
    ::rmdir(shortFolder);
  }
  return status;
}

// gnome-keyring-daemon with its secrets component, unlocked with a test password, for the
// life of the object (ended by its process id). Use inside the private session only, and
// call WaitUntilServing before the first keyring call: a call made before the daemon owns
// the secrets name on the bus makes the bus start a second, locked daemon of its own, which
// then takes the name and asks for a password no test can give.
class KeyringDaemon_t {
 public:
  KeyringDaemon_t() {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
                    const_cast<char*>("--unlock"), const_cast<char*>("--components=secrets"), nullptr};
    if (::posix_spawnp(&mPid, argv[0], &actions, nullptr, argv, environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    const std::string password = "test-password\n";
    NoSigpipe_t noSigpipe;  // a daemon that failed to start has closed its input
    if (mPid > 0 && ::write(input[1], password.data(), password.size()) != static_cast<ssize_t>(password.size())) {
      Stop();
    }
    ::close(input[1]);
  }
  ~KeyringDaemon_t() { Stop(); }
  KeyringDaemon_t(const KeyringDaemon_t&) = delete;
  KeyringDaemon_t& operator=(const KeyringDaemon_t&) = delete;

  bool Started() const { return mPid > 0; }

  // Whether the daemon came to own the secrets name within `limit`. Asks the bus whether
  // the name has an owner, which (unlike a call to the name) starts no service.
  bool WaitUntilServing(std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (mPid > 0 && std::chrono::steady_clock::now() < deadline) {
      std::string answer;
      SpawnOptions_t options;
      options.output = &answer;
      Spawn({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"},
            options);
      if (answer.find("boolean true") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  void Stop() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGTERM);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
  }
  pid_t mPid = -1;
};

}  // namespace tlx::test
