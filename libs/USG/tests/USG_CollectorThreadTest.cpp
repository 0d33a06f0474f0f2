// Threads: two deciding the maker's permission at once, several recording heavy events and
// settings while the worker writes the rows they share with it, and several recording while
// the user's consent changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "USG_AnalyticsCollector.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_AppUsageDatabase.h"
#include "USG_TestSupport.h"
#include "USG_UsageTables.h"

namespace usg_collector_thread_test {

// Runs one round with the permission answer in hand before either thread asks, and one with the
// answer held back so that both threads ask while it is outstanding. Whatever the timing, the two
// calls must agree.
TEST(UsageThreads, TwoThreadsDecidingAtOnceGetOneAnswer) {
  usgtest::FakeClock_t clock;
  for (const bool hold : {false, true}) {
    usg::detail::ForgetAnalyticsDecision();
    usgtest::UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
    if (hold) service.Hold();
    usg::AppUsageReportController_t controller(L"A06-B1234-00");
    if (!hold) {
      ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
    }
    bool answers[2] = {};
    std::thread first([&] { answers[0] = controller.AllowAppAnalytics(); });
    std::thread second([&] { answers[1] = controller.AllowAppAnalytics(); });
    // Real time for both threads to get into the call while the service still holds its answer.
    // The fake clock does not shorten this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    service.Release();
    first.join();
    second.join();
    EXPECT_EQ(answers[0], answers[1]);
    // Held back, the answer may come after the wait ran out (200 sleeps): then both say no.
    if (!hold) {
      EXPECT_TRUE(answers[0]);
    }
    // The retrieval must be over before the controller and the service go out of scope, and before
    // the next round forgets the decision.
    ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
  }
  usg::detail::ForgetAnalyticsDecision();
}

// Four threads record 50 times each through one collector. All use one event name, so the events
// must fold into a single row counting 4 * 50 = 200. The settings use i % 3, so they fold into
// three rows.
TEST(UsageThreads, RecordingFromSeveralThreadsWhileTheWorkerWrites) {
  usgtest::PrivateCaches();
  usgtest::FakeClock_t clock;
  usg::QueryQueueManager().Start();
  ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
  // Only with the queue drained can the file be closed and removed. The exact counts below depend
  // on starting from a new file.
  usg::AppUsageDatabase().Close();
  std::remove(base::string::ToUtf8(usg::DatabaseFilePath()).c_str());
  {
    usg::detail::ForgetAnalyticsDecision();
    usgtest::UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
    usg::AppUsageReportController_t controller(L"A06-B1234-00");
    ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
    // Recording starts after this block, when controller and service are gone, so it relies on the
    // decision reached here being kept.
    ASSERT_TRUE(controller.AllowAppAnalytics());
  }
  usg::AppAnalyticsReg().Set(true);

  usg::AnalyticsCollector_t run;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&run, t] {
      for (int i = 0; i < 50; ++i) {
        run.RecordHeavyUsageData(L"gauge_moved", L"thread " + std::to_wstring(t));
        run.RecordSettingsData(L"setting " + std::to_wstring(i % 3), std::to_wstring(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The queue size includes the item being carried out, so zero means the rows are written, not
  // merely taken off the queue.
  ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 1);
  EXPECT_EQ(usg::LoadHeavyUsageHistoryData(1)->event_count, 200);
  EXPECT_EQ(usg::GetSystemSettingRowsCount(), 3);
  EXPECT_EQ(run.SettingsRowCount(), 3u);

  // Consent, decision and worker belong to the whole process, so they are put back for later
  // tests.
  usg::AppAnalyticsReg().Set(false);
  usg::detail::ForgetAnalyticsDecision();
  usg::QueryQueueManager().Stop();
  usg::QueryQueueManager().Join();
}

TEST(UsageThreads, ConsentChangedWhileThreadsRecord) {
  usgtest::PrivateCaches();
  usgtest::FakeClock_t clock;
  usg::QueryQueueManager().Start();
  ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
  {
    usg::detail::ForgetAnalyticsDecision();
    usgtest::UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
    usg::AppUsageReportController_t controller(L"A06-B1234-00");
    ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
    ASSERT_TRUE(controller.AllowAppAnalytics());
  }

  usg::AnalyticsCollector_t run;
  std::vector<std::thread> threads;
  // The user answers again and again on one thread while pages record on others.
  threads.emplace_back([] {
    // Even turns say yes and odd turns no, so the last turn, 99, leaves consent at no.
    for (int i = 0; i < 100; ++i) usg::AppAnalyticsReg().Set(i % 2 == 0);
  });
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&run] {
      for (int i = 0; i < 100; ++i) run.RecordHeavyUsageData(L"title_moved");
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The last answer, no, holds for every record after it.
  ASSERT_FALSE(usg::AppAnalyticsReg().Get());
  ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
  const size_t rows = run.HeavyUsageRowCount();
  // Zero or one: scheduling decides whether a record ever meets a yes, and all 300 share one name.
  EXPECT_LE(rows, 1u);
  // A name not used before in this test, so a wrongly accepted record would add a row instead of
  // raising a count.
  run.RecordHeavyUsageData(L"gauge_moved");
  EXPECT_EQ(usg::QueryQueueManager().QueueSize(), 0);
  EXPECT_EQ(run.HeavyUsageRowCount(), rows);

  usg::detail::ForgetAnalyticsDecision();
  usg::QueryQueueManager().Stop();
  usg::QueryQueueManager().Join();
}

}  // namespace usg_collector_thread_test
