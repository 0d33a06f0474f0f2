// One instance of T per thread, made on first use by that thread.
#pragma once

#include <cstdint>
#include <map>

#include "WIN_Lock.h"
#include "WIN_Thread.h"

namespace thr {

template <class T>
class ThreadLocalCache_t {
 public:
  ThreadLocalCache_t() = default;
  ~ThreadLocalCache_t() { Clear(); }
  ThreadLocalCache_t(const ThreadLocalCache_t&) = delete;
  ThreadLocalCache_t& operator=(const ThreadLocalCache_t&) = delete;

  // The calling thread's instance, default-built on first use.
  T& GetInstance() const {
    win::SmartCriticalSection_t guard(&mLock);
    const uint32_t thread = win::GetThreadId();
    auto it = mInstances.find(thread);
    if (it == mInstances.end()) it = mInstances.emplace(thread, new T()).first;
    return *it->second;
  }

  // Deletes this very instance and unfiles it; false when no entry holds it.
  bool DeleteInstance(const T& instance) {
    win::SmartCriticalSection_t guard(&mLock);
    for (auto it = mInstances.begin(); it != mInstances.end(); ++it) {
      if (it->second == &instance) {
        delete it->second;
        mInstances.erase(it);
        return true;
      }
    }
    return false;
  }

  // Deletes every instance.
  void Clear() {
    win::SmartCriticalSection_t guard(&mLock);
    for (auto& [thread, instance] : mInstances) delete instance;
    mInstances.clear();
  }

 private:
  mutable win::CriticalSection_t mLock;
  mutable std::map<uint32_t, T*> mInstances;
};

}  // namespace thr
