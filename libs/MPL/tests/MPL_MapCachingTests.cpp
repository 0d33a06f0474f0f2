// Map references over an installed product's maps (opening by region id, level choice,
// clip regions, drawing order) and the map caches that own them: the two levels, the
// bounded list of open maps, and the removal of a product.
#include <gtest/gtest.h>

#include <memory>

#include "GEO_Box.h"
#include "MPL_Exception.h"
#include "MPL_MapCaching.h"
#include "MPL_ProductFixture.h"
#include "TLX_TestFolder.h"

namespace mpl_map_caching_tests {

using namespace mpl_product_fixture;

// Both levels without a loaded list: the second-level limit is the test's.
class PlainCache_t : public mpl::MapCachingBase_t {
 public:
  using mpl::MapCachingBase_t::MapCachingBase_t;
  void UnloadAll() override {}
  void Load(mpl::MapReference_t const& reference) const override { reference.Load(); }
  void Unload(mpl::MapReference_t const& reference) const override { reference.Unload(); }
  void MapMovedToL2(mpl::MapReference_t& reference) override { reference.Unload(); }
};

// The region ids of a list of references, in its order.
template <class List>
std::vector<unsigned int> Regions(List const& list) {
  std::vector<unsigned int> ids;
  for (mpl::MapReference_t const* r : list) ids.push_back(r->RegionId());
  return ids;
}

TEST(MplMapReferenceTest, BestResolutionAndChartDate) {
  std::vector<uint8_t> const levels{24, 22, 20, 18};
  struct Case_t {
    unsigned char level, best;
  };
  for (Case_t const c : {Case_t{23, 22}, {30, 24}, {10, 18}, {24, 24}, {18, 18}, {21, 20}}) {
    EXPECT_EQ(mpl::MapReference_t::BestResolutionFor(levels, c.level), c.best) << int(c.level);
  }
  EXPECT_EQ(mpl::MapReference_t::ChartDateCode(3, 1850, 5, 1990), 1445);
  EXPECT_EQ(mpl::MapReference_t::ChartDateCode(7, 2001, 5, 1990), 101 * 16 + 7);
}

TEST(MplMapReferenceTest, OpensTheImageOfItsRegionAndKeepsItsFacts) {
  Fixture_t f;
  PlainCache_t cache(f.factory, 4);
  glo::AutoPtr<mpl::MapReference_t> made = f.Reference(cache, 7, 23);
  mpl::MapReference_t& ref = **cache.Insert(made, true);
  ASSERT_TRUE(ref.Loaded());
  EXPECT_EQ(ref.Map().Name(), L"00000007");
  EXPECT_EQ(ref.Map().Database().Path(), f.first.folder.PathOf("maps/00000007") + L"/");
  EXPECT_EQ(ref.MapId(), 7u);
  EXPECT_EQ(ref.Resolutions(), (std::vector<uint8_t>{26, 24, 22}));
  EXPECT_EQ(ref.BestResolution(), 22);
  EXPECT_EQ(ref.MinResolution(), 22);
  // Unloaded, the map comes back through the cache on use; the facts stay.
  ref.Unload();
  EXPECT_FALSE(ref.Loaded());
  EXPECT_EQ(ref.Map().Id(), 7u);
  EXPECT_TRUE(ref.Loaded());
  // A reference of another product than the factory's is refused.
  EXPECT_DEATH(mpl::MapReference_t(cache, f.second.product, 1, 24), "");
  // A reference made from an open map has no cache and leaves the map open.
  mpl::MapReference_t wrapped(ref.Map(), 7);
  EXPECT_EQ(wrapped.Cache(), nullptr);
  EXPECT_EQ(wrapped.MapId(), 7u);
  wrapped.Unload();
  EXPECT_TRUE(wrapped.Loaded());
}

TEST(MplMapReferenceTest, LegacyProductMapOpensFromItsImageFile) {
  Installed_t legacy(0x00230001, 3, tdb::eLegacy);
  Products_t const products({legacy.product});
  mpl::MapFactory_t factory = mpl::MapFactory();
  factory.ChangeProduct(legacy.product.ProductId());
  {
    mpl::MapCaching_t cache(factory, 2);
    glo::AutoPtr<mpl::MapReference_t> made(new mpl::MapReference_t(cache, legacy.product, 3, 24));
    mpl::MapReference_t& ref = **cache.Insert(made, true);
    EXPECT_EQ(ref.Map().Database().Path(), legacy.folder.PathOf("maps/00000003.img"));
    EXPECT_EQ(ref.MapId(), 3u);
    // A region without an image gives the factory's error with its lines.
    try {
      mpl::MapReference_t missing(cache, legacy.product, 9, 24);
      ADD_FAILURE() << "a missing image opened";
    } catch (mpl::MapException_t const& e) {
      EXPECT_NE(e.Message().find(L"File not found looking for image 00000009\n"), std::wstring::npos);
    }
  }
  factory.ChangeProduct(0);
}

TEST(MplMapReferenceTest, ClipRegionsFollowTheLevel) {
  Fixture_t f;
  PlainCache_t cache(f.factory, 4);
  glo::AutoPtr<mpl::MapReference_t> made = f.Reference(cache, 1, 26);
  mpl::MapReference_t& ref = **cache.Insert(made, true);
  ASSERT_TRUE(ref.HasClipRegions());
  EXPECT_EQ(ref.ClipRegions(ref.Map().Extents()).size(), 1u);
  EXPECT_TRUE(ref.ClipRegions(geo::Box_t(geo::Position_t(1 << 29, 1 << 29), geo::Position_t(1 << 28, 1 << 28))).empty());
  // The map's coarser levels have none; below the minimum resolution none are looked for.
  ref.Update(24);
  EXPECT_FALSE(ref.HasClipRegions());
  ref.Update(26);
  EXPECT_TRUE(ref.HasClipRegions());
  ref.Update(20);
  EXPECT_FALSE(ref.HasClipRegions());
  EXPECT_TRUE(ref.ClipRegions(ref.Map().Extents()).empty());
}

TEST(MplMapReferenceTest, BackgroundMapsOrderFirst) {
  Fixture_t f;
  PlainCache_t cache(f.factory, 4);
  glo::AutoPtr<mpl::MapReference_t> background = f.Reference(cache, 12);
  glo::AutoPtr<mpl::MapReference_t> drawn = f.Reference(cache, 3);
  glo::AutoPtr<mpl::MapReference_t> drawnToo = f.Reference(cache, 5);
  EXPECT_FALSE(background->NotBackground());
  EXPECT_TRUE(drawn->NotBackground());
  EXPECT_TRUE(*background < *drawn);
  EXPECT_FALSE(*drawn < *background);
  // Equal in every other field: by map id.
  EXPECT_TRUE(*drawn < *drawnToo);
  EXPECT_FALSE(*drawnToo < *drawn);
  EXPECT_FALSE(*drawn < *drawn);
}

TEST(MplMapCachingTest, SecondLevelKeepsTheMostRecentlyMovedNewestFirst) {
  Fixture_t f;
  PlainCache_t cache(f.factory, 4);
  std::vector<mpl::MapReference_t*> refs;
  for (uint32_t r = 1; r <= 10; ++r) {
    glo::AutoPtr<mpl::MapReference_t> made = f.Reference(cache, r);
    refs.push_back(*cache.Insert(made, true));
  }
  for (mpl::MapReference_t* ref : refs) cache.Erase(*ref);
  EXPECT_TRUE(cache.empty());
  EXPECT_EQ(Regions(cache.SecondLevel()), (std::vector<unsigned int>{10, 9, 8, 7, 6}));
  // Taken back, a reference is the same object, with its map closed until used.
  mpl::MapReference_t* back = cache.UseRegionFromExternal(8);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back, refs[7]);
  EXPECT_EQ(cache.find_region(8), cache.begin());
  EXPECT_EQ(cache.UseMapFromExternal(9), refs[8]);
  EXPECT_EQ(cache.UseRegionFromExternal(1), nullptr);
  // A region whose reference belongs to another product than the factory's is not taken.
  f.factory.ChangeProduct(f.second.product.ProductId());
  EXPECT_EQ(cache.UseRegionFromExternal(7), nullptr);
  f.factory.ChangeProduct(f.first.product.ProductId());
  EXPECT_EQ(cache.UseRegionFromExternal(7), refs[6]);
}

