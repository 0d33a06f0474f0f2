// The calling thread's CPU time, for benchmarks that time two sides in turns within every
// iteration: the machine's speed drifts over seconds, so two benchmarks run half a second
// apart see different machines, while two sides taken a few milliseconds apart see the same.
#pragma once

#include <ctime>

namespace bench {

// The calling thread's CPU time in milliseconds.
inline double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace bench
