// The view map cache over installed products: lazy and eager opening, the kept set on a
// repeated configuration, a missing map file, a cancelled load, emptiness without boxes,
// listeners and the flush into the second level.
#include <gtest/gtest.h>

#include <vector>

#include "MAP_MapCache.h"
#include "TLX_MapDrawFixture.h"
#include "THR_Cancel.h"

namespace map_cache_test {

using namespace tlx::mapbuild;
using namespace tlx::mapbuild::drawfixture;

std::vector<DemTileSpec_t> Tiles(uint32_t count) {
  std::vector<DemTileSpec_t> tiles;
  for (uint32_t r = 1; r <= count; ++r) tiles.push_back({r, std::nullopt, std::nullopt});
  return tiles;
}

std::vector<unsigned> Regions(map::MapCache_t::Found_t const& found) {
  std::vector<unsigned> ids;
  for (mpl::MapReference_t const* r : found) ids.push_back(r->RegionId());
  return ids;
}

// The region ids in the caching object's first level.
std::vector<unsigned> Opened(map::MapCache_t const& cache) {
  std::vector<unsigned> ids;
  for (auto it = cache.Caching().begin(); it != cache.Caching().end(); ++it) ids.push_back((*it)->RegionId());
  return ids;
}

class Listener_t : public map::MapCacheListener_t {
 public:
  void CacheCleared() override { ++cleared; }
  void MapErased(mpl::MapReference_t& r) override { erased.push_back(r.RegionId()); }
  void MapInserted(mpl::MapReference_t& r) override { inserted.push_back(r.RegionId()); }
  void MapsSetUp(tdb::Product_t const&, unsigned char level) override { setUp.push_back(level); }
  int cleared = 0;
  std::vector<unsigned> erased, inserted;
  std::vector<unsigned> setUp;
};

// Reports a cancel from its first call on.
class CancelAtOnce_t : public thr::CancelRequestedFunctor_t {
 public:
  bool operator()() const override {
    ++calls;
    return true;
  }
  mutable int calls = 0;
};

TEST(MapCache, LazyFindOpensOnlyTheMapsTheBoxMeets) {
  DrawProduct_t p(0x00410001, Tiles(3), {});
  p.LoadBoxes(1, 3);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  Listener_t listener;
  cache.AddListener(listener);
  cache.Configure(p.product, 24);
  EXPECT_TRUE(cache.Lazy());
  EXPECT_EQ(cache.Pending(), (std::set<unsigned>{1, 2, 3}));
  EXPECT_FALSE(cache.empty());
  geo::Position_t const middle = InTile(2);
  EXPECT_EQ(Regions(cache.Find(geo::Box_t(middle, middle))), (std::vector<unsigned>{2}));
  EXPECT_EQ(cache.Pending(), (std::set<unsigned>{1, 3}));
  EXPECT_EQ(Opened(cache), (std::vector<unsigned>{2}));
  EXPECT_EQ(listener.inserted, (std::vector<unsigned>{2}));
  // Asked again, the open map answers and nothing more opens.
  EXPECT_EQ(Regions(cache.Find(geo::Box_t(middle, middle))), (std::vector<unsigned>{2}));
  EXPECT_EQ(Opened(cache), (std::vector<unsigned>{2}));
  // Iterating opens the rest and sets them up, in drawing order.
  std::vector<unsigned> inUse;
  for (mpl::MapReference_t const* r : cache) inUse.push_back(r->RegionId());
  EXPECT_EQ(inUse.size(), 3u);
  EXPECT_TRUE(cache.Pending().empty());
  EXPECT_EQ(listener.setUp, (std::vector<unsigned>{24}));
  cache.RemoveListener(listener);
}

TEST(MapCache, AProductWithAScreenLimitIsEagerAndTheSameConfigurationKeepsItsMaps) {
  ProductHeader_t header;
  header.maxScreenWidth = 640;
  DrawProduct_t p(0x00410002, Tiles(3), header);
  p.LoadBoxes(1, 3);
  map::MapCache_t cache(p.factory, map::MapCache_t::eMapCaching);
  cache.Configure(p.product, 24);
  EXPECT_FALSE(cache.Lazy());
  geo::Position_t const middle = InTile(2);
  EXPECT_EQ(Regions(cache.Find(geo::Box_t(middle, middle))), (std::vector<unsigned>{2}));
  EXPECT_EQ(Opened(cache), (std::vector<unsigned>{1, 2, 3}));
  EXPECT_TRUE(cache.Pending().empty());

  std::vector<mpl::MapReference_t*> const before(cache.begin(), cache.end());
  Listener_t listener;
  cache.AddListener(listener);  // told of the maps in use
  EXPECT_EQ(listener.inserted.size(), 3u);
  cache.Configure(p.product, 24);
  EXPECT_TRUE(cache.Pending().empty());
  EXPECT_EQ(std::vector<mpl::MapReference_t*>(cache.begin(), cache.end()), before);
  EXPECT_TRUE(listener.erased.empty());

  // Fewer boxes: the maps outside go, and are told.
  p.LoadBoxes(1, 1);
  cache.Configure(p.product, 24);
  EXPECT_EQ(listener.erased.size(), 2u);
  EXPECT_EQ(std::vector<mpl::MapReference_t*>(cache.begin(), cache.end()).size(), 1u);
  // Without boxes the cache is empty, though a map is still in use.
  p.factory.ClearBoundingBoxes();
  EXPECT_TRUE(cache.empty());
  cache.RemoveListener(listener);
}

TEST(MapCache, AMissingMapFileLeavesItsRegionOut) {
  DrawProduct_t p(0x00410003, Tiles(3), {});
  p.LoadBoxes(1, 3);
  p.RemoveMap(2);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  EXPECT_EQ(Regions(cache.Find(TileBox(1, 3))), (std::vector<unsigned>{1, 3}));
  EXPECT_FALSE(cache.Contains(2));
  EXPECT_TRUE(cache.Contains(3));
  EXPECT_EQ(cache.find(2), cache.end());
}

TEST(MapCache, ACancelOnTheFirstCallStopsTheLoadBeforeAnyMapOpens) {
  DrawProduct_t p(0x00410004, Tiles(3), {});
  p.LoadBoxes(1, 3);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  CancelAtOnce_t cancel;
  EXPECT_THROW(cache.LoadDetailedMaps(cancel), map::RenderAborted_t);
  EXPECT_EQ(cancel.calls, 1);
  EXPECT_TRUE(Opened(cache).empty());
  EXPECT_EQ(cache.Pending(), (std::set<unsigned>{1, 2, 3}));
}

TEST(MapCache, AFlushMovesTheMapsToTheSecondLevelWhereTheyAreTakenBack) {
  DrawProduct_t p(0x00410005, Tiles(2), {});
  p.LoadBoxes(1, 2);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  geo::Position_t const middle = InTile(2);
  mpl::MapReference_t const* const first = *cache.Find(geo::Box_t(middle, middle)).begin();
  cache.Flush();
  EXPECT_EQ(cache.Level(), 0);
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(p.factory.BoundingBoxes().empty());
  EXPECT_TRUE(Opened(cache).empty());
  p.LoadBoxes(1, 2);
  cache.Configure(p.product, 22);
  map::MapCache_t::Found_t const again = cache.Find(geo::Box_t(middle, middle));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(*again.begin(), first);
  EXPECT_TRUE(first->Loaded());
}

// Panning back and forth in lazy mode: a map taken back from the second level by a box is in
// use, so the next view without it lets it go again instead of keeping it open for good.
TEST(MapCache, AMapTakenBackByALazyFindLeavesWithTheNextView) {
  DrawProduct_t p(0x00410006, Tiles(2), {});
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  Listener_t listener;
  cache.AddListener(listener);
  auto const show = [&](uint32_t region) {
    p.LoadBoxes(region, region);
    cache.Configure(p.product, 24);
    geo::Position_t const middle = InTile(region);
    EXPECT_EQ(Regions(cache.Find(geo::Box_t(middle, middle))), (std::vector<unsigned>{region}));
  };
  show(1);
  show(2);
  show(1);  // region 1 comes back from the second level
  EXPECT_NE(cache.find(1), cache.end());
  show(2);
  EXPECT_EQ(Opened(cache), (std::vector<unsigned>{2}));
  EXPECT_EQ(listener.erased, (std::vector<unsigned>{1, 2, 1}));
  cache.RemoveListener(listener);
}

// Run alone too: the caches of threads still hold map factories at process exit.
TEST(MapCacheAlone, EachThreadHasItsOwnCache) {
  map::MapCache_t* here = &map::ThreadMapCache();
  EXPECT_EQ(here, &map::ThreadMapCache());
  map::MapCache_t* there = nullptr;
  std::thread([&there] { there = &map::ThreadMapCache(); }).join();
  EXPECT_NE(here, there);
  EXPECT_DEATH(map::MapCache_t(static_cast<map::MapCache_t::CachingAlgorithm_t>(2)), "");
}

}  // namespace map_cache_test
