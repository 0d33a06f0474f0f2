#include "GDB_SegmentHandling.h"

#include <atomic>

namespace gdb {

namespace {
std::atomic<SegmentHandlingSource_t> gSource{nullptr};
}  // namespace

void SetSegmentHandlingSource(SegmentHandlingSource_t source) { gSource.store(source); }

glo::Optional_t<uint32_t> SegmentHandlingSetting() {
  const SegmentHandlingSource_t source = gSource.load();
  if (source == nullptr) return {};
  return source();
}

}  // namespace gdb
