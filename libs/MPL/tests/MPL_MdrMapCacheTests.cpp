// The per-thread cache of the maps that a family's search-index results come from, the
// opening of a family's map through the family's map index, and the binding of a result's
// map as the index's current map.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "MPL_Exception.h"
#include "MPL_MapIndex.h"
#include "MPL_MdrMapCache.h"
#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_MapIndexFile.h"

namespace mpl_mdr_map_cache_tests {

using namespace tlx::mapbuild;

constexpr uint16_t kFamily = 0x75;
// Both product ids carry the family in their upper 16 bits: 0x00750001 >> 16 is 0x75, which is
// kFamily.
constexpr uint32_t kMain = 0x00750001;   // maps 1 to 66, map id = region id
constexpr uint32_t kOther = 0x00750002;  // regions 1 and 2 holding maps 101 and 102

// The index's map table: record n names family map id n for n in 1..66, and records 67
// and 68 the maps of the other product; record 69 a map id the family's index lacks.
struct Table_t : mpl::MdrMapTableIntf_t {
  // Mutable because the const lookup below counts itself here; a result served from the cache
  // leaves the count as it was.
  mutable int lookups = 0;
  unsigned short FamilyId() const override { return kFamily; }
  // The count goes up before the range check, so refused records are counted too. On false, mapId
  // is left unset.
  bool MapIdOfRecord(unsigned int record, unsigned int& mapId) const override {
    ++lookups;
    if (record == 0 || record > 69) return false;
    // Record 68 gives 101 + (68 - 67) = 102. Record 69 has to be picked out before that formula,
    // which would make it 103 and not the 500 that the error text in a test below repeats.
    mapId = record <= 66 ? record : record == 69 ? 500 : 101 + (record - 67);
    return true;
  }
};

// The family of the two products with its map index, in the product directory.
struct Family_t {
  // Declared first, so destroyed last: the folder's files outlast the products that are installed
  // in it.
  tlx::test::TempFolder_t folder{"mpl_mdrcache_"};
  mpl_product_fixture::Products_t products{{}};
  std::unique_ptr<mpl_product_fixture::Installed_t> main;
  std::unique_ptr<InstalledProduct_t> other;

  Family_t() {
    mpl::MapIndex(0);
    main = std::make_unique<mpl_product_fixture::Installed_t>(kMain, 66);
    std::filesystem::create_directories(folder.Path() / "other");
    other = std::make_unique<InstalledProduct_t>(folder.Path() / "other", kOther, tdb::eBundle);
    std::vector<ProductRegion_t> regions;
    for (uint32_t r = 1; r <= 2; ++r) {
      Tile_t tile = ProductTile(r, {});
      // Sets the map id apart from the region id, unlike in the main product: region 2 holds map
      // 102. A mix-up of the two ids would go unseen with the main product's maps alone.
      tile.mapNumber = 100 + r;
      other->AddMap(r, Build(tile));
      regions.push_back({r, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)});
    }
    MapIndexFile_t index;
    // Records are map id, product id and region id. There are 66 + 2 = 68 of them and none for map
    // 500, so the table's record 69 resolves to an id that the index cannot find.
    for (uint32_t r = 1; r <= 66; ++r) index.records.push_back({r, kMain, r});
    index.records.push_back({101, kOther, 1});
    index.records.push_back({102, kOther, 2});
    std::wstring const path = folder.MakeFile("FAMILY.MDX", BuildMapIndexFile(index));
    tdb::Family_t const family(kFamily, L"Search Family", tdb::eBundle, tdb::eLocalFileSystem, {}, path, {}, {}, {});
    tdb::ProductDir().AddProduct(family, main->product);
    tdb::ProductDir().AddProduct(family, other->Product(regions, "Other Maps"));
    // The cache belongs to the thread and outlives a single test. Emptying it here keeps maps
    // opened by an earlier test, under the same record numbers, from answering this test's
    // searches.
    mpl::MdrMapCacheShutdown();
  }
  // The body runs before the members are destroyed, so the cached maps are let go while their
  // products and folder still exist.
  ~Family_t() {
    mpl::MdrMapCacheShutdown();
    mpl::MapFactory().ChangeProduct(0);
    mpl::MapIndex(0);
  }
};

TEST(MplMdrMapCache, TwoResultsInARowFromOneMapOpenItOnce) {
  Family_t f;
  Table_t table;
  void* current = nullptr;
  ASSERT_EQ(mpl::LoadMdrMap(table, 3, current), 0u);
  mpl::Map_t* const map = mpl::MdrMapCache()->Find(3);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Id(), 3u);
  EXPECT_EQ(current, &map->WorkArea());
  EXPECT_EQ(mpl::LoadMdrMap(table, 3, current), 0u);
  // The cache is keyed by record number, so a hit needs no map id and never reaches the table: one
  // lookup for two loads.
  EXPECT_EQ(table.lookups, 1) << "the second result neither opens nor converts";
  EXPECT_EQ(mpl::MdrMapCache()->Entries().Count(), 1u);
  // Release clears just the caller's pointer; the cache goes on owning the map.
  EXPECT_EQ(mpl::ReleaseMdrMap(current), 0u);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(mpl::MdrMapCache()->Find(3), map) << "still cached";
  EXPECT_EQ(&mpl::MapFactoryImpl(mpl::MdrMapCache()->Factory()), &mpl::MapFactoryImpl(mpl::MapFactory()));
}

