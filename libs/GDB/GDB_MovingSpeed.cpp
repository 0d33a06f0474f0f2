#include "GDB_MovingSpeed.h"

#include <atomic>

namespace gdb {

namespace {
std::atomic<MovingSpeedThresholdSource_t> gSource{nullptr};
}  // namespace

void SetMovingSpeedThresholdSource(MovingSpeedThresholdSource_t source) { gSource.store(source); }

double MovingSpeedThreshold() {
  static const double threshold = [] {
    MovingSpeedThresholdSource_t source = gSource.load();
    return source ? source() : gcDefaultMovingSpeedThreshold;
  }();
  return threshold;
}

}  // namespace gdb
