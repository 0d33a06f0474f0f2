// The whole worker pattern over message ports: a worker thread is started with its
// owner's address, registers itself with the owner synchronously, reports progress to
// a reporter on the owner's thread, is cancelled, and ends when its owner drops it; the
// end of a started thread, which comes after the thread's own objects are gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GLO_Exception.h"
#include "THR_MessagePort.h"
#include "THR_Object.h"
#include "THR_ProgressReporter.h"
#include "THR_Thread.h"
#include "ThrTestSupport.h"

namespace thr_workertest {

using namespace std::chrono_literals;
using thr::test::PumpUntil;

std::atomic<bool> gWorkerSawTerminate{false};
std::atomic<unsigned int> gWorkerSawTotal{0};
std::atomic<bool> gWorkerEntryReturned{false};

// ---- The worker's interface --------------------------------------------------------------

class WorkerIntf_t : public thr::Interface_t {
 public:
  static constexpr thr::Function_t kRun = 4;
  // Reports `steps` steps of phase 2 to the reporter, one every few milliseconds.
  virtual void Run(const glo::SmartPtr_t<thr::ProgressReporterIntf_t>& reporter, unsigned int steps) = 0;
};

class Worker_t : public WorkerIntf_t, public thr::Object_t {
 public:
  Worker_t();
  void Cancel() override { RequestCancel(); }
  void Push(thr::Stack_t& stack) const override { PushOnStack(stack); }
  void Pop(thr::Stack_t&) override { BASE_ASSERT(false); }
  void Run(const glo::SmartPtr_t<thr::ProgressReporterIntf_t>& reporter, unsigned int steps) override {
    thr::ProgressReporterAdapterProxy_t<thr::TransferPhase_t> progress(reporter);
    try {
      progress.Phase(2, steps);
      gWorkerSawTotal.store(progress.Total());  // a synchronous call back to the owner
      for (unsigned int i = 1; i <= steps; ++i) {
        thr::Delay(10, CancelTest());
        progress.Completed(i);
      }
      reporter->Success();
    } catch (const glo::Terminate_t&) {
      gWorkerSawTerminate.store(true);
      reporter->Failure();
    }
  }
};

class WorkerRef_t : public thr::LocalReference_t {
 public:
  explicit WorkerRef_t(Worker_t& worker) : LocalReference_t(worker), mWorker(worker) {}
  const thr::ObjectId_t& ObjectId() const override { return mWorker.Id(); }
  std::string Name() const override { return "WorkerRef_t"; }
  void Call(const thr::Function_t& function, thr::Stack_t& stack) override {
    if (function != WorkerIntf_t::kRun) BASE_THROW(thr::Exception_t, L"");
    unsigned int steps = 0;
    glo::SmartPtr_t<thr::ProgressReporterIntf_t> reporter(new thr::ProgressReporterProxy_t);
    stack >> steps >> reporter;
    if (!stack.empty()) BASE_THROW(thr::Exception_t, L"");
    mWorker.Run(reporter, steps);
  }

