/*
 * Checks the centre by the order in which callbacks write labels into a shared list. Most cases
 * use a fixture with a fresh centre, that list and two integers whose addresses serve as observer
 * identities. The cases cover order, removal, requests made from inside a callback and callbacks
 * that throw. The last two leave the fixture: one uses the process-wide centre, the other posts
 * from several threads.
 */
#include "NOTIFICATION_Center.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace notification_centertests {

using notification::Center_t;
using notification::Info_t;
using notification::InfoIntf_t;

struct NotificationCenter : ::testing::Test {
  Center_t center;
  std::vector<std::string> calls;
  int x = 0, y = 0;  // observer identities

  // The label is copied into the callback, but the list is reached through this, so the callback
  // may only run while the fixture exists.
  Center_t::Callback_t Record(const std::string& label) {
    return [this, label](const Center_t::InfoPtr_t&) { calls.push_back(label); };
  }
  // Every post made here names x as its sender, whichever observers receive it.
  void Post(const std::string& name) { center.PostNotification(name, std::make_shared<Info_t>(&x)); }
};

TEST_F(NotificationCenter, CallsRegistrationsOfTheNameInOrderWithThePayload) {
  void* seenSender = nullptr;
  center.AddObserver("a", &x, Record("a1"));
  center.AddObserver("b", &x, Record("b1"));
  center.AddObserver("a", &y, [&](const Center_t::InfoPtr_t& info) {
    calls.push_back("a2");
    seenSender = info->Sender();
  });
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(seenSender, &x);
  calls.clear();
  // Nothing is registered under this name, so the post finds an empty range and calls nobody.
  Post("c");
  EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenter, RemovalByNameTakesEveryObserverAndByObserverOnlyItsOwn) {
  center.AddObserver("a", &x, Record("xa"));
  center.AddObserver("a", &y, Record("ya"));
  center.AddObserver("b", &x, Record("xb"));
  center.AddObserver("b", &y, Record("yb"));
  center.RemoveObserver(&x, "a");  // y's registration under "a" goes as well
  Post("a");
  EXPECT_TRUE(calls.empty());
  center.RemoveObserver(&x);  // y's registration under "b" stays
  Post("b");
  EXPECT_EQ(calls, (std::vector<std::string>{"yb"}));
  calls.clear();
  center.RemoveObserver(&y, "");  // empty name: by observer
  Post("b");
  EXPECT_TRUE(calls.empty());
}

// If the empty function were called, std::bad_function_call would end the delivery and "y" would
// be missing from the list.
TEST_F(NotificationCenter, EmptyFunctionIsSkipped) {
  center.AddObserver("a", &x, Center_t::Callback_t());
  center.AddObserver("a", &y, Record("y"));
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"y"}));
}

TEST_F(NotificationCenter, CallbackRemovingItselfIsNotCalledAgain) {
  // Two registrations by x: the first removes x while the delivery runs, so the second
  // one is skipped in this delivery already, and neither exists afterwards.
  center.AddObserver("a", &x, [&](const Center_t::InfoPtr_t&) {
    calls.push_back("x1");
    center.RemoveObserver(&x);
  });
  center.AddObserver("a", &x, Record("x2"));
  center.AddObserver("a", &y, Record("y"));
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"x1", "y"}));
  calls.clear();
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"y"}));
}

TEST_F(NotificationCenter, RegistrationAddedDuringDeliveryWaitsForTheNextPost) {
  bool added = false;
  center.AddObserver("a", &x, [&](const Center_t::InfoPtr_t&) {
    calls.push_back("x");
    // The flag limits this to one registration; without it the second post would queue yet another
    // one for y.
    if (!added) center.AddObserver("a", &y, Record("y"));
    added = true;
  });
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"x"}));
  calls.clear();
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"x", "y"}));
}

