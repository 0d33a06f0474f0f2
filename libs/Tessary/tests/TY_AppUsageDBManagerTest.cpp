// The usage database manager: rows written and waited for, the outcome in the caller's
// row, nothing without consent, the time-out on a busy queue and the shutdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "BASE_Utf.h"
#include "TY_AppUsageDBManager.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_AppUsageDatabase.h"
#include "USG_DevicesInfoData.h"
#include "USG_QueryQueue.h"
#include "USG_TestSupport.h"
#include "USG_UsageTables.h"

namespace ty_app_usage_db_manager_test {

class UsageDBManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { usgtest::PrivateCaches(); }
  void SetUp() override {
    mManager.ensureStart();
    ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
    usg::AppUsageDatabase().Close();
    std::remove(base::string::ToUtf8(usg::DatabaseFilePath()).c_str());
    Allow(true);
  }
  void TearDown() override {
    mManager.ensureStart();
    ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
    usg::AppAnalyticsReg().Set(false);
    usg::detail::ForgetAnalyticsDecision();
  }
  // The user's consent, and the maker's permission as the service on loopback gives it.
  static void Allow(bool allowed) {
    usg::detail::ForgetAnalyticsDecision();
    usgtest::UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
    usg::AppUsageReportController_t controller(L"A06-B1234-00");
    ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
    ASSERT_TRUE(controller.AllowAppAnalytics());
    usg::AppAnalyticsReg().Set(allowed);
  }

  usgtest::FakeClock_t mClock;
  TYAppUsageDBManager& mManager = TYAppUsageDBManager::sharedInstance();
};

TEST_F(UsageDBManager, ARowIsWrittenAndItsOutcomeCopiedBack) {
  usg::MapsInfoData_t map;
  map.map_product_id = 4242;
  map.family_id = 7;
  map.map_name = L"Topo Deutschland \u00FC";
  EXPECT_EQ(mManager.saveMapInfoData(&map), 1);
  EXPECT_EQ(map.mQueryStatus.load(), 1);
  EXPECT_EQ(map.mQueryResult, 1);
  EXPECT_EQ(usg::LoadMapInfoData(4242)->map_name, L"Topo Deutschland \u00FC");

  usg::UsageHistoryData_t first(L"crash_reported", glo::Time_t(1700000000L));
  usg::UsageHistoryData_t second(L"crash_reported", glo::Time_t(1700000001L));
  EXPECT_EQ(mManager.createUsageHistoryData(&first), 1);
  EXPECT_EQ(mManager.createUsageHistoryData(&second), 1);
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(second.id, 2);
  EXPECT_EQ(mManager.createUsageHistory(L"video_splitted", L"info"), 3);

  usg::DevicesInfoData_t device(L"digest", std::wstring(L"Cam"), {}, {});
  EXPECT_EQ(mManager.saveDeviceInfoData(&device), 1);
  EXPECT_EQ(mManager.saveUsageCounter(L"clips", 5), 1);
  EXPECT_EQ(mManager.saveDeviceUsageCounter(L"clips", 6, L"digest", L"info"), 1);
  EXPECT_EQ(usg::LoadDeviceUsageCounterData(L"digest", L"clips")->counter_value, 6);
  usg::SystemInfoData_t system;
  system.machine_uid = L"uid";
  system.app_name = L"Clipwright";
  EXPECT_EQ(mManager.updateSystemInfoData(&system), 0);  // no such row yet
  EXPECT_EQ(system.mQueryStatus.load(), 1);
  EXPECT_EQ(mManager.saveSystemInfoData(&system), 1);
}

TEST_F(UsageDBManager, WithoutConsentNothingIsQueued) {
  Allow(false);
  mManager.shutDown();  // no worker: a queued row would stay counted
  const int sleeps = mClock.Sleeps();
  usg::SystemInfoData_t system;
  system.machine_uid = L"uid";
  EXPECT_EQ(mManager.saveSystemInfoData(&system), -1);
  EXPECT_EQ(system.mQueryStatus.load(), 0);
  EXPECT_EQ(system.mQueryResult, -1);
  EXPECT_EQ(mManager.createUsageHistory(L"crash_reported", L""), 0);
  EXPECT_EQ(usg::QueryQueueManager().QueueSize(), 0);
  EXPECT_EQ(mClock.Sleeps(), sleeps);
}

TEST_F(UsageDBManager, ABusyQueueTimesOutAndALateWriteIsNotSeen) {
  mManager.shutDown();  // the worker is gone: the queue stays busy
  mClock.SetAdvancing(true);
  usg::UsageCountersData_t counter;
  counter.counter_name = L"clips";
  counter.counter_value = 9;
  counter.mQueryStatus = 1;  // left by an earlier write
  counter.mQueryResult = 1;
  EXPECT_EQ(mManager.saveUsageCounterData(&counter), -1);
  EXPECT_EQ(counter.mQueryStatus.load(), 0);
  EXPECT_EQ(counter.mQueryResult, -1);
  // More than 3 whole seconds, in steps of 10 ms.
  EXPECT_GE(mClock.Seconds(), 4.0);
  EXPECT_LE(mClock.Seconds(), 5.0);
  mManager.ensureStart();
  ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; }));
  EXPECT_EQ(usg::LoadUsageCounterData(L"clips")->counter_value, 9);  // written late
  EXPECT_EQ(counter.mQueryStatus.load(), 0);
  EXPECT_EQ(counter.mQueryResult, -1);
}

TEST_F(UsageDBManager, HeavyUsageHolderIsCreatedThenIncremented) {
  glo::AutoPtr<usg::HeavyUsageHistoryData_t> holder;
  EXPECT_EQ(mManager.createAndIncrementHeavyUsageHistoryData(holder, L"gauge_moved"), 1);
  ASSERT_NE(holder.get(), nullptr);
  EXPECT_EQ(holder->id, 1);
  EXPECT_EQ(holder->mQueryResult, 1);
  mClock.Advance(std::chrono::seconds(30));
  EXPECT_EQ(mManager.createAndIncrementHeavyUsageHistoryData(holder, L"gauge_moved"), 2);
  EXPECT_EQ(holder->mQueryResult, 1);  // an update of the row
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 1);
  glo::AutoPtr<usg::HeavyUsageHistoryData_t> row = usg::LoadHeavyUsageHistoryData(1);
  EXPECT_EQ(row->event_count, 2);
  EXPECT_EQ(row->end_time.Seconds() - row->start_time.Seconds(), 30);
}

TEST_F(UsageDBManager, ShutDownWithAnEmptyQueueStopsAtOnce) {
  const int sleeps = mClock.Sleeps();
  mManager.shutDown();
  EXPECT_EQ(mClock.Sleeps(), sleeps);
  // The worker is gone: a queued row stays until the queue starts again.
  auto row = boost::shared_ptr<usg::UsageCountersData_t>(new usg::UsageCountersData_t);
  row->counter_name = L"after";
  usg::QueryQueueManager().EnqueueQuery(usg::InsertAction, row);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(usg::QueryQueueManager().QueueSize(), 1);
  EXPECT_EQ(row->mQueryStatus.load(), 0);
}

}  // namespace ty_app_usage_db_manager_test