 private:
  Worker_t& mWorker;
};

Worker_t::Worker_t() { AddReference(glo::AutoPtr<thr::LocalReference_t>(new WorkerRef_t(*this))); }

class WorkerProxy_t : public WorkerIntf_t, public thr::Proxy_t {
 public:
  void Cancel() override { RequestCancel(); }
  void Push(thr::Stack_t& stack) const override { PushOnStack(stack); }
  void Pop(thr::Stack_t& stack) override { PopOffStack(stack); }
  void Run(const glo::SmartPtr_t<thr::ProgressReporterIntf_t>& reporter, unsigned int steps) override {
    thr::Stack_t stack;
    stack << reporter << steps;
    CallAsync(kRun, stack);
  }
};

// ---- The owner's interface ---------------------------------------------------------------

class OwnerIntf_t : public thr::Interface_t {
 public:
  static constexpr thr::Function_t kRegisterTestWorker = 4;
  virtual void RegisterTestWorker(const glo::SmartPtr_t<WorkerIntf_t>& worker) = 0;
};

class Owner_t : public OwnerIntf_t, public thr::Object_t {
 public:
  Owner_t();
  void Cancel() override { RequestCancel(); }
  void Push(thr::Stack_t& stack) const override { PushOnStack(stack); }
  void Pop(thr::Stack_t&) override { BASE_ASSERT(false); }
  void RegisterTestWorker(const glo::SmartPtr_t<WorkerIntf_t>& worker) override { mWorker = worker; }
  glo::SmartPtr_t<WorkerIntf_t> mWorker;
};

class OwnerRef_t : public thr::LocalReference_t {
 public:
  explicit OwnerRef_t(Owner_t& owner) : LocalReference_t(owner), mOwner(owner) {}
  const thr::ObjectId_t& ObjectId() const override { return mOwner.Id(); }
  std::string Name() const override { return "OwnerRef_t"; }
  void Call(const thr::Function_t& function, thr::Stack_t& stack) override {
    if (function != OwnerIntf_t::kRegisterTestWorker) BASE_THROW(thr::Exception_t, L"");
    glo::SmartPtr_t<WorkerIntf_t> worker(new WorkerProxy_t);
    stack >> worker;
    if (!stack.empty()) BASE_THROW(thr::Exception_t, L"");
    mOwner.RegisterTestWorker(worker);
  }

 private:
  Owner_t& mOwner;
};

Owner_t::Owner_t() { AddReference(glo::AutoPtr<thr::LocalReference_t>(new OwnerRef_t(*this))); }

class OwnerProxy_t : public OwnerIntf_t, public thr::Proxy_t {
 public:
  void Cancel() override { RequestCancel(); }
  void Push(thr::Stack_t& stack) const override { PushOnStack(stack); }
  void Pop(thr::Stack_t& stack) override { PopOffStack(stack); }
  void RegisterTestWorker(const glo::SmartPtr_t<WorkerIntf_t>& worker) override {
    thr::Stack_t stack;
    stack << worker;
    CallSync(kRegisterTestWorker, stack);
    BASE_ASSERT(stack.empty());
  }
};

// The worker thread's entry: bind the owner, make and register the worker, serve it
// until the owner lets go, then leave.
void WorkerEntry(thr::Stack_t& stack) {
  glo::SmartPtr_t<OwnerIntf_t> owner(new OwnerProxy_t);
  stack >> *owner;
  {
    glo::SmartPtr_t<Worker_t> worker(new Worker_t);
    owner->RegisterTestWorker(glo::SmartPtr_t<WorkerIntf_t>(worker.Get()));
    worker->RunLoop();
  }
  owner.Set(nullptr);
  gWorkerEntryReturned.store(true);
}

// ---- The owner's progress display --------------------------------------------------------

class RecordingReporter_t : public thr::ProgressReporter_t {
 public:
  void Phase(const unsigned char& phase, const unsigned int& total) override {
    events.push_back(L"phase " + std::to_wstring(phase) + L" of " + std::to_wstring(total));
  }
  void Completed(const unsigned int& n) override { completed.push_back(n); }
  void Success() override { events.push_back(L"success"); }
  void Failure() override { events.push_back(L"failure"); }
  unsigned int GetTotal() const override { return 77; }
  unsigned int GetCompleted() const override { return completed.empty() ? 0 : completed.back(); }

