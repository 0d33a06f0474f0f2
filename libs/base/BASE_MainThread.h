// Work handed to the main thread: run on the main run loop, now or after a delay.
#pragma once

#include <cstdint>
#include <functional>

namespace base::thread {

// Queues a copy of `function` to run once on the main run loop; an empty function
// object queues nothing. Callable from any thread.
void RunOnMainThread(const std::function<void()>& function);
// The same, run after the given whole number of seconds.
void RunOnMainAfterDelay(const std::function<void()>& function, uint32_t seconds);

}  // namespace base::thread
