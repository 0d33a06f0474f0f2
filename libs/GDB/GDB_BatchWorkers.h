// A small pool of worker threads for computations that split into independent items
// (the batches of a track's ascent and descent): the calling thread and the workers take
// the items one by one until none is left, and the call returns when every item is done.
//
// The workers are started once, on first use, one per usable core but the caller's and
// at most gcMostBatchWorkers; they sleep between calls. One call at a time uses them: a
// call made while another one runs (on another thread, or from inside an item) runs its
// items on its own thread, so no call ever waits for another one. Items write their
// results to places of their own; the caller reads them once the call has returned.
#pragma once

#include <cstddef>

namespace gdb {

class BatchWorkers_t {
 public:
  using Item_t = void (*)(void* context, std::size_t item);

  // Runs item(context, i) for every i in [0, count), spread over the calling thread and
  // the workers, and returns when all have returned. What an item throws is thrown here
  // (the first one, when several throw) once every item has run.
  static void Run(std::size_t count, Item_t item, void* context);

  template <class F>
  static void Run(std::size_t count, F& f) {
    Run(count, [](void* context, std::size_t i) { (*static_cast<F*>(context))(i); }, &f);
  }

  // The same, each thread taking its next item before it runs the one it holds and
  // calling ahead(context, next) first (never for an item it does not run next), so that
  // the next item's data can be asked for from memory while the current one is computed.
  // `ahead` must not throw; it may be called on several threads at once.
  static void Run(std::size_t count, Item_t item, Item_t ahead, void* context);

  template <class F, class A>
  static void Run(std::size_t count, F& f, A& a) {
    struct Both_t {
      F& f;
      A& a;
    } both{f, a};
    Run(
        count, [](void* context, std::size_t i) { static_cast<Both_t*>(context)->f(i); },
        [](void* context, std::size_t i) { static_cast<Both_t*>(context)->a(i); }, &both);
  }

  // Wakes the workers for a Run that the calling thread is about to make, so that they
  // are running when its items come (they wait for it a while, then sleep again).
  static void Prepare();

  // The workers beside the calling thread (0 on a single usable core, or when no thread
  // could be started); starts them.
  static unsigned WorkerCount();

  // Items run by the workers (not by calling threads) since the process started.
  static std::size_t ItemsOnWorkers();
};

}  // namespace gdb
