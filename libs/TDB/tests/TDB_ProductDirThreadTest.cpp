// The process-wide directory is built once when several threads ask for it at once; also
// run under ThreadSanitizer (scripts/tsan-tests.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "TDB_ProductDir.h"
#include "TDB_TestSupport.h"

namespace tdb_productdirthreadtest {

using tdb_test::Card;

TEST(TdbProductDirThreads, BuiltOnceWhenManyAsk) {
  std::atomic<int> reads{0};
  tdb::SetProductReader([&] {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::vector<tdb::Product_t>{Card(1)};
  });
  std::vector<std::thread> threads;
  std::vector<const tdb::ProductDir_t*> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &tdb::ProductDir(); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(reads.load(), 1);
  for (const tdb::ProductDir_t* directory : seen) EXPECT_EQ(directory, seen[0]);
  tdb::SetProductReader(nullptr);
}

}  // namespace tdb_productdirthreadtest
