#include "FND_RunLoop.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "FND_MainLoop.h"

namespace fnd {
namespace {

// The epoll key of the loop's own wake-up descriptor; sources count from 1.
constexpr uint64_t kWakeId = 0;

std::atomic<MainLoopDriverIntf_t*> gDriver{nullptr};

// Whether the calling thread is the process's main thread: asked of the system (two
// system calls) once per thread and kept, since the progress tests of long work ask for
// their thread's loop many thousand times a second. A fork makes the forking thread the
// child's main thread, so the child forgets that thread's answer.
thread_local signed char tRunLoopMainThread = -1;

void RunLoopForgetMainThread() { tRunLoopMainThread = -1; }

bool IsMainThreadNow() {
  if (tRunLoopMainThread < 0) {
    // Registered before any thread keeps an answer.
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, RunLoopForgetMainThread) == 0;
    (void)forkHandled;
    tRunLoopMainThread = gettid() == getpid() ? 1 : 0;
  }
  return tRunLoopMainThread != 0;
}

}  // namespace

void SetMainLoopDriver(MainLoopDriverIntf_t* driver) { gDriver.store(driver); }
MainLoopDriverIntf_t* MainLoopDriver() { return gDriver.load(); }

bool RunLoopModeMatches(const RunLoopMode_t& sourceMode, const RunLoopMode_t& runMode) {
  if (sourceMode == runMode) return true;
  return sourceMode == kCommonRunLoopModes && (runMode == kDefaultRunLoopMode || runMode == kModalRunLoopMode);
}

struct RunLoop_t::Impl_t {
  struct Posted_t {
    std::function<void()> function;
    RunLoopMode_t mode;
  };
  std::mutex mutex;
  pid_t owner = 0;
  std::deque<Posted_t> posted;
  // Ordered by fire time, then by scheduling order: the front is the next timer.
  std::map<std::pair<RunLoopTime_t, uint64_t>, std::shared_ptr<RunLoopTimer_t>> timers;
  uint64_t nextSequence = 1;
  std::vector<std::shared_ptr<RunLoopSource_t>> sources;
  std::unordered_map<uint64_t, std::shared_ptr<RunLoopFdSource_t>> fdSources;
  uint64_t nextFdId = kWakeId + 1;

  // What a run without waiting can tell without the lock or a system call (see
  // RunLoop_t::NothingToDo). The sizes and the first timer's time are stored under the
  // lock whenever the lists change; the wake-ups are counted after their write, and
  // `drained` is the count read before the wake-up descriptor was last emptied.
  std::atomic<size_t> postedCount{0};
  std::atomic<size_t> sourceCount{0};
  std::atomic<size_t> fdCount{0};
  std::atomic<RunLoopClock_t::rep> firstTimer{std::numeric_limits<RunLoopClock_t::rep>::max()};
  std::atomic<uint64_t> wakes{0};
  std::atomic<uint64_t> drained{0};

  // Called under the lock after every change of `timers`.
  void NoteFirstTimer() {
    firstTimer.store(timers.empty() ? std::numeric_limits<RunLoopClock_t::rep>::max()
                                    : timers.begin()->first.first.time_since_epoch().count());
  }
};

// ---- Timers and sources -----------------------------------------------------------------

RunLoopTimer_t::RunLoopTimer_t(std::weak_ptr<RunLoop_t> loop, std::chrono::milliseconds interval, bool repeats,
                               std::function<void()> handler, RunLoopMode_t mode)
    : mLoop(std::move(loop)),
      mInterval(interval),
      mRepeats(repeats),
      mHandler(std::move(handler)),
      mMode(std::move(mode)) {}

RunLoopTimer_t::~RunLoopTimer_t() = default;

void RunLoopTimer_t::Invalidate() {
  if (!mValid.exchange(false)) return;
  if (auto loop = mLoop.lock()) loop->RemoveTimer(*this);
}

RunLoopSource_t::RunLoopSource_t(std::weak_ptr<RunLoop_t> loop, std::function<void()> handler, RunLoopMode_t mode)
    : mLoop(std::move(loop)), mHandler(std::move(handler)), mMode(std::move(mode)) {}

RunLoopSource_t::~RunLoopSource_t() = default;

void RunLoopSource_t::Signal() {
  if (!mValid.load()) return;
  mSignalled.store(true);
  if (auto loop = mLoop.lock()) loop->WakeUp();
}

