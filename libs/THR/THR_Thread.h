// Threads that take a byte stack as their argument, and the waits with which a thread
// handles the messages of its ports.
#pragma once

#include <chrono>
#include <memory>

namespace glo {
class Exception_t;
}

namespace win {
// A point on the monotonic clock.
using AbsoluteTime_t = std::chrono::steady_clock::time_point;
}  // namespace win

namespace thr {

class Stack_t;

// The end of a thread started by StartThread, for an owner that must not go before the
// thread has: it has ended once the entry returned and everything the thread owned (its
// local port, its thread-local objects) is destroyed. Copies share one thread; a default
// one stands for no thread and has ended.
class ThreadEnd_t {
 public:
  ThreadEnd_t() = default;

  bool Ended() const;
  // Waits at most `bound` for the end; answers whether it came.
  bool WaitFor(std::chrono::milliseconds bound) const;

  struct State_t;

 private:
  friend ThreadEnd_t StartThread(void (*entry)(Stack_t&), Stack_t& arguments);
  std::shared_ptr<State_t> mState;
};

// Pushes the entry function's address and starts a detached thread that pops it and
// calls the entry with the stack. An error that leaves the entry function is written to
// the system log and ends only that thread; the thread's local port is released when
// the entry returns. Answers the thread's end, which the caller may wait for. Throws
// thr::Exception_t when the thread cannot be started.
ThreadEnd_t StartThread(void (*entry)(Stack_t&), Stack_t& arguments);

// Runs the calling thread's run loop once in the default mode: without waiting, with a
// limit of 4294967.295 seconds, or until the given time (whole milliseconds; a time
// that has passed returns at once).
void ProcessMessageWithNoWait();
void ProcessMessageWithInfiniteWait();
void ProcessMessageUntil(win::AbsoluteTime_t until);

// Hooks for the call dispatchers; they do nothing.
void LogThrError(const char* name, unsigned long function);
void LogThrError(const char* name, unsigned long function, const glo::Exception_t& error);
// Does nothing.
void SetThreadName(const char* name);

}  // namespace thr
