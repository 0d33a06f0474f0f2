#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "FND_MainLoop.h"
#include "FND_RunLoop.h"

using namespace std::chrono_literals;
using fnd::RunLoop_t;

namespace fnd_run_loop_test {

fnd::RunLoopTime_t In(std::chrono::milliseconds ms) { return fnd::RunLoopClock_t::now() + ms; }

// Drains whatever earlier tests left on the main loop, so each test starts clean.
void DrainMain() {
  while (RunLoop_t::Main().RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now()) ==
         RunLoop_t::Result_t::HandledSource) {
  }
}

TEST(RunLoop, PostedFunctionsRunOnTheOwningThreadInOrder) {
  DrainMain();
  RunLoop_t& main = RunLoop_t::Main();
  EXPECT_TRUE(main.IsCurrent());
  const auto mainId = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<bool> wrongThread{false};
  std::thread poster([&] {
    EXPECT_FALSE(RunLoop_t::Main().IsCurrent());
    EXPECT_EQ(&RunLoop_t::Main(), &main);
    EXPECT_NE(&RunLoop_t::Current(), &main);
    for (int i = 0; i < 5; ++i) {
      main.Post([&, i] {
        if (std::this_thread::get_id() != mainId) wrongThread = true;
        order.push_back(i);
      });
    }
  });
  poster.join();
  EXPECT_TRUE(main.RunUntil([&] { return order.size() == 5; }, In(2000ms)));
  EXPECT_FALSE(wrongThread);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RunLoop, RunOnceReturnsAfterOneSourceOrAtTheDeadline) {
  DrainMain();
  RunLoop_t& loop = RunLoop_t::Current();
  const auto start = fnd::RunLoopClock_t::now();
  EXPECT_EQ(loop.RunOnce(fnd::RunLoopClock_t::now()), RunLoop_t::Result_t::TimedOut);
  EXPECT_EQ(loop.RunOnce(In(60ms)), RunLoop_t::Result_t::TimedOut);
  EXPECT_GE(fnd::RunLoopClock_t::now() - start, 60ms);

  bool ran = false;
  loop.Post([&] { ran = true; });
  EXPECT_EQ(loop.RunOnce(In(2000ms)), RunLoop_t::Result_t::HandledSource);
  EXPECT_TRUE(ran);
}

TEST(RunLoop, TimersFireOnceOrRepeatAndStopFromTheirHandler) {
  DrainMain();
  RunLoop_t& loop = RunLoop_t::Current();
  int oneShot = 0;
  auto once = loop.AddTimer(10ms, false, [&] {
    ++oneShot;
    EXPECT_TRUE(loop.RunDepth() > 0);
  });
  int repeats = 0;
  std::shared_ptr<fnd::RunLoopTimer_t> repeating;
  repeating = loop.AddTimer(5ms, true, [&] {
    if (++repeats == 3) repeating->Invalidate();
  });
  loop.RunUntil(In(200ms));
  EXPECT_EQ(oneShot, 1);
  EXPECT_FALSE(once->IsValid());
  EXPECT_EQ(repeats, 3);
  EXPECT_FALSE(repeating->IsValid());

  int cancelled = 0;
  auto never = loop.AddTimer(20ms, false, [&] { ++cancelled; });
  never->Invalidate();
  loop.RunUntil(In(60ms));
  EXPECT_EQ(cancelled, 0);
}

TEST(RunLoop, TimerScheduledFromAnotherThreadFiresOnThatLoop) {
  DrainMain();
  const auto mainId = std::this_thread::get_id();
  std::atomic<bool> fired{false};
  std::atomic<bool> onMain{false};
  std::thread starter([&] {
    RunLoop_t::Main().AddTimer(20ms, false, [&] {
      onMain = std::this_thread::get_id() == mainId;
      fired = true;
    });
  });
  starter.join();
  EXPECT_TRUE(RunLoop_t::Main().RunUntil([&] { return fired.load(); }, In(2000ms)));
  EXPECT_TRUE(onMain);
}

TEST(RunLoop, ModesDecideWhatFiresAndNestedWaitsStillFireCommonTimers) {
  DrainMain();
  RunLoop_t& loop = RunLoop_t::Current();
  bool defaultOnly = false;
  bool common = false;
  loop.Post([&] { defaultOnly = true; }, fnd::kDefaultRunLoopMode);
  loop.Post([&] { common = true; });
  loop.RunUntil(In(30ms), fnd::kModalRunLoopMode);
  EXPECT_TRUE(common);
  EXPECT_FALSE(defaultOnly);
  loop.RunUntil([&] { return defaultOnly; }, In(1000ms));
  EXPECT_TRUE(defaultOnly);

  // A handler that waits (runs the loop nested) still sees the common timers fire, but
  // its own repeating timer is not fired again inside itself.
  // (Once the handler has returned, its timer may fire again before the outer wait sees
  // its condition: on a busy machine the nested wait outlasts the period. Only a firing
  // while the handler is still running would be wrong.)
  int outer = 0;
  int inner = 0;
  int reentered = 0;
  bool inside = false;
  std::shared_ptr<fnd::RunLoopTimer_t> other;
  auto self = loop.AddTimer(5ms, true, [&] {
    if (inside) {
      ++reentered;
      return;
    }
    if (++outer > 1) return;
    inside = true;
    other = loop.AddTimer(5ms, true, [&] { ++inner; });
    loop.RunUntil([&] { return inner >= 3; }, In(1000ms), fnd::kModalRunLoopMode);
    inside = false;
  });
  loop.RunUntil([&] { return inner >= 3; }, In(2000ms));
  self->Invalidate();
  other->Invalidate();
  EXPECT_GE(inner, 3);
  EXPECT_GE(outer, 1);
  EXPECT_EQ(reentered, 0);
}