void RunLoopSource_t::Invalidate() {
  if (!mValid.exchange(false)) return;
  auto loop = mLoop.lock();
  if (!loop) return;
  std::lock_guard<std::mutex> lock(loop->mImpl->mutex);
  auto& list = loop->mImpl->sources;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      list.erase(it);
      break;
    }
  }
  loop->mImpl->sourceCount.store(list.size());
}

RunLoopFdSource_t::RunLoopFdSource_t(std::weak_ptr<RunLoop_t> loop, int fd, uint32_t events,
                                     std::function<void(uint32_t)> handler, RunLoopMode_t mode)
    : mLoop(std::move(loop)), mFd(fd), mEvents(events), mHandler(std::move(handler)), mMode(std::move(mode)) {}

RunLoopFdSource_t::~RunLoopFdSource_t() = default;

void RunLoopFdSource_t::Invalidate() {
  if (!mValid.exchange(false)) return;
  if (auto loop = mLoop.lock()) loop->RemoveFdSource(*this);
}

// ---- The loop -----------------------------------------------------------------------------

RunLoop_t::RunLoop_t(bool main) : mImpl(std::make_unique<Impl_t>()), mMain(main) {
  mImpl->owner = main ? getpid() : gettid();
  mEpoll = epoll_create1(EPOLL_CLOEXEC);
  mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (mEpoll < 0 || mWake < 0) {
    const int error = errno;
    if (mEpoll >= 0) close(mEpoll);
    if (mWake >= 0) close(mWake);
    BASE_THROW(base::except::Exception_t, std::string("run loop: cannot create its descriptors: ") + strerror(error));
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeId;
  epoll_ctl(mEpoll, EPOLL_CTL_ADD, mWake, &event);
}

RunLoop_t::~RunLoop_t() {
  close(mWake);
  close(mEpoll);
}

std::shared_ptr<RunLoop_t> RunLoop_t::Make(bool main) { return std::shared_ptr<RunLoop_t>(new RunLoop_t(main)); }

std::shared_ptr<RunLoop_t> RunLoop_t::MainRef() {
  // Never destroyed: objects that outlive main (the task pool, static timers) may still
  // post to it while the process ends.
  static std::shared_ptr<RunLoop_t>* main = new std::shared_ptr<RunLoop_t>(Make(true));
  return *main;
}

RunLoop_t& RunLoop_t::Main() {
  static RunLoop_t* main = MainRef().get();
  return *main;
}

std::shared_ptr<RunLoop_t> RunLoop_t::CurrentRef() {
  if (IsMainThreadNow()) return MainRef();
  thread_local std::shared_ptr<RunLoop_t> current = Make(false);
  return current;
}

RunLoop_t& RunLoop_t::Current() {
  if (IsMainThreadNow()) return Main();
  thread_local RunLoop_t* current = CurrentRef().get();
  return *current;
}

bool RunLoop_t::IsCurrent() const { return gettid() == mImpl->owner; }
bool RunLoop_t::IsMain() const { return mMain; }

void RunLoop_t::WakeUp() {
  const uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can fail here.
  [[maybe_unused]] ssize_t written = write(mWake, &one, sizeof one);
  // Counted after the write: a count that a drain has taken up belongs to a write that
  // the drain's read emptied (see WaitAndDispatch).
  mImpl->wakes.fetch_add(1);
}

void RunLoop_t::Stop() {
  mStop.store(true);
  WakeUp();
}

void RunLoop_t::Post(std::function<void()> function, const RunLoopMode_t& mode) {
  if (!function) return;
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    mImpl->posted.push_back({std::move(function), mode});
    mImpl->postedCount.store(mImpl->posted.size());
  }
  WakeUp();
}

std::shared_ptr<RunLoopTimer_t> RunLoop_t::AddTimer(std::chrono::milliseconds interval, bool repeats,
                                                    std::function<void()> handler, const RunLoopMode_t& mode) {
  if (interval.count() < 0) interval = std::chrono::milliseconds(0);
  // A repeating timer of no period would fire on every pass and starve the loop.
  if (repeats && interval.count() == 0) interval = std::chrono::milliseconds(1);
  std::shared_ptr<RunLoopTimer_t> timer(
      new RunLoopTimer_t(weak_from_this(), interval, repeats, std::move(handler), mode));
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    timer->mFireTime = RunLoopClock_t::now() + interval;
    timer->mSequence = mImpl->nextSequence++;
    timer->mScheduled = true;
    mImpl->timers.emplace(std::make_pair(timer->mFireTime, timer->mSequence), timer);
    mImpl->NoteFirstTimer();
  }
  WakeUp();
  return timer;
}

