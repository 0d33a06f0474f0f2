// The run loop of a thread: posted functions, timers, file-descriptor sources and
// signalled sources, dispatched only while the owning thread runs its loop.
//
// Every thread has one loop, made on first use. The main loop (the loop of the thread
// that ran main) can be reached from any thread. Sources and timers belong to a mode:
// a run in one mode fires only what is in that mode; what is added "common" fires in
// every common mode (default and modal), so a modal or nested wait still fires timers
// and messages. Runs nest: a handler may run its own loop again (a synchronous wait),
// and a timer or source whose handler is running is not fired again inside it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fnd {

using RunLoopClock_t = std::chrono::steady_clock;
using RunLoopTime_t = RunLoopClock_t::time_point;

// A run-loop mode, by name.
using RunLoopMode_t = std::string;
// The mode of ordinary runs and waits.
inline constexpr char kDefaultRunLoopMode[] = "default";
// The mode of a modal loop (a dialog that runs its own loop).
inline constexpr char kModalRunLoopMode[] = "modal";
// Not a mode to run: what is added in it fires in every common mode (default, modal).
inline constexpr char kCommonRunLoopModes[] = "common";

class RunLoop_t;

// A timer scheduled on one run loop. Valid until invalidated or, for a one-shot timer,
// until its handler has returned. May be invalidated from any thread.
class RunLoopTimer_t {
 public:
  ~RunLoopTimer_t();
  RunLoopTimer_t(const RunLoopTimer_t&) = delete;
  RunLoopTimer_t& operator=(const RunLoopTimer_t&) = delete;

  // Stops the timer: its handler is not called again. Called on the loop's own thread
  // (also from inside the handler) no call follows; from another thread a call that is
  // already running finishes.
  void Invalidate();
  bool IsValid() const { return mValid.load(); }
  std::chrono::milliseconds Interval() const { return mInterval; }

 private:
  friend class RunLoop_t;
  RunLoopTimer_t(std::weak_ptr<RunLoop_t> loop, std::chrono::milliseconds interval, bool repeats,
                 std::function<void()> handler, RunLoopMode_t mode);

  std::weak_ptr<RunLoop_t> mLoop;
  const std::chrono::milliseconds mInterval;
  const bool mRepeats;
  std::function<void()> mHandler;
  const RunLoopMode_t mMode;
  std::atomic<bool> mValid{true};
  // Guarded by the loop's lock.
  RunLoopTime_t mFireTime{};
  uint64_t mSequence = 0;
  bool mScheduled = false;
  bool mFiring = false;
};

// A source that any thread may signal; its handler then runs once on the owning loop,
// the next time the loop runs in one of the source's modes.
class RunLoopSource_t {
 public:
  ~RunLoopSource_t();
  RunLoopSource_t(const RunLoopSource_t&) = delete;
  RunLoopSource_t& operator=(const RunLoopSource_t&) = delete;

  // Marks the source and wakes its loop. Thread-safe.
  void Signal();
  // Detaches the source from its loop. On the loop's thread no call follows.
  void Invalidate();
  bool IsValid() const { return mValid.load(); }

 private:
  friend class RunLoop_t;
  RunLoopSource_t(std::weak_ptr<RunLoop_t> loop, std::function<void()> handler, RunLoopMode_t mode);

  std::weak_ptr<RunLoop_t> mLoop;
  std::function<void()> mHandler;
  const RunLoopMode_t mMode;
  std::atomic<bool> mValid{true};
  std::atomic<bool> mSignalled{false};
  bool mInFlight = false;  // guarded by the loop's lock
};

// A descriptor watched for readiness (poll events such as EPOLLIN); its handler runs on
// the owning loop while the descriptor is ready. The descriptor stays the caller's.
class RunLoopFdSource_t {
 public:
  ~RunLoopFdSource_t();
  RunLoopFdSource_t(const RunLoopFdSource_t&) = delete;
  RunLoopFdSource_t& operator=(const RunLoopFdSource_t&) = delete;

  // Detaches the source; on the loop's thread no call follows. Close the descriptor
  // only after this.
  void Invalidate();
  bool IsValid() const { return mValid.load(); }
  int Fd() const { return mFd; }

 private:
  friend class RunLoop_t;
  RunLoopFdSource_t(std::weak_ptr<RunLoop_t> loop, int fd, uint32_t events,
                    std::function<void(uint32_t)> handler, RunLoopMode_t mode);

  std::weak_ptr<RunLoop_t> mLoop;
  const int mFd;
  const uint32_t mEvents;
  std::function<void(uint32_t)> mHandler;
  const RunLoopMode_t mMode;
  std::atomic<bool> mValid{true};
  // Guarded by the loop's lock.
  uint64_t mId = 0;
  bool mInFlight = false;
  bool mParked = false;  // ready, but not to be fired in the running mode: left out of the wait
};

