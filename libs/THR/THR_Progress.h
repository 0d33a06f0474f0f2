// Progress records: completed and total counts, and the phased form that restarts the
// counts at every phase. Every operation takes the record's (re-entrant) lock for its
// whole run, Update() included, so an Update() override must not wait for another
// thread that takes the same lock.
#pragma once

#include <cstdint>
#include <string>

#include "WIN_Duration.h"
#include "WIN_Event.h"
#include "WIN_Lock.h"
#include "WIN_Timer.h"

namespace thr {

// The numbered phases of device transfers, used as plain numbers.
enum TransferPhase_t : int32_t {};

class Progress_t {
 public:
  Progress_t() = default;
  virtual ~Progress_t();
  Progress_t(const Progress_t&) = delete;
  Progress_t& operator=(const Progress_t&) = delete;

  // completed = min(n, total), then Update().
  virtual void Completed(unsigned int n);
  // total = max(n, completed), then Update().
  virtual void Total(unsigned int n);
  // completed = min(completed + n, total), then Update().
  virtual void Increment(unsigned int n);
  // Called after every change, under the lock; nothing here.
  virtual void Update() const;
  // As Completed(n), calling Update() only when `report` is true.
  void Completed(unsigned int n, bool report);

  virtual unsigned int Completed() const;
  virtual unsigned int Total() const;
  // Whole percent, truncated; 0 when the total is 0.
  virtual unsigned int PercentComplete() const;
  // completed × 100 ÷ total; 0 when the total is 0.
  virtual double ExactPercentComplete() const;

 protected:
  win::CriticalSection_t& Lock() const { return mLock; }
  void SetCompleted(unsigned int n);
  void SetTotal(unsigned int n);

 private:
  mutable win::CriticalSection_t mLock;
  uint32_t mCompleted = 0;
  uint32_t mTotal = 0;
};

namespace detail {
// The text of the remaining time of a phase that has run `elapsedMs` and is `percent`
// done: (e ÷ (p ÷ 100) − e) ÷ 1000 seconds cut to whole seconds, or 7200 seconds at
// 0 percent, as a duration text.
std::wstring PhaseRemainingTimeText(win::Duration_t elapsedMs, double percent);
}  // namespace detail

template <class P>
class PhasedProgressBase_t : public Progress_t {
 public:
  explicit PhasedProgressBase_t(unsigned int total = 0, const P& phase = P(), unsigned int completed = 0)
      : mPhase(phase) {
    SetTotal(total);
    SetCompleted(completed < total ? completed : total);
  }

  using Progress_t::Completed;
  using Progress_t::Total;

  // Under the lock: completed = 0, Total(total), restart the phase timer, signal the
  // phase-change event, store the phase, Update().
  virtual void Phase(const P& phase, unsigned int total) {
    win::SmartCriticalSection_t guard(&Lock());
    SetCompleted(0);
    Total(total);
    mPhaseTimer.Start();
    mPhaseChange.Set();
    mPhase = phase;
    Update();
  }
  virtual P Phase() const {
    win::SmartCriticalSection_t guard(&Lock());
    return mPhase;
  }
  // The duration text of the time the phase still needs, judged from its progress so far.
  virtual std::wstring PhaseRemainingTime() const {
    win::SmartCriticalSection_t guard(&Lock());
    return detail::PhaseRemainingTimeText(mPhaseTimer.ElapsedTime(), ExactPercentComplete());
  }
  // Milliseconds since the phase began.
  virtual win::Duration_t PhaseElapsedTime() const {
    win::SmartCriticalSection_t guard(&Lock());
    return mPhaseTimer.ElapsedTime();
  }
  // Set at every phase change (manual reset); a wait on it takes and clears it.
  win::Event_t& PhaseChangeEvent() { return mPhaseChange; }

 private:
  win::Event_t mPhaseChange;
  P mPhase;
  win::Timer_t mPhaseTimer;
};

template <class P>
class PhasedProgress_t : public PhasedProgressBase_t<P> {
 public:
  explicit PhasedProgress_t(unsigned int total = 0, const P& phase = P(), unsigned int completed = 0)
      : PhasedProgressBase_t<P>(total, phase, completed) {}

  using PhasedProgressBase_t<P>::Phase;
  // The phase given as a number.
  virtual void Phase(int phase, unsigned int total) { this->Phase(static_cast<P>(phase), total); }
};

}  // namespace thr
