// A product removed by another thread than the map cache's: the removal is recorded and
// the cache's own thread applies it when it next uses the cache, so neither the cache nor
// its thread's map factory is changed by the removing thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "MPL_ProductFixture.h"

namespace mpl_map_caching_thread_tests {

using namespace mpl_product_fixture;

TEST(MplMapCachingThreadTest, RemovalOnAnotherThreadIsAppliedOnTheCachesThread) {
  Fixture_t f;
  unsigned int const product = f.first.product.ProductId();
  mpl::MapCaching_t cache(f.factory, 40);
  f.Fill(cache);

  std::thread([&] { tdb::ProductDir().RemoveProduct(product); }).join();
  // Nothing changed yet: the other thread only recorded the removal.
  EXPECT_EQ(f.factory.ProductId(), product);
  EXPECT_EQ(cache.SecondLevel().size(), 1u);
  EXPECT_EQ(cache.LoadedList().size(), 3u);
  // The next use applies it here.
  EXPECT_TRUE(cache.empty());
  EXPECT_EQ(f.factory.ProductId(), 0u);
  EXPECT_TRUE(cache.SecondLevel().empty());
  EXPECT_TRUE(cache.LoadedList().empty());
}

TEST(MplMapCachingThreadTest, CacheInUseWhileAnotherThreadRemovesTheProduct) {
  Fixture_t f;
  unsigned int const product = f.first.product.ProductId();
  mpl::MapCaching_t cache(f.factory, 40);
  f.Fill(cache);
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    tdb::ProductDir().RemoveProduct(product);
    removed = true;
  });
  // The cache's thread keeps using it; once the removal is recorded its next use applies it.
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool emptied = false;
  while (!emptied && std::chrono::steady_clock::now() < deadline) {
    bool const wasRemoved = removed;
    emptied = cache.empty();
    if (!emptied) {
      EXPECT_FALSE(wasRemoved);
    }
    std::this_thread::yield();
  }
  remover.join();
  EXPECT_TRUE(emptied);
  EXPECT_EQ(f.factory.ProductId(), 0u);
}

}  // namespace mpl_map_caching_thread_tests