class RunLoop_t : public std::enable_shared_from_this<RunLoop_t> {
 public:
  enum class Result_t {
    HandledSource,  // a posted function, a signalled source or a descriptor was handled
    TimedOut,       // the deadline passed (timers may have fired meanwhile)
    Stopped,        // Stop() was called
  };

  ~RunLoop_t();
  RunLoop_t(const RunLoop_t&) = delete;
  RunLoop_t& operator=(const RunLoop_t&) = delete;

  // The calling thread's loop, made on first use.
  static RunLoop_t& Current();
  static std::shared_ptr<RunLoop_t> CurrentRef();
  // The main thread's loop, from any thread.
  static RunLoop_t& Main();
  static std::shared_ptr<RunLoop_t> MainRef();
  // True on the thread that owns this loop.
  bool IsCurrent() const;
  bool IsMain() const;

  // Queues `function` to run once on this loop, in order of posting. Thread-safe.
  void Post(std::function<void()> function, const RunLoopMode_t& mode = kCommonRunLoopModes);

  // Schedules a timer on this loop; thread-safe. The first call is `interval` from now;
  // a repeating timer then fires every `interval` (missed periods are skipped).
  std::shared_ptr<RunLoopTimer_t> AddTimer(std::chrono::milliseconds interval, bool repeats,
                                           std::function<void()> handler,
                                           const RunLoopMode_t& mode = kCommonRunLoopModes);
  std::shared_ptr<RunLoopSource_t> AddSource(std::function<void()> handler,
                                             const RunLoopMode_t& mode = kCommonRunLoopModes);
  // Throws base::except::Exception_t when the descriptor cannot be watched.
  std::shared_ptr<RunLoopFdSource_t> AddFdSource(int fd, uint32_t events, std::function<void(uint32_t)> handler,
                                                 const RunLoopMode_t& mode = kDefaultRunLoopMode);

  // Runs the loop in `mode` until one posted function, signalled source or descriptor
  // has been handled, the deadline passes or Stop() is called; due timers fire
  // meanwhile. With a deadline of now it makes one pass without waiting. Must be called
  // on the owning thread.
  Result_t RunOnce(const RunLoopMode_t& mode, RunLoopTime_t deadline);
  Result_t RunOnce(RunLoopTime_t deadline) { return RunOnce(kDefaultRunLoopMode, deadline); }
  // Runs until the deadline passes or Stop() is called.
  void RunUntil(RunLoopTime_t deadline, const RunLoopMode_t& mode = kDefaultRunLoopMode);
  // Runs until `done()` is true (tested after every pass, also one that only fired
  // timers) or the deadline passes;
  // answers `done()`.
  bool RunUntil(const std::function<bool()>& done, RunLoopTime_t deadline,
                const RunLoopMode_t& mode = kDefaultRunLoopMode);
  // Makes the innermost run return Stopped (or the next one, when none runs).
  // Thread-safe.
  void Stop();
  // Wakes the loop's wait without handing it anything. Thread-safe.
  void WakeUp();

  // For a host event loop that drives this loop (the main loop inside a GUI program):
  // a descriptor that becomes readable when the loop has something to do, and the time
  // of the next timer in `mode` (none when no timer is scheduled). The host calls
  // RunOnce(mode, now) when the descriptor is readable or the time has come.
  int WaitFd() const { return mEpoll; }
  bool NextTimerTime(const RunLoopMode_t& mode, RunLoopTime_t& time) const;
  // How many runs of this loop are active on its thread.
  int RunDepth() const { return mDepth; }

 private:
  struct Impl_t;
  friend class RunLoopTimer_t;
  friend class RunLoopSource_t;
  friend class RunLoopFdSource_t;

  explicit RunLoop_t(bool main);
  static std::shared_ptr<RunLoop_t> Make(bool main);

  void RemoveTimer(RunLoopTimer_t& timer);
  void RemoveFdSource(RunLoopFdSource_t& source);
  Result_t Run(const RunLoopMode_t& mode, RunLoopTime_t deadline, bool returnAfterTimers);
  // True when a pass at `now` would find nothing to do (see RunOnce).
  bool NothingToDo(RunLoopTime_t now) const;
  bool FireTimers(const RunLoopMode_t& mode);
  bool RunPosted(const RunLoopMode_t& mode);
  bool RunSignalled(const RunLoopMode_t& mode);
  bool WaitAndDispatch(const RunLoopMode_t& mode, int timeoutMs);
  void Rearm(const RunLoopMode_t& mode);
  int WaitFor(int timeoutMs);

  std::unique_ptr<Impl_t> mImpl;
  int mEpoll = -1;
  int mWake = -1;
  int mDepth = 0;
  const bool mMain;
  std::atomic<bool> mStop{false};
};

// True for a mode in which what was added in `sourceMode` fires.
bool RunLoopModeMatches(const RunLoopMode_t& sourceMode, const RunLoopMode_t& runMode);

}  // namespace fnd
