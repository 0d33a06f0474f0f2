// A ground-height source that several threads query at once: each caller passes its own
// thread id (win::GetThreadId) with every query and finishes its run of queries with
// FinishQueries on the same thread, so the source can keep per-thread state apart. The
// system holds no implementation; callers of route-to-track conversions are handed one.
#pragma once

#include <cstdint>

#include "GLO_Optional.h"

namespace geo {
class Position_t;
}  // namespace geo

namespace location {

class ThreadSafeHeightsProviderIntf_t {
 public:
  virtual ~ThreadSafeHeightsProviderIntf_t() = default;
  // The ground height in metres at the position; unset where the source knows none.
  virtual glo::Optional_t<double> QueryHeight(std::uint32_t threadId, geo::Position_t const& position) = 0;
  // Called once after the last query of a run, on the thread that queried; what it
  // releases or resets is the source's own choice.
  virtual void FinishQueries() = 0;

 protected:
  ThreadSafeHeightsProviderIntf_t() = default;
  ThreadSafeHeightsProviderIntf_t(ThreadSafeHeightsProviderIntf_t const&) = default;
  ThreadSafeHeightsProviderIntf_t& operator=(ThreadSafeHeightsProviderIntf_t const&) = default;
};

}  // namespace location