// A region whose map the cache already holds under another region (as the auto-route
// builder holds the base map under region 0): inserting a reference made for it hands back
// the held one, and the cache then answers the region with that entry until it is flushed,
// in both kinds of cache.
TEST(MplMapCachingTest, RegionOfAMapHeldUnderAnotherRegionAnswersTheHeldEntry) {
  Fixture_t f;
  PlainCache_t plain(f.factory, 4);
  mpl::MapCaching_t bounded(f.factory, 4);
  for (mpl::MapCachingBase_t* cache : {static_cast<mpl::MapCachingBase_t*>(&plain),
                                       static_cast<mpl::MapCachingBase_t*>(&bounded)}) {
    glo::AutoPtr<mpl::MapReference_t> opened = f.Reference(*cache, 7);
    glo::AutoPtr<mpl::MapReference_t> wrapped(new mpl::MapReference_t(opened->Map(), 0));
    mpl::MapReference_t const* const held = *cache->Insert(wrapped, false);
    EXPECT_EQ(cache->find_region_or_held(7), cache->end());
    glo::AutoPtr<mpl::MapReference_t> again = f.Reference(*cache, 7);
    EXPECT_EQ(*cache->Insert(again, true), held);
    EXPECT_EQ(cache->find_region(7), cache->end());
    ASSERT_NE(cache->find_region_or_held(7), cache->end());
    EXPECT_EQ(*cache->find_region_or_held(7), held);
    EXPECT_EQ(*cache->find_region_or_held(0), held);
    // A region held under its own number answers itself; one never inserted answers none.
    glo::AutoPtr<mpl::MapReference_t> third = f.Reference(*cache, 3);
    mpl::MapReference_t const* const own = *cache->Insert(third, true);
    EXPECT_EQ(*cache->find_region_or_held(3), own);
    EXPECT_EQ(cache->find_region_or_held(8), cache->end());
    // Another product's region of the same number is not answered from this product's note.
    f.factory.ChangeProduct(f.second.product.ProductId());
    EXPECT_EQ(cache->find_region_or_held(7), cache->end());
    f.factory.ChangeProduct(f.first.product.ProductId());
    EXPECT_EQ(*cache->find_region_or_held(7), held);
    // A flush forgets it with the first level.
    cache->Flush();
    EXPECT_EQ(cache->find_region_or_held(7), cache->end());
    EXPECT_EQ(cache->find_region_or_held(0), cache->end());
  }
}

