// Progress reported across threads: a worker reports through a proxy, the owner's
// reporter (on the thread that shows the progress) sees the reports in the order they
// were sent, whenever its thread handles messages.
#pragma once

#include <string>

#include "BASE_Exception.h"
#include "GLO_SmartPtr.h"
#include "THR_Object.h"
#include "THR_Progress.h"

namespace thr {

class ProgressReporterIntf_t : public Interface_t {
 public:
  // The function identifiers: the methods sorted by name, from 4.
  static constexpr Function_t kCompleted = 4;
  static constexpr Function_t kFailure = 5;
  static constexpr Function_t kGetCompleted = 6;
  static constexpr Function_t kGetTotal = 7;
  static constexpr Function_t kIncrement = 8;
  static constexpr Function_t kPhase = 9;
  static constexpr Function_t kSuccess = 10;
  static constexpr Function_t kTotal = 11;

  virtual void Increment(const unsigned int& n) = 0;
  virtual void Phase(const unsigned char& phase, const unsigned int& total) = 0;
  virtual void Total(const unsigned int& n) = 0;
  virtual unsigned int GetTotal() const = 0;
  virtual void Completed(const unsigned int& n) = 0;
  virtual unsigned int GetCompleted() const = 0;
  virtual void Success() = 0;
  virtual void Failure() = 0;
};

// The reporter on the thread that shows the progress. The reports do nothing here;
// subclasses override the ones they show and answer GetTotal and GetCompleted.
class ProgressReporter_t : public ProgressReporterIntf_t, public Object_t {
 public:
  // Files the reporter's dispatcher, so the reporter can be pushed to a worker.
  ProgressReporter_t();

  void Cancel() override;
  void Push(Stack_t& stack) const override;
  // A reporter is never popped (workers pop a proxy): a broken precondition.
  void Pop(Stack_t& stack) override;

  void Increment(const unsigned int& n) override;
  void Phase(const unsigned char& phase, const unsigned int& total) override;
  void Total(const unsigned int& n) override;
  void Completed(const unsigned int& n) override;
  void Success() override;
  void Failure() override;
};

class ProgressReporterRef_t : public LocalReference_t {
 public:
  explicit ProgressReporterRef_t(ProgressReporter_t& reporter);
  const ObjectId_t& ObjectId() const override;
  void Call(const Function_t& function, Stack_t& stack) override;
  std::string Name() const override;

 private:
  ProgressReporter_t& mReporter;
};

// The worker's side: every report is an asynchronous message, GetTotal and
// GetCompleted wait for the owner's answer.
class ProgressReporterProxy_t : public ProgressReporterIntf_t, public Proxy_t {
 public:
  void Cancel() override;
  void Push(Stack_t& stack) const override;
  void Pop(Stack_t& stack) override;

  void Increment(const unsigned int& n) override;
  void Phase(const unsigned char& phase, const unsigned int& total) override;
  void Total(const unsigned int& n) override;
  unsigned int GetTotal() const override;
  void Completed(const unsigned int& n) override;
  unsigned int GetCompleted() const override;
  void Success() override;
  void Failure() override;
};

// Reports nothing and answers 0.
class DummyProgressReporter_t : public ProgressReporter_t {
 public:
  void Cancel() override;
  void Increment(const unsigned int& n) override;
  void Phase(const unsigned char& phase, const unsigned int& total) override;
  void Total(const unsigned int& n) override;
  unsigned int GetTotal() const override;
  void Completed(const unsigned int& n) override;
  unsigned int GetCompleted() const override;
  void Success() override;
  void Failure() override;
};

// Lets code that reports into a phased progress record report to a reporter on another
// thread. The counts are the reporter's; the adapter's own counters are not used, and
// asking for its percentages, phase or phase times is a broken precondition.
template <class P>
class ProgressReporterAdapterProxy_t : public PhasedProgress_t<P> {
 public:
  explicit ProgressReporterAdapterProxy_t(const glo::SmartPtr_t<ProgressReporterIntf_t>& reporter)
      : mReporter(reporter) {}

  void Completed(unsigned int n) override { mReporter->Completed(n); }
  void Total(unsigned int n) override { mReporter->Total(n); }
  void Increment(unsigned int n) override { mReporter->Increment(n); }
  // The phase goes as its low byte.
  void Phase(const P& phase, unsigned int total) override {
    mReporter->Phase(static_cast<unsigned char>(phase), total);
  }
  void Phase(int phase, unsigned int total) override { mReporter->Phase(static_cast<unsigned char>(phase), total); }

  unsigned int Total() const override { return mReporter->GetTotal(); }
  unsigned int Completed() const override { return mReporter->GetCompleted(); }
  unsigned int PercentComplete() const override {
    BASE_ASSERT(false);
    return 0;
  }
  double ExactPercentComplete() const override {
    BASE_ASSERT(false);
    return 0.0;
  }
  P Phase() const override {
    BASE_ASSERT(false);
    return P();
  }
  std::wstring PhaseRemainingTime() const override {
    BASE_ASSERT(false);
    return std::wstring();
  }
  win::Duration_t PhaseElapsedTime() const override {
    BASE_ASSERT(false);
    return 0;
  }

  const glo::SmartPtr_t<ProgressReporterIntf_t>& Reporter() const { return mReporter; }

 private:
  glo::SmartPtr_t<ProgressReporterIntf_t> mReporter;
};

}  // namespace thr
