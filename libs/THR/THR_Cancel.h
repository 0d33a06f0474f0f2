// Cancel tests handed to long operations, and the cancellable pause.
#pragma once

#include <atomic>
#include <vector>

#include "GLO_AutoPtr.h"
#include "WIN_Duration.h"

namespace thr {

class Object_t;

// The abstract cancel test. Wait answers 1 when the time ran out and 0 when the test
// was cancelled meanwhile.
class CancelRequested_t {
 public:
  virtual ~CancelRequested_t();
  virtual void Clear() = 0;
  virtual glo::AutoPtr<CancelRequested_t> Clone() = 0;
  virtual glo::AutoPtr<CancelRequested_t> Clone() const = 0;
  virtual void Set() = 0;
  virtual int Wait(win::Duration_t milliseconds) const = 0;
  virtual int Wait(const std::vector<int>& handles, win::Duration_t milliseconds) const = 0;
  virtual bool operator()() const = 0;
};

// The cancel test of the system. Without an object it is a plain flag, set on the
// controlling thread and tested on the working one (the latch is atomic). With a
// thread-bound object it also asks the object, which handles that thread's waiting
// messages; it is then tested only on the object's thread.
class CancelRequestedFunctor_t : public CancelRequested_t {
 public:
  explicit CancelRequestedFunctor_t(const Object_t* object = nullptr);
  CancelRequestedFunctor_t(const CancelRequestedFunctor_t& other);
  CancelRequestedFunctor_t& operator=(const CancelRequestedFunctor_t& other);

  void Clear() override;
  void Set() override;
  // With an object: a clone that forwards to this test (Clone itself is then a broken
  // precondition on the clone; the const form forwards only the tests and waits).
  // Without: a new test with no object, not set.
  glo::AutoPtr<CancelRequested_t> Clone() override;
  glo::AutoPtr<CancelRequested_t> Clone() const override;
  // Waits the milliseconds, or less when the test fires meanwhile (checked every few
  // milliseconds): 1 when the time ran out, 0 when cancelled.
  int Wait(win::Duration_t milliseconds) const override;
  // The handles are ignored; waits as above.
  int Wait(const std::vector<int>& handles, win::Duration_t milliseconds) const override;
  // Without an object: the latch. With one: while the latch is clear the object is
  // asked (Object_t::CancelRequested) and the answer kept; once true it stays true
  // until Clear().
  bool operator()() const override;

 private:
  const Object_t* mObject;
  mutable std::atomic<bool> mLatch{false};
};

// Pauses the milliseconds; throws glo::Terminate_t when the cancel test fires before.
void Delay(unsigned int milliseconds, const CancelRequested_t& cancel);

}  // namespace thr
