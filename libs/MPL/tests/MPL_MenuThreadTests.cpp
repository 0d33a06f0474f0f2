// The program's one map-database menu under threads: concurrent first calls make it once,
// and every thread then reads it at once. Also run under ThreadSanitizer (tlx_tsan_tests).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MPL_Filter.h"
#include "MPL_SearchParameters.h"

namespace mpl_menu_thread_tests {

using mpl::Items_t;

// Run alone in a process of its own (ALONE in the library's CMakeLists.txt, and the only
// test of the ThreadSanitizer program), where the calls are the process's first; in company
// the menu already exists and every thread must still see the one menu.
TEST(MplMenusAlone, ConcurrentFirstCallsMakeOneMenu) {
  constexpr int kThreads = 8;
  std::vector<mpl::MdbSearchParameters_t const*> seen(kThreads, nullptr);
  std::vector<std::size_t> labelCounts(kThreads, 0);
  std::vector<std::size_t> foodTypes(kThreads, 0);
  std::vector<std::size_t> truckStopItems(kThreads, 0);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      mpl::MdbSearchParameters_t const& menu = mpl::MdbSearchParameters();
      seen[i] = &menu;
      mpl::ItemLabels_t fixed, sorted;
      menu.GetSearchLabels(fixed, sorted);
      labelCounts[i] = fixed.size() + sorted.size();
      foodTypes[i] = menu.GenerateFindFilter(Items_t(223), Items_t(259)).size();
      truckStopItems[i] = menu.GetItems(47, 1u << 22).size();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(labelCounts[i], 18u);
    EXPECT_EQ(foodTypes[i], 5u);
    EXPECT_EQ(truckStopItems[i], 8u);
  }
  EXPECT_EQ(seen[0]->Root().Children().size(), 24u);
}

}  // namespace mpl_menu_thread_tests