void RunLoop_t::RemoveTimer(RunLoopTimer_t& timer) {
  std::shared_ptr<RunLoopTimer_t> keep;  // released after the lock
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    if (!timer.mScheduled) return;
    auto it = mImpl->timers.find(std::make_pair(timer.mFireTime, timer.mSequence));
    if (it != mImpl->timers.end()) {
      keep = std::move(it->second);
      mImpl->timers.erase(it);
      mImpl->NoteFirstTimer();
    }
    timer.mScheduled = false;
  }
  WakeUp();
}

std::shared_ptr<RunLoopSource_t> RunLoop_t::AddSource(std::function<void()> handler, const RunLoopMode_t& mode) {
  std::shared_ptr<RunLoopSource_t> source(new RunLoopSource_t(weak_from_this(), std::move(handler), mode));
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  mImpl->sources.push_back(source);
  mImpl->sourceCount.store(mImpl->sources.size());
  return source;
}

std::shared_ptr<RunLoopFdSource_t> RunLoop_t::AddFdSource(int fd, uint32_t events,
                                                          std::function<void(uint32_t)> handler,
                                                          const RunLoopMode_t& mode) {
  std::shared_ptr<RunLoopFdSource_t> source(
      new RunLoopFdSource_t(weak_from_this(), fd, events, std::move(handler), mode));
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  source->mId = mImpl->nextFdId++;
  epoll_event event{};
  event.events = events;
  event.data.u64 = source->mId;
  if (epoll_ctl(mEpoll, EPOLL_CTL_ADD, fd, &event) != 0) {
    BASE_THROW(base::except::Exception_t,
               std::string("run loop: cannot watch descriptor ") + std::to_string(fd) + ": " + strerror(errno));
  }
  mImpl->fdSources.emplace(source->mId, source);
  mImpl->fdCount.store(mImpl->fdSources.size());
  return source;
}

void RunLoop_t::RemoveFdSource(RunLoopFdSource_t& source) {
  std::shared_ptr<RunLoopFdSource_t> keep;
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  auto it = mImpl->fdSources.find(source.mId);
  if (it == mImpl->fdSources.end()) return;
  keep = std::move(it->second);
  mImpl->fdSources.erase(it);
  mImpl->fdCount.store(mImpl->fdSources.size());
  epoll_ctl(mEpoll, EPOLL_CTL_DEL, source.mFd, nullptr);
}

bool RunLoop_t::NextTimerTime(const RunLoopMode_t& mode, RunLoopTime_t& time) const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  for (const auto& [key, timer] : mImpl->timers) {
    if (!timer->mFiring && RunLoopModeMatches(timer->mMode, mode)) {
      time = key.first;
      return true;
    }
  }
  return false;
}

bool RunLoop_t::FireTimers(const RunLoopMode_t& mode) {
  bool fired = false;
  for (;;) {
    std::shared_ptr<RunLoopTimer_t> timer;
    {
      std::lock_guard<std::mutex> lock(mImpl->mutex);
      const auto now = RunLoopClock_t::now();
      for (auto it = mImpl->timers.begin(); it != mImpl->timers.end() && it->first.first <= now; ++it) {
        if (!it->second->mFiring && RunLoopModeMatches(it->second->mMode, mode)) {
          timer = std::move(it->second);
          mImpl->timers.erase(it);
          mImpl->NoteFirstTimer();
          break;
        }
      }
      if (!timer) return fired;
      fired = true;
      timer->mScheduled = false;
      timer->mFiring = true;
    }
    // After the handler (also when it throws): a repeating timer that is still valid is
    // scheduled for its next period in the future; a one-shot timer becomes invalid.
    struct After_t {
      RunLoop_t& loop;
      std::shared_ptr<RunLoopTimer_t>& timer;
      ~After_t() {
        std::lock_guard<std::mutex> lock(loop.mImpl->mutex);
        timer->mFiring = false;
        if (!timer->mRepeats) {
          timer->mValid.store(false);
          return;
        }
        if (!timer->mValid.load()) return;
        const auto now = RunLoopClock_t::now();
        auto next = timer->mFireTime + timer->mInterval;
        if (next <= now) {
          const auto behind = (now - timer->mFireTime) / timer->mInterval;
          next = timer->mFireTime + timer->mInterval * (behind + 1);
        }
        timer->mFireTime = next;
        timer->mSequence = loop.mImpl->nextSequence++;
        timer->mScheduled = true;
        loop.mImpl->timers.emplace(std::make_pair(timer->mFireTime, timer->mSequence), timer);
        loop.mImpl->NoteFirstTimer();
      }
    } after{*this, timer};
    if (timer->mValid.load() && timer->mHandler) timer->mHandler();
  }
}

