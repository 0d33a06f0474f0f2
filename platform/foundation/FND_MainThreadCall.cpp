#include "FND_MainThreadCall.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "BASE_Exception.h"

namespace fnd {
namespace fnd_main_thread_call {

// One lock and condition for every synchronous call: calls are rare (a user is asked),
// and the blocked mark must wake all of them at once.
std::mutex gMutex;
std::condition_variable gChanged;
int gBlocked = 0;  // guarded by gMutex

enum class State_t { Pending, Running, Done, Abandoned };

struct Call_t {
  State_t state = State_t::Pending;  // guarded by gMutex
  std::exception_ptr error;
};

}  // namespace fnd_main_thread_call

using namespace fnd_main_thread_call;

MainThreadBlockedScope_t::MainThreadBlockedScope_t() {
  std::lock_guard<std::mutex> lock(gMutex);
  ++gBlocked;
  gChanged.notify_all();
}

MainThreadBlockedScope_t::~MainThreadBlockedScope_t() {
  std::lock_guard<std::mutex> lock(gMutex);
  --gBlocked;
}

bool IsMainThreadBlocked() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gBlocked > 0;
}

void CallOnMainThreadAndWait(const std::function<void()>& function, const RunLoopMode_t& mode) {
  if (!function) return;
  RunLoop_t& main = RunLoop_t::Main();
  if (main.IsCurrent()) {
    function();
    return;
  }
  auto call = std::make_shared<Call_t>();
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gBlocked > 0) {
      BASE_THROW(base::thread::Exception_t,
                 L"The main thread is blocked waiting for other threads; a call that needs it cannot run now");
    }
  }
  std::function<void()> copy = function;
  main.Post(
      [call, copy] {
        {
          std::lock_guard<std::mutex> lock(gMutex);
          if (call->state == State_t::Abandoned) return;
          call->state = State_t::Running;
        }
        try {
          copy();
        } catch (...) {
          call->error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(gMutex);
        call->state = State_t::Done;
        gChanged.notify_all();
      },
      mode);
  std::unique_lock<std::mutex> lock(gMutex);
  // No time limit: once running, the call takes as long as the user needs to answer;
  // before that, the blocked mark is what ends the wait.
  gChanged.wait(lock, [&] { return call->state == State_t::Done || (call->state == State_t::Pending && gBlocked > 0); });
  if (call->state != State_t::Done) {
    call->state = State_t::Abandoned;
    lock.unlock();
    BASE_THROW(base::thread::Exception_t,
               L"The main thread is blocked waiting for other threads; a call that needs it cannot run now");
  }
  lock.unlock();
  if (call->error) std::rethrow_exception(call->error);
}

}  // namespace fnd
