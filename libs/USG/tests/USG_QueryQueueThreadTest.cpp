#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "BASE_Utf.h"
#include "TLX_TestFolder.h"
#include "USG_AppUsageDatabase.h"
#include "USG_QueryQueue.h"
#include "USG_UsageTables.h"

namespace usg_query_queue_test {

using namespace std::chrono_literals;

// Waits up to ten seconds for the condition.
template <class Condition_t>
bool WaitFor(Condition_t&& condition) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

boost::shared_ptr<usg::UsageHistoryData_t> Event(const std::wstring& name) {
  return boost::make_shared<usg::UsageHistoryData_t>(name, glo::Time_t(1700000000L));
}

class QueryQueue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static tlx::test::TempFolder_t folder("usgtest.");
    if (::getenv("USG_TEST_CACHE_SET") == nullptr) {
      ::setenv("XDG_CACHE_HOME", folder.Path().string().c_str(), 1);
      ::setenv("USG_TEST_CACHE_SET", "1", 1);
    }
  }
  void SetUp() override {
    usg::AppUsageDatabase().Close();
    std::remove(base::string::ToUtf8(usg::DatabaseFilePath()).c_str());
  }
  void TearDown() override {
    mQueue.Stop();
    mQueue.Join();
    usg::AppUsageDatabase().Close();
  }
  usg::QueryQueueManager_t mQueue;
};

TEST_F(QueryQueue, ItemsQueuedBeforeStartRunInOrder) {
  std::vector<boost::shared_ptr<usg::UsageHistoryData_t>> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(Event(L"e" + std::to_wstring(i)));
    mQueue.EnqueueQuery(usg::InsertAction, rows.back());
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(mQueue.QueueSize(), 3);
  EXPECT_EQ(rows[0]->mQueryStatus.load(), 0);
  mQueue.Start();
  mQueue.Start();
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->mQueryStatus.load(std::memory_order_acquire), 1);
    EXPECT_EQ(rows[i]->mQueryResult, 1);
    if (i > 0) {
      EXPECT_GT(rows[i]->id, rows[i - 1]->id);
    }
  }
}

TEST_F(QueryQueue, TwoThreadsComeOutInArrivalOrder) {
  mQueue.Start();
  std::vector<boost::shared_ptr<usg::UsageHistoryData_t>> rows(10);
  std::atomic<int> next{0};
  std::mutex order;
  auto producer = [&] {
    for (int i = 0; i < 5; ++i) {
      std::lock_guard<std::mutex> lock(order);  // fixes the arrival order the test checks
      const int n = next++;
      rows[n] = Event(L"e" + std::to_wstring(n));
      mQueue.EnqueueQuery(usg::InsertAction, rows[n]);
    }
  };
  std::thread a(producer);
  std::thread b(producer);
  a.join();
  b.join();
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(rows[i]->mQueryStatus.load(std::memory_order_acquire), 1);
    EXPECT_EQ(rows[i]->mQueryResult, 1);
    if (i > 0) {
      EXPECT_GT(rows[i]->id, rows[i - 1]->id);
    }
  }
}

TEST_F(QueryQueue, LoadsUpdatesAndUnknownTables) {
  mQueue.Start();
  auto counter = boost::make_shared<usg::UsageCountersData_t>();
  counter->counter_name = L"clips";
  counter->counter_value = 3000000000LL;
  mQueue.EnqueueQuery(usg::InsertAction, counter);
  auto found = boost::make_shared<usg::UsageCountersData_t>();
  found->counter_name = L"clips";
  mQueue.EnqueueQuery(usg::LoadAction, found);
  auto missing = boost::make_shared<usg::UsageCountersData_t>();
  missing->counter_name = L"none";
  missing->counter_value = 42;
  mQueue.EnqueueQuery(usg::LoadAction, missing);
  auto deleted = boost::make_shared<usg::UsageCountersData_t>();
  deleted->counter_name = L"none";
  mQueue.EnqueueQuery(usg::DeleteAction, deleted);
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  EXPECT_EQ(found->mQueryResult, 1);
  EXPECT_EQ(found->counter_value, 3000000000LL);
  EXPECT_EQ(missing->mQueryStatus.load(), 1);
  EXPECT_EQ(missing->mQueryResult, 0);
  EXPECT_EQ(missing->counter_value, 42);
  EXPECT_EQ(deleted->mQueryStatus.load(), 1);
  EXPECT_EQ(deleted->mQueryResult, 0);

  // A row of no known table is logged and left as it was.
  struct Unknown_t : usg::TableData_t {
    Unknown_t() : TableData_t(static_cast<usg::UsageTableType_t>(9)) {}
  };
  auto unknown = boost::make_shared<Unknown_t>();
  mQueue.EnqueueQuery(usg::UpdateAction, unknown);
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  EXPECT_EQ(unknown->mQueryStatus.load(), 0);
  EXPECT_EQ(unknown->mQueryResult, -1);
}

TEST_F(QueryQueue, StopFinishesOnlyTheItemAtHand) {
  // An idle worker ends at once.
  mQueue.Start();
  std::this_thread::sleep_for(50ms);  // the worker waits on the empty queue
  mQueue.Stop();
  mQueue.Stop();
  mQueue.Join();
  mQueue.Join();
  EXPECT_EQ(mQueue.QueueSize(), 0);

  std::vector<boost::shared_ptr<usg::UsageHistoryData_t>> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back(Event(L"e"));
    mQueue.EnqueueQuery(usg::InsertAction, rows.back());
  }
  mQueue.Start();
  ASSERT_TRUE(WaitFor([&] { return rows[0]->mQueryStatus.load() == 1; }));
  mQueue.Stop();
  mQueue.Join();
  int done = 0;
  for (const auto& row : rows) done += row->mQueryStatus.load();
  EXPECT_LT(done, 1000);
  // The unfinished items and the stop item stay queued.
  EXPECT_EQ(mQueue.QueueSize(), 1000 - done + 1);
}

TEST_F(QueryQueue, JoinWithoutStartReturnsAtOnce) {
  usg::QueryQueueManager_t queue;
  queue.Join();
  queue.Stop();
  EXPECT_EQ(queue.QueueSize(), 0);
}

}  // namespace usg_query_queue_test
