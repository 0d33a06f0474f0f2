#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "THR_ProgressReporter.h"
#include "ThrTestSupport.h"

namespace thr_progresstest {

using namespace std::chrono_literals;

class CountingProgress_t : public thr::Progress_t {
 public:
  void Update() const override { ++updates; }
  mutable int updates = 0;
};

TEST(ThrProgress, CountsStayWithinTheTotal) {
  CountingProgress_t progress;
  progress.Total(10);
  progress.Completed(25);
  EXPECT_EQ(progress.Completed(), 10u);
  progress.Total(5);
  EXPECT_EQ(progress.Total(), 10u);
  progress.Completed(9);
  progress.Increment(3);
  EXPECT_EQ(progress.Completed(), 10u);
  EXPECT_EQ(progress.updates, 5);
  progress.Completed(4, false);
  EXPECT_EQ(progress.Completed(), 4u);
  EXPECT_EQ(progress.updates, 5);
  progress.Increment(0xFFFFFFFFu);  // no wrap-around
  EXPECT_EQ(progress.Completed(), 10u);
}

TEST(ThrProgress, Percentages) {
  thr::Progress_t progress;
  EXPECT_EQ(progress.ExactPercentComplete(), 0.0);
  EXPECT_EQ(progress.PercentComplete(), 0u);
  progress.Total(3);
  progress.Completed(1);
  EXPECT_NEAR(progress.ExactPercentComplete(), 33.3333333, 1e-6);
  EXPECT_EQ(progress.PercentComplete(), 33u);
}

TEST(ThrProgress, PhaseRestartsTheCounts) {
  thr::PhasedProgress_t<thr::TransferPhase_t> progress(10, thr::TransferPhase_t(1), 7);
  EXPECT_EQ(progress.Completed(), 7u);
  EXPECT_EQ(progress.Phase(), thr::TransferPhase_t(1));
  // A new phase sets completed to 0 before the new total, so a smaller total holds.
  progress.Phase(13, 4);
  EXPECT_EQ(progress.Completed(), 0u);
  EXPECT_EQ(progress.Total(), 4u);
  EXPECT_EQ(progress.Phase(), thr::TransferPhase_t(13));
  EXPECT_TRUE(progress.PhaseChangeEvent().Wait(0));   // signalled by the phase change
  EXPECT_FALSE(progress.PhaseChangeEvent().Wait(0));  // and taken by that wait
  EXPECT_LT(progress.PhaseElapsedTime(), 5000u);
  // Just started and nothing done: the text of 7200 seconds.
  EXPECT_EQ(progress.PhaseRemainingTime(), glo::TimeSpan_t(7200).Duration(true));
}

TEST(ThrProgress, RemainingTimeOfAPhase) {
  EXPECT_EQ(thr::detail::PhaseRemainingTimeText(10000, 50.0), glo::TimeSpan_t(10).Duration(true));
  EXPECT_EQ(thr::detail::PhaseRemainingTimeText(10000, 0.0), glo::TimeSpan_t(7200).Duration(true));
  // 3000 ms for 40 %: 4.5 s remain, cut to 4.
  EXPECT_EQ(thr::detail::PhaseRemainingTimeText(3000, 40.0), glo::TimeSpan_t(4).Duration(true));
}

TEST(ThrProgress, PlainCancelFunctorAndItsClones) {
  thr::CancelRequestedFunctor_t cancel;
  EXPECT_FALSE(cancel());
  cancel.Set();
  EXPECT_TRUE(cancel());
  glo::AutoPtr<thr::CancelRequested_t> clone = cancel.Clone();
  EXPECT_FALSE((*clone)());  // the latch is not copied
  const thr::CancelRequestedFunctor_t& constant = cancel;
  glo::AutoPtr<thr::CancelRequested_t> constClone = constant.Clone();
  EXPECT_FALSE((*constClone)());
  cancel.Clear();
  EXPECT_FALSE(cancel());

  // Set on one thread, seen on another.
  std::thread setter([&] { cancel.Set(); });
  setter.join();
  EXPECT_TRUE(cancel());
}

TEST(ThrProgress, CloneOfAnObjectsTestForwards) {
  thr::test::Watchdog_t watchdog;
  thr::test::Echo_t echo;
  echo.Retain();  // as if a proxy held it, so that only a cancel request fires the test
  echo.ResetCancel();
  auto& test = const_cast<thr::CancelRequested_t&>(echo.CancelTest());
  glo::AutoPtr<thr::CancelRequested_t> writable = test.Clone();
  const thr::CancelRequested_t& constTest = test;
  glo::AutoPtr<thr::CancelRequested_t> readOnly = constTest.Clone();
  EXPECT_FALSE((*writable)());
  writable->Set();
  EXPECT_TRUE(test());
  EXPECT_TRUE((*readOnly)());
  writable->Clear();
  EXPECT_FALSE((*readOnly)());
  echo.Release();
}

TEST(ThrProgress, DelayRunsItsTimeWhenNotCancelled) {
  thr::test::Watchdog_t watchdog;
  thr::CancelRequestedFunctor_t cancel;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(thr::Delay(100, cancel));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(ThrProgress, DelayHonoursTheCancelTest) {
  thr::test::Watchdog_t watchdog;
  thr::CancelRequestedFunctor_t cancel;
  cancel.Set();
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(thr::Delay(10000, cancel), glo::Terminate_t);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

  // Cancelled by another thread while the pause runs.
  cancel.Clear();
  std::thread canceller([&] {
    std::this_thread::sleep_for(50ms);
    cancel.Set();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_THROW(thr::Delay(10000, cancel), glo::Terminate_t);
  const auto took = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_GE(took, 40ms);
  EXPECT_LT(took, 2s);
  EXPECT_EQ(cancel.Wait({1, 2}, 0), 0);
  cancel.Clear();
  EXPECT_EQ(cancel.Wait({1, 2}, 0), 1);
}

TEST(ThrProgress, ReporterAnswersAcrossThreadsAndDispatchesTheTable) {
  thr::test::Watchdog_t watchdog;
  // A reporter on a thread of its own; this thread holds a proxy and an adapter.
  struct Reporter_t : thr::ProgressReporter_t {
    unsigned int GetTotal() const override { return total; }
    unsigned int GetCompleted() const override { return completed; }
    void Total(const unsigned int& n) override { total = n; }
    void Completed(const unsigned int& n) override { completed = n; }
    void Increment(const unsigned int& n) override { completed += n; }
    // Records the phase number as the completed count, so the caller can read it back.
    void Phase(const unsigned char& p, const unsigned int& n) override {
      total = n;
      completed = p;
    }
    void Success() override { ++successes; }
    unsigned int total = 0, completed = 0, successes = 0;
  };
  thr::test::Handoff_t<std::vector<unsigned char>> address;
  std::atomic<bool> stop{false};
  std::thread owner([&] {
    glo::SmartPtr_t<Reporter_t> reporter(new Reporter_t);
    thr::Stack_t stack;
    reporter->Push(stack);
    address.Put(std::vector<unsigned char>(stack.begin(), stack.end()));
    while (!stop.load()) thr::ProcessMessageUntil(std::chrono::steady_clock::now() + 20ms);
  });
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(address.Take(bytes));
  {
    glo::SmartPtr_t<thr::ProgressReporterIntf_t> proxy(new thr::ProgressReporterProxy_t);
    thr::Stack_t stack(bytes.data(), bytes.data() + bytes.size());
    proxy->Pop(stack);
    thr::ProgressReporterAdapterProxy_t<thr::TransferPhase_t> adapter(proxy);
    adapter.Phase(thr::TransferPhase_t(0x102), 50);  // only the low byte travels
    EXPECT_EQ(adapter.Total(), 50u);
    EXPECT_EQ(adapter.Completed(), 2u);
    adapter.Increment(3);
    adapter.Increment(4);
    EXPECT_EQ(adapter.Completed(), 9u);
    adapter.Completed(9);
    adapter.Total(60);
    proxy->Success();
    EXPECT_EQ(proxy->GetCompleted(), 9u);
    EXPECT_EQ(proxy->GetTotal(), 60u);

    // Left-over argument bytes and unknown identifiers fail in the callee.
    thr::ProgressReporterProxy_t& raw = dynamic_cast<thr::ProgressReporterProxy_t&>(*proxy);
    thr::Stack_t extra;
    extra << 1u;
    EXPECT_THROW(raw.CallSync(thr::ProgressReporterIntf_t::kGetTotal, extra), thr::Exception_t);
    thr::Stack_t unknown;
    EXPECT_THROW(raw.CallSync(12, unknown), thr::Exception_t);
  }
  stop.store(true);
  owner.join();
}

TEST(ThrProgress, DummyReporterAnswersZero) {
  thr::DummyProgressReporter_t dummy;
  dummy.Total(5);
  dummy.Completed(3);
  dummy.Cancel();
  EXPECT_EQ(dummy.GetTotal(), 0u);
  EXPECT_EQ(dummy.GetCompleted(), 0u);
}

}  // namespace thr_progresstest
