// Map caches: they own the map references of one thread's map factory in two levels. The
// first level holds the references in use, one per map id; the second keeps recently
// dropped ones, newest first, so that a map that comes back is taken back without being
// made again, and destroys the oldest beyond its limit. mpl::MapCaching_t also bounds how
// many references keep their map open and leaves a product that the product directory
// removes.
#pragma once

#include <iterator>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_PointerContainers.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "TDB_ProductDir.h"

namespace mpl {

class MapCachingIntf_t {
 public:
  // Orders references by map id.
  struct MapPredicate_t {
    bool operator()(MapReference_t const* a, MapReference_t const* b) const { return a->MapId() < b->MapId(); }
  };
  using Set_t = glo::PointerSet_t<MapReference_t, MapPredicate_t>;
  using iterator = Set_t::iterator;
  using const_iterator = Set_t::const_iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  virtual ~MapCachingIntf_t();
  virtual mpl::MapFactory_t const& MapFactory() const = 0;
  virtual void Erase(MapReference_t const& reference) = 0;
  virtual void Clear() = 0;
  virtual void Clear(unsigned int productId) = 0;
  virtual void Flush() = 0;
  // Takes the reference (the flag asks to load its map); the first-level entry for its
  // map id.
  virtual iterator Insert(glo::AutoPtr<MapReference_t>& reference, bool load) = 0;
  virtual void UnloadAll() = 0;
  // A second-level reference taken back into the first level, or none.
  virtual MapReference_t* UseRegionFromExternal(unsigned int regionId) = 0;
  virtual MapReference_t* UseMapFromExternal(unsigned int mapId) = 0;
  virtual iterator begin() = 0;
  virtual const_iterator begin() const = 0;
  virtual iterator end() = 0;
  virtual const_iterator end() const = 0;
  virtual reverse_iterator rbegin() = 0;
  virtual reverse_iterator rend() = 0;
  virtual bool empty() const = 0;
  virtual const_iterator find_region(unsigned int regionId) const = 0;
  virtual const_iterator find_map(unsigned int mapId) const = 0;
  // Opens and closes the map of a first-level reference.
  virtual void Load(MapReference_t const& reference) const = 0;
  virtual void Unload(MapReference_t const& reference) const = 0;
  virtual iterator find_map(unsigned int mapId) = 0;
  // Called for each reference that moves to the second level.
  virtual void MapMovedToL2(MapReference_t& reference) = 0;
};

// Both levels; loading and unloading are left to the kinds of cache.
class MapCachingBase_t : public MapCachingIntf_t {
 public:
  MapCachingBase_t(mpl::MapFactory_t const& factory, unsigned long secondLevelLimit);
  ~MapCachingBase_t() override;
  MapCachingBase_t(MapCachingBase_t const&) = delete;
  MapCachingBase_t& operator=(MapCachingBase_t const&) = delete;

  mpl::MapFactory_t const& MapFactory() const override { return mFactory; }
  void Erase(MapReference_t const& reference) override;
  void Clear() override;
  void Clear(unsigned int productId) override;
  void Flush() override;
  iterator Insert(glo::AutoPtr<MapReference_t>& reference, bool load) override;
  MapReference_t* UseRegionFromExternal(unsigned int regionId) override;
  MapReference_t* UseMapFromExternal(unsigned int mapId) override;
  iterator begin() override;
  const_iterator begin() const override;
  iterator end() override;
  const_iterator end() const override;
  reverse_iterator rbegin() override;
  reverse_iterator rend() override;
  bool empty() const override;
  const_iterator find_region(unsigned int regionId) const override;
  const_iterator find_map(unsigned int mapId) const override;
  iterator find_map(unsigned int mapId) override;
  // The first-level reference of the region, or the one a reference made for the region
  // was found to duplicate on insertion (the same map held under another region, as the
  // base map is held under region 0); end() when neither is held. A caller that would
  // otherwise make the region's reference only to have Insert hand back the held one
  // learns it here without opening the map again.
  const_iterator find_region_or_held(unsigned int regionId) const;
  // What a region's map showed when a caller made the region's reference (series, extents,
  // whether it routes, is partial or has clip regions), kept for the factory's product until
  // the cache is flushed or cleared: a caller deciding again whether it wants a region it let
  // go, or that Insert handed back as held under another region, reads them here instead of
  // opening the map again. RegionFacts is null when none are noted.
  struct RegionFacts_t {
    uint8_t series = 0;
    geo::Box_t extents;
    bool routeable = false, partial = false, clipRegions = false;
  };
  static RegionFacts_t FactsOf(MapReference_t const& reference);
  void NoteRegionFacts(unsigned int regionId, RegionFacts_t const& facts);
  RegionFacts_t const* RegionFacts(unsigned int regionId) const;

  // The second level, newest first.
  std::list<MapReference_t*> const& SecondLevel() const { return mSecondLevel; }

 protected:
  // Brings the cache up to date before it is used (changes recorded by other threads).
  virtual void Sync() const {}
  void MoveToSecondLevel(iterator entry);
  MapReference_t* TakeBack(std::list<MapReference_t*>::iterator entry);
  // Records that the region's reference duplicated the held entry of another region.
  void NoteHeldUnderOtherRegion(unsigned int productId, unsigned int regionId, MapReference_t const& held);

 private:
  void DestroySecondLevel(unsigned int const* productId);

  mpl::MapFactory_t mFactory;
  Set_t mFirstLevel;
  std::list<MapReference_t*> mSecondLevel;
  unsigned long mSecondLevelLimit;
  // Region -> map id of the held reference it duplicated, for the product recorded.
  struct HeldElsewhere_t {
    unsigned int productId, regionId, mapId;
  };
  std::vector<HeldElsewhere_t> mHeldElsewhere;
  struct NotedFacts_t {
    unsigned int productId, regionId;
    RegionFacts_t facts;
  };
  std::vector<NotedFacts_t> mRegionFacts;
};

// The cache of route calculations and map views: a bounded list of open maps, oldest
// first, and the product directory followed. A product removal reported by another thread
// is recorded under a lock and applied by the cache's own thread when it next uses the
// cache, so the cache and its map factory are only ever changed on their thread.
class MapCaching_t : public MapCachingBase_t, public tdb::ProductDirListener_t {
 public:
  MapCaching_t(mpl::MapFactory_t const& factory, unsigned long loadedLimit);
  ~MapCaching_t() override;

  void Erase(MapReference_t const& reference) override;
  void Clear() override;
  void Clear(unsigned int productId) override;
  void Flush() override;
  iterator Insert(glo::AutoPtr<MapReference_t>& reference, bool load) override;
  void UnloadAll() override;
  void Load(MapReference_t const& reference) const override;
  void Unload(MapReference_t const& reference) const override;
  void MapMovedToL2(MapReference_t& reference) override;
  void ProductDirUpdate() override;
  void ProductRemoved(unsigned int const& productId) override;

  // The references whose maps this cache keeps open, oldest first.
  std::list<MapReference_t const*> const& LoadedList() const { return mLoaded; }

 protected:
  void Sync() const override;

 private:
  void RemoveProduct(unsigned int productId);
  void MakeRoom() const;

  unsigned long mLoadedLimit;
  mutable std::list<MapReference_t const*> mLoaded;
  std::thread::id mOwner;
  mutable std::mutex mRemovedLock;
  std::vector<unsigned int> mRemoved;
};

}  // namespace mpl
