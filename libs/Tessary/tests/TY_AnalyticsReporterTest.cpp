// The usage reporter's readiness: not ready at first, and marking it ready from the main
// thread or from another thread posts "UsageAnalyticsReady" once on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "TY_AnalyticsReporter.h"

namespace ty_analytics_reporter_test {

TEST(TyAnalyticsReporter, ReadyPostsTheNotificationOnTheMainThread) {
  TYAnalyticsReporter& reporter = TYAnalyticsReporter::sharedInstance();
  reporter.resetReady();
  EXPECT_FALSE(reporter.isReady());
  EXPECT_STREQ(cUsageAnalyticsReady, "UsageAnalyticsReady");
  int posts = 0;
  bool readyWhenPosted = false;
  bool onMain = false;
  int observer = 0;
  notification::DefaultCenter().AddObserver("UsageAnalyticsReady", &observer, [&](const auto&) {
    ++posts;
    readyWhenPosted = reporter.isReady();
    onMain = fnd::RunLoop_t::Main().IsCurrent();
  });
  ASSERT_TRUE(fnd::RunLoop_t::Main().IsCurrent());
  reporter.markReady();
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(readyWhenPosted);

  reporter.resetReady();
  std::thread([&] { reporter.markReady(); }).join();
  EXPECT_EQ(posts, 1);  // queued for the main thread, not delivered on the caller's
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return posts == 2; },
                                              fnd::RunLoopTime_t::clock::now() + std::chrono::seconds(5)));
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(reporter.isReady());
  notification::DefaultCenter().RemoveObserver(&observer);
  reporter.resetReady();
}

}  // namespace ty_analytics_reporter_test
