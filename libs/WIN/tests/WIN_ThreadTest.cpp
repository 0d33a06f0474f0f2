/*
 * Checks thread ids, main-thread detection and the blocking delay with real threads and the steady
 * clock. Both workers are joined before their results are read, so the captured locals need no
 * lock.
 */
#include "WIN_Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WIN_Error.h"
#include "WIN_Event.h"

namespace win_thread_test {

using namespace std::chrono_literals;

TEST(Thread, IdsDifferBetweenThreads) {
  const uint32_t mine = win::GetThreadId();
  EXPECT_EQ(mine, win::GetThreadId());
  // Starting out equal to mine makes the last check fail if the worker stores nothing.
  uint32_t other = mine;
  std::thread([&] { other = win::GetThreadId(); }).join();
  EXPECT_NE(other, mine);
}

TEST(Thread, MainThreadIsTheFirstThreadWhoeverAsksFirst) {
  // The first question comes from a worker.
  bool onWorker = true;
  std::thread([&] { onWorker = win::IsMainThread(); }).join();
  EXPECT_FALSE(onWorker);
  EXPECT_TRUE(win::IsMainThread());
}

TEST(Thread, DelayWaitsAtLeastTheGivenTime) {
  win::Event_t unused;
  auto start = std::chrono::steady_clock::now();
  // The constructor itself blocks, so the clock is read just before and after it.
  win::Delay_t<win::Error_t> delay(120, unused);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
  unused.Set();  // the event is not consulted
  start = std::chrono::steady_clock::now();
  win::Delay_t<win::Error_t> zero(0, unused);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

}  // namespace win_thread_test
