// Thread helpers: a millisecond sleep on the monotonic clock and two thread queries.
#pragma once

#include <cstdint>

namespace win {

class Event_t;

// An identifier of the calling thread, unique among live threads.
uint32_t GetThreadId();
// True on the thread that started the process (the one that ran main).
bool IsMainThread();

namespace detail {
// Sleeps for the given milliseconds measured on the monotonic clock from the call.
void SleepMilliseconds(int64_t milliseconds);
}  // namespace detail

// Blocks the calling thread for the given milliseconds; the event is not consulted on
// this platform. The error type is that of the caller's layer; a failed sleep is a
// broken precondition, not an error.
template <class Error>
class Delay_t {
 public:
  Delay_t(int64_t milliseconds, const Event_t& /*event*/) { detail::SleepMilliseconds(milliseconds); }
};

}  // namespace win
