// The collector: what each record puts into the usage database, one heavy-usage row per
// event and run, settings inserted then updated, and nothing at all without consent or
// permission.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "TLX_Spawn.h"
#include "USG_AnalyticsCollector.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_AppUsageDatabase.h"
#include "USG_TestSupport.h"
#include "USG_UsageTables.h"

namespace usg_analytics_collector_test {

// Fixes the run's permission as the service answers it: no update file permits.
void DecidePermission(bool permit) {
  // The decision holds for the whole run, so without forgetting it first the new controller would
  // repeat the last test's answer. The local service can go when this function returns, because
  // the decision outlives it.
  usg::detail::ForgetAnalyticsDecision();
  usgtest::UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", permit ? 0 : 1));
  usg::AppUsageReportController_t controller(L"A06-B1234-00");
  // Waiting for the retrieval first means the next line decides on the service's answer, not on a
  // retrieval still under way.
  ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
  ASSERT_EQ(controller.AllowAppAnalytics(), permit);
}

// Gives each test an empty database, a permitting service answer, a yes to consent and a clock
// that moves when the test advances it. Tests record through a collector, call Settle so the
// worker drains the queue, then read the tables directly.
class UsageCollector : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { usgtest::PrivateCaches(); }
  void SetUp() override {
    // The worker has to run before the wait, or queries left in the queue would never drain.
    // Draining comes before the close and removal, so that no older query writes into the new
    // test's file.
    usg::QueryQueueManager().Start();
    ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
    usg::AppUsageDatabase().Close();
    // A fresh file numbers its rows from 1 again, which the tests rely on when they load history
    // rows by id 1, 2 or 3.
    std::remove(base::string::ToUtf8(usg::DatabaseFilePath()).c_str());
    DecidePermission(true);
    usg::AppAnalyticsReg().Set(true);
  }
  void TearDown() override {
    // Queued work ends while this test's consent and clock still stand, and does not run into the
    // next test.
    Settle();
    usg::AppAnalyticsReg().Set(false);
    usg::detail::ForgetAnalyticsDecision();
  }
  static void Settle() { ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; })); }
  // Expected times are offsets from the fake clock's start, so At(12) is the moment after advances
  // of 5 and 7 seconds.
  static glo::Time_t At(long seconds) { return glo::Time_t(usgtest::FakeClock_t::kStart + seconds); }

  usgtest::FakeClock_t mClock;
};

TEST_F(UsageCollector, HeavyEventsMakeOneRowPerEventAndRun) {
  usg::AnalyticsCollector_t run;
  run.RecordHeavyUsageData(L"gauge_moved");
  mClock.Advance(std::chrono::seconds(5));
  run.RecordHeavyUsageData(L"gauge_moved");
  mClock.Advance(std::chrono::seconds(7));
  run.RecordHeavyUsageData(L"gauge_moved");
  run.RecordHeavyUsageData(L"title_added", L"intro");
  run.RecordHeavyUsageData(L"title_added");  // keeps the info
  Settle();
  // Five records of two event names give two rows: later records of a name raise event_count and,
  // as the gauge_moved row shows, move end_time from 0 to 12 while start_time stays.
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 2);
  glo::AutoPtr<usg::HeavyUsageHistoryData_t> moved = usg::LoadHeavyUsageHistoryData(1);
  ASSERT_NE(moved.get(), nullptr);
  EXPECT_EQ(moved->event_name, L"gauge_moved");
  EXPECT_EQ(moved->event_count, 3);
  EXPECT_EQ(moved->start_time.Seconds(), At(0).Seconds());
  EXPECT_EQ(moved->end_time.Seconds(), At(12).Seconds());
  EXPECT_FALSE(moved->event_info.IsKnown());
  glo::AutoPtr<usg::HeavyUsageHistoryData_t> title = usg::LoadHeavyUsageHistoryData(2);
  ASSERT_NE(title.get(), nullptr);
  EXPECT_EQ(title->event_count, 2);
  EXPECT_EQ(title->event_info.Value(), L"intro");
  EXPECT_EQ(run.HeavyUsageRowCount(), 2u);

  // A second collector counts as a new run: it does not continue row 1, though the event name is
  // the same, but adds row 3 with a count of 1.
  usg::AnalyticsCollector_t nextRun;
  nextRun.RecordHeavyUsageData(L"gauge_moved");
  Settle();
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 3);
  EXPECT_EQ(usg::LoadHeavyUsageHistoryData(3)->event_count, 1);
}

