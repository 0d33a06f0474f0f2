#include "WIN_Thread.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "BASE_Exception.h"

namespace win {

uint32_t GetThreadId() { return static_cast<uint32_t>(gettid()); }

// The process's first thread has the process id as its thread id, however late the
// question is first asked and on whichever thread.
bool IsMainThread() { return gettid() == getpid(); }

namespace detail {

void SleepMilliseconds(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec until{};
  BASE_ASSERT(clock_gettime(CLOCK_MONOTONIC, &until) == 0);
  until.tv_sec += static_cast<time_t>(milliseconds / 1000);
  until.tv_nsec += static_cast<long>((milliseconds % 1000) * 1000000);
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  int status;
  // An absolute deadline: a signal that interrupts the sleep does not lengthen it.
  while ((status = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr)) == EINTR) {
  }
  BASE_ASSERT(status == 0);
}

}  // namespace detail
}  // namespace win
