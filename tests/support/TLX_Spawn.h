// Runs a program for a test with an argument vector (never through a shell, so paths with
// blanks or quotes stay single arguments). Shared by the tests of every library; header-only.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "TLX_NoSigpipe.h"

extern char** environ;

namespace tlx::test {

struct SpawnOptions_t {
  const std::string* input = nullptr;  // written to the program's standard input (else /dev/null)
  std::string* output = nullptr;       // receives its standard output (else it is discarded)
  std::string outputFile{};            // or: standard output goes to this file, replaced
  bool mergeErrors = false;            // standard error goes where standard output goes
};

namespace detail {
// The argument vector of posix_spawn for the command (pointing into it), ended by null.
inline std::vector<char*> Argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}
}  // namespace detail

// The program is looked up on PATH. The exit status, or -1 when it did not run or was
// ended by a signal.
inline int Spawn(const std::vector<std::string>& command, const SpawnOptions_t& options = {}) {
  if (command.empty()) return -1;
  std::vector<char*> argv = detail::Argv(command);

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  if (options.input && pipe2(inPipe, O_CLOEXEC) != 0) return -1;
  if (options.output && pipe2(outPipe, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.input) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (options.output) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  } else if (!options.outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (options.mergeErrors) posix_spawn_file_actions_adddup2(&actions, 1, 2);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (options.input) close(inPipe[0]);
  if (options.output) close(outPipe[1]);
  if (spawned != 0) {
    if (options.input) close(inPipe[1]);
    if (options.output) close(outPipe[0]);
    return -1;
  }
  // Feed the input, then read the output; inputs of tests are small enough for the pipe not
  // to fill while the program waits for its own output to be read.
  if (options.input) {
    NoSigpipe_t noSigpipe;  // a program that exits without reading its input
    size_t done = 0;
    while (done < options.input->size()) {
      const ssize_t n = write(inPipe[1], options.input->data() + done, options.input->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(inPipe[1]);
  }
  if (options.output) {
    options.output->clear();
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(outPipe[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      options.output->append(buffer, static_cast<size_t>(n));
    }
    close(outPipe[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program (looked up on PATH) and leaves it running: standard input from
// /dev/null, standard output discarded, standard error appended to the file `errors` (else
// discarded). Its process id, or -1 when it did not start; the caller waits for it.
inline pid_t SpawnInBackground(const std::vector<std::string>& command, const std::string& errors = std::string()) {
  if (command.empty()) return -1;
  std::vector<char*> argv = detail::Argv(command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The program's standard output (empty when it did not run).
inline std::string SpawnOutput(const std::vector<std::string>& command, int* status = nullptr) {
  std::string out;
  SpawnOptions_t options;
  options.output = &out;
  const int s = Spawn(command, options);
  if (status) *status = s;
  return out;
}

}  // namespace tlx::test