TEST_F(UsageCollector, SettingsAreInsertedThenUpdated) {
  usg::AnalyticsCollector_t run;
  run.RecordSettingsData(L"prefered_map", L"Bing");
  Settle();
  EXPECT_EQ(usg::LoadSystemSettingData(L"prefered_map")->setting_value, L"Bing");
  run.RecordSettingsData(L"prefered_map", L"Google", std::wstring(L"changed"));
  Settle();
  glo::AutoPtr<usg::SystemSettingsData_t> row = usg::LoadSystemSettingData(L"prefered_map");
  EXPECT_EQ(row->setting_value, L"Google");
  EXPECT_EQ(row->setting_info.Value(), L"changed");
  // The second record of a name is an update: with its row gone it makes none.
  usg::DeleteSystemSettingsData(L"prefered_map");
  // The collector still remembers the name, so it queues an update that matches no row.
  // SettingsRowCount stays 1 because it tells what the collector remembers, not what the table
  // holds.
  run.RecordSettingsData(L"prefered_map", L"Bing");
  Settle();
  EXPECT_EQ(usg::GetSystemSettingRowsCount(), 0);
  EXPECT_EQ(run.SettingsRowCount(), 1u);
}

TEST_F(UsageCollector, EventsAddRowsAndCountersKeepTheLastValue) {
  usg::AnalyticsCollector_t run;
  run.RecordUsageData(L"video_splitted");
  mClock.Advance(std::chrono::seconds(3));
  run.RecordUsageData(L"video_splitted");
  run.RecordUsageData(L"clips_imported", L"2|1");
  run.RecordCounter(L"total_video_clips", 7);
  // 3000000000 is above 2147483647, the largest signed 32-bit value, so a counter narrowed on its
  // way to the table or back would fail the check below.
  run.RecordCounter(L"total_video_clips", 3000000000LL);
  run.RecordDeviceCounter(L"cam", L"clips", 4);
  // Same device and counter name as the line before, so the one row ends with value 5 and gains
  // the info.
  run.RecordDeviceCounter(L"cam", L"clips", 5, L"info");
  Settle();
  EXPECT_EQ(usg::GetUsageHistoryRowsCount(), 3);
  EXPECT_EQ(usg::LoadUsageHistoryData(1)->event_time.Seconds(), At(0).Seconds());
  EXPECT_EQ(usg::LoadUsageHistoryData(2)->event_time.Seconds(), At(3).Seconds());
  EXPECT_EQ(usg::LoadUsageHistoryData(2)->event_name, L"video_splitted");
  EXPECT_EQ(usg::LoadUsageHistoryData(3)->event_info.Value(), L"2|1");
  EXPECT_EQ(usg::GetUsageCounterRowsCount(), 1);
  EXPECT_EQ(usg::LoadUsageCounterData(L"total_video_clips")->counter_value, 3000000000LL);
  glo::AutoPtr<usg::DeviceUsageCountersData_t> device = usg::LoadDeviceUsageCounterData(L"cam", L"clips");
  EXPECT_EQ(device->counter_value, 5);
  EXPECT_EQ(device->counter_info.Value(), L"info");
}

TEST_F(UsageCollector, WithoutConsentOrPermissionNothingIsQueued) {
  // The two conditions are opposite in each pass: first no consent with permission, then consent
  // without permission. Each refusal is thus shown to suffice alone.
  for (const bool consent : {false, true}) {
    SCOPED_TRACE(consent ? "permission withdrawn" : "consent declined, service permits");
    usg::AppAnalyticsReg().Set(consent);
    DecidePermission(!consent);
    // With the worker stopped, a query queued by mistake would stay and show in QueueSize. A
    // running worker could empty the queue before the check and hide it.
    usg::QueryQueueManager().Stop();
    usg::QueryQueueManager().Join();
    usg::AnalyticsCollector_t run;
    run.RecordHeavyUsageData(L"gauge_moved");
    run.RecordSettingsData(L"app_store", L"FALSE");
    run.RecordUsageData(L"video_splitted");
    run.RecordCounter(L"custom_gauges", 1);
    run.RecordDeviceCounter(L"cam", L"clips", 1);
    run.CollectSystemInfo(boost::shared_ptr<usg::SystemInfoData_t>(new usg::SystemInfoData_t));
    EXPECT_EQ(usg::QueryQueueManager().QueueSize(), 0);
    EXPECT_EQ(run.HeavyUsageRowCount(), 0u);
    EXPECT_EQ(run.SettingsRowCount(), 0u);
    // The next pass and TearDown wait on the queue, which needs a running worker.
    usg::QueryQueueManager().Start();
  }
}

