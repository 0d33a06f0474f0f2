/*
 * Passes the setting through one atomic function pointer shared by the whole process.
 */
#include "GDB_SegmentHandling.h"

#include <atomic>

namespace gdb {

namespace gdb_segmenthandling {
std::atomic<SegmentHandlingSource_t> gSource{nullptr};
}  // namespace gdb_segmenthandling

void SetSegmentHandlingSource(SegmentHandlingSource_t source) { gdb_segmenthandling::gSource.store(source); }

glo::Optional_t<uint32_t> SegmentHandlingSetting() {
  using namespace gdb_segmenthandling;
  // Loaded once, so that the null test and the call use the same pointer.
  const SegmentHandlingSource_t source = gSource.load();
  if (source == nullptr) return {};
  return source();
}

}  // namespace gdb