// The facts a caller notes of a region's map (to decide again on a region it let go without
// opening its map again) are the map's own, answered for that region of the factory's
// product only, the latest note holding, and forgotten by a flush and by either clear.
TEST(MplMapCachingTest, NotedRegionFactsAreTheMapsAndLastUntilTheCacheIsFlushed) {
  Fixture_t f;
  mpl::MapCaching_t cache(f.factory, 4);
  glo::AutoPtr<mpl::MapReference_t> made = f.Reference(cache, 7);
  mpl::MapCachingBase_t::RegionFacts_t const facts = mpl::MapCachingBase_t::FactsOf(*made);
  mpl::Map_t const& map = made->Map();
  EXPECT_EQ(facts.series, map.Series());
  EXPECT_EQ(facts.extents.North(), map.Extents().North());
  EXPECT_EQ(facts.extents.West(), map.Extents().West());
  EXPECT_FALSE(facts.extents.IsEmpty());
  EXPECT_EQ(facts.routeable, map.IsRouteable());
  EXPECT_EQ(facts.partial, map.IsPartial());
  EXPECT_EQ(facts.clipRegions, made->HasClipRegions());
  made.reset();
  using Clear_t = void (*)(mpl::MapCaching_t&, unsigned int);
  Clear_t const forgets[] = {[](mpl::MapCaching_t& c, unsigned int) { c.Flush(); },
                             [](mpl::MapCaching_t& c, unsigned int) { c.Clear(); },
                             [](mpl::MapCaching_t& c, unsigned int product) { c.Clear(product); }};
  for (Clear_t const forget : forgets) {
    unsigned int const product = f.first.product.ProductId();
    f.factory.ChangeProduct(product);
    EXPECT_EQ(cache.RegionFacts(7), nullptr);
    cache.NoteRegionFacts(7, facts);
    mpl::MapCachingBase_t::RegionFacts_t other = facts;
    other.series = static_cast<uint8_t>(facts.series + 1);
    cache.NoteRegionFacts(3, other);
    ASSERT_NE(cache.RegionFacts(7), nullptr);
    EXPECT_EQ(cache.RegionFacts(7)->series, facts.series);
    EXPECT_EQ(cache.RegionFacts(3)->series, other.series);
    cache.NoteRegionFacts(7, other);
    EXPECT_EQ(cache.RegionFacts(7)->series, other.series);
    EXPECT_EQ(cache.RegionFacts(8), nullptr);
    // Another product's region of the same number is not answered from this product's note.
    f.factory.ChangeProduct(f.second.product.ProductId());
    EXPECT_EQ(cache.RegionFacts(7), nullptr);
    f.factory.ChangeProduct(product);
    EXPECT_NE(cache.RegionFacts(7), nullptr);
    forget(cache, product);
    f.factory.ChangeProduct(product);
    EXPECT_EQ(cache.RegionFacts(7), nullptr);
    EXPECT_EQ(cache.RegionFacts(3), nullptr);
  }
}

