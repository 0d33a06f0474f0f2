/*
 * Turns the region ids around the view into open maps and keeps track of which are in use.
 * Configure puts the wanted ids in mPending, LoadDetailedMaps opens them through Get, and
 * SetupMaps rebuilds mInUse from the caching object. The iterators and lookups call Verify first,
 * so a load still due happens on demand; a lazy Find opens just the maps its box needs. The
 * caching object owns the references while mInUse merely points at them, so pointers must leave
 * mInUse before the caching object lets its references go.
 */
#include "MAP_MapCache.h"

#include <vector>

#include "BASE_Exception.h"
#include "DSK_Exception.h"
#include "FIL_Exception.h"
#include "GEO_Box.h"
#include "MPL_Exception.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "THR_ThreadLocalCache.h"

namespace map {

RenderAborted_t::RenderAborted_t(char const* file, uint16_t line) : glo::Exception_t(file, line, std::wstring()) {}

MapCachingTile_t::MapCachingTile_t(mpl::MapFactory_t const& factory) : mpl::MapCachingBase_t(factory, 4) {}

mpl::MapCachingIntf_t* MapCache_t::MakeCaching(mpl::MapFactory_t const& factory, CachingAlgorithm_t algorithm) {
  switch (algorithm) {
    case eTileCaching: return new MapCachingTile_t(factory);
    case eMapCaching: return new mpl::MapCaching_t(factory, 40);
  }
  ::base::except::Assert_t("libs/MAP/MAP_MapCache", static_cast<uint16_t>(__LINE__));
  return nullptr;
}

MapCache_t::MapCache_t(CachingAlgorithm_t algorithm) : MapCache_t(mpl::MapFactory(), algorithm) {}

// The caching object is built from the member mFactory, not from the argument, so mFactory must
// stay declared before mCaching.
MapCache_t::MapCache_t(mpl::MapFactory_t const& factory, CachingAlgorithm_t algorithm)
    : mFactory(factory), mCaching(MakeCaching(mFactory, algorithm)) {}

MapCache_t::~MapCache_t() = default;

mpl::SpatialBoxIndex_t const& MapCache_t::BoundingBoxes() const { return mFactory.BoundingBoxes(); }

void MapCache_t::NotifyInserted(mpl::MapReference_t& reference) const {
  for (MapCacheListener_t* listener : mListeners) listener->MapInserted(reference);
}

void MapCache_t::Configure(tdb::Product_t const& product, unsigned char level) {
  mLevel = level;
  // Lazy opening needs all four conditions: not in user mode, first carried flag zero, and neither
  // a maximum screen width nor a maximum screen height known.
  mLazy = !InUserMode() && product.CarriedFlags()[0] == 0 && !product.MaxScreenWidth().IsKnown() &&
          !product.MaxScreenHeight().IsKnown();
  mPending.clear();
  for (auto const& [regionId, box] : BoundingBoxes()) mPending.insert(regionId);
  // Splits the maps by need. With boxes for regions 1, 2 and 3 and regions 2 and 5 in use, region
  // 2 stays in use and leaves mPending, region 5 is erased, and 1 and 3 remain to be opened.
  for (iterator position = mInUse.begin(); position != mInUse.end();) {
    auto const wanted = mPending.find((*position)->RegionId());
    if (wanted != mPending.end()) {
      mPending.erase(wanted);
      ++position;
    } else {
      EraseMap(position);
    }
  }
}

// Moves the caller's iterator on to the next map, so a loop must not advance it again. The
// listeners are told while the reference is still in use, and its pointer leaves the set before
// the caching object takes it over.
void MapCache_t::EraseMap(iterator& position) {
  mpl::MapReference_t& reference = **position;
  for (MapCacheListener_t* listener : mListeners) listener->MapErased(reference);
  position = mInUse.erase(position);
  mCaching->Erase(reference);
}

mpl::MapReference_t* MapCache_t::Get(tdb::Product_t const& product, unsigned int regionId, unsigned char level) const {
  if (mpl::MapReference_t* kept = mCaching->UseRegionFromExternal(regionId)) {
    NotifyInserted(*kept);
    // In use like a newly opened map, so that the next view without its region lets it go
    // again; left out, a map taken back by a lazy Find stayed open in the first level.
    mInUse.insert(kept);
    return kept;
  }
  mpl::MapReference_t* opened = nullptr;
  // The first matching handler wins, so the two that rethrow must stay ahead of those returning
  // null. Their errors reach the caller; the others just mean that this map is left out.
  try {
    opened = new mpl::MapReference_t(*mCaching, product, regionId, level);
  } catch (mpl::MapClipLayersException_t const&) {
    throw;
  } catch (mpl::MapCardExtentsException_t const&) {
    throw;
  } catch (dsk::BadStream_t const&) {
    return nullptr;
  } catch (mpl::Exception_t const&) {
    return nullptr;
  } catch (fil::FileNotFound_t const&) {
    return nullptr;
  } catch (glo::Exception_t const&) {
    return nullptr;
  }
  glo::AutoPtr<mpl::MapReference_t> made(opened);
  NotifyInserted(*made);
  // The caching object keeps its own reference when it already holds the map id; that one
  // then stands in the in-use set for the new one, which is dropped.
  mpl::MapReference_t* const held = *mCaching->Insert(made, false);
  mInUse.insert(held);
  return held;
}

// Walks a copy of the ids because each one is erased from mPending once it has been tried, whether
// or not its map opened. With 3, 7 and 9 pending, a cancel seen before 9 leaves just 9 for the
// next call.
void MapCache_t::LoadDetailedMaps(thr::CancelRequested_t const& cancel) {
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(mFactory.ProductId());
  std::vector<unsigned int> const pending(mPending.begin(), mPending.end());
  for (unsigned int const regionId : pending) {
    if (cancel()) throw RenderAborted_t(__FILE__, static_cast<uint16_t>(__LINE__));
    Get(product, regionId, mLevel);
    mPending.erase(regionId);
  }
  mPending.clear();
  SetupMaps(product, cancel);
}

// Starts the listeners afresh: they hear that the cache is cleared, then of each held map, and of
// the finished set-up last.
void MapCache_t::SetupMaps(tdb::Product_t const& product, thr::CancelRequested_t const& cancel) {
  for (MapCacheListener_t* listener : mListeners) listener->CacheCleared();
  mInUse.clear();
  for (auto position = mCaching->begin(); position != mCaching->end(); ++position) {
    if (cancel()) throw RenderAborted_t(__FILE__, static_cast<uint16_t>(__LINE__));
    mpl::MapReference_t& reference = **position;
    // The set compares the references themselves, so each is brought to the level before it goes
    // in; a change of its order inside the set would break later lookups.
    reference.Update(mLevel);
    mInUse.insert(&reference);
    NotifyInserted(reference);
  }
  for (MapCacheListener_t* listener : mListeners) {
    if (cancel()) throw RenderAborted_t(__FILE__, static_cast<uint16_t>(__LINE__));
    listener->MapsSetUp(product, mLevel);
  }
}

// Called from const queries, hence the cast; the cache object itself must therefore not be const.
// The load goes through the virtual LoadDetailedMaps, so an override runs here too.
void MapCache_t::Verify() const {
  if (mPending.empty()) return;
  thr::CancelRequestedFunctor_t const never;
  const_cast<MapCache_t*>(this)->LoadDetailedMaps(never);
}

MapCache_t::Found_t MapCache_t::Find(geo::Box_t const& box) const {
  if (!mLazy) Verify();
  mpl::SpatialBoxIndex_t met;
  mFactory.FindBoundingBoxes(box, met);
  mpl::SpatialBoxIndex_t const& wanted = BoundingBoxes();
  Found_t found;
  std::vector<unsigned int> missing;
  for (auto const& [regionId, mapBox] : met) {
    // BoundingBoxes is virtual and may give fewer regions than the factory, so a box the factory
    // reports counts only if it is wanted here as well.
    if (wanted.find(regionId) == wanted.end()) continue;
    mpl::MapReference_t const* reference = nullptr;
    for (auto position = mCaching->begin(); position != mCaching->end(); ++position) {
      if ((*position)->RegionId() == regionId) {
        reference = *position;
        break;
      }
    }
    if (reference != nullptr) {
      found.insert(reference);
    } else {
      missing.push_back(regionId);
    }
  }
  // Opening waits until the scan is over, since Get inserts into the caching object being walked
  // above. A map that cannot be opened is left out of the answer. Outside lazy mode missing maps
  // are simply not reported, as Verify has already tried them.
  if (mLazy && !missing.empty()) {
    tdb::Product_t const& product = tdb::ProductDir().FindProduct(mFactory.ProductId());
    for (unsigned int const regionId : missing) {
      if (mpl::MapReference_t const* reference = Get(product, regionId, mLevel)) found.insert(reference);
      mPending.erase(regionId);
    }
  }
  return found;
}

bool MapCache_t::Contains(unsigned int regionId) const {
  Verify();
  return mCaching->find_region(regionId) != mCaching->end();
}

// Gives end() both for a region that the caching object does not hold and for a held one that is
// not in use.
MapCache_t::const_iterator MapCache_t::find(unsigned int regionId) const {
  Verify();
  auto const held = mCaching->find_region(regionId);
  if (held == mCaching->end()) return mInUse.end();
  return mInUse.find(*held);
}

// Iterating opens everything pending, in lazy mode too. In a begin and end pair the first call
// does the load and the second finds nothing pending, so both belong to the same set.
MapCache_t::iterator MapCache_t::begin() {
  Verify();
  return mInUse.begin();
}
MapCache_t::iterator MapCache_t::end() {
  Verify();
  return mInUse.end();
}
MapCache_t::const_iterator MapCache_t::begin() const {
  Verify();
  return mInUse.begin();
}
MapCache_t::const_iterator MapCache_t::end() const {
  Verify();
  return mInUse.end();
}
MapCache_t::reverse_iterator MapCache_t::rbegin() {
  Verify();
  return mInUse.rbegin();
}
MapCache_t::reverse_iterator MapCache_t::rend() {
  Verify();
  return mInUse.rend();
}
MapCache_t::const_reverse_iterator MapCache_t::rbegin() const {
  Verify();
  return mInUse.rbegin();
}
MapCache_t::const_reverse_iterator MapCache_t::rend() const {
  Verify();
  return mInUse.rend();
}

// Answers without loading, unlike the iterators. It can therefore be false while ids are pending
// even if none of their maps opens later.
bool MapCache_t::empty() const {
  if (BoundingBoxes().empty()) return true;
  if (!mPending.empty()) return false;
  return mInUse.empty();
}

void MapCache_t::Flush() {
  mFactory.ClearBoundingBoxes();
  FlushDetailedMaps();
}

// The in-use pointers go before the caching object is flushed, so none is left pointing at a
// destroyed reference. With mPending empty, Verify loads nothing until the next Configure.
void MapCache_t::FlushDetailedMaps() {
  for (MapCacheListener_t* listener : mListeners) listener->CacheCleared();
  mInUse.clear();
  mCaching->Flush();
  mLevel = 0;
  mPending.clear();
}

void MapCache_t::Unload() { mCaching->UnloadAll(); }

void MapCache_t::Clear() {
  Flush();
  mCaching->Clear();
}

void MapCache_t::Clear(unsigned int productId) {
  Flush();
  mCaching->Clear(productId);
}

// A listener that joins late is told at once of the maps already in use; pending ones are reported
// when they open. The cache keeps a bare pointer, so the listener must be removed before it is
// destroyed.
void MapCache_t::AddListener(MapCacheListener_t& listener) {
  mListeners.insert(&listener);
  if (!BoundingBoxes().empty() && (!mPending.empty() || !mInUse.empty())) {
    for (mpl::MapReference_t* reference : mInUse) listener.MapInserted(*reference);
  }
}

void MapCache_t::RemoveListener(MapCacheListener_t& listener) { mListeners.erase(&listener); }

namespace map_map_cache {

// The holder of the threads' caches. Each cache holds a handle on its thread's map factory,
// which the threads cache owns: that is made first, so that it is destroyed after the
// holder at process exit.
thr::ThreadLocalCache_t<MapCache_t>& Caches() {
  mpl::ThreadsCache();
  static thr::ThreadLocalCache_t<MapCache_t> caches;
  return caches;
}

}  // namespace map_map_cache

// The static reference is shared by the threads; GetInstance then picks the cache of the calling
// one.
MapCache_t& ThreadMapCache() {
  static thr::ThreadLocalCache_t<MapCache_t>& caches = map_map_cache::Caches();
  return caches.GetInstance();
}

}  // namespace map