TEST_F(UsageCollector, AConsentChangeCountsFromTheNextRecord) {
  usg::AnalyticsCollector_t run;
  struct Step_t {
    const char* how;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*change)();
    bool recorded;
  };
  const Step_t steps[] = {
      {"declined through the setter", [] { usg::AppAnalyticsReg().Set(false); }, false},
      {"allowed through the setter", [] { usg::AppAnalyticsReg().Set(true); }, true},
      {"set to its default", [] { usg::AppAnalyticsReg().SetToDefault(); }, false},
      {"stored yes, read anew",
       [] {
         // Writes to the store behind the setting object's back, so the change counts once the
         // object reads its value anew.
         win::reg_detail::Stored_t<bool>::Write(win::SettingsKey(), L"AllowAppAnalytics", true);
         usg::AppAnalyticsReg().Refresh();
       },
       true},
      {"stored no, read anew quietly",
       [] {
         win::reg_detail::Stored_t<bool>::Write(win::SettingsKey(), L"AllowAppAnalytics", false);
         usg::AppAnalyticsReg().TryRefresh();
       },
       false},
  };
  int rows = 0;
  for (const Step_t& step : steps) {
    SCOPED_TRACE(step.how);
    step.change();
    run.RecordUsageData(L"video_splitted");
    run.RecordHeavyUsageData(L"gauge_moved");
    Settle();
    // Over the five steps rows goes 0, 1, 1, 2, 2, while the collector's heavy rows go 0, 1, 1, 1,
    // 1.
    if (step.recorded) ++rows;
    EXPECT_EQ(usg::GetUsageHistoryRowsCount(), rows);
    EXPECT_EQ(run.HeavyUsageRowCount(), rows > 0 ? 1u : 0u);
  }
  // Two of the five steps were allowed, so the single heavy row counts 2: refused events are not
  // made up for later.
  EXPECT_EQ(usg::LoadHeavyUsageHistoryData(1)->event_count, 2);
}

TEST_F(UsageCollector, HeavyRowsStillQueuedOutliveTheirCollector) {
  // Holding the worker back ensures that all three queries run after the collector is destroyed.
  // They must therefore keep the row they share alive themselves.
  usg::QueryQueueManager().Stop();
  usg::QueryQueueManager().Join();
  {
    usg::AnalyticsCollector_t run;
    for (int i = 0; i < 3; ++i) run.RecordHeavyUsageData(L"gauge_moved");
  }
  EXPECT_EQ(usg::QueryQueueManager().QueueSize(), 3);
  usg::QueryQueueManager().Start();
  Settle();
  glo::AutoPtr<usg::HeavyUsageHistoryData_t> moved = usg::LoadHeavyUsageHistoryData(1);
  ASSERT_NE(moved.get(), nullptr);
  EXPECT_EQ(moved->event_count, 3);
}

TEST(UsageCollectorConsent, NoStoredConsentRecordsNothing) {
  // Must make the consent setting of its process: CTest runs it alone in a process of its
  // own (ALONE in the library's CMakeLists.txt); in company it skips.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  usgtest::PrivateCaches();
  // Comes before the first use of the consent setting, which then finds nothing stored and takes
  // its default. The fixture is not used here because its SetUp stores a yes.
  win::SettingsKey().Delete(L"AllowAppAnalytics");
  // The service permits, so the missing consent is the one reason left for recording nothing.
  DecidePermission(true);
  usg::AnalyticsCollector_t run;
  run.RecordHeavyUsageData(L"gauge_moved");
  run.RecordSettingsData(L"app_store", L"FALSE");
  run.RecordUsageData(L"video_splitted");
  run.RecordCounter(L"custom_gauges", 1);
  EXPECT_EQ(usg::QueryQueueManager().QueueSize(), 0);
  EXPECT_EQ(run.HeavyUsageRowCount(), 0u);
  EXPECT_EQ(run.SettingsRowCount(), 0u);
  // The default, no, is stored.
  EXPECT_EQ(win::ConstRegValue_t<bool>(win::SettingsKey(), L"AllowAppAnalytics").TryGet(true), false);
  usg::detail::ForgetAnalyticsDecision();
}

TEST_F(UsageCollector, AHeavyEventAfterTheFileWasSentUpdatesNoRowOfTheNewFile) {
  usg::AnalyticsCollector_t run;
  run.RecordHeavyUsageData(L"gauge_moved");
  Settle();
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 1);
  // The reporter sends the file, closes the database and deletes the file.
  usg::AppUsageDatabase().Close();
  const std::string path = base::string::ToUtf8(usg::DatabaseFilePath());
  ASSERT_EQ(std::remove(path.c_str()), 0);
  // The collector still holds its row from the old file, so this is an update. It opens a new
  // database file, where no row matches, and the count stays 0.
  run.RecordHeavyUsageData(L"gauge_moved");
  Settle();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 0);
}

TEST(UsageCollectorDigest, HashDeviceIdIsTheMd5OfTheDecimalDigits) {
  // 3456789012 does not fit a signed 32-bit integer; formatted as one it would become -838178284
  // and give another digest.
  for (const unsigned int id : {0u, 3456789012u}) {
    const std::string input = std::to_string(id);
    std::string output;
    tlx::test::SpawnOptions_t options;
    options.input = &input;
    options.output = &output;
    tlx::test::Spawn({"md5sum"}, options);
    // md5sum prints the 32 hexadecimal digits first and then a file name, hence the cut.
    EXPECT_EQ(usg::AnalyticsCollector_t::HashDeviceId(id), base::string::FromUtf8(output.substr(0, 32)));
  }
  // A fixed digest backs up the comparison with the external program.
  EXPECT_EQ(usg::AnalyticsCollector_t::HashDeviceId(0), L"cfcd208495d565ef66e7dff9f98764da");
}

}  // namespace usg_analytics_collector_test
