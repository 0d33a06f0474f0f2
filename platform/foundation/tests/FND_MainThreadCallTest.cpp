/*
 * Worker threads ask the main thread, here the one running the tests, to run a function and wait
 * for it. In the first test that thread runs its loop, so calls complete and their exceptions
 * reach the worker; in the second it blocks in a join, so calls must throw instead of hanging.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "BASE_Exception.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"

using namespace std::chrono_literals;

namespace fnd_main_thread_call_test {

fnd::RunLoopTime_t In(std::chrono::milliseconds ms) { return fnd::RunLoopClock_t::now() + ms; }

TEST(MainThreadCall, RunsOnTheMainThreadAndHandsBackWhatItThrows) {
  int value = 0;
  fnd::CallOnMainThreadAndWait([&] { value = 1; });  // on the main thread: at once
  EXPECT_EQ(value, 1);

  std::atomic<bool> done{false};
  std::atomic<bool> onMain{false};
  std::atomic<bool> caught{false};
  std::thread worker([&] {
    fnd::CallOnMainThreadAndWait([&] { onMain = fnd::RunLoop_t::Main().IsCurrent(); });
    try {
      fnd::CallOnMainThreadAndWait([] { throw std::runtime_error("no"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    done = true;
  });
  // The loop must run before the join: the worker's calls need this thread to serve them.
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return done.load(); }, In(3000ms)));
  worker.join();
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(caught);
}

TEST(MainThreadCall, FailsInsteadOfDeadlockingWhileTheMainThreadIsBlockedOnTheCaller) {
  std::atomic<bool> ran{false};
  std::atomic<int> threw{0};
  auto ask = [&] {
    try {
      fnd::CallOnMainThreadAndWait([&] { ran = true; });
    } catch (const base::thread::Exception_t&) {
      ++threw;
    }
  };
  {
    // First case: the call starts when the main thread is already marked blocked.
    fnd::MainThreadBlockedScope_t blocked;
    EXPECT_TRUE(fnd::IsMainThreadBlocked());
    std::thread before(ask);
    before.join();
  }
  std::thread waiting([&] { ask(); });
  std::this_thread::sleep_for(20ms);  // the call is waiting when the main thread blocks
  {
    fnd::MainThreadBlockedScope_t blocked;
    waiting.join();
  }
  EXPECT_FALSE(fnd::IsMainThreadBlocked());
  // One throw from each thread, before and waiting.
  EXPECT_EQ(threw.load(), 2);
  // Running the loop gives a leftover call its chance to run, so the next check means something.
  fnd::RunLoop_t::Main().RunUntil(In(30ms));
  EXPECT_FALSE(ran);  // the abandoned call never runs
}

}  // namespace fnd_main_thread_call_test
