/*
 * Checks the locks and their guards, then the error types. A lock is mostly held on one thread and
 * tried from another, since a re-entrant lock would let its own thread in and prove nothing. Tests
 * that expect waiting use a short limit, those that expect success a long one that ends as soon as
 * the task is done.
 */
#include "WIN_Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "WIN_Error.h"

namespace win_lock_test {

using namespace std::chrono_literals;

// Runs f on another thread; answers whether it finished within the time.
template <class F>
bool FinishesWithin(std::future<void>& done, std::chrono::milliseconds limit) {
  // Giving up here does not stop the task, and a future from std::async waits for its task when
  // destroyed. The caller must therefore free the lock before the future goes away.
  return done.wait_for(limit) == std::future_status::ready;
}

TEST(Mutex, ReentrantAndFreeAfterAsManyReleases) {
  win::Mutex_t mutex;
  ASSERT_TRUE(mutex.Acquire());
  ASSERT_TRUE(mutex.Acquire());
  ASSERT_TRUE(mutex.Release());
  // Still held once: another thread waits.
  std::future<void> other = std::async(std::launch::async, [&] {
    win::SmartMutex_t hold(mutex);
  });
  EXPECT_FALSE(FinishesWithin<void>(other, 100ms));
  ASSERT_TRUE(mutex.Release());
  EXPECT_TRUE(FinishesWithin<void>(other, 5000ms));
  {
    win::SmartMutex_t a(mutex);
    win::SmartMutex_t b(mutex);
  }
  // Both guards are gone; a hold left over from either would keep this thread waiting.
  std::future<void> again = std::async(std::launch::async, [&] { win::SmartMutex_t hold(mutex); });
  EXPECT_TRUE(FinishesWithin<void>(again, 5000ms));
}

TEST(CriticalSection, SerialisesThreads) {
  win::CriticalSection_t section;
  long counter = 0;  // deliberately not atomic: the lock is what keeps it exact
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        win::SmartCriticalSection_t guard(&section);
        win::SmartCriticalSection_t again(&section);  // re-entrant
        ++counter;
      }
    });
  }
  // All threads must have ended before counter is read without the lock: 4 times 20000 gives
  // 80000.
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

TEST(CriticalSection, DummyDoesNotLock) {
  win::DummyCriticalSection_t dummy;
  win::CriticalSection_t* section = &dummy;
  // The dummy is held through a pointer to its base class, so the other thread gets in only if the
  // calls reach the dummy's own versions.
  win::SmartCriticalSection_t held(section);
  std::future<void> other = std::async(std::launch::async, [&] {
    win::SmartCriticalSection_t guard(section);
  });
  EXPECT_TRUE(FinishesWithin<void>(other, 5000ms));
}

TEST(CriticalSection, GuardSwallowsAFailingLeave) {
  struct Failing_t : win::CriticalSection_t {
    void Leave() override {
      // The section is really left before the exception, so it is not destroyed while held.
      win::CriticalSection_t::Leave();
      throw std::runtime_error("leave failed");
    }
  } failing;
  // The braces end the guard's life inside the check. An exception escaping from a destructor
  // normally ends the program, so the guard has to catch it itself.
  EXPECT_NO_THROW({ win::SmartCriticalSection_t guard(&failing); });
}

TEST(ReadWriteMutex, SharedAndExclusiveHolds) {
  win::ReadWriteMutex_t rw;
  auto onOtherThread = [](auto f) { return std::async(std::launch::async, f).get(); };
  {
    win::SmartReadWriteMutex_t reader(&rw, win::SmartReadWriteMutex_t::kShared);
    EXPECT_EQ(reader.Mode(), 0);
    EXPECT_TRUE(onOtherThread([&] {
      const bool taken = rw.TryAcquireRead();
      // A hold taken for the test is given back at once, or the check for writing below would fail
      // because of it.
      if (taken) rw.ReleaseRead();
      return taken;
    }));
    EXPECT_FALSE(onOtherThread([&] { return rw.TryAcquireWrite(); }));
  }
  {
    win::SmartReadWriteMutex_t writer(&rw, win::SmartReadWriteMutex_t::kExclusive);
    EXPECT_FALSE(onOtherThread([&] { return rw.TryAcquireRead(); }));
    EXPECT_FALSE(onOtherThread([&] { return rw.TryAcquireWrite(); }));
  }
  EXPECT_TRUE(rw.TryAcquireWrite());
  rw.ReleaseWrite();
}

TEST(ReadWriteMutex, PromoteWaitsForOtherReadersThenHoldsExclusive) {
  win::ReadWriteMutex_t rw;
  rw.AcquireRead();  // another reader
  std::atomic<bool> promoted{false};
  std::thread t([&] {
    win::SmartReadWriteMutex_t guard(&rw, win::SmartReadWriteMutex_t::kShared);
    guard.Promote();
    promoted = true;
    EXPECT_EQ(guard.Mode(), 1);
    guard.Promote();  // already exclusive: nothing
    EXPECT_FALSE(rw.TryAcquireRead());
  });
  // Gives the thread time to reach Promote, which must wait while this thread still holds the lock
  // for reading.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(promoted.load());
  rw.ReleaseRead();
  t.join();
  EXPECT_TRUE(promoted.load());
  // The guard released its exclusive hold.
  EXPECT_TRUE(rw.TryAcquireWrite());
  rw.ReleaseWrite();
}

TEST(WinErrors, WhatAndFields) {
  win::Error_t plain("Io.cpp", 5);
  EXPECT_STREQ(plain.what(), "win::Error_t File: Io.cpp Line: 5");
  win::Error_t withStatus("Io.cpp", 6, -43);
  // The status -43 is not part of the text.
  EXPECT_STREQ(withStatus.what(), "win::Error_t File: Io.cpp Line: 6");
  // The number is above 4294967295, so a 32-bit field would cut it off.
  win::InsufficientDiskSpace_t space("Map.cpp", 9, 5000000000ull);
  EXPECT_EQ(space.BytesNeeded(), 5000000000ull);
  EXPECT_TRUE(space.Message().empty());
  try {
    throw win::BadAllocation_t();
  } catch (const std::bad_alloc& e) {
    // The same exception must be catchable both as std::bad_alloc, here, and as the library's own
    // base class, below.
    EXPECT_STREQ(e.what(), "win::BadAllocation_t");
  }
  try {
    throw win::BadAllocation_t();
  } catch (const base::except::ExceptionBase_t&) {
    SUCCEED();
  }
  try {
    BASE_THROW(win::Error_t);
  } catch (const glo::Exception_t& e) {
    // The macro has to record the file in which it is used, not the one that defines it.
    EXPECT_EQ(e.File(), __FILE__);
  }
}

}  // namespace win_lock_test