TEST(MplMapCachingTest, LoadedListIsFirstInFirstOut) {
  Fixture_t f;
  mpl::MapCaching_t cache(f.factory, 2);
  std::vector<mpl::MapReference_t*> r;
  for (uint32_t region = 1; region <= 3; ++region) {
    glo::AutoPtr<mpl::MapReference_t> made = f.Reference(cache, region);
    r.push_back(*cache.Insert(made, true));
  }
  EXPECT_FALSE(r[0]->Loaded());
  EXPECT_EQ(Regions(cache.LoadedList()), (std::vector<unsigned int>{2, 3}));
  cache.Load(*r[1]);
  EXPECT_EQ(Regions(cache.LoadedList()), (std::vector<unsigned int>{2, 3}));
  // Using a closed map loads it through the cache, which closes the oldest.
  EXPECT_EQ(r[0]->Map().Id(), 1u);
  EXPECT_EQ(Regions(cache.LoadedList()), (std::vector<unsigned int>{3, 1}));
  EXPECT_FALSE(r[1]->Loaded());
  // An open reference inserted without loading into the full list is closed.
  glo::AutoPtr<mpl::MapReference_t> fourth = f.Reference(cache, 4);
  mpl::MapReference_t* four = fourth.get();
  ASSERT_TRUE(four->Loaded());
  cache.Insert(fourth, false);
  EXPECT_FALSE(four->Loaded());
  EXPECT_EQ(Regions(cache.LoadedList()), (std::vector<unsigned int>{3, 1}));
  // A second reference of a map already held: the first's iterator, its map opened.
  cache.Unload(*r[2]);
  EXPECT_FALSE(r[2]->Loaded());
  glo::AutoPtr<mpl::MapReference_t> again = f.Reference(cache, 3);
  EXPECT_EQ(*cache.Insert(again, true), r[2]);
  EXPECT_TRUE(r[2]->Loaded());
  EXPECT_NE(again.get(), nullptr);  // stays with the caller
  // Loading a reference that the cache does not hold is refused.
  EXPECT_DEATH(cache.Load(*again), "");
  // Moved to the second level, maps are closed.
  cache.Flush();
  EXPECT_TRUE(cache.LoadedList().empty());
  for (mpl::MapReference_t const* ref : cache.SecondLevel()) EXPECT_FALSE(ref->Loaded());
  EXPECT_EQ(cache.SecondLevel().size(), 4u);
}

TEST(MplMapCachingTest, RemovedProductLeavesCacheAndFactory) {
  Fixture_t f;
  mpl::MapCaching_t cache(f.factory, 40);
  f.Fill(cache);
  ASSERT_EQ(cache.SecondLevel().size(), 1u);
  tdb::ProductDir().RemoveProduct(f.first.product.ProductId());
  EXPECT_EQ(f.factory.ProductId(), 0u);
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(cache.SecondLevel().empty());
  EXPECT_TRUE(cache.LoadedList().empty());
}

}  // namespace mpl_map_caching_tests