  std::vector<std::wstring> events;
  std::vector<unsigned int> completed;
};

TEST(ThrWorker, StartRegisterReportCancelAndEnd) {
  thr::test::Watchdog_t watchdog;
  gWorkerSawTerminate.store(false);
  gWorkerEntryReturned.store(false);
  glo::SmartPtr_t<Owner_t> owner(new Owner_t);
  glo::SmartPtr_t<RecordingReporter_t> reporter(new RecordingReporter_t);

  thr::Stack_t arguments;
  arguments << *owner;
  thr::ThreadEnd_t const end = thr::StartThread(WorkerEntry, arguments);

  // The worker registered itself synchronously; the owner holds a proxy of it and the
  // worker's proxy of the owner holds the owner.
  ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(owner->mWorker); }));
  ASSERT_TRUE(PumpUntil([&] { return owner->ReferenceCount() == 1; }));
  const std::wstring workerPort =
      dynamic_cast<WorkerProxy_t&>(*owner->mWorker).Reference().RemotePort().Name();
  EXPECT_TRUE(thr::MessagePort_t::IsRegistered(workerPort));

  owner->mWorker->Run(glo::SmartPtr_t<thr::ProgressReporterIntf_t>(reporter.Get()), 100000);
  ASSERT_TRUE(PumpUntil([&] { return reporter->completed.size() >= 5; }));
  EXPECT_EQ(reporter->ReferenceCount(), 1u);
  owner->mWorker->Cancel();
  ASSERT_TRUE(PumpUntil([&] { return !reporter->events.empty() && reporter->events.back() == L"failure"; }));

  // Progress came in order: the phase, then 1, 2, 3, ... without gaps.
  ASSERT_EQ(reporter->events.size(), 2u);
  EXPECT_EQ(reporter->events[0], L"phase 2 of 100000");
  for (size_t i = 0; i < reporter->completed.size(); ++i) EXPECT_EQ(reporter->completed[i], i + 1);
  EXPECT_LT(reporter->completed.size(), 100000u);
  EXPECT_TRUE(gWorkerSawTerminate.load());
  EXPECT_EQ(gWorkerSawTotal.load(), 77u);
  // The worker dropped its reporter proxy when the job ended.
  ASSERT_TRUE(PumpUntil([&] { return reporter->ReferenceCount() == 0; }));

  // The owner drops its only proxy: the worker's loop ends, the worker goes, the
  // owner's proxy is released and the worker thread's port is gone.
  owner->mWorker.Set(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return gWorkerEntryReturned.load() && owner->ReferenceCount() == 0; }));
  ASSERT_TRUE(PumpUntil([&] { return !thr::MessagePort_t::IsRegistered(workerPort); }));
  // Nothing of the thread outlasts the test.
  EXPECT_TRUE(end.WaitFor(5000ms));
}

// ---- The end of a thread -----------------------------------------------------------------

std::atomic<bool> gEndGo{false};
std::atomic<bool> gEndLingererGone{false};

// A thread-local object of the thread whose destruction takes a while: the thread has not
// ended before it is gone.
struct ThrEndLingerer_t {
  ~ThrEndLingerer_t() {
    std::this_thread::sleep_for(30ms);
    gEndLingererGone.store(true);
  }
  int touched = 0;
};

void LingeringEntry(thr::Stack_t&) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!gEndGo.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  thread_local ThrEndLingerer_t lingerer;
  ++lingerer.touched;
}

TEST(ThrThreadEnd, ComesAfterTheEntryAndTheThreadsOwnObjects) {
  thr::test::Watchdog_t watchdog;
  const thr::ThreadEnd_t none;
  EXPECT_TRUE(none.Ended());
  EXPECT_TRUE(none.WaitFor(0ms));

  gEndGo.store(false);
  gEndLingererGone.store(false);
  thr::Stack_t arguments;
  const thr::ThreadEnd_t end = thr::StartThread(LingeringEntry, arguments);
  const thr::ThreadEnd_t copy = end;
  EXPECT_FALSE(end.Ended());
  EXPECT_FALSE(copy.WaitFor(20ms));
  gEndGo.store(true);
  ASSERT_TRUE(copy.WaitFor(5000ms));
  EXPECT_TRUE(end.Ended());
  EXPECT_TRUE(gEndLingererGone.load());
}

}  // namespace thr_workertest
