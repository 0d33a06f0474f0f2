#include "WIN_Timer.h"

#include <time.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "FND_RunLoop.h"

namespace {

double NowSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// The platform timer behind a callback timer: at most one timer scheduled on the main
// run loop in the common modes. Its lock only guards the scheduled timer against a start
// on another thread; it is never held while the owner's handler runs.
class WINNativeTimer_t {
 public:
  explicit WINNativeTimer_t(win::CallbackTimer_t* callbackTimer) : mCallbackTimer(callbackTimer) {}
  ~WINNativeTimer_t() { stopTimer(); }

  void startTimerWithTimeInterval(win::Duration_t milliseconds, bool repeats) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mTimer) mTimer->Invalidate();
    const uint64_t generation = ++mGeneration;
    mTimer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(milliseconds), repeats,
                                             [this, generation] { runCallback(generation); },
                                             fnd::kCommonRunLoopModes);
  }

  bool isTimerRunning() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mTimer && mTimer->IsValid();
  }

  void stopTimer() {
    std::shared_ptr<fnd::RunLoopTimer_t> timer;
    {
      std::lock_guard<std::mutex> lock(mLock);
      timer = std::move(mTimer);
      ++mGeneration;
    }
    if (timer) timer->Invalidate();
  }

  // A call of a timer that has since been replaced or stopped is dropped.
  void runCallback(uint64_t generation) {
    {
      std::lock_guard<std::mutex> lock(mLock);
      if (generation != mGeneration || !mTimer || !mTimer->IsValid()) return;
    }
    mCallbackTimer->TimerElapsed();
  }

 private:
  win::CallbackTimer_t* mCallbackTimer;
  mutable std::mutex mLock;
  std::shared_ptr<fnd::RunLoopTimer_t> mTimer;
  uint64_t mGeneration = 0;
};

namespace win {

// ---- Stopwatch ----

Timer_t::Timer_t() : mStart(NowSeconds()), mStop(mStart), mRunning(true) {}

void Timer_t::Start() {
  mStart = NowSeconds();
  mRunning = true;
}

void Timer_t::Stop() {
  mRunning = false;
  mStop = NowSeconds();
}

void Timer_t::Continue() {
  if (mRunning) return;
  mStart = NowSeconds() - static_cast<double>(ElapsedTime()) / 1000.0;
  mRunning = true;
}

Duration_t Timer_t::ElapsedTime() const {
  const double end = mRunning ? NowSeconds() : mStop;
  const double milliseconds = (end - mStart) * 1000.0;
  return milliseconds <= 0 ? 0 : static_cast<Duration_t>(milliseconds);
}

// ---- Callback timer ----

CallbackTimer_t::CallbackTimer_t() : mNativeTimer(new WINNativeTimer_t(this)) {}

CallbackTimer_t::~CallbackTimer_t() {
  mNativeTimer->stopTimer();
  delete mNativeTimer;
}

void CallbackTimer_t::SetHandler(TimerEventIntf_t* handler) { mHandler = handler; }

bool CallbackTimer_t::IsRunning() const { return mNativeTimer->isTimerRunning(); }

void CallbackTimer_t::OneShot(Duration_t duration) {
  if (mNativeTimer->isTimerRunning()) Stop();
  mNativeTimer->startTimerWithTimeInterval(duration, false);
}

void CallbackTimer_t::Start(Duration_t duration) {
  if (mNativeTimer->isTimerRunning()) Stop();
  mPeriod = duration;
  mNativeTimer->startTimerWithTimeInterval(duration, true);
}

void CallbackTimer_t::Stop() { mNativeTimer->stopTimer(); }

void CallbackTimer_t::Duration(Duration_t duration) {
  if (!mNativeTimer->isTimerRunning() || duration == mPeriod) return;
  Stop();
  mPeriod = duration;
  mNativeTimer->startTimerWithTimeInterval(duration, true);
}

void CallbackTimer_t::TimerElapsed() {
  if (mNativeTimer->isTimerRunning() && mHandler) mHandler->HandleTimeout();
}

}  // namespace win
