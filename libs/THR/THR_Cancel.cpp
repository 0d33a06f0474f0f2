/*
 * Lets long operations notice a cancel request while they work or pause. The functor remembers a
 * request in an atomic latch, and with an object attached it asks that object until the first yes.
 * Clones of an attached functor only hold a reference to it and pass calls on, so it must outlive
 * them; a functor without an object yields independent clones. Waiting is done by polling the test
 * in short slices, and Delay turns the outcome into a normal return or an exception.
 */
#include "THR_Cancel.h"

#include <chrono>
#include <thread>

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "THR_Object.h"

namespace thr {

namespace {

// How often a wait looks at its cancel test.
constexpr std::chrono::milliseconds kWaitSlice(5);

// Forwards everything but cloning to the functor it came from.
class WritableClone_t : public CancelRequested_t {
 public:
  explicit WritableClone_t(CancelRequestedFunctor_t& origin) : mOrigin(origin) {}
  void Clear() override { mOrigin.Clear(); }
  glo::AutoPtr<CancelRequested_t> Clone() override { ::base::except::Assert_t(__FILE__, __LINE__); }
  glo::AutoPtr<CancelRequested_t> Clone() const override { ::base::except::Assert_t(__FILE__, __LINE__); }
  void Set() override { mOrigin.Set(); }
  int Wait(win::Duration_t milliseconds) const override { return mOrigin.Wait(milliseconds); }
  int Wait(const std::vector<int>& handles, win::Duration_t milliseconds) const override {
    return mOrigin.Wait(handles, milliseconds);
  }
  bool operator()() const override { return mOrigin(); }

 private:
  CancelRequestedFunctor_t& mOrigin;
};

// Forwards only the tests and waits.
class ReadOnlyClone_t : public CancelRequested_t {
 public:
  // Read-only for the caller, yet testing through it can still set the origin's latch, which is
  // mutable.
  explicit ReadOnlyClone_t(const CancelRequestedFunctor_t& origin) : mOrigin(origin) {}
  void Clear() override { ::base::except::Assert_t(__FILE__, __LINE__); }
  glo::AutoPtr<CancelRequested_t> Clone() override { ::base::except::Assert_t(__FILE__, __LINE__); }
  glo::AutoPtr<CancelRequested_t> Clone() const override { ::base::except::Assert_t(__FILE__, __LINE__); }
  void Set() override { ::base::except::Assert_t(__FILE__, __LINE__); }
  int Wait(win::Duration_t milliseconds) const override { return mOrigin.Wait(milliseconds); }
  int Wait(const std::vector<int>& handles, win::Duration_t milliseconds) const override {
    return mOrigin.Wait(handles, milliseconds);
  }
  bool operator()() const override { return mOrigin(); }

 private:
  const CancelRequestedFunctor_t& mOrigin;
};

}  // namespace

CancelRequested_t::~CancelRequested_t() = default;

CancelRequestedFunctor_t::CancelRequestedFunctor_t(const Object_t* object) : mObject(object) {}

// An atomic cannot be copied, so its value is loaded. The copy asks the same object but has its
// own latch from then on.
CancelRequestedFunctor_t::CancelRequestedFunctor_t(const CancelRequestedFunctor_t& other)
    : CancelRequested_t(), mObject(other.mObject), mLatch(other.mLatch.load()) {}

CancelRequestedFunctor_t& CancelRequestedFunctor_t::operator=(const CancelRequestedFunctor_t& other) {
  mObject = other.mObject;
  mLatch.store(other.mLatch.load());
  return *this;
}

// With an object attached, the next test asks it again, so the latch can be set again at once.
void CancelRequestedFunctor_t::Clear() { mLatch.store(false); }
void CancelRequestedFunctor_t::Set() { mLatch.store(true); }

glo::AutoPtr<CancelRequested_t> CancelRequestedFunctor_t::Clone() {
  if (mObject) return glo::AutoPtr<CancelRequested_t>(new WritableClone_t(*this));
  return glo::AutoPtr<CancelRequested_t>(new CancelRequestedFunctor_t(nullptr));
}

glo::AutoPtr<CancelRequested_t> CancelRequestedFunctor_t::Clone() const {
  if (mObject) return glo::AutoPtr<CancelRequested_t>(new ReadOnlyClone_t(*this));
  return glo::AutoPtr<CancelRequested_t>(new CancelRequestedFunctor_t(nullptr));
}

// The test comes before the deadline check, so a wait of 0 still tests once and a request seen at
// the deadline wins. The last sleep is cut to the time left: 12 ms are slept as about 5, 5 and 2.
// The steady clock keeps changes of the system time out of it.
int CancelRequestedFunctor_t::Wait(win::Duration_t milliseconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if ((*this)()) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return 1;
    const auto left = deadline - now;
    std::this_thread::sleep_for(left < kWaitSlice ? left : std::chrono::steady_clock::duration(kWaitSlice));
  }
}

int CancelRequestedFunctor_t::Wait(const std::vector<int>&, win::Duration_t milliseconds) const {
  return Wait(milliseconds);
}

bool CancelRequestedFunctor_t::operator()() const {
  if (mObject && !mLatch.load()) {
    const bool requested = mObject->CancelRequested();
    // Only true is ever stored here; storing a false answer could wipe out a Set() made by another
    // thread while the object was being asked.
    if (requested) mLatch.store(true);
  }
  return mLatch.load();
}

void Delay(unsigned int milliseconds, const CancelRequested_t& cancel) {
  const int answer = cancel.Wait(milliseconds);
  if (answer == 1) return;
  if (answer == 0) BASE_THROW(glo::Terminate_t);
  ::base::except::Assert_t(__FILE__, __LINE__);
}

}  // namespace thr
