/*
 * Exercises win::Event_t, whose successful wait also clears the event. Copies of an event share
 * one state, and WaitForMultiple returns one flag for each event in the order given, taking all
 * those it reports as set. The tests first poll on a single thread with a timeout of 0, then block
 * in worker threads that are woken by Set and joined before their results are read. Constructor
 * forms and lists that are refused end the process and are checked in child processes.
 */
#include "WIN_Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace win_event_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Timeouts are in milliseconds. 0 asks without blocking, and a negative timeout on a clear event
// answers false as well.
TEST(Event, SetWaitAndReset) {
  win::Event_t e;
  EXPECT_FALSE(e.Wait(0));
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_FALSE(e.Wait(0));  // the wait took it
  e.Set();
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
  e.Reset();  // clear already
  EXPECT_FALSE(e.Wait(-5));
}

TEST(Event, CopiesAreTheSameEvent) {
  win::Event_t e;
  win::Event_t copy = e;
  copy.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_FALSE(copy.Wait(0));
}

TEST(Event, IsSignaledAlwaysAnswersFalse) {
  win::Event_t e;
  e.Set();
  EXPECT_FALSE(e.IsSignaled(0));
  EXPECT_FALSE(e.IsSignaled(100));
  EXPECT_TRUE(e.Wait(0));  // and it left the event as it was
}

TEST(Event, WaitTakesOnlyItsOwnEvent) {
  win::Event_t e1, e2;
  e1.Set();
  e2.Set();
  EXPECT_TRUE(e1.Wait(0));
  EXPECT_TRUE(e2.Wait(0));

  // e2 stays set during the wait for e1. The elapsed time shows that another event's signal does
  // not end the wait early.
  e2.Set();
  const auto start = Clock::now();
  EXPECT_FALSE(e1.Wait(100));
  EXPECT_GE(Clock::now() - start, 100ms);
  EXPECT_TRUE(e2.Wait(0));
}

TEST(Event, WaitForMultipleReportsEachEvent) {
  win::Event_t e1, e2, e3;
  e2.Set();
  EXPECT_EQ(win::Event_t::WaitForMultiple({e1, e2, e3}, 0), (std::vector<bool>{false, true, false}));
  // The call before has taken e2, so a second look finds nothing.
  EXPECT_EQ(win::Event_t::WaitForMultiple({e1, e2, e3}, 0), (std::vector<bool>{false, false, false}));
  e1.Set();
  e3.Set();
  // The flags follow the order of the list, here e3 before e1, not the order in which the events
  // were made or set.
  EXPECT_EQ(win::Event_t::WaitForMultiple({e3, e1}, 0), (std::vector<bool>{true, true}));
  e1.Set();
  e2.Set();
  EXPECT_EQ(win::Event_t::WaitForMultiple({e2}, 0), (std::vector<bool>{true}));
  EXPECT_TRUE(e1.Wait(0));  // untouched by the wait for e2

  const auto start = Clock::now();
  EXPECT_EQ(win::Event_t::WaitForMultiple({e1, e2}, 80), (std::vector<bool>{false, false}));
  EXPECT_GE(Clock::now() - start, 80ms);
}

TEST(Event, WaiterWakesWhenAnotherThreadSets) {
  win::Event_t e1, e2;
  std::vector<bool> result;
  std::thread waiter([&] { result = win::Event_t::WaitForMultiple({e1, e2}, win::gcInfiniteTimeout); });
  // Gives the waiter time to block. A Set that came first would still be kept for it, so the
  // result does not depend on this timing.
  std::this_thread::sleep_for(50ms);
  e2.Set();
  // result is written by the waiter without a lock, so it must be read only after the join.
  waiter.join();
  EXPECT_EQ(result, (std::vector<bool>{false, true}));

  std::atomic<bool> taken{false};
  // The limit is far above the 20 ms delay, so a lost wake-up shows as a failed check and not as a
  // test that hangs.
  std::thread timed([&] { taken = e1.Wait(10000); });
  std::this_thread::sleep_for(20ms);
  e1.Set();
  timed.join();
  EXPECT_TRUE(taken.load());
}