TEST(RunLoop, DescriptorSourcesFireWhenReadyAndWaitForTheirModeWithoutSpinning) {
  DrainMain();
  RunLoop_t& loop = RunLoop_t::Current();
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  int calls = 0;
  auto source = loop.AddFdSource(fd, POLLIN, [&](uint32_t) {
    uint64_t value;
    ASSERT_EQ(read(fd, &value, sizeof value), static_cast<ssize_t>(sizeof value));
    ++calls;
  });
  std::thread writer([fd] {
    std::this_thread::sleep_for(20ms);
    const uint64_t one = 1;
    ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  EXPECT_EQ(loop.RunOnce(In(2000ms)), RunLoop_t::Result_t::HandledSource);
  writer.join();
  EXPECT_EQ(calls, 1);

  // Ready during a modal run: not handled there, and the run waits out its deadline
  // (instead of returning at once over and over).
  const uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  const auto start = fnd::RunLoopClock_t::now();
  EXPECT_EQ(loop.RunOnce(fnd::kModalRunLoopMode, In(50ms)), RunLoop_t::Result_t::TimedOut);
  EXPECT_GE(fnd::RunLoopClock_t::now() - start, 50ms);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(loop.RunOnce(In(1000ms)), RunLoop_t::Result_t::HandledSource);
  EXPECT_EQ(calls, 2);

  source->Invalidate();
  ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  EXPECT_EQ(loop.RunOnce(In(30ms)), RunLoop_t::Result_t::TimedOut);
  EXPECT_EQ(calls, 2);
  close(fd);
}

TEST(RunLoop, SignalledSourceRunsOnlyWhileItsOwnerRunsItsLoop) {
  std::atomic<int> calls{0};
  std::atomic<bool> ready{false};
  std::atomic<bool> quit{false};
  std::shared_ptr<fnd::RunLoopSource_t> source;
  std::thread::id handlerThread;
  std::thread owner([&] {
    source = RunLoop_t::Current().AddSource([&] {
      handlerThread = std::this_thread::get_id();
      ++calls;
    });
    ready = true;
    // Not running the loop yet: a signal must wait.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.load(), 0);
    RunLoop_t::Current().RunUntil([&] { return calls.load() > 0; }, In(2000ms));
    while (!quit) RunLoop_t::Current().RunOnce(In(20ms));
    source->Invalidate();
  });
  while (!ready) std::this_thread::sleep_for(1ms);
  const auto ownerId = owner.get_id();
  source->Signal();
  const auto until = In(2000ms);
  while (calls.load() == 0 && fnd::RunLoopClock_t::now() < until) std::this_thread::sleep_for(1ms);
  quit = true;
  owner.join();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(handlerThread, ownerId);
}

TEST(RunLoop, StopEndsTheInnermostRunFromAnyThread) {
  DrainMain();
  RunLoop_t& main = RunLoop_t::Main();
  std::thread stopper([&] {
    std::this_thread::sleep_for(30ms);
    main.Stop();
  });
  const auto start = fnd::RunLoopClock_t::now();
  main.RunUntil(In(5000ms));
  stopper.join();
  EXPECT_LT(fnd::RunLoopClock_t::now() - start, 4000ms);
}

TEST(RunLoop, HostCanDriveTheMainLoopThroughItsDescriptorAndNextTimer) {
  DrainMain();
  RunLoop_t& main = RunLoop_t::Main();
  pollfd wait{main.WaitFd(), POLLIN, 0};
  int flag = 0;
  std::thread poster([&] { main.Post([&] { flag = 1; }); });
  poster.join();
  ASSERT_EQ(poll(&wait, 1, 2000), 1);
  main.RunOnce(fnd::RunLoopClock_t::now());
  EXPECT_EQ(flag, 1);

  auto timer = main.AddTimer(30ms, false, [&] { flag = 2; });
  fnd::RunLoopTime_t next;
  ASSERT_TRUE(main.NextTimerTime(fnd::kDefaultRunLoopMode, next));
  EXPECT_GT(next, fnd::RunLoopClock_t::now());
  std::this_thread::sleep_until(next);
  main.RunOnce(fnd::RunLoopClock_t::now());
  EXPECT_EQ(flag, 2);
  EXPECT_FALSE(main.NextTimerTime(fnd::kDefaultRunLoopMode, next));
}

// A run without waiting (deadline now) answers from the loop's notes when it holds
// nothing to do. Whatever waits must still be taken up by that very call: what another
// thread did before it (each such step done on a thread joined before the call), and what
// comes due with no wake-up left to tell it. Idle calls between the steps handle nothing
// and leave the loop's descriptor empty.
TEST(RunLoop, RunWithoutWaitingTakesUpAtOnceWhatWaitsForIt) {
  using Result_t = RunLoop_t::Result_t;
  std::thread owner([] {
    RunLoop_t& loop = RunLoop_t::Current();
    const auto now = [] { return fnd::RunLoopClock_t::now(); };
    // Settles the loop (the wake-ups of earlier steps drained), then checks idle passes.
    const auto idle = [&](const char* after) {
      while (loop.RunOnce(now()) != Result_t::TimedOut) {
      }
      for (int i = 0; i < 3; ++i) EXPECT_EQ(loop.RunOnce(now()), Result_t::TimedOut) << after;
      pollfd wait{loop.WaitFd(), POLLIN, 0};
      EXPECT_EQ(poll(&wait, 1, 0), 0) << after << ": the loop's descriptor stays readable";
    };
    const auto fromOtherThread = [](const std::function<void()>& step) { std::thread(step).join(); };
    int hits = 0;
    idle("start");

    fromOtherThread([&] { loop.Post([&] { ++hits; }); });
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(hits, 1) << "posted";
    idle("posted");

    std::shared_ptr<fnd::RunLoopTimer_t> timer;
    fromOtherThread([&] { timer = loop.AddTimer(0ms, false, [&] { ++hits; }); });
    loop.RunOnce(now());
    EXPECT_EQ(hits, 2) << "timer due";
    idle("timer");

    auto source = loop.AddSource([&] { ++hits; });
    idle("source added");
    fromOtherThread([&] { source->Signal(); });
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(hits, 3) << "signalled";
    source->Invalidate();
    idle("source gone");

    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto fdSource = loop.AddFdSource(fd, POLLIN, [&](uint32_t) {
      uint64_t value;
      ASSERT_EQ(read(fd, &value, sizeof value), static_cast<ssize_t>(sizeof value));
      ++hits;
    });
    fromOtherThread([fd] {
      const uint64_t one = 1;
      ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(hits, 4) << "descriptor";
    fdSource->Invalidate();
    close(fd);
    idle("descriptor gone");

    // What comes due with no wake-up left to tell it: a timer whose time passes while the
    // loop is settled, a function posted by a posted function (left to the next pass,
    // whose wake-up the same pass drained), a source signalled from its own handler.
    timer = loop.AddTimer(20ms, false, [&] { ++hits; });
    idle("timer waiting");
    std::this_thread::sleep_for(30ms);
    loop.RunOnce(now());
    EXPECT_EQ(hits, 5) << "timer come due";
    loop.Post([&] { loop.Post([&] { ++hits; }); });
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(hits, 5);
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(hits, 6) << "posted from a posted function";
    idle("posted twice");
    int signals = 0;
    source = loop.AddSource([&] {
      if (++signals == 1) source->Signal();
    });
    source->Signal();
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(loop.RunOnce(now()), Result_t::HandledSource);
    EXPECT_EQ(signals, 2) << "signalled from its handler";
    source->Invalidate();
    idle("signalled twice");

    fromOtherThread([&] { loop.Stop(); });
    EXPECT_EQ(loop.RunOnce(now()), Result_t::Stopped);
    idle("stopped");

    // A bare wake-up hands nothing, but the pass still empties the loop's descriptor (a
    // host watching it would otherwise be woken again and again).
    fromOtherThread([&] { loop.WakeUp(); });
    EXPECT_EQ(loop.RunOnce(now()), Result_t::TimedOut);
    pollfd wait{loop.WaitFd(), POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 0), 0) << "woken";
    EXPECT_EQ(hits, 6);
  });
  owner.join();
}

class CountingDriver_t : public fnd::MainLoopDriverIntf_t {
 public:
  void WaitOnMainThread(int fd, int timeoutMs) override {
    ++mWaits;
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, timeoutMs < 0 ? 1000 : timeoutMs);
  }
  int mWaits = 0;
};

TEST(RunLoop, MainLoopWaitsThroughTheInstalledDriver) {
  DrainMain();
  CountingDriver_t driver;
  fnd::SetMainLoopDriver(&driver);
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(30ms);
    RunLoop_t::Main().Post([&] { ran = true; });
  });
  EXPECT_EQ(RunLoop_t::Main().RunOnce(In(2000ms)), RunLoop_t::Result_t::HandledSource);
  poster.join();
  fnd::SetMainLoopDriver(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_GE(driver.mWaits, 1);
}

}  // namespace fnd_run_loop_test
