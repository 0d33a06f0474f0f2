// An upload sink for tests: a python3 standard-library HTTP server in a process of its own
// that counts and hashes every request body and keeps nothing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TLX_TestPaths.h"

extern char** environ;

namespace tlx::test {

// The sink server of libs/network/tests/upload_sink.py in a process of its own, ended by
// its id. `extra` are the script's options ("--rate", "--json-id").
class UploadSink_t {
 public:
  explicit UploadSink_t(const std::vector<std::string>& extra = {}) {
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
  ~UploadSink_t() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      int status = 0;
      waitpid(mPid, &status, 0);
    }
  }
  UploadSink_t(const UploadSink_t&) = delete;
  UploadSink_t& operator=(const UploadSink_t&) = delete;
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
  int Port() const { return mPort; }

 private:
  pid_t mPid = -1;
  int mPort = 0;
};

}  // namespace tlx::test
