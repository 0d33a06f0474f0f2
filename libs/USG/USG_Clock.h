// The clock of the usage library: the current time and sleeping. Every wait of the usage
// code (the permission's 10 seconds, the usage database manager's 3 seconds) and every time
// it records goes through it, so tests replace it and run those waits without waiting.
#pragma once

#include <chrono>

#include "GLO_Time.h"

namespace usg {

class Clock_t {
 public:
  virtual ~Clock_t();
  // The current time, whole seconds since 1970 UTC.
  virtual glo::Time_t Now();
  // Sleeps until the span after the current time.
  virtual void SleepFor(std::chrono::microseconds span);
};

// The clock in use: the system's unless a test installed its own.
Clock_t& Clock();
// Installs a clock (nullptr puts the system's back); it must outlive its installation.
void SetClock(Clock_t* clock);

}  // namespace usg