bool RunLoop_t::RunPosted(const RunLoopMode_t& mode) {
  size_t budget;
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    budget = mImpl->posted.size();
  }
  bool handled = false;
  // One at a time, so that a nested run inside a function takes the next ones in order.
  while (budget-- > 0) {
    std::function<void()> function;
    {
      std::lock_guard<std::mutex> lock(mImpl->mutex);
      auto& queue = mImpl->posted;
      auto it = queue.begin();
      while (it != queue.end() && !RunLoopModeMatches(it->mode, mode)) ++it;
      if (it == queue.end()) break;
      function = std::move(it->function);
      queue.erase(it);
      mImpl->postedCount.store(queue.size());
    }
    handled = true;
    function();
  }
  return handled;
}

bool RunLoop_t::RunSignalled(const RunLoopMode_t& mode) {
  std::vector<std::shared_ptr<RunLoopSource_t>> sources;
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    sources = mImpl->sources;
  }
  bool handled = false;
  for (auto& source : sources) {
    {
      std::lock_guard<std::mutex> lock(mImpl->mutex);
      if (source->mInFlight || !source->mValid.load() || !RunLoopModeMatches(source->mMode, mode)) continue;
      if (!source->mSignalled.exchange(false)) continue;
      source->mInFlight = true;
    }
    struct After_t {
      RunLoop_t& loop;
      RunLoopSource_t& source;
      ~After_t() {
        std::lock_guard<std::mutex> lock(loop.mImpl->mutex);
        source.mInFlight = false;
      }
    } after{*this, *source};
    handled = true;
    if (source->mHandler) source->mHandler();
  }
  return handled;
}

int RunLoop_t::WaitFor(int timeoutMs) {
  // On the main thread a host loop may wait in our place, delivering its own events.
  MainLoopDriverIntf_t* driver = mMain ? gDriver.load() : nullptr;
  if (!driver || timeoutMs == 0) return timeoutMs;
  driver->WaitOnMainThread(mEpoll, timeoutMs);
  return 0;
}

void RunLoop_t::Rearm(const RunLoopMode_t& mode) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  for (auto& [id, source] : mImpl->fdSources) {
    if (!source->mParked || source->mInFlight) continue;
    if (!mode.empty() && !RunLoopModeMatches(source->mMode, mode)) continue;
    epoll_event event{};
    event.events = source->mEvents;
    event.data.u64 = id;
    epoll_ctl(mEpoll, EPOLL_CTL_MOD, source->mFd, &event);
    source->mParked = false;
  }
}

bool RunLoop_t::WaitAndDispatch(const RunLoopMode_t& mode, int timeoutMs) {
  Rearm(mode);
  const int kernelTimeout = WaitFor(timeoutMs);
  epoll_event events[32];
  const int count = epoll_wait(mEpoll, events, 32, kernelTimeout);
  if (count <= 0) return false;  // time-out or a signal
  bool handled = false;
  for (int i = 0; i < count; ++i) {
    const uint64_t id = events[i].data.u64;
    if (id == kWakeId) {
      // The count is read before the descriptor is emptied: every wake-up it includes
      // wrote before this read, so what the read leaves is counted above `drained`.
      const uint64_t wakes = mImpl->wakes.load();
      uint64_t value;
      [[maybe_unused]] ssize_t n = read(mWake, &value, sizeof value);
      mImpl->drained.store(wakes);
      continue;
    }
    std::shared_ptr<RunLoopFdSource_t> source;
    {
      std::lock_guard<std::mutex> lock(mImpl->mutex);
      auto it = mImpl->fdSources.find(id);
      if (it == mImpl->fdSources.end() || !it->second->mValid.load()) continue;
      source = it->second;
      if (source->mInFlight || !RunLoopModeMatches(source->mMode, mode)) {
        // Ready but not to be handled now: leave it out of the wait until a run in its
        // mode (or the end of its handler) takes it back, so the wait does not spin.
        epoll_event none{};
        none.data.u64 = id;
        epoll_ctl(mEpoll, EPOLL_CTL_MOD, source->mFd, &none);
        source->mParked = true;
        continue;
      }
      source->mInFlight = true;
    }
    struct After_t {
      RunLoop_t& loop;
      RunLoopFdSource_t& source;
      ~After_t() {
        std::lock_guard<std::mutex> lock(loop.mImpl->mutex);
        source.mInFlight = false;
        if (source.mParked && source.mValid.load()) {
          epoll_event event{};
          event.events = source.mEvents;
          event.data.u64 = source.mId;
          epoll_ctl(loop.mEpoll, EPOLL_CTL_MOD, source.mFd, &event);
          source.mParked = false;
        }
      }
    } after{*this, *source};
    handled = true;
    if (source->mHandler) source->mHandler(events[i].events);
  }
  return handled;
}

