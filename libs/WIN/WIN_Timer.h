// A stopwatch that measures elapsed milliseconds, and a callback timer that calls a
// handler on the main run loop after a delay, once or repeatedly.
#pragma once

#include "WIN_Duration.h"

class WINNativeTimer_t;

namespace win {

// Measures elapsed time on the monotonic clock. A new stopwatch is already running.
// Belongs to one thread; it has no lock.
class Timer_t {
 public:
  Timer_t();

  // Start = now, running.
  void Start();
  // Not running, stop = now.
  void Stop();
  // Only when stopped: carries on measuring from the elapsed time it had.
  void Continue();
  // Milliseconds from start to now (running) or to the stop (stopped), truncated.
  Duration_t ElapsedTime() const;
  bool IsRunning() const { return mRunning; }

 private:
  double mStart;  // seconds
  double mStop;   // seconds
  bool mRunning;
};

// The receiver of a callback timer's time-outs.
class TimerEventIntf_t {
 public:
  virtual ~TimerEventIntf_t() = default;
  virtual void HandleTimeout() = 0;
};

class CallbackTimerIntf_t {
 public:
  virtual ~CallbackTimerIntf_t() = default;
  virtual void SetHandler(TimerEventIntf_t* handler) = 0;
  virtual void OneShot(Duration_t duration) = 0;
  virtual void Start(Duration_t duration) = 0;
  virtual void Stop() = 0;
  virtual void Duration(Duration_t duration) = 0;
};

// Calls its handler's HandleTimeout on the main thread, from the main run loop, in
// whichever thread the timer was started. Idle after construction; OneShot arms it
// once; Start (and a period change while running) makes it repeat until Stop. After
// destruction no handler call follows (destroy it on the main thread, or while it is
// stopped: a call that is already running on the main thread is not waited for).
class CallbackTimer_t : public CallbackTimerIntf_t {
 public:
  CallbackTimer_t();
  ~CallbackTimer_t() override;
  CallbackTimer_t(const CallbackTimer_t&) = delete;
  CallbackTimer_t& operator=(const CallbackTimer_t&) = delete;

  // The handler is not owned.
  void SetHandler(TimerEventIntf_t* handler) override;
  // Stops a running timer, then fires once after `duration` ms; the period is kept.
  void OneShot(Duration_t duration) override;
  // Stops a running timer, stores `duration` as the period and repeats with it.
  void Start(Duration_t duration) override;
  void Stop() override;
  // Only while running and when `duration` differs from the period: restarts the
  // repetition with the new period. On an idle timer it does nothing.
  void Duration(Duration_t duration) override;

  // The current period (100 ms at construction) and whether a timer is scheduled.
  Duration_t Period() const { return mPeriod; }
  bool IsRunning() const;

  // Called by the native timer when it fires.
  void TimerElapsed();

 private:
  WINNativeTimer_t* mNativeTimer;
  Duration_t mPeriod = 100;
  TimerEventIntf_t* mHandler = nullptr;
};

}  // namespace win
