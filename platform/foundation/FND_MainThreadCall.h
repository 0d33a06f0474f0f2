// Synchronous calls onto the main thread, and the guard that keeps them from deadlocking.
//
// A worker that needs the main thread (an alert to show, a question to ask) posts the work
// to the main run loop and waits for it. When the main thread itself is blocked waiting for
// that worker (joining it, waiting for its result without running its loop), neither can
// go on. Code on the main thread that blocks on other threads marks the time it is blocked
// with a MainThreadBlockedScope_t; a synchronous call that has not started by then is
// abandoned and fails with an error in the worker instead of hanging both threads.
// (A main thread that waits by running its loop, RunUntil and the like, handles the
// calls meanwhile and needs no mark.)
#pragma once

#include <functional>

#include "FND_RunLoop.h"

namespace fnd {

// Marks the main thread as blocked on other threads for the life of the scope. Scopes
// nest. Make it on the main thread only.
class MainThreadBlockedScope_t {
 public:
  MainThreadBlockedScope_t();
  ~MainThreadBlockedScope_t();
  MainThreadBlockedScope_t(const MainThreadBlockedScope_t&) = delete;
  MainThreadBlockedScope_t& operator=(const MainThreadBlockedScope_t&) = delete;
};

// True while a MainThreadBlockedScope_t exists.
bool IsMainThreadBlocked();

// Runs `function` on the main run loop (in `mode`) and returns once it has run; what it
// throws is thrown here. On the main thread it runs at once. From another thread it throws
// base::thread::Exception_t without running the function when the main thread is marked
// blocked before the function has started (also while this call waits).
void CallOnMainThreadAndWait(const std::function<void()>& function,
                             const RunLoopMode_t& mode = kCommonRunLoopModes);

}  // namespace fnd