// A run whose deadline has come makes one pass: it fires the due timers, runs the posted
// functions and signalled sources, takes the ready descriptors from a wait of no time and
// fires the timers due by then. When the loop holds nothing posted, no source, no
// descriptor of its own to watch, no timer due now and no wake-up left in its descriptor,
// and Stop() was not called, that pass handles nothing and ends TimedOut; this tells so
// from the atomic notes alone. Whatever another thread did before this call (a post, a
// signal, a stop, a timer added, a descriptor watched) was noted before that thread's
// call returned, so it is seen here and the whole pass runs, as it would have: nothing
// posted before the call is taken up at a later call than without this test. A posting
// that overlaps the call may fall on either side of it, as it may in the pass itself.
// Conservative on every count (modes not looked at, any wake-up not yet drained, any
// source or descriptor registered): the pass runs whenever it might do something.
bool RunLoop_t::NothingToDo(RunLoopTime_t now) const {
  const Impl_t& impl = *mImpl;
  return !mStop.load() && impl.postedCount.load() == 0 && impl.sourceCount.load() == 0 && impl.fdCount.load() == 0 &&
         impl.firstTimer.load() > now.time_since_epoch().count() && impl.wakes.load() == impl.drained.load();
}

RunLoop_t::Result_t RunLoop_t::RunOnce(const RunLoopMode_t& mode, RunLoopTime_t deadline) {
  const auto now = RunLoopClock_t::now();
  if (deadline <= now && NothingToDo(now)) return Result_t::TimedOut;
  return Run(mode, deadline, false);
}

RunLoop_t::Result_t RunLoop_t::Run(const RunLoopMode_t& mode, RunLoopTime_t deadline, bool returnAfterTimers) {
  ++mDepth;
  struct Leave_t {
    RunLoop_t& loop;
    ~Leave_t() {
      --loop.mDepth;
      // The run that resumes may be in another mode: give every parked source back to
      // the wait (a host watching WaitFd() then sees it again).
      loop.Rearm(RunLoopMode_t());
    }
  } leave{*this};

  if (mStop.exchange(false)) return Result_t::Stopped;
  for (;;) {
    const bool fired = FireTimers(mode);
    if (fired && returnAfterTimers) return Result_t::HandledSource;
    bool handled = RunPosted(mode);
    handled = RunSignalled(mode) || handled;
    if (mStop.exchange(false)) return Result_t::Stopped;

    int timeoutMs = 0;
    const auto now = RunLoopClock_t::now();
    if (!handled && now < deadline) {
      RunLoopTime_t until = deadline;
      RunLoopTime_t timerTime;
      if (NextTimerTime(mode, timerTime) && timerTime < until) until = timerTime;
      if (until == RunLoopTime_t::max()) {
        timeoutMs = -1;
      } else if (until <= now) {
        timeoutMs = 0;
      } else {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        timeoutMs = wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
      }
    }
    handled = WaitAndDispatch(mode, timeoutMs) || handled;
    if (mStop.exchange(false)) return Result_t::Stopped;
    if (handled) return Result_t::HandledSource;
    if (RunLoopClock_t::now() >= deadline) {
      FireTimers(mode);
      return Result_t::TimedOut;
    }
  }
}

void RunLoop_t::RunUntil(RunLoopTime_t deadline, const RunLoopMode_t& mode) {
  while (RunLoopClock_t::now() < deadline) {
    if (RunOnce(mode, deadline) == Result_t::Stopped) return;
  }
}

bool RunLoop_t::RunUntil(const std::function<bool()>& done, RunLoopTime_t deadline, const RunLoopMode_t& mode) {
  while (!done()) {
    if (RunLoopClock_t::now() >= deadline) return done();
    if (Run(mode, deadline, true) == Result_t::Stopped) return done();
  }
  return true;
}

}  // namespace fnd
