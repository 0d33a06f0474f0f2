#include "THR_Progress.h"

#include <cmath>

#include "GLO_Time.h"

namespace thr {

Progress_t::~Progress_t() = default;

void Progress_t::SetCompleted(unsigned int n) { mCompleted = n; }
void Progress_t::SetTotal(unsigned int n) { mTotal = n; }

void Progress_t::Completed(unsigned int n) { Completed(n, true); }

void Progress_t::Completed(unsigned int n, bool report) {
  win::SmartCriticalSection_t guard(&mLock);
  mCompleted = n < mTotal ? n : mTotal;
  if (report) Update();
}

void Progress_t::Total(unsigned int n) {
  win::SmartCriticalSection_t guard(&mLock);
  mTotal = n > mCompleted ? n : mCompleted;
  Update();
}

void Progress_t::Increment(unsigned int n) {
  win::SmartCriticalSection_t guard(&mLock);
  const uint64_t sum = static_cast<uint64_t>(mCompleted) + n;
  mCompleted = sum < mTotal ? static_cast<uint32_t>(sum) : mTotal;
  Update();
}

void Progress_t::Update() const {}

unsigned int Progress_t::Completed() const {
  win::SmartCriticalSection_t guard(&mLock);
  return mCompleted;
}

unsigned int Progress_t::Total() const {
  win::SmartCriticalSection_t guard(&mLock);
  return mTotal;
}

unsigned int Progress_t::PercentComplete() const {
  win::SmartCriticalSection_t guard(&mLock);
  if (mTotal == 0) return 0;
  return static_cast<unsigned int>(static_cast<uint64_t>(mCompleted) * 100 / mTotal);
}

double Progress_t::ExactPercentComplete() const {
  win::SmartCriticalSection_t guard(&mLock);
  if (mTotal == 0) return 0.0;
  return static_cast<double>(mCompleted) * 100.0 / static_cast<double>(mTotal);
}

namespace detail {

std::wstring PhaseRemainingTimeText(win::Duration_t elapsedMs, double percent) {
  double seconds = 7200.0;
  if (percent != 0.0) {
    const double e = static_cast<double>(elapsedMs);
    seconds = std::trunc((e / (percent / 100.0) - e) / 1000.0);
  }
  return glo::TimeSpan_t(seconds).Duration(true);
}

}  // namespace detail

}  // namespace thr
