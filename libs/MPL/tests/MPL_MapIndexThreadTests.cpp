// The process-wide map index used from several threads at once: lookups of one family
// share it while other threads switch it between families, and every answer is the
// family's own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MPL_MapIndex.h"
#include "MPL_MdrMapCache.h"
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
    // The map id encodes both the family and the entry, so an answer from another family is
    // noticed. Family 0x71 is 113, and its id 5 gives product 0x00710001 and map 113005.
    for (uint32_t id = 1; id <= 40; ++id) file.records.push_back({id, uint32_t(family) << 16 | 1, family * 1000u + id});
    std::string const name = std::string("F").append(std::to_string(family)).append(".MDX");
    std::wstring const path = folder.MakeFile(name, BuildMapIndexFile(file));
    tdb::ProductDir().AddProduct(
        tdb::Family_t(family, L"Family", tdb::eBundle, tdb::eLocalFileSystem, {}, path, {}, {}, {}),
        tdb::Product_t(uint32_t(family) << 16 | 1));
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 150; ++round) {
        // The thread number shifts the sequence: at equal rounds threads 0, 1 and 2 want three
        // different families and thread 3 wants the same one as thread 0. This provokes both
        // switching and sharing.
        uint16_t const family = families[static_cast<std::size_t>(round + t) % families.size()];
        uint32_t const id = static_cast<uint32_t>(round % 40) + 1;
        mpl::ProductMap_t const found = mpl::FindMapInFamily(family, id);
        // Threads count mismatches in an atomic, and the main thread checks the sum once after the
        // joins.
        if (found.productId != (uint32_t(family) << 16 | 1) || found.mapId != family * 1000u + id) ++wrong;
        if (t == 0 && round % 10 == 0) {
          // A whole walk under one reference sees one family throughout.
          mpl::MapIndexRef_t const index = mpl::MapIndex(family);
          uint32_t expected = 1;
          for (auto const& [mapId, map] : *index) {
            // expected advances with every entry, so a missing, repeated or foreign entry shows up
            // here. After ids 1 to 40 it stands at 41.
            if (mapId != expected++ || map.mapId != family * 1000u + mapId) ++wrong;
          }
          if (expected != 41) ++wrong;
        }
      }
    });
  }
  // The threads use this function's locals by reference, so they must have ended before the count
  // is read and the locals are destroyed.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  mpl::MapIndex(0);
}

// The index's map table of the family below: record n names map id n.
struct Table_t : mpl::MdrMapTableIntf_t {
  unsigned short FamilyId() const override { return 0x74; }
  // mapId is written even when the answer is false. Records 1 to 4 are the valid ones, matching
  // the four records put into the index file below.
  bool MapIdOfRecord(unsigned int record, unsigned int& mapId) const override {
    mapId = record;
    return record >= 1 && record <= 4;
  }
};

TEST(MplMdrMapCacheThreadTest, ThreadsOpenTheirOwnMapsAtOnce) {
  mpl_product_fixture::Installed_t installed(0x00740001, 4);
  tlx::test::TempFolder_t folder("mpl_midx_threads_");
  mpl_product_fixture::Products_t products{{}};
  mpl::MapIndex(0);
  MapIndexFile_t file;
  for (uint32_t r = 1; r <= 4; ++r) file.records.push_back({r, 0x00740001, r});
  std::wstring const path = folder.MakeFile("F74.MDX", BuildMapIndexFile(file));
  tdb::ProductDir().AddProduct(tdb::Family_t(0x74, L"Family", tdb::eBundle, tdb::eLocalFileSystem, {}, path, {}, {}, {}),
                               installed.product);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Sized before the threads start: each thread writes its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<mpl::MdrMapCache_t*> caches(3, nullptr);
  for (std::size_t t = 0; t < caches.size(); ++t) {
    threads.emplace_back([&, t] {
      Table_t const table;
      caches[t] = mpl::MdrMapCache();
      for (int round = 0; round < 12; ++round) {
        // Thread t begins at record t + 1 and goes round the four records three times, so the
        // threads mostly open different maps at the same moment.
        unsigned const record = static_cast<unsigned>(round + static_cast<int>(t)) % 4 + 1;
        void* current = nullptr;
        if (mpl::LoadMdrMap(table, record, current) != 0 || current == nullptr) ++wrong;
        mpl::Map_t const* map = caches[t]->Find(record);
        // The pointer handed out by LoadMdrMap must be the work area of the very map the thread's
        // cache holds for that record.
        if (map == nullptr || map->Id() != record || current != &map->WorkArea()) ++wrong;
        mpl::ReleaseMdrMap(current);
      }
      // Twelve loads leave four entries, so later rounds found their map in the cache.
      if (caches[t]->Entries().Count() != 4) ++wrong;
      // Has to run on the thread itself, because each thread has a cache of its own and the main
      // thread could not reach it.
      mpl::MdrMapCacheShutdown();
      mpl::MapFactory().ChangeProduct(0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // The pointers are compared but not followed, since the threads have shut their caches down by
  // now.
  EXPECT_NE(caches[0], caches[1]);
  EXPECT_NE(caches[1], caches[2]);
  mpl::MapIndex(0);
}

}  // namespace mpl_map_index_thread_tests
