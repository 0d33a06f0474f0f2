/*
 * Starts detached threads that get their entry function and arguments on one byte stack, and turns
 * the calling thread's run loop once under different time limits. StartThread pushes the entry's
 * address last, so the new thread pops it first and leaves the rest to the entry. Starter and
 * thread share one heap state, a flag with its lock and condition, and a thread-local object
 * raises that flag when the thread's objects are destroyed.
 */
#include "THR_Thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "THR_Exception.h"
#include "THR_Port.h"
#include "THR_Stack.h"

namespace thr {

struct ThreadEnd_t::State_t {
  std::mutex mutex;
  std::condition_variable condition;
  bool ended = false;
};

bool ThreadEnd_t::Ended() const {
  if (!mState) return true;
  std::lock_guard<std::mutex> lock(mState->mutex);
  return mState->ended;
}

// The predicate is tested before the wait and after each wake-up, so an end that came earlier
// answers at once and a spurious wake-up does not count.
bool ThreadEnd_t::WaitFor(std::chrono::milliseconds bound) const {
  if (!mState) return true;
  std::unique_lock<std::mutex> lock(mState->mutex);
  return mState->condition.wait_for(lock, bound, [this] { return mState->ended; });
}

namespace {

using Entry_t = void (*)(Stack_t&);

// Signals the thread's end when the thread's own objects are destroyed. It is the
// thread's first thread-local object, so its destructor runs after every other one.
class ThrThreadEndSignal_t {
 public:
  ~ThrThreadEndSignal_t() {
    if (!state) return;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->ended = true;
    }
    state->condition.notify_all();
  }
  std::shared_ptr<ThreadEnd_t::State_t> state;
};

void ThreadStart(std::vector<unsigned char> data, std::shared_ptr<ThreadEnd_t::State_t> end) {
  thread_local ThrThreadEndSignal_t signal;
  signal.state = std::move(end);
  // An exception leaving a thread's function would end the whole process through std::terminate,
  // so the handlers stop every one here.
  try {
    Stack_t stack(data.data(), data.data() + data.size());
    data.clear();
    void* address = nullptr;
    stack >> address;
    Entry_t entry = reinterpret_cast<Entry_t>(address);
    entry(stack);
  } catch (const base::except::Exception_t& e) {
    base::system::Log(0, "Exception thrown at %s, %d; caught at %s, %d", e.File().c_str(), static_cast<int>(e.Line()),
                      __FILE__, __LINE__);
  } catch (...) {
    base::system::Log(0, "Unknown exception caught at %s, %d", __FILE__, __LINE__);
  }
  try {
    // Reached after a failed entry too, and before the thread-local objects are destroyed.
    LocalPort_t::ReleaseLocalPort();
  } catch (...) {
  }
}

}  // namespace

ThreadEnd_t StartThread(void (*entry)(Stack_t&), Stack_t& arguments) {
  // The address stays on the caller's stack after the call. It also means the stack is not empty,
  // so BytesToSend does not throw for an entry without arguments.
  arguments << reinterpret_cast<void*>(entry);
  std::vector<unsigned char> data = arguments.BytesToSend();
  ThreadEnd_t end;
  end.mState = std::make_shared<ThreadEnd_t::State_t>();
  try {
    std::thread(ThreadStart, std::move(data), end.mState).detach();
  } catch (const std::system_error& e) {
    BASE_THROW(Exception_t, base::string::FromUtf8(e.what()));
  }
  return end;
}

void ProcessMessageWithNoWait() {
  fnd::RunLoop_t::Current().RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now());
}

void ProcessMessageWithInfiniteWait() {
  fnd::RunLoop_t::Current().RunOnce(fnd::kDefaultRunLoopMode,
                                    fnd::RunLoopClock_t::now() + std::chrono::milliseconds(4294967295LL));
}

void ProcessMessageUntil(win::AbsoluteTime_t until) {
  const auto now = std::chrono::steady_clock::now();
  if (until <= now) return;
  // The cast cuts fractions: 2.7 ms left become 2, and less than 1 ms becomes 0.
  const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
  fnd::RunLoop_t::Current().RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now() + remaining);
}

void LogThrError(const char*, unsigned long) {}
void LogThrError(const char*, unsigned long, const glo::Exception_t&) {}
void SetThreadName(const char*) {}

}  // namespace thr
