/*
 * Drops empty function objects and hands the others to the main run loop under the common modes,
 * as a post or a one-shot timer.
 */
#include "BASE_MainThread.h"

#include <chrono>

#include "FND_RunLoop.h"

namespace base::thread {

void RunOnMainThread(const std::function<void()>& function) {
  if (!function) return;
  fnd::RunLoop_t::Main().Post(function, fnd::kCommonRunLoopModes);
}

void RunOnMainAfterDelay(const std::function<void()>& function, uint32_t seconds) {
  if (!function) return;
  fnd::RunLoop_t::Main().AddTimer(std::chrono::seconds(seconds), false, function, fnd::kCommonRunLoopModes);
}

}  // namespace base::thread
