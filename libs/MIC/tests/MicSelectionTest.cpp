// The selection handle, the estimate cache and the split, with the cache's estimate
// scripted per selection (a count of maps, or a rule) so that every decision can be seen.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "DSK_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Map.h"
#include "GDX_ImgFileInfo.h"
#include "MIC_MapImgDatabase.h"
#include "MIC_SizeEstimateCache.h"
#include "MIC_Split.h"
#include "TLX_ImageProducts.h"

namespace mic_selection_test {

using mic::MapImgDatabase_t;
using mic::ProductSizeEstimateCache;

gdb::Map_t MapOf(uint32_t productId, uint32_t mapId) {
  return gdb::Map_t(mapId, gdb::Name_t(L"Map"), productId, L"Product", L"");
}

// The process-wide cache emptied and its estimate scripted for the test's life.
class ScriptedCache_t {
 public:
  explicit ScriptedCache_t(mic::ProductSizeEstimateCache_t::Estimator_t estimator) {
    Reset();
    ProductSizeEstimateCache().mEstimator = [this, estimator](gdb::Database_t const& selection) {
      ++calls;
      return estimator(selection);
    };
  }
  ~ScriptedCache_t() {
    Reset();
    ProductSizeEstimateCache().mEstimator = nullptr;
  }
  static void Reset() {
    ProductSizeEstimateCache().mFullEstimates.clear();
    ProductSizeEstimateCache().mPartialEstimates.clear();
  }
  int calls = 0;
};

// 1000 bytes per map.
uint64_t PerMap(gdb::Database_t const& selection) { return 1000 * selection.Maps().size(); }

void Fill(gdb::Database_t& db, uint32_t productId, uint32_t first, uint32_t count) {
  for (uint32_t id = first; id < first + count; ++id) db.map_insert(MapOf(productId, id));
}

std::vector<std::size_t> Counts(mic::MapImgDatabases_t const& pieces) {
  std::vector<std::size_t> counts;
  for (MapImgDatabase_t const& piece : pieces) counts.push_back(piece.mDatabase->Maps().size());
  return counts;
}

TEST(MicSelection, HandleAsksOnceAfterAChangeAndNotAgain) {
  ScriptedCache_t cache(PerMap);
  MapImgDatabase_t handle;
  EXPECT_EQ(handle.MapImgSize(), 0u);
  EXPECT_EQ(cache.calls, 0);
  handle.mDatabase->map_insert(MapOf(0x10001, 5));
  EXPECT_EQ(handle.MapImgSize(), 1000u);
  EXPECT_EQ(handle.MapImgSize(), 1000u);
  EXPECT_EQ(cache.calls, 1);

  // A copy shares the database: an insertion makes both stale; the second asks the cache,
  // which now holds the one-product selection.
  MapImgDatabase_t copy = handle;
  handle.mDatabase->map_insert(MapOf(0x10001, 6));
  EXPECT_TRUE(handle.mSizeStale);
  EXPECT_TRUE(copy.mSizeStale);
  EXPECT_EQ(handle.MapImgSize(), 2000u);
  EXPECT_EQ(copy.MapImgSize(), 2000u);
  EXPECT_EQ(cache.calls, 2);

  handle.mDatabase->map_clear();
  EXPECT_FALSE(handle.mSizeStale);
  EXPECT_EQ(handle.MapImgSize(), 0u);

  // Taking over a handle made from a null pointer leaves the target without a database.
  MapImgDatabase_t const empty{glo::SmartPtr_t<gdb::Database_t>()};
  copy = empty;
  EXPECT_TRUE(copy.mDatabase.IsNull());
  handle.mDatabase->map_insert(MapOf(0x10001, 7));
  EXPECT_EQ(copy.mSize, 0u);
}

TEST(MicSelection, AddingAndRemovingMapsOfAProduct) {
  using namespace tlx::mapbuild::image;
  FamilySpec_t family;
  ProductSpec_t first;
  first.parents = {50};
  first.maps = {{1, 50}, {2, 50}, {3, 0}};
  ProductSpec_t second;
  second.low = 2;
  second.maps = {{1}};
  family.products = {first, second};
  ImageProducts_t const products({family});
  uint32_t const a = products.Families()[0].productIds[0], b = products.Families()[0].productIds[1];

  MapImgDatabase_t selection;
  gdb::Database_t& db = *selection.mDatabase;
  mic::AddMapsInProductToDb(products.Product(a), db);
  ASSERT_EQ(db.Maps().size(), 3u);
  EXPECT_EQ(db.Maps().begin()->AreaName(), L"Area 50");
  EXPECT_EQ(db.Maps().rbegin()->AreaName(), L"");
  EXPECT_EQ(db.Maps().begin()->ProductName(), L"Test Maps");
  EXPECT_THROW(mic::AddMapsInProductToDb(products.Product(a), db), gdb::KeyExists_t);

  // Inner regions and unknown ids are passed over; a second call adds nothing.
  mic::AddMapsInPartialProductToDb(products.Product(b), {1, 50, 77}, db);
  mic::AddMapsInPartialProductToDb(products.Product(b), {1, 50, 77}, db);
  EXPECT_EQ(db.Maps().size(), 4u);

  mic::RemoveMapsInProductFromDb(products.Product(a), db);
  ASSERT_EQ(db.Maps().size(), 1u);
  EXPECT_EQ(db.Maps().begin()->ProductId(), b);
}

TEST(MicSelection, CacheKeysOneProductSelectionsOnly) {
  ScriptedCache_t cache([](gdb::Database_t const& s) -> uint64_t {
    if (s.Maps().size() == 6) throw dsk::DiskFull_t(__FILE__, __LINE__);
    return PerMap(s);
  });
  MapImgDatabase_t one;
  for (uint32_t id : {3, 5, 9}) one.mDatabase->map_insert(MapOf(0x10001, id));
  mic::ProductSizeEstimateCache_t::MapSizeCacheKey_t const key(*one.mDatabase);
  EXPECT_EQ(key.mFirstMapId, 3u);
  EXPECT_EQ(key.mLastMapId, 9u);
  EXPECT_EQ(key.mProductId, 0x10001u);
  EXPECT_EQ(key.mMapIdSum, 17u);
  EXPECT_EQ(key.mMapCount, 3u);
  EXPECT_TRUE(key.mValid);

  auto& store = ProductSizeEstimateCache();
  EXPECT_EQ(store.PartialProductSizeEstimate(*one.mDatabase), 3000u);
  EXPECT_EQ(store.PartialProductSizeEstimate(*one.mDatabase), 3000u);
  EXPECT_EQ(cache.calls, 1);
  // Other maps with the same summary share the entry; a later save keeps the first size.
  MapImgDatabase_t a, b;
  for (uint32_t id : {1, 4, 5, 8}) a.mDatabase->map_insert(MapOf(0x10001, id));
  for (uint32_t id : {1, 3, 6, 8}) b.mDatabase->map_insert(MapOf(0x10001, id));
  EXPECT_EQ(store.PartialProductSizeEstimate(*a.mDatabase), 4000u);
  EXPECT_EQ(store.PartialProductSizeEstimate(*b.mDatabase), 4000u);
  store.Save(*b.mDatabase, 1);
  EXPECT_EQ(store.PartialProductSizeEstimate(*a.mDatabase), 4000u);
  EXPECT_EQ(cache.calls, 2);

  // Two products, and no maps: estimated on every call, never stored.
  MapImgDatabase_t two;
  two.mDatabase->map_insert(MapOf(0x10001, 1));
  two.mDatabase->map_insert(MapOf(0x10002, 1));
  store.PartialProductSizeEstimate(*two.mDatabase);
  store.PartialProductSizeEstimate(*two.mDatabase);
  MapImgDatabase_t none;
  store.PartialProductSizeEstimate(*none.mDatabase);
  EXPECT_EQ(cache.calls, 5);
  EXPECT_EQ(store.mPartialEstimates.size(), 2u);

  // A failed estimate is remembered as 0xFFFFFFFF.
  MapImgDatabase_t failing;
  Fill(*failing.mDatabase, 0x10001, 1, 6);
  EXPECT_EQ(store.PartialProductSizeEstimate(*failing.mDatabase), 0xFFFFFFFFu);
  EXPECT_EQ(store.PartialProductSizeEstimate(*failing.mDatabase), 0xFFFFFFFFu);
  EXPECT_EQ(cache.calls, 6);
}

TEST(MicSelection, FullProductEstimateOncePerProduct) {
  using namespace tlx::mapbuild::image;
  ScriptedCache_t cache(PerMap);
  FamilySpec_t family;
  ProductSpec_t product;
  product.parents = {40};
  product.maps = {{1, 40}, {2, 40}};
  ProductSpec_t empty;
  empty.low = 2;
  empty.parents = {41};
  family.products = {product, empty};
  ImageProducts_t const products({family});
  auto& store = ProductSizeEstimateCache();
  tdb::Product_t const& full = products.Product(products.Families()[0].productIds[0]);
  EXPECT_EQ(store.FullProductSizeEstimate(full), 2000u);
  EXPECT_EQ(store.FullProductSizeEstimate(full), 2000u);
  EXPECT_EQ(cache.calls, 1);
  EXPECT_EQ(store.FullProductSizeEstimate(products.Product(products.Families()[0].productIds[1])), 0u);
}

TEST(MicSplit, ChunksProductsIntoPiecesOfAtMost1500Maps) {
  ScriptedCache_t cache(PerMap);
  struct Case_t {
    uint32_t maps;
    std::vector<std::size_t> pieces;
  };
  for (Case_t const& c : std::vector<Case_t>{{10, {10}}, {1501, {750, 751}}, {3000, {1000, 1000, 1000}},
                                             {4499, {1499, 1499, 1501}}}) {
    SCOPED_TRACE(c.maps);
    MapImgDatabase_t selection;
    Fill(*selection.mDatabase, 0x10001, 1, c.maps);
    mic::MapImgDatabases_t pieces;
    ASSERT_TRUE(mic::SplitNMapDatabase(*selection.mDatabase, {}, pieces));
    EXPECT_EQ(Counts(pieces), c.pieces);
    // Within a product the pieces follow the map ids.
    uint32_t next = 1;
    for (MapImgDatabase_t const& piece : pieces) {
      EXPECT_EQ(piece.mDatabase->Maps().begin()->MapId(), next);
      next += static_cast<uint32_t>(piece.mDatabase->Maps().size());
      EXPECT_FALSE(piece.mSpaceIndex.IsKnown());
    }
    unsigned long long total = 0;
    EXPECT_TRUE(mic::NMapDatabaseSizeEstimate(*selection.mDatabase, {}, total));
    EXPECT_EQ(total, 1000ull * c.maps);
  }
  // Three products: three pieces in ascending product id.
  MapImgDatabase_t selection;
  for (uint32_t product : {0x30001u, 0x10001u, 0x20001u}) Fill(*selection.mDatabase, product, 1, 2);
  mic::MapImgDatabases_t pieces;
  ASSERT_TRUE(mic::SplitNMapDatabase(*selection.mDatabase, {1000000}, pieces));
  std::vector<uint32_t> ids;
  for (MapImgDatabase_t const& piece : pieces) {
    ids.push_back(piece.mDatabase->Maps().begin()->ProductId());
    EXPECT_EQ(piece.mSpaceIndex.Value(), 0u);
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x10001, 0x20001, 0x30001}));
}

