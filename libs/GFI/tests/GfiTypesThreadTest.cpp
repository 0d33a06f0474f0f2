// The display-name tables asked for the first time from several threads at once: each is
// built once and all get the same table (run under ThreadSanitizer as well).
#include <gtest/gtest.h>

#include <thread>

#include "GFI_Types.h"

namespace gfi::typesthreadtest {

TEST(GfiTypes, FirstUseFromTwoThreads) {
  std::map<Comparison_t, std::wstring> const* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = &ComparisonNames(); });
  std::thread b([&] { seen[1] = &ComparisonNames(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->size(), 6u);
}

TEST(GfiTypes, AllTablesFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<std::size_t> sizes(8);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    threads.emplace_back([&sizes, i] {
      sizes[i] = UserDataTypeNames().size() + WptCategoryComparisonNames().size() + GeocacheStatusTypeNames().size() +
                 SimpleComparisonNames().size();
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t size : sizes) EXPECT_EQ(size, 7u + 4u + 3u + 2u);
}

}  // namespace gfi::typesthreadtest
