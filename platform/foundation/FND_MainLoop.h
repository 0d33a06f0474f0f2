// Lets a host event loop (the GUI toolkit of a program) and the main run loop work
// together on the main thread.
//
// Two directions:
// - The host drives the main loop: it watches fnd::RunLoop_t::Main().WaitFd() (readable
//   when a function was posted, a source was signalled, a watched descriptor is ready or
//   the timers changed) and arms a host timer for NextTimerTime(); on either it calls
//   RunOnce(mode, now) and re-reads NextTimerTime().
// - The main loop waits inside code that runs it directly (a synchronous call waiting
//   for its reply, a nested wait): instead of blocking in the kernel, it asks the
//   installed driver to wait, so that the host keeps delivering its own events.
// Tests install no driver: the main loop then waits by itself.
#pragma once

namespace fnd {

class MainLoopDriverIntf_t {
 public:
  virtual ~MainLoopDriverIntf_t() = default;
  // Called on the main thread while a run of the main loop waits. Delivers the host's
  // events until `fd` becomes readable or `timeoutMs` milliseconds pass (-1: no time
  // limit other than the descriptor), and may return earlier (after a host event).
  virtual void WaitOnMainThread(int fd, int timeoutMs) = 0;
};

// Installs the driver (nullptr removes it). Call on the main thread; the driver must
// outlive its installation.
void SetMainLoopDriver(MainLoopDriverIntf_t* driver);
MainLoopDriverIntf_t* MainLoopDriver();

}  // namespace fnd