TEST(MicSplit, AssignsPiecesToLimits) {
  ScriptedCache_t cache(PerMap);
  struct Case_t {
    char const* what;
    uint32_t maps;
    std::vector<unsigned long long> limits;
    std::vector<std::size_t> pieces;
    std::vector<int> spaces;  // -1: none
    unsigned long long total;
  };
  for (Case_t const& c : std::vector<Case_t>{
           {"fits", 10, {20000}, {10}, {0}, 10000},
           // Equal does not fit: the first 95 % of the maps form a new piece.
           {"equal is split", 20, {20000}, {19, 1}, {0, -1}, 20000},
           // 2,000 bytes are 20 % of the piece: left unused, counted as not the last limit.
           {"small rest unused", 10, {0, 2000, 20000}, {10}, {2}, 12000},
           {"half fills a limit", 10, {5000, 10000}, {4, 6}, {0, 1}, 11000},
           {"limits run out", 10, {3000}, {2, 8}, {0, -1}, 10000},
       }) {
    SCOPED_TRACE(c.what);
    MapImgDatabase_t selection;
    Fill(*selection.mDatabase, 0x10001, 1, c.maps);
    mic::MapImgDatabases_t pieces;
    ASSERT_TRUE(mic::SplitNMapDatabase(*selection.mDatabase, c.limits, pieces));
    EXPECT_EQ(Counts(pieces), c.pieces);
    std::vector<int> spaces;
    for (MapImgDatabase_t const& piece : pieces) {
      spaces.push_back(piece.mSpaceIndex.IsKnown() ? static_cast<int>(piece.mSpaceIndex.Value()) : -1);
    }
    EXPECT_EQ(spaces, c.spaces);
    unsigned long long total = 0;
    EXPECT_TRUE(mic::NMapDatabaseSizeEstimate(*selection.mDatabase, c.limits, total));
    EXPECT_EQ(total, c.total);
  }
}

