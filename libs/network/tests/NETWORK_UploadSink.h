// The sink server of upload_sink.py beside this file, in a process of its own and ended by
// its id, and the reading of this process's memory figures: what the streaming upload tests
// of the transport and of the video sites' clients share.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "TLX_TestPaths.h"

extern char** environ;

namespace tlx::test::network_upload_sink {

// The sink server of tests/upload_sink.py in a process of its own, ended by its id.
class Sink_t {
 public:
  explicit Sink_t(const std::vector<std::string>& extra = {}) {
    const std::string script = tlx::test::SourceDir() + "/libs/network/tests/upload_sink.py";
    std::vector<std::string> command = {"python3", script};
    command.insert(command.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (posix_spawnp(&mPid, "python3", &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c = 0;
    while (mPid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.rfind("PORT ", 0) == 0) mPort = std::stoi(line.substr(5));
  }
  ~Sink_t() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      int status = 0;
      waitpid(mPid, &status, 0);
    }
  }
  Sink_t(const Sink_t&) = delete;
  Sink_t& operator=(const Sink_t&) = delete;
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
  int Port() const { return mPort; }

 private:
  pid_t mPid = -1;
  int mPort = 0;
};

inline long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace tlx::test::network_upload_sink
