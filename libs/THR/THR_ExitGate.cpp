#include "THR_ExitGate.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>

#include "FND_RunLoop.h"

namespace thr_exit_gate {

// How long the exit waits for work under way (a database write, the reading of an answer)
// and for threads to reach their network wait. Nothing that waits on the network is waited
// for: such a thread is parked at once.
constexpr std::chrono::seconds kExitWait{2};

struct Work_t {
  std::shared_ptr<fnd::RunLoop_t> loop;  // the thread's network wait, or null
  bool parked = false;
};

struct Gate_t {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  std::atomic<bool> closing{false};  // `closed`, read without the lock
  uint64_t lastTicket = 0;
  std::map<uint64_t, Work_t> work;
};

// Never destroyed: parked threads, and work that ends while the exit runs, use it until the
// process is gone.
Gate_t& TheGate() {
  static Gate_t* const gate = new Gate_t();
  return *gate;
}

// Runs on a thread inside its network wait, posted there by Close(): blocks the thread until
// the process is gone, so that its answer, when it comes, is read by nobody.
void Park(uint64_t ticket) {
  Gate_t& gate = TheGate();
  std::unique_lock<std::mutex> lock(gate.mutex);
  const auto found = gate.work.find(ticket);
  if (found == gate.work.end()) return;
  found->second.parked = true;
  gate.changed.notify_all();
  for (;;) gate.changed.wait(lock);
}

void Close() {
  Gate_t& gate = TheGate();
  std::unique_lock<std::mutex> lock(gate.mutex);
  if (gate.closed) return;
  gate.closed = true;
  gate.closing.store(true);
  for (auto& [ticket, work] : gate.work) {
    if (!work.loop) continue;
    const uint64_t parked = ticket;
    work.loop->Post([parked] { Park(parked); });
  }
  gate.changed.wait_for(lock, kExitWait, [&gate] {
    for (const auto& entry : gate.work) {
      if (!entry.second.parked) return false;
    }
    return true;
  });
}

// A thread-local object of the main thread: the exit destroys it before any static object.
struct ExitSentinel_t {
  ExitSentinel_t() = default;
  ExitSentinel_t(const ExitSentinel_t&) = delete;
  ExitSentinel_t& operator=(const ExitSentinel_t&) = delete;
  ~ExitSentinel_t() { Close(); }
};

}  // namespace thr_exit_gate

namespace thr::exit_gate {

namespace teg = thr_exit_gate;

void Arm() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    teg::TheGate();
    std::atexit(teg::Close);
  });
  if (::gettid() == ::getpid()) {
    thread_local teg::ExitSentinel_t sentinel;
    static_cast<void>(&sentinel);
  }
}

bool Closing() { return teg::TheGate().closing.load(std::memory_order_relaxed); }

Pass_t::Pass_t(std::shared_ptr<fnd::RunLoop_t> networkLoop) : mTicket(0) {
  teg::Gate_t& gate = teg::TheGate();
  std::lock_guard<std::mutex> lock(gate.mutex);
  if (gate.closed) return;
  mTicket = ++gate.lastTicket;
  gate.work.emplace(mTicket, teg::Work_t{std::move(networkLoop), false});
}

Pass_t::~Pass_t() {
  if (mTicket == 0) return;
  teg::Gate_t& gate = teg::TheGate();
  {
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.work.erase(mTicket);
  }
  gate.changed.notify_all();
}

}  // namespace thr::exit_gate