TEST(MicSplit, HalvesPiecesWhoseEstimateFails) {
  // More than 3 maps do not fit any image.
  ScriptedCache_t cache([](gdb::Database_t const& s) -> uint64_t {
    return s.Maps().size() > 3 ? mic::gcFailedEstimate : PerMap(s);
  });
  MapImgDatabase_t selection;
  Fill(*selection.mDatabase, 0x10001, 1, 5);
  mic::MapImgDatabases_t pieces;
  ASSERT_TRUE(mic::SplitNMapDatabase(*selection.mDatabase, {}, pieces));
  EXPECT_EQ(Counts(pieces), (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(pieces.back().mDatabase->Maps().begin()->MapId(), 1u);

  // The largest layout, 4 GiB, is beyond a 32-bit size: it counts as failed and is halved,
  // never taken as a piece of 0 bytes that fits any limit.
  ScriptedCache_t::Reset();
  ProductSizeEstimateCache().mEstimator = [](gdb::Database_t const& s) -> uint64_t {
    return s.Maps().size() > 3 ? uint64_t{0x100000000} : PerMap(s);
  };
  EXPECT_EQ(MapImgDatabase_t(selection.mDatabase).MapImgSize(), mic::gcFailedEstimate);
  ASSERT_TRUE(mic::SplitNMapDatabase(*selection.mDatabase, {100000}, pieces));
  EXPECT_EQ(Counts(pieces), (std::vector<std::size_t>{2, 3}));
  unsigned long long total = 0;
  EXPECT_TRUE(mic::NMapDatabaseSizeEstimate(*selection.mDatabase, {}, total));
  EXPECT_EQ(total, 5000u);

  // A single map that fails cannot be halved: the split fails.
  ScriptedCache_t::Reset();
  ProductSizeEstimateCache().mEstimator = [](gdb::Database_t const&) -> uint64_t { return mic::gcFailedEstimate; };
  MapImgDatabase_t single;
  Fill(*single.mDatabase, 0x10001, 1, 1);
  EXPECT_FALSE(mic::SplitNMapDatabase(*single.mDatabase, {}, pieces));
  // An error of the estimate fails it too.
  ScriptedCache_t::Reset();
  ProductSizeEstimateCache().mEstimator = [](gdb::Database_t const&) -> uint64_t {
    throw glo::Exception_t(__FILE__, __LINE__, L"broken product");
  };
  EXPECT_FALSE(mic::SplitNMapDatabase(*single.mDatabase, {}, pieces));
}

TEST(MicSplit, RemovedImagesFreeTheirStorage) {
  win::UniqueDeviceId_t const device(1u, std::wstring(L"/media/unit"), {});
  win::UniqueDeviceId_t const card({}, std::wstring(L"/media/card"), {});
  gdx::ImgFileInfo_t onDevice, onCard, elsewhere;
  onDevice.device = device;
  onDevice.size = 100;
  onCard.device = card;
  onCard.size = 20;
  elsewhere.device = win::UniqueDeviceId_t(2u, {}, {});
  elsewhere.size = 5;
  unsigned long long deviceFree = 1000;
  glo::Optional_t<unsigned long long> cardFree;
  mic::UpdateFreeSpaceForRemovedImgs({onDevice, onCard, elsewhere}, device, card, deviceFree, cardFree);
  EXPECT_EQ(deviceFree, 1100u);
  EXPECT_FALSE(cardFree.IsKnown());
  cardFree = 50ull;
  mic::UpdateFreeSpaceForRemovedImgs({onCard, elsewhere}, device, card, deviceFree, cardFree);
  EXPECT_EQ(cardFree.Value(), 70u);
  EXPECT_EQ(deviceFree, 1100u);
}

}  // namespace mic_selection_test
