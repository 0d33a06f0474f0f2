// Keeps the program's detached background threads (the usage data's permission retrieval
// and worker, the sign-in's token requests) off what the process's exit destroys. Those
// threads are not waited for at quit; once the exit has begun, destroying static objects
// that the threads read (and cleaning up the TLS library under a transfer), a thread still
// at work would read freed memory.
//
// The gate closes when the exit begins: on the thread that ends the process, before any
// static object is destroyed (when that thread is the main thread and the gate was touched
// there; else, as a fallback, among the exit's handlers). Closing, it waits a short while for
// work under way, and it parks for good every thread that waits on the network in a run
// loop: the answer that wakes such a thread later finds it blocked, touching nothing. A
// thread inside a blocking transfer has no such wait: the transfer asks Closing() and stops
// early, so that the thread ends its work within that short while. No work begins after the
// gate has closed.
#pragma once

#include <cstdint>
#include <memory>

namespace fnd {
class RunLoop_t;
}

namespace thr::exit_gate {

// Prepares the gate's closing at exit. Called on the threads that start background work
// (the program's main thread among them), before the work starts.
void Arm();

// True once the exit has begun closing the gate. A blocking transfer asks it while it waits
// and stops when it turns true (the process is ending: the answer would be read by nobody).
bool Closing();

// A piece of background work that reads the process's statics, admitted while the gate is
// open. `networkLoop` is the run loop the thread waits on for the network, or null: at exit
// such a thread is parked on that loop as soon as it runs it. Admission refused (the process
// is ending) gives a pass that is not Admitted(): the caller then touches nothing more.
class Pass_t {
 public:
  explicit Pass_t(std::shared_ptr<fnd::RunLoop_t> networkLoop = nullptr);
  // Ends the work: the last thing the thread does with the process's statics.
  ~Pass_t();
  Pass_t(const Pass_t&) = delete;
  Pass_t& operator=(const Pass_t&) = delete;

  bool Admitted() const { return mTicket != 0; }

 private:
  uint64_t mTicket;
};

}  // namespace thr::exit_gate
