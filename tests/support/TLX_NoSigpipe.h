// Keeps a write to a peer that has gone (a closed socket or pipe) from killing the test
// program with SIGPIPE: while a guard lives, SIGPIPE is blocked in the calling thread, so
// the write fails with EPIPE instead; a SIGPIPE it raised is taken off the thread before
// the old mask comes back. Test servers and the spawn helpers write to peers that may
// close first (a cancelled request, a program that exits without reading its input).
#pragma once

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace tlx::test {

class NoSigpipe_t {
 public:
  NoSigpipe_t() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &mOld);
    sigset_t pending;
    sigpending(&pending);
    mWasPending = sigismember(&pending, SIGPIPE) == 1;
  }
  ~NoSigpipe_t() {
    if (!mWasPending) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, SIGPIPE);
        const timespec now{0, 0};
        sigtimedwait(&only, nullptr, &now);
      }
    }
    pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
  }
  NoSigpipe_t(const NoSigpipe_t&) = delete;
  NoSigpipe_t& operator=(const NoSigpipe_t&) = delete;

 private:
  sigset_t mOld{};
  bool mWasPending = false;
};

}  // namespace tlx::test
