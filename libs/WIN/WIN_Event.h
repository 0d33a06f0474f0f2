// Waitable events. Copies of an event share one handle and so are the same event. A wait
// consumes the events it returns: two threads waiting on one event do not both see one
// Set. There is no limit on how many events live at once.
#pragma once

#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"

namespace win {

// Time-outs are milliseconds: 0 does not wait, gcInfiniteTimeout waits without limit.
// A negative time-out does not wait either.
constexpr int32_t gcInfiniteTimeout = 2147483647;

class Event_t {
 public:
  // The signalled flag of one event; guarded by the process-wide event lock.
  class EventHandle_t : public glo::ThreadSafeRefCounter_t {
   public:
    bool mSignaled = false;
  };

  // Only the manual-reset, initially clear, unnamed, default-security form exists; any
  // other argument is a broken precondition.
  explicit Event_t(void* securityAttributes = nullptr, bool manualReset = true,
                   bool initialState = false, const wchar_t* name = nullptr);

  void Set();
  // Clears the event if it is set.
  void Reset();
  // Waits until the event is set or the time-out passes; true when the event was taken
  // (and so cleared), false at time-out.
  bool Wait(int32_t timeout);
  // Always false, at once: no program of this system answers whether an event is set
  // through this call.
  bool IsSignaled(int32_t timeout) const;

  // Waits until at least one of the events is set or the time-out passes. Returns one
  // flag per event, in the order given, true where that event was taken; the taken
  // events are cleared, every other event keeps its state. An empty list is a broken
  // precondition.
  static std::vector<bool> WaitForMultiple(const std::vector<Event_t>& events, int32_t timeout);

 private:
  glo::SmartPtr_t<EventHandle_t> mHandle;
};

}  // namespace win
