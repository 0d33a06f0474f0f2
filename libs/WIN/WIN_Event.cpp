#include "WIN_Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "BASE_Exception.h"

namespace win {
namespace {

// One lock and one condition for all events: a waiter on several events sleeps on the
// condition and re-checks its own flags whenever any event is set.
struct EventState_t {
  std::mutex mLock;
  std::condition_variable mChanged;
};

EventState_t& State() {
  // Never destroyed: events owned by other process-wide objects go away during exit.
  static EventState_t* state = new EventState_t();
  return *state;
}

// Takes every set flag among the handles (under the lock); answers whether any was set.
bool Take(const std::vector<Event_t::EventHandle_t*>& handles, std::vector<bool>& taken) {
  bool any = false;
  for (size_t i = 0; i < handles.size(); ++i) {
    if (handles[i]->mSignaled) {
      handles[i]->mSignaled = false;
      taken[i] = true;
      any = true;
    }
  }
  return any;
}

std::vector<bool> WaitOn(const std::vector<Event_t::EventHandle_t*>& handles, int32_t timeout) {
  std::vector<bool> taken(handles.size(), false);
  EventState_t& state = State();
  std::unique_lock<std::mutex> lock(state.mLock);
  if (Take(handles, taken) || timeout <= 0) return taken;
  if (timeout == gcInfiniteTimeout) {
    state.mChanged.wait(lock, [&] { return Take(handles, taken); });
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    state.mChanged.wait_until(lock, deadline, [&] { return Take(handles, taken); });
  }
  return taken;
}

}  // namespace

Event_t::Event_t(void* securityAttributes, bool manualReset, bool initialState, const wchar_t* name) {
  BASE_ASSERT(securityAttributes == nullptr && manualReset && !initialState && name == nullptr);
  mHandle.Set(new EventHandle_t());
}

void Event_t::Set() {
  EventState_t& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mLock);
    mHandle->mSignaled = true;
  }
  state.mChanged.notify_all();
}

void Event_t::Reset() {
  EventState_t& state = State();
  std::lock_guard<std::mutex> lock(state.mLock);
  mHandle->mSignaled = false;
}

bool Event_t::Wait(int32_t timeout) { return WaitOn({mHandle.Get()}, timeout)[0]; }

bool Event_t::IsSignaled(int32_t /*timeout*/) const { return false; }

std::vector<bool> Event_t::WaitForMultiple(const std::vector<Event_t>& events, int32_t timeout) {
  BASE_ASSERT(!events.empty());
  std::vector<EventHandle_t*> handles;
  handles.reserve(events.size());
  for (const Event_t& e : events) handles.push_back(e.mHandle.Get());
  return WaitOn(handles, timeout);
}

}  // namespace win
