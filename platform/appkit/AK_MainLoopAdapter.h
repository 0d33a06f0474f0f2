// Lets the toolkit's event loop drive the main run loop, and the main run loop's own waits
// keep the toolkit's events flowing.
//
// The adapter watches the main loop's wake descriptor with a socket notifier and arms a
// single-shot timer for the main loop's next timer; on either it runs the main loop
// without waiting until nothing is left to do. Installed as the main loop's driver, it
// also takes over the waits of runs made directly on the main thread (a modal alert, a
// synchronous wait): those deliver toolkit events until the loop has work or the wait's
// time has come, while the notifier leaves the work to that run.
#pragma once

#include <memory>

#include "FND_MainLoop.h"

namespace ak {

class MainLoopAdapter_t : public fnd::MainLoopDriverIntf_t {
 public:
  // Needs the toolkit's application object. Installs itself as the main loop's driver.
  MainLoopAdapter_t();
  ~MainLoopAdapter_t() override;
  MainLoopAdapter_t(const MainLoopAdapter_t&) = delete;
  MainLoopAdapter_t& operator=(const MainLoopAdapter_t&) = delete;

  void WaitOnMainThread(int fd, int timeoutMs) override;

  // Runs what the main loop has ready now and re-arms the timer.
  void Drain();
  // How many times Drain() ran the loop (for tests and diagnostics).
  unsigned long DrainCount() const;

 private:
  void OnReady();
  void QueueDrain();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace ak
