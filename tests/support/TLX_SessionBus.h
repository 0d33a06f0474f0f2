// A session bus of a test's own: a dbus-daemon started for the test, its address put in
// DBUS_SESSION_BUS_ADDRESS, and a dbus-monitor that writes what it sees on the bus to a
// file. Both processes are ended (by their ids) when the object goes. Header-only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TLX_Spawn.h"

extern char** environ;

namespace tlx::test {

class PrivateSessionBus_t {
 public:
  // Whether dbus-daemon and dbus-monitor are on PATH.
  static bool Available() {
    return Spawn({"sh", "-c", "command -v dbus-daemon >/dev/null && command -v dbus-monitor >/dev/null"}) == 0;
  }

  // Starts the bus with its files in `folder`; Started() tells whether it runs.
  explicit PrivateSessionBus_t(const std::filesystem::path& folder) : mFolder(folder) {
    const std::filesystem::path started = folder / "bus-address.txt";
    SpawnOptions_t options;
    options.outputFile = started.string();
    if (Spawn({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"}, options) != 0) return;
    std::ifstream in(started);
    long pid = 0;
    in >> mAddress >> pid;
    mDaemon = static_cast<pid_t>(pid);
    if (!mAddress.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
  }
  ~PrivateSessionBus_t() {
    Stop(mMonitor);
    Stop(mDaemon);
  }
  PrivateSessionBus_t(const PrivateSessionBus_t&) = delete;
  PrivateSessionBus_t& operator=(const PrivateSessionBus_t&) = delete;

  bool Started() const { return !mAddress.empty() && mDaemon > 0; }
  const std::string& Address() const { return mAddress; }

  // Starts dbus-monitor with the match rule; true once it listens (it has printed its own
  // greeting from the bus).
  bool Monitor(const std::string& rule) {
    mMonitorLog = mFolder / "bus-monitor.txt";
    std::vector<std::string> command = {"dbus-monitor", "--address", mAddress, rule};
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, mMonitorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    mMonitor = pid;
    if (mMonitor <= 0) return false;
    for (int i = 0; i < 300; ++i) {
      if (Seen().find("NameAcquired") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // What the monitor has written so far.
  std::string Seen() const {
    std::ifstream in(mMonitorLog);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }

  std::filesystem::path mFolder;
  std::filesystem::path mMonitorLog;
  std::string mAddress;
  pid_t mDaemon = -1;
  pid_t mMonitor = -1;
};

}  // namespace tlx::test
