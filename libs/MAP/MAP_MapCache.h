// The view map cache: for one thread, the detailed maps of the current map product that
// cover the area being drawn or queried. The thread's map factory holds the boxes of the
// product's maps around the view; the cache turns their region ids into open map references
// held by a caching object, keeps them in drawing order, reloads them for a new detail
// level, answers which maps meet a box and tells its listeners when its maps change. In
// lazy mode a map is opened only when a box asks for it. Loading can be cancelled, which
// ends it with map::RenderAborted_t.
#pragma once

#include <cstdint>
#include <iterator>
#include <set>

#include "GLO_AutoPtr.h"
#include "GLO_Exception.h"
#include "GLO_PointerContainers.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"

namespace geo {
class Box_t;
}
namespace tdb {
class Product_t;
}
namespace thr {
class CancelRequested_t;
}

namespace map {

// A load of maps ended by its cancel test.
class RenderAborted_t : public glo::Exception_t {
 public:
  RenderAborted_t(char const* file, uint16_t line);
};

// Told of the cache's changes, on the cache's thread. The system holds no implementation.
class MapCacheListener_t {
 public:
  virtual ~MapCacheListener_t() = default;
  virtual void CacheCleared() = 0;
  virtual void MapErased(mpl::MapReference_t& reference) = 0;
  virtual void MapInserted(mpl::MapReference_t& reference) = 0;
  virtual void MapsSetUp(tdb::Product_t const& product, unsigned char level) = 0;
};

// Both levels of references, nothing ever unloaded: a map stays open until its reference is
// destroyed (evicted from the second level, which keeps four, or cleared).
class MapCachingTile_t : public mpl::MapCachingBase_t {
 public:
  explicit MapCachingTile_t(mpl::MapFactory_t const& factory);
  void UnloadAll() override {}
  void Load(mpl::MapReference_t const&) const override {}
  void Unload(mpl::MapReference_t const&) const override {}
  void MapMovedToL2(mpl::MapReference_t&) override {}
};

class MapCache_t {
 public:
  // 0: tile caching (MapCachingTile_t); 1: mpl::MapCaching_t keeping 40 maps open.
  enum CachingAlgorithm_t : unsigned { eTileCaching = 0, eMapCaching = 1 };
  using InUse_t = std::set<mpl::MapReference_t*, glo::PointerLessThanPredicate_t<mpl::MapReference_t*>>;
  using iterator = InUse_t::iterator;
  using const_iterator = InUse_t::const_iterator;
  using reverse_iterator = InUse_t::reverse_iterator;
  using const_reverse_iterator = InUse_t::const_reverse_iterator;
  using Found_t = std::set<mpl::MapReference_t const*, glo::PointerLessThanPredicate_t<mpl::MapReference_t const*>>;

  // Over the calling thread's map factory.
  explicit MapCache_t(CachingAlgorithm_t algorithm = eTileCaching);
  MapCache_t(mpl::MapFactory_t const& factory, CachingAlgorithm_t algorithm);
  virtual ~MapCache_t();
  MapCache_t(MapCache_t const&) = delete;
  MapCache_t& operator=(MapCache_t const&) = delete;

  // Takes the region ids of the factory's boxes as wanted at the level; references of
  // wanted regions stay in use, the others move to the caching object's second level.
  void Configure(tdb::Product_t const& product, unsigned char level);
  // Opens the pending maps (ascending region id) and sets up the in-use set.
  virtual void LoadDetailedMaps(thr::CancelRequested_t const& cancel);
  // The references whose map boxes meet the box, in drawing order; in lazy mode the
  // pending maps that the box meets are opened first.
  Found_t Find(geo::Box_t const& box) const;
  bool Contains(unsigned int regionId) const;
  const_iterator find(unsigned int regionId) const;

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  reverse_iterator rbegin();
  reverse_iterator rend();
  const_reverse_iterator rbegin() const;
  const_reverse_iterator rend() const;

  // True without boxes; otherwise false while ids are pending, else whether none is in use.
  bool empty() const;
  // Drops the factory's boxes and all detailed maps.
  virtual void Flush();
  void FlushDetailedMaps();
  void Unload();
  void Clear();
  void Clear(unsigned int productId);

  void AddListener(MapCacheListener_t& listener);
  void RemoveListener(MapCacheListener_t& listener);

  virtual bool InUserMode() const { return false; }
  virtual mpl::SpatialBoxIndex_t const& BoundingBoxes() const;

  mpl::MapFactory_t const& MapFactory() const { return mFactory; }
  mpl::MapCachingIntf_t const& Caching() const { return *mCaching; }
  unsigned char Level() const { return mLevel; }
  bool Lazy() const { return mLazy; }
  std::set<unsigned int> const& Pending() const { return mPending; }

 private:
  static mpl::MapCachingIntf_t* MakeCaching(mpl::MapFactory_t const& factory, CachingAlgorithm_t algorithm);
  void EraseMap(iterator& position);
  mpl::MapReference_t* Get(tdb::Product_t const& product, unsigned int regionId, unsigned char level) const;
  void SetupMaps(tdb::Product_t const& product, thr::CancelRequested_t const& cancel);
  // Opens whatever is pending, without a cancel.
  void Verify() const;
  void NotifyInserted(mpl::MapReference_t& reference) const;

  mpl::MapFactory_t mFactory;
  glo::AutoPtr<mpl::MapCachingIntf_t> mCaching;
  mutable InUse_t mInUse;
  unsigned char mLevel = 0;
  bool mLazy = false;
  mutable std::set<unsigned int> mPending;
  std::set<MapCacheListener_t*> mListeners;
};

// The calling thread's cache (tile caching), made on its first call.
MapCache_t& ThreadMapCache();

}  // namespace map
