#include "USG_Clock.h"

#include <time.h>

#include <atomic>
#include <thread>

namespace usg_clock {

usg::Clock_t gSystem;
std::atomic<usg::Clock_t*> gInstalled{nullptr};

}  // namespace usg_clock

namespace usg {

Clock_t::~Clock_t() = default;

// Whole seconds need no finer clock than the kernel's tick: the coarse clock is read
// without the cycle counter, and pages record at every move.
glo::Time_t Clock_t::Now() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return glo::Time_t();
  return glo::Time_t(static_cast<long>(now.tv_sec));
}

void Clock_t::SleepFor(std::chrono::microseconds span) {
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + span);
}

Clock_t& Clock() {
  Clock_t* installed = usg_clock::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : usg_clock::gSystem;
}

void SetClock(Clock_t* clock) { usg_clock::gInstalled.store(clock, std::memory_order_release); }

}  // namespace usg
