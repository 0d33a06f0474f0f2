#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "BASE_Utf.h"
#include "TLX_TestFolder.h"
#include "USG_AppUsageDatabase.h"
#include "USG_QueryQueue.h"
#include "USG_TestSupport.h"
#include "USG_UsageTables.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"

namespace usg_query_queue_test {

using namespace std::chrono_literals;

// The debug log is on for the whole test program, made so before any test writes to it.
class DebugLogOn_t : public ::testing::Environment {
 public:
  void SetUp() override { win::Registry().ShowDebug().Set(true); }
};
const ::testing::Environment* const kDebugLogOn = ::testing::AddGlobalTestEnvironment(new DebugLogOn_t);

// What the debug log holds from the given length on.
std::string LogFrom(size_t from) {
  std::ifstream file(base::string::ToUtf8(win::DebugServer().Path()), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return from < text.size() ? text.substr(from) : std::string();
}
size_t LogLength() { return LogFrom(0).size(); }

using usgtest::WaitFor;

boost::shared_ptr<usg::UsageHistoryData_t> Event(const std::wstring& name) {
  return boost::make_shared<usg::UsageHistoryData_t>(name, glo::Time_t(1700000000L));
}

class QueryQueue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { usgtest::PrivateCaches(); }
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

TEST_F(QueryQueue, JoinOnTheWorkerRaisesTheDeadlockError) {
  // The worker drops the last share of a row it carried out: the row's deleter runs on the
  // worker and joins from there.
  std::atomic<int> outcome{0};
  boost::shared_ptr<usg::TableData_t> row(new usg::UsageHistoryData_t(L"e", glo::Time_t(1700000000L)),
                                          [this, &outcome](usg::TableData_t* p) {
                                            try {
                                              mQueue.Join();
                                              outcome = 1;
                                            } catch (const std::system_error& error) {
                                              outcome = error.code() == std::errc::resource_deadlock_would_occur ? 2 : 3;
                                            }
                                            delete p;
                                          });
  mQueue.EnqueueQuery(usg::InsertAction, row);
  row.reset();
  mQueue.Start();
  ASSERT_TRUE(WaitFor([&] { return outcome.load() != 0; }));
  EXPECT_EQ(outcome.load(), 2);
}

TEST_F(QueryQueue, JoinWithoutStartReturnsAtOnce) {
  usg::QueryQueueManager_t queue;
  queue.Join();
  queue.Stop();
  EXPECT_EQ(queue.QueueSize(), 0);
}

TEST_F(QueryQueue, QueueSizeCountsTheItemRunning) {
  mQueue.Start();
  auto row = Event(L"e");
  {
    // The worker carries the row out under its lock: held here, the item stays running.
    std::unique_lock<std::mutex> hold(row->mRowLock);
    mQueue.EnqueueQuery(usg::InsertAction, row);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(mQueue.QueueSize(), 1);
    EXPECT_EQ(row->mQueryStatus.load(), 0);
  }
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  EXPECT_EQ(row->mQueryStatus.load(), 1);
}

TEST_F(QueryQueue, StopFinishesTheRunningItemAndNoneOfTheWaiting) {
  std::vector<boost::shared_ptr<usg::UsageHistoryData_t>> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(Event(L"e" + std::to_wstring(i)));
  std::unique_lock<std::mutex> hold(rows[0]->mRowLock);
  for (const auto& row : rows) mQueue.EnqueueQuery(usg::InsertAction, row);
  mQueue.Start();
  std::this_thread::sleep_for(30ms);  // the worker waits on the first row
  mQueue.Stop();
  mQueue.Stop();
  EXPECT_EQ(mQueue.QueueSize(), 5);  // four rows and one stop item
  hold.unlock();
  mQueue.Join();
  EXPECT_EQ(rows[0]->mQueryStatus.load(), 1);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(rows[i]->mQueryStatus.load(), 0) << i;
  EXPECT_EQ(mQueue.QueueSize(), 4);
}

TEST_F(QueryQueue, AnUnknownTableIsLoggedWithTheSourcePosition) {
  struct Unknown_t : usg::TableData_t {
    Unknown_t() : TableData_t(static_cast<usg::UsageTableType_t>(9)) {}
  };
  mQueue.Start();
  const size_t start = LogLength();
  auto unknown = boost::make_shared<Unknown_t>();
  mQueue.EnqueueQuery(usg::UpdateAction, unknown);
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  const std::string log = LogFrom(start);
  const size_t at = log.find("ProcessUpdateQuery Unknown tableType: 9 [");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("USG_QueryQueue.cpp:", at), std::string::npos) << log;
  EXPECT_EQ(unknown->mQueryStatus.load(), 0);
}

TEST_F(QueryQueue, ADatabaseThatCannotBeOpenedIsLoggedAndTheQueueGoesOn) {
  // A folder where the file would be (its own folder is made first: the database makes it
  // when it opens, and no database may have opened yet in this process).
  const std::string path = base::string::ToUtf8(usg::DatabaseFilePath());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::create_directory(path);
  mQueue.Start();
  const size_t start = LogLength();
  auto insert = Event(L"lost");
  auto load = Event(L"lost");
  mQueue.EnqueueQuery(usg::InsertAction, insert);
  mQueue.EnqueueQuery(usg::LoadAction, load);
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  const std::string log = LogFrom(start);
  EXPECT_NE(log.find("ProcessInsertQuery Exception: "), std::string::npos) << log;
  EXPECT_NE(log.find("ProcessLoadQuery Exception: "), std::string::npos) << log;
  EXPECT_EQ(insert->mQueryStatus.load(), 0);
  EXPECT_EQ(load->mQueryStatus.load(), 0);
  // The folder gone, the next row is written.
  std::filesystem::remove(path);
  auto next = Event(L"kept");
  mQueue.EnqueueQuery(usg::InsertAction, next);
  ASSERT_TRUE(WaitFor([&] { return mQueue.QueueSize() == 0; }));
  EXPECT_EQ(next->mQueryStatus.load(), 1);
  EXPECT_EQ(next->mQueryResult, 1);
}

// In a child process: the process ends while the process's worker writes a long queue.
// Ends the process with 0, or with the failed step's number.
void EndWhileTheWorkerWrites() {
  // Runs last at exit, once the exit has destroyed the database object the worker made:
  // keeps the process alive long enough for a worker that goes on to use it.
  std::atexit([] { std::this_thread::sleep_for(300ms); });
  usgtest::PrivateCaches();
  usg::QueryQueueManager_t& queue = usg::QueryQueueManager();
  for (int i = 0; i < 2000; ++i) queue.EnqueueQuery(usg::InsertAction, Event(L"e" + std::to_wstring(i)));
  queue.Start();
  if (!WaitFor([&] { return queue.QueueSize() < 1990; })) std::_Exit(2);
  std::exit(0);
}

// The sanitizer ends the child with an error when the worker uses what the exit destroyed.
TEST(QueryQueueDeathTest, TheProcessEndingWhileTheWorkerWritesLeavesItNothingDestroyedToUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWhileTheWorkerWrites(), ::testing::ExitedWithCode(0), "");
}

}  // namespace usg_query_queue_test