// The nested post returns at once because a delivery is running, so "a1 end" comes before "b". The
// remaining registration "a2" is also served first, and "b" follows when the outer post drains the
// queue.
TEST_F(NotificationCenter, PostFromCallbackIsDeliveredAfterTheRunningOneBeforeReturn) {
  center.AddObserver("a", &x, [&](const Center_t::InfoPtr_t&) {
    calls.push_back("a1 start");
    Post("b");
    calls.push_back("a1 end");
  });
  center.AddObserver("a", &x, Record("a2"));
  center.AddObserver("b", &x, Record("b"));
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1 start", "a1 end", "a2", "b"}));
}

TEST_F(NotificationCenter, QueuedRequestsRunInTheOrderMade) {
  // During "a": post "b", then register for "b", then post "b" again. The first "b" runs
  // before the registration is carried out, the second after it.
  center.AddObserver("a", &x, [&](const Center_t::InfoPtr_t&) {
    Post("b");
    center.AddObserver("b", &y, Record("yb"));
    Post("b");
  });
  center.AddObserver("b", &x, Record("xb"));
  Post("a");
  // The first "b" finds only xb. The registration then runs, and the second "b" finds xb and yb,
  // which makes three calls in all.
  EXPECT_EQ(calls, (std::vector<std::string>{"xb", "xb", "yb"}));
}

// The first post finds failures at 0 and throws, so "second" is not reached. The second post finds
// it at 1 and both callbacks run, which shows that a failing observer stays registered.
TEST_F(NotificationCenter, ThrowingCallbackEndsOnlyThatDelivery) {
  int failures = 0;
  center.AddObserver("a", &x, [&](const Center_t::InfoPtr_t&) {
    calls.push_back("first");
    if (failures++ == 0) throw std::runtime_error("observer failed");
  });
  center.AddObserver("a", &y, Record("second"));
  EXPECT_NO_THROW(Post("a"));
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(NotificationCenter, ThrowingCallbackStillLetsQueuedActionsRun) {
  center.AddObserver("a", &x, [&](const Center_t::InfoPtr_t&) {
    Post("b");
    // An int is thrown because it does not derive from std::exception, so only a handler that
    // catches everything can hold it back.
    throw 42;
  });
  center.AddObserver("b", &y, Record("b"));
  Post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  // The centre is not left delivering: a new registration takes effect at once.
  center.AddObserver("c", &y, Record("c"));
  Post("c");
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
}

// The default centre outlives this test, so the registration must be removed before the locals its
// callback refers to go away.
TEST(NotificationDefaultCenter, IsOneObjectAndDelivers) {
  Center_t& center = notification::DefaultCenter();
  EXPECT_EQ(&center, &notification::DefaultCenter());
  int observer = 0;
  int count = 0;
  center.AddObserver("NotificationDefaultCenterTest", &observer,
                     [&](const Center_t::InfoPtr_t&) { ++count; });
  center.PostNotification("NotificationDefaultCenterTest", std::make_shared<Info_t>(nullptr));
  center.RemoveObserver(&observer);
  center.PostNotification("NotificationDefaultCenterTest", std::make_shared<Info_t>(nullptr));
  EXPECT_EQ(count, 1);
}

// The counters are plain integers because the centre holds its lock during callbacks, which keeps
// the threads from touching them at the same time. Four threads with 200 posts each give the 800
// expected calls.
TEST(NotificationCenterThreads, PostsFromSeveralThreadsAreDeliveredWhole) {
  Center_t center;
  int observer = 0;
  int inside = 0, overlaps = 0, count = 0;
  center.AddObserver("n", &observer, [&](const Center_t::InfoPtr_t&) {
    // A second callback entering before the first has left would find inside at 1 and be counted
    // as an overlap.
    if (inside++ != 0) ++overlaps;
    ++count;
    --inside;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) center.PostNotification("n", std::make_shared<Info_t>(nullptr));
    });
  }
  // Joining comes before the counters are read and before the centre and the locals are destroyed,
  // since the threads use them by reference.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 800);
  EXPECT_EQ(overlaps, 0);
}

}  // namespace notification_centertests
