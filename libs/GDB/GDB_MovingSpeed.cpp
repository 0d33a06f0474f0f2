/*
 * Keeps the installed source in an atomic pointer and caches the threshold it gives.
 */
#include "GDB_MovingSpeed.h"

#include <atomic>

namespace gdb {

namespace gdb_movingspeed {
std::atomic<MovingSpeedThresholdSource_t> gSource{nullptr};
}  // namespace gdb_movingspeed

void SetMovingSpeedThresholdSource(MovingSpeedThresholdSource_t source) { gdb_movingspeed::gSource.store(source); }

double MovingSpeedThreshold() {
  using namespace gdb_movingspeed;
  // Concurrent first calls wait for one initialisation; if the source throws, nothing is cached
  // and the next call tries again.
  static const double threshold = [] {
    MovingSpeedThresholdSource_t source = gSource.load();
    return source ? source() : gcDefaultMovingSpeedThreshold;
  }();
  return threshold;
}

}  // namespace gdb