TEST(MplMdrMapCache, RecordsThatNameNoMapCacheNothing) {
  Family_t f;
  Table_t table;
  mpl::MdrMapCache_t& cache = *mpl::MdrMapCache();
  // One good entry first, so that a count of 1 after each failure shows both that nothing was
  // added and that nothing was dropped.
  ASSERT_NE(cache.Open(table, 5), nullptr);
  for (unsigned const record : {0u, 70u}) {
    EXPECT_EQ(cache.Open(table, record), nullptr) << record;
    EXPECT_EQ(cache.Entries().Count(), 1u) << record;
    // A non-null starting value tells "not touched" apart from "set to null".
    void* current = &table;
    EXPECT_EQ(mpl::LoadMdrMap(table, record, current), 1u) << record;
    EXPECT_EQ(current, &table) << "left as it was";
  }
  // A map id the family's index does not hold: the index's error, nothing cached.
  try {
    // The table accepts record 69, so the failure comes later, in the family's index, and arrives
    // as an exception instead of a null map. The 117 in the message is kFamily, 0x75, in decimal.
    cache.Open(table, 69);
    ADD_FAILURE() << "opened";
  } catch (mpl::MapException_t const& error) {
    EXPECT_EQ(error.Message(), L"Error finding map in index file.\nFindMapInFamily\nFamily id: 117\nMap id: 500\n");
  }
  EXPECT_EQ(cache.Entries().Count(), 1u);
  EXPECT_EQ(cache.Find(69), nullptr);
}

TEST(MplMdrMapCache, The65thPushesOutTheLeastRecentWhichGoesAtThe66th) {
  Family_t f;
  Table_t table;
  mpl::MdrMapCache_t& cache = *mpl::MdrMapCache();
  // Fills the cache exactly to its 64 entries, which must not push anything out yet.
  for (unsigned record = 1; record <= 64; ++record) ASSERT_NE(cache.Open(table, record), nullptr);
  EXPECT_EQ(cache.Entries().Count(), 64u);
  EXPECT_EQ(cache.Evicted(), nullptr);
  ASSERT_NE(cache.Find(1), nullptr);  // 1 becomes the most recent, 2 the least
  // Record 2 leaves the entries for the single evicted place, so the count stays at 64 while 65
  // maps are open.
  ASSERT_NE(cache.Open(table, 65), nullptr);
  EXPECT_EQ(cache.Entries().Count(), 64u);
  EXPECT_EQ(cache.Find(2), nullptr);
  ASSERT_NE(cache.Evicted(), nullptr);
  EXPECT_EQ(cache.Evicted()->Id(), 2u);
  EXPECT_TRUE(cache.Evicted()->IsOpen()) << "kept until the next one is pushed out";
  ASSERT_NE(cache.Open(table, 66), nullptr);
  // Record 3 was the least recent once 2 had gone, and it takes over the evicted place from 2.
  EXPECT_EQ(cache.Evicted()->Id(), 3u);
  EXPECT_NE(cache.Find(1), nullptr);
  // Depends on the Find just above: a lookup counts as a use and puts 1 ahead of the newly opened
  // 66.
  EXPECT_EQ(cache.Entries().MostRecent()->GetKey(), 1u);
  // Shutdown empties the cache but does not end it, so the reference is still used below.
  mpl::MdrMapCacheShutdown();
  EXPECT_EQ(cache.Entries().Count(), 0u);
  EXPECT_EQ(cache.Evicted(), nullptr);
  EXPECT_EQ(cache.Find(1), nullptr) << "the last one found is forgotten";
}

TEST(MplMdrMapCache, AMapOfAnotherProductSwitchesTheThreadsFactory) {
  Family_t f;
  // A second holder of the thread's factory. It is not passed to any call below, yet it must show
  // each change of product.
  mpl::MapFactory_t factory = mpl::MapFactory();
  factory.ChangeProduct(kMain);
  // Takes a map id, not a record number: 102 is region 2 of the other product, while the factory
  // is still set to the main one.
  mpl::Map_t const map = mpl::OpenMdrMap(kFamily, 102);
  EXPECT_EQ(map.Id(), 102u);
  EXPECT_EQ(map.ProductId(), kOther);
  EXPECT_EQ(factory.ProductId(), kOther) << "every holder of the shared factory";
  // Through the cache: results alternating between the two products.
  Table_t table;
  mpl::MdrMapCache_t& cache = *mpl::MdrMapCache();
  EXPECT_EQ(cache.Open(table, 4)->ProductId(), kMain);
  EXPECT_EQ(factory.ProductId(), kMain);
  // Record 67 is map 101 of the other product, so this open has to switch the factory back again.
  EXPECT_EQ(cache.Open(table, 67)->Id(), 101u);
  EXPECT_EQ(factory.ProductId(), kOther);
}

TEST(MplMdrMapCache, EachThreadHasItsOwnCache) {
  Family_t f;
  Table_t table;
  mpl::MdrMapCache_t* const mine = mpl::MdrMapCache();
  EXPECT_EQ(mpl::MdrMapCache(), mine);
  mpl::Map_t* const seven = mine->Open(table, 7);
  ASSERT_NE(seven, nullptr);
  void* const myWorkArea = &seven->WorkArea();
  mpl::MdrMapCache_t* theirs = nullptr;
  std::thread([&] {
    theirs = mpl::MdrMapCache();
    EXPECT_EQ(theirs->Find(7), nullptr);
    Table_t own;
    void* current = nullptr;
    EXPECT_EQ(mpl::LoadMdrMap(own, 7, current), 0u);
    EXPECT_NE(current, myWorkArea);
    // The fixture's destructor runs on the main thread and reaches only that thread's cache and
    // factory, so the worker clears its own before it ends.
    mpl::MdrMapCacheShutdown();
    mpl::MapFactory().ChangeProduct(0);
  }).join();
  // Only the addresses are compared: the worker has ended, so its cache must not be read through
  // this pointer.
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(mine->Entries().Count(), 1u);
}

}  // namespace mpl_mdr_map_cache_tests
