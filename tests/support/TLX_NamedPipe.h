// Tests of readers that must refuse a named pipe where a file is expected, without
// blocking on it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace tlx::test {

// Runs the work on another thread. If it has not ended within the bound, writers open the
// pipe until every reader blocked on it has come free (it then reads an empty file), and
// the test fails instead of hanging.
template <class Work>
void WithinTimeOnPipe(const std::string& fifo, Work work, std::chrono::seconds bound = std::chrono::seconds(10)) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(bound) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on the named pipe " << fifo;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
  }
  done.get();
}

// Makes a named pipe at the path; false when that fails.
inline bool MakeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace tlx::test
