/*
 * Exercises the stopwatch with real sleeps, and the callback timer by running the main run loop
 * from the test's own thread. Timeouts land in a Handler_t, whose counter, thread id and time
 * stamp the tests then read. The tests arm a timer first and run the loop afterwards, for a fixed
 * span or until a condition holds, since the calls are expected on that loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "FND_RunLoop.h"
#include "WIN_Timer.h"

using namespace std::chrono_literals;

namespace win_timer_test {

fnd::RunLoopTime_t In(std::chrono::milliseconds ms) { return fnd::RunLoopClock_t::now() + ms; }

void RunMainFor(std::chrono::milliseconds ms) { fnd::RunLoop_t::Main().RunUntil(In(ms)); }
// The limit turns a timer that stays silent into a failed assertion instead of a hanging test.
bool RunMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  return fnd::RunLoop_t::Main().RunUntil(done, In(limit));
}

// Counts its calls, remembers the thread and the time of the last one, and can stop the
// timer from inside the call.
class Handler_t : public win::TimerEventIntf_t {
 public:
  // The timer is borrowed and must outlive the calls; with null the handler only records.
  explicit Handler_t(win::CallbackTimer_t* stopOnCall = nullptr) : mStop(stopOnCall) {}
  void HandleTimeout() override {
    ++mCalls;
    mThread = std::this_thread::get_id();
    mLast = fnd::RunLoopClock_t::now();
    if (mStop) mStop->Stop();
  }
  std::atomic<int> mCalls{0};
  // A default id matches no running thread, so comparing it fails if no call came.
  std::thread::id mThread;
  fnd::RunLoopTime_t mLast;
  win::CallbackTimer_t* mStop;
};

TEST(Stopwatch, MeasuresFromConstructionAndCarriesOnAfterContinue) {
  win::Timer_t watch;
  EXPECT_TRUE(watch.IsRunning());
  EXPECT_LT(watch.ElapsedTime(), 20u);
  std::this_thread::sleep_for(30ms);
  EXPECT_GE(watch.ElapsedTime(), 30u);

  watch.Start();
  std::this_thread::sleep_for(50ms);
  watch.Stop();
  EXPECT_FALSE(watch.IsRunning());
  const auto stopped = watch.ElapsedTime();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(watch.ElapsedTime(), stopped);
  watch.Continue();
  EXPECT_TRUE(watch.IsRunning());
  std::this_thread::sleep_for(50ms);
  const auto total = watch.ElapsedTime();
  // 50 ms before Stop and 50 ms after Continue give at least 100. Counting the pause as well would
  // give at least 200, which the upper bound of 190 rejects.
  EXPECT_GE(total, 100u);
  EXPECT_LT(total, 190u);  // the 100 ms while stopped do not count
}

TEST(CallbackTimer, OneShotAndRepeatingTimersFireOnTheMainRunLoop) {
  win::CallbackTimer_t timer;
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.Period(), 100u);
  Handler_t handler;
  timer.SetHandler(&handler);

  timer.OneShot(20);
  EXPECT_EQ(timer.Period(), 100u);
  ASSERT_TRUE(RunMainUntil([&] { return handler.mCalls > 0; }));
  // Another 80 ms, four times the delay, would expose a one-shot that repeats.
  RunMainFor(80ms);
  EXPECT_EQ(handler.mCalls, 1);
  EXPECT_EQ(handler.mThread, std::this_thread::get_id());
  EXPECT_FALSE(timer.IsRunning());

  handler.mCalls = 0;
  timer.Start(10);
  EXPECT_EQ(timer.Period(), 10u);
  ASSERT_TRUE(RunMainUntil([&] { return handler.mCalls >= 3; }));
  timer.Stop();
  // Taken after Stop; the next 60 ms would hold six more periods.
  const int calls = handler.mCalls;
  RunMainFor(60ms);
  EXPECT_EQ(handler.mCalls, calls);
}

TEST(CallbackTimer, StartedOnAWorkerThreadFiresOnTheMainThread) {
  win::CallbackTimer_t oneShot;
  win::CallbackTimer_t repeating;
  Handler_t onceHandler;
  Handler_t repeatHandler;
  oneShot.SetHandler(&onceHandler);
  repeating.SetHandler(&repeatHandler);
  // The worker runs no loop and has ended before the main loop starts, so the calls cannot depend
  // on it.
  std::thread worker([&] {
    oneShot.OneShot(20);
    repeating.Start(10);
  });
  worker.join();
  ASSERT_TRUE(RunMainUntil([&] { return onceHandler.mCalls > 0 && repeatHandler.mCalls >= 2; }));
  repeating.Stop();
  EXPECT_EQ(onceHandler.mThread, std::this_thread::get_id());
  EXPECT_EQ(repeatHandler.mThread, std::this_thread::get_id());
}

TEST(CallbackTimer, ATimerThatStopsItselfFiresOnce) {
  win::CallbackTimer_t timer;
  Handler_t handler(&timer);
  timer.SetHandler(&handler);
  timer.Start(1);
  ASSERT_TRUE(RunMainUntil([&] { return handler.mCalls > 0; }));
  // At a period of 1 ms a timer still running would add many calls here.
  RunMainFor(100ms);
  EXPECT_EQ(handler.mCalls, 1);
  EXPECT_FALSE(timer.IsRunning());
}

TEST(CallbackTimer, DurationChangesOnlyARunningTimer) {
  win::CallbackTimer_t timer;
  Handler_t handler;
  timer.SetHandler(&handler);
  timer.Duration(500);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.Period(), 100u);
  // 150 ms is longer than the default period of 100, so a timer started by Duration with that
  // period would show.
  RunMainFor(150ms);
  EXPECT_EQ(handler.mCalls, 0);

  timer.Start(1000);
  timer.Duration(10);
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(timer.Period(), 10u);
  // The limit of 900 ms is below the first period of 1000, so two calls in time prove that the new
  // period took effect.
  ASSERT_TRUE(RunMainUntil([&] { return handler.mCalls >= 2; }, 900ms));
  timer.Stop();
}

TEST(CallbackTimer, OneShotOnARepeatingTimerFiresOnceAfterItsDelay) {
  win::CallbackTimer_t timer;
  Handler_t handler;
  timer.SetHandler(&handler);
  timer.Start(20);
  ASSERT_TRUE(RunMainUntil([&] { return handler.mCalls >= 1; }));
  handler.mCalls = 0;
  const auto start = fnd::RunLoopClock_t::now();
  timer.OneShot(200);
  // 400 ms would hold twenty of the old 20 ms periods, so repeats that went on would raise the
  // count above one.
  RunMainFor(400ms);
  EXPECT_EQ(handler.mCalls, 1);
  EXPECT_GE(handler.mLast - start, 195ms);
  EXPECT_EQ(timer.Period(), 20u);
}

TEST(CallbackTimer, NoCallAfterDestruction) {
  Handler_t handler;
  {
    win::CallbackTimer_t timer;
    timer.SetHandler(&handler);
    timer.Start(5);
    timer.Stop();
    // Leaves a one-shot pending when the scope destroys the timer; the handler, declared outside,
    // outlives it.
    timer.OneShot(5);
  }
  RunMainFor(60ms);
  EXPECT_EQ(handler.mCalls, 0);
}

}  // namespace win_timer_test