TEST(Event, OneSetWakesOnlyOneOfTwoWaiters) {
  win::Event_t e;
  std::atomic<int> taken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&] {
      // The thread that gets nothing leaves after 300 ms. With an infinite timeout its join would
      // never return.
      if (e.Wait(300)) ++taken;
    });
  }
  std::this_thread::sleep_for(50ms);
  e.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(taken.load(), 1);
}

// Far more events than a 32-flag group could hold live at once, waited on from
// several threads.
TEST(Event, HundredsOfLiveEvents) {
  constexpr int kGroups = 10, kPerGroup = 30;
  // Each group built on its own: copies of a vector of events would share the events.
  std::vector<std::vector<win::Event_t>> groups;
  // Passes the count to the vector's constructor, which builds 30 separate events in place.
  for (int g = 0; g < kGroups; ++g) groups.emplace_back(kPerGroup);
  std::vector<std::vector<bool>> results(kGroups);
  std::vector<std::thread> waiters;
  for (int g = 0; g < kGroups; ++g) {
    // g is captured by value because the loop changes it while the threads run. Each thread writes
    // only its own element of results, which already has its full size, so no lock is needed.
    waiters.emplace_back([&, g] {
      results[g] = win::Event_t::WaitForMultiple(groups[g], win::gcInfiniteTimeout);
    });
  }
  std::this_thread::sleep_for(30ms);
  // Sets one event in each group at a different position: group 1 sets 7, group 4 sets 28 and
  // group 5 sets 35 % 30 = 5.
  for (int g = 0; g < kGroups; ++g) groups[g][(g * 7) % kPerGroup].Set();
  for (auto& t : waiters) t.join();
  for (int g = 0; g < kGroups; ++g) {
    std::vector<bool> expected(kPerGroup, false);
    expected[(g * 7) % kPerGroup] = true;
    EXPECT_EQ(results[g], expected) << "group " << g;
  }
  // Every event is still its own: setting each in turn is seen by exactly that one.
  std::vector<win::Event_t> all;
  // These copies share their state with the originals, so all holds the same 300 events in one
  // list.
  for (auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  // The step of 37 visits nine events, 0 to 296, at changing positions in different groups. The
  // wait takes the event just set, so each round starts with all of them clear.
  for (size_t i = 0; i < all.size(); i += 37) {
    all[i].Set();
    const std::vector<bool> seen = win::Event_t::WaitForMultiple(all, 0);
    for (size_t j = 0; j < all.size(); ++j) ASSERT_EQ(seen[j], j == i);
  }
}

TEST(EventDeathTest, UnsupportedFormsAndEmptyListsAreFailedAssertions) {
  // This style starts the test program afresh for each death test instead of going on from a plain
  // fork, which matters because earlier tests have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Prints the file and line of a failed assertion to stderr, where the death pattern can see
  // them. It is called inside each death statement, so the sink is installed only in the child
  // process.
  auto printer = [] {
    base::except::SetDebugServerSink([](const base::except::Exception_t& e) {
      std::fprintf(stderr, "logged %s:%u\n", e.File().c_str(), e.Line());
    });
  };
  EXPECT_DEATH(
      {
        printer();
        win::Event_t autoReset(nullptr, false, false, nullptr);
      },
      "logged .*WIN_Event.cpp");
  EXPECT_DEATH(
      {
        printer();
        win::Event_t named(nullptr, true, false, L"name");
      },
      "logged .*WIN_Event.cpp");
  EXPECT_DEATH(
      {
        printer();
        win::Event_t::WaitForMultiple({}, 0);
      },
      "logged .*WIN_Event.cpp");
}

}  // namespace win_event_test
