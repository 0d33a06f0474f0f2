// The process-wide map index used from several threads at once: lookups of one family
// share it while other threads switch it between families, and every answer is the
// family's own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MPL_MapIndex.h"
#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_MapIndexFile.h"
#include "TLX_TestFolder.h"

namespace mpl_map_index_thread_tests {

using namespace tlx::mapbuild;

TEST(MplMapIndexThreadTest, FamiliesSwitchWhileOtherThreadsLookUpAndIterate) {
  tlx::test::TempFolder_t folder("mpl_midx_threads_");
  mpl_product_fixture::Products_t products{{}};
  mpl::MapIndex(0);
  // Family f holds map ids 1 to 40, each in product f:1 under map id f * 1000 + id.
  std::vector<uint16_t> const families = {0x71, 0x72, 0x73};
  for (uint16_t const family : families) {
    MapIndexFile_t file;
    for (uint32_t id = 1; id <= 40; ++id) file.records.push_back({id, uint32_t(family) << 16 | 1, family * 1000u + id});
    std::wstring const path = folder.MakeFile("F" + std::to_string(family) + ".MDX", BuildMapIndexFile(file));
    tdb::ProductDir().AddProduct(
        tdb::Family_t(family, L"Family", tdb::eBundle, tdb::eLocalFileSystem, {}, path, {}, {}, {}),
        tdb::Product_t(uint32_t(family) << 16 | 1));
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 150; ++round) {
        uint16_t const family = families[static_cast<std::size_t>(round + t) % families.size()];
        uint32_t const id = static_cast<uint32_t>(round % 40) + 1;
        mpl::ProductMap_t const found = mpl::FindMapInFamily(family, id);
        if (found.productId != (uint32_t(family) << 16 | 1) || found.mapId != family * 1000u + id) ++wrong;
        if (t == 0 && round % 10 == 0) {
          // A whole walk under one reference sees one family throughout.
          mpl::MapIndexRef_t const index = mpl::MapIndex(family);
          uint32_t expected = 1;
          for (auto const& [mapId, map] : *index) {
            if (mapId != expected++ || map.mapId != family * 1000u + mapId) ++wrong;
          }
          if (expected != 41) ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  mpl::MapIndex(0);
}

}  // namespace mpl_map_index_thread_tests
