#include "GDB_BatchWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace gdb {

namespace gdb_batch_workers {

// Eight threads with the caller's: the batches of a track's ascent and descent read
// their profiles from memory, and more threads than that gain little over the time it
// takes to wake them.
constexpr unsigned gcMostBatchWorkers = 7;
// How long a call watches the workers finish their last items before it sleeps.
constexpr std::chrono::microseconds gcSpinBeforeSleep{500};
// How long workers woken ahead of a call (Prepare) wait for it without sleeping.
constexpr std::chrono::microseconds gcSpinForCall{1000};

// The cores this process may run on (its affinity mask), at least one.
unsigned BatchUsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::max(std::thread::hardware_concurrency(), 1u);
}

// A pause in a loop that waits for another thread (it lets a hyperthread sibling run).
inline void BatchPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The workers sleep on the call counter and are woken all at once by its change (no lock
// to hand from one to the next: on a virtual machine each hand-over can cost as much as
// a whole batch). A worker counts itself in (mInside) before it looks whether a call is
// open, and the call closes before it waits for that count to fall to 0, so a worker
// either sees the call closed and leaves it alone, or is waited for.
class BatchPool_t {
 public:
  BatchPool_t() {
    const unsigned cores = BatchUsableCores();
    const unsigned wanted = std::min(cores > 1 ? cores - 1 : 0u, gcMostBatchWorkers);
    for (unsigned i = 0; i < wanted; ++i) {
      try {
        mThreads.emplace_back([this] { WorkerMain(); });
      } catch (std::system_error const&) {
        break;  // fewer workers; with none every call runs on its caller
      }
    }
  }

  ~BatchPool_t() {
    mStop.store(true);
    mCalls.fetch_add(1);
    mCalls.notify_all();
    for (std::thread& t : mThreads) t.join();
  }

  BatchPool_t(BatchPool_t const&) = delete;
  BatchPool_t& operator=(BatchPool_t const&) = delete;

  unsigned Workers() const { return static_cast<unsigned>(mThreads.size()); }

  // Wakes the workers ahead of a call: waking a sleeping thread can take hundreds of
  // microseconds on a busy machine, which the caller spends on its own preparations.
  void Prepare() {
    if (mThreads.empty() || mOpen.load(std::memory_order_relaxed)) return;
    mCalls.fetch_add(1);
    mCalls.notify_all();
  }
  std::size_t ItemsOnWorkers() const { return mItemsOnWorkers.load(std::memory_order_relaxed); }

  void Run(std::size_t count, BatchWorkers_t::Item_t item, BatchWorkers_t::Item_t ahead, void* context) {
    std::unique_lock<std::mutex> use(mUse, std::try_to_lock);
    if (count < 2 || mThreads.empty() || !use.owns_lock()) {
      RunAlone(count, item, ahead, context);
      return;
    }
    // No worker is inside a call here: the call is set up, opened, and the workers woken.
    mItem = item;
    mAhead = ahead;
    mContext = context;
    mCount = count;
    mNext.store(0, std::memory_order_relaxed);
    mError = nullptr;
    mOpen.store(true);
    mCalls.fetch_add(1);
    mCalls.notify_all();
    TakeItems(false);
    // Every item is taken. Closed, the call lets no late worker in; the workers inside
    // finish their last items, watched for a while without sleeping (waking a sleeping
    // thread can take longer than a batch).
    mOpen.store(false);
    const auto spinUntil = std::chrono::steady_clock::now() + gcSpinBeforeSleep;
    for (unsigned spins = 1;; ++spins) {
      const unsigned inside = mInside.load();
      if (inside == 0) break;
      if (spins % 64 == 0 && std::chrono::steady_clock::now() > spinUntil) mInside.wait(inside);
    }
    std::exception_ptr error;
    {
      std::lock_guard<std::mutex> lock(mErrorMutex);
      error = mError;
      mError = nullptr;
    }
    if (error) std::rethrow_exception(error);
  }

 private:
  static void RunAlone(std::size_t count, BatchWorkers_t::Item_t item, BatchWorkers_t::Item_t ahead,
                       void* context) {
    std::exception_ptr error;
    for (std::size_t i = 0; i < count; ++i) {
      if (ahead != nullptr && i + 1 < count) ahead(context, i + 1);
      try {
        item(context, i);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    if (error) std::rethrow_exception(error);
  }

  // Takes and runs items of the open call until none is left. With a look-ahead the
  // next item is taken before the one held runs, and announced to it.
  void TakeItems(bool onWorker) {
    std::size_t done = 0;
    const BatchWorkers_t::Item_t ahead = mAhead;
    std::size_t i = mNext.fetch_add(1, std::memory_order_relaxed);
    while (i < mCount) {
      std::size_t next = mCount;
      if (ahead != nullptr) {
        next = mNext.fetch_add(1, std::memory_order_relaxed);
        if (next < mCount) ahead(mContext, next);
      }
      try {
        mItem(mContext, i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mErrorMutex);
        if (!mError) mError = std::current_exception();
      }
      ++done;
      i = ahead != nullptr ? next : mNext.fetch_add(1, std::memory_order_relaxed);
    }
    if (onWorker && done > 0) mItemsOnWorkers.fetch_add(done, std::memory_order_relaxed);
  }

  void WorkerMain() {
    std::uint32_t seen = mCalls.load();
    for (;;) {
      mCalls.wait(seen);
      seen = mCalls.load();
      if (mStop.load()) return;
      // Woken ahead of a call (or for one): the call is awaited a while without sleeping.
      // Only a worker counted in reads the call, so the wait is outside the count.
      if (!mOpen.load()) {
        const auto spinUntil = std::chrono::steady_clock::now() + gcSpinForCall;
        for (unsigned spins = 1; !mOpen.load(std::memory_order_relaxed) && !mStop.load(std::memory_order_relaxed);
             ++spins) {
          BatchPause();
          if (spins % 64 == 0 && std::chrono::steady_clock::now() > spinUntil) break;
        }
        seen = mCalls.load();
        if (mStop.load()) return;
      }
      mInside.fetch_add(1);
      if (mOpen.load()) TakeItems(true);
      if (mInside.fetch_sub(1) == 1) mInside.notify_all();
    }
  }

  std::vector<std::thread> mThreads;
  std::mutex mUse;  // held by the one call that uses the workers
  // The open call: set while no worker is inside one, read by the workers inside it.
  BatchWorkers_t::Item_t mItem = nullptr;
  BatchWorkers_t::Item_t mAhead = nullptr;
  void* mContext = nullptr;
  std::size_t mCount = 0;
  std::atomic<std::size_t> mNext{0};
  std::mutex mErrorMutex;
  std::exception_ptr mError;  // under mErrorMutex
  std::atomic<bool> mOpen{false};
  std::atomic<unsigned> mInside{0};
  std::atomic<std::uint32_t> mCalls{0};
  std::atomic<bool> mStop{false};
  std::atomic<std::size_t> mItemsOnWorkers{0};
};

BatchPool_t& BatchPool() {
  static BatchPool_t pool;
  return pool;
}

}  // namespace gdb_batch_workers

void BatchWorkers_t::Run(std::size_t count, Item_t item, void* context) {
  gdb_batch_workers::BatchPool().Run(count, item, nullptr, context);
}

void BatchWorkers_t::Run(std::size_t count, Item_t item, Item_t ahead, void* context) {
  gdb_batch_workers::BatchPool().Run(count, item, ahead, context);
}

void BatchWorkers_t::Prepare() { gdb_batch_workers::BatchPool().Prepare(); }

unsigned BatchWorkers_t::WorkerCount() { return gdb_batch_workers::BatchPool().Workers(); }

std::size_t BatchWorkers_t::ItemsOnWorkers() { return gdb_batch_workers::BatchPool().ItemsOnWorkers(); }

}  // namespace gdb
