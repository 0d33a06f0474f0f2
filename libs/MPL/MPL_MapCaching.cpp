/*
 * Keeps map references in two levels: an owning set ordered by map id for those in use, and a list
 * of dropped ones from which a returning map is taken back. A reference enters through Insert,
 * leaves for the second level through Erase or Flush, and is destroyed when pushed out by newer
 * ones or cleared. Two side tables, keyed by product and region, remember duplicates and map facts
 * until the next flush or clear. MapCaching_t adds a bounded list of open maps and a queue of
 * removed products. Most entry points call Sync first, which applies that queue, so even a const
 * lookup can change the first level and invalidate iterators held from before.
 */
#include "MPL_MapCaching.h"

#include <algorithm>
#include <exception>

#include "BASE_Exception.h"

namespace mpl {

MapCachingIntf_t::~MapCachingIntf_t() = default;

MapCachingBase_t::MapCachingBase_t(mpl::MapFactory_t const& factory, unsigned long secondLevelLimit)
    : mFactory(factory), mSecondLevelLimit(secondLevelLimit) {}

// The second level holds bare pointers, so its references have to be deleted explicitly.
MapCachingBase_t::~MapCachingBase_t() {
  mFirstLevel.clear();
  DestroySecondLevel(nullptr);
}

// A null product id destroys the whole level; otherwise only that product's references go and the
// others keep their order.
void MapCachingBase_t::DestroySecondLevel(unsigned int const* productId) {
  for (auto entry = mSecondLevel.begin(); entry != mSecondLevel.end();) {
    if (productId == nullptr || (*entry)->ProductId() == *productId) {
      delete *entry;
      entry = mSecondLevel.erase(entry);
    } else {
      ++entry;
    }
  }
}

// The reference is owned by the local pointer between the two levels, so the hook sees it when it
// is in neither. The given iterator is invalid afterwards.
void MapCachingBase_t::MoveToSecondLevel(iterator entry) {
  // The limit is applied before the newest arrives: the level holds up to limit + 1.
  while (mSecondLevel.size() > mSecondLevelLimit) {
    delete mSecondLevel.back();
    mSecondLevel.pop_back();
  }
  glo::AutoPtr<MapReference_t> reference;
  mFirstLevel.erase(entry, reference);
  MapMovedToL2(*reference);
  mSecondLevel.push_front(reference.release());
}

// Ownership goes through the local pointer before the list node is erased. If the first level
// already has an entry for the map id, that entry is what the caller gets.
MapReference_t* MapCachingBase_t::TakeBack(std::list<MapReference_t*>::iterator entry) {
  glo::AutoPtr<MapReference_t> reference(*entry);
  mSecondLevel.erase(entry);
  return *mFirstLevel.insert(reference).first;
}

// The lookup goes by map id, and a reference without a first-level entry is ignored. An erased
// reference stays alive at the front of the second level until later arrivals push it out or a
// clear destroys it.
void MapCachingBase_t::Erase(MapReference_t const& reference) {
  Sync();
  iterator const entry = mFirstLevel.find(const_cast<MapReference_t*>(&reference));
  if (entry != mFirstLevel.end()) MoveToSecondLevel(entry);
}

// References move in map id order, so the highest ids end up newest. With a limit of 2 and an
// empty second level, maps 1 to 5 leave 5, 4, 3; maps 1 and 2 are destroyed on the way.
void MapCachingBase_t::Flush() {
  Sync();
  while (!mFirstLevel.empty()) MoveToSecondLevel(mFirstLevel.begin());
  mHeldElsewhere.clear();
  mRegionFacts.clear();
}

void MapCachingBase_t::Clear() {
  Sync();
  mFirstLevel.clear();
  DestroySecondLevel(nullptr);
  mHeldElsewhere.clear();
  mRegionFacts.clear();
}

// The first level is emptied whatever product its references belong to; only the second level is
// filtered. A caller that wants to keep other products' references must flush first.
void MapCachingBase_t::Clear(unsigned int productId) {
  Sync();
  mFirstLevel.clear();
  DestroySecondLevel(&productId);
  mHeldElsewhere.clear();
  mRegionFacts.clear();
  if (mFactory.ProductId() == productId) mFactory.ChangeProduct(0);
}

MapCachingIntf_t::iterator MapCachingBase_t::Insert(glo::AutoPtr<MapReference_t>& reference, bool) {
  Sync();
  if (reference.get() == nullptr) return mFirstLevel.insert(reference).first;
  // The ids are read before insertion because the pointer may no longer hold the reference
  // afterwards.
  unsigned int const productId = reference->ProductId(), regionId = reference->RegionId();
  auto const [entry, inserted] = mFirstLevel.insert(reference);
  if (!inserted) NoteHeldUnderOtherRegion(productId, regionId, **entry);
  return entry;
}

// If a reference for region 7 turns out to be map 12, already held under region 0, the entry
// (product, 7, 12) lets find_region_or_held(7) go on to find map 12. A repeated note replaces the
// map id, keeping one entry per product and region.
void MapCachingBase_t::NoteHeldUnderOtherRegion(unsigned int productId, unsigned int regionId,
                                                MapReference_t const& held) {
  if (regionId == held.RegionId() || productId != held.ProductId()) return;
  for (HeldElsewhere_t& known : mHeldElsewhere) {
    if (known.productId == productId && known.regionId == regionId) {
      known.mapId = held.MapId();
      return;
    }
  }
  mHeldElsewhere.push_back({productId, regionId, held.MapId()});
}

MapCachingIntf_t::const_iterator MapCachingBase_t::find_region_or_held(unsigned int regionId) const {
  const_iterator const own = find_region(regionId);
  if (own != end()) return own;
  unsigned int const product = mFactory.ProductId();
  for (HeldElsewhere_t const& known : mHeldElsewhere) {
    // The note may outlive the held reference; find_map then gives end(), just as for an unknown
    // region.
    if (known.productId == product && known.regionId == regionId) return find_map(known.mapId);
  }
  return end();
}

MapCachingBase_t::RegionFacts_t MapCachingBase_t::FactsOf(MapReference_t const& reference) {
  Map_t const& map = reference.Map();
  RegionFacts_t facts;
  facts.series = map.Series();
  facts.extents = map.Extents();
  facts.routeable = map.IsRouteable();
  facts.partial = map.IsPartial();
  facts.clipRegions = reference.HasClipRegions();
  return facts;
}

void MapCachingBase_t::NoteRegionFacts(unsigned int regionId, RegionFacts_t const& facts) {
  unsigned int const product = mFactory.ProductId();
  for (NotedFacts_t& known : mRegionFacts) {
    if (known.productId == product && known.regionId == regionId) {
      known.facts = facts;
      return;
    }
  }
  mRegionFacts.push_back({product, regionId, facts});
}

// The pointer leads into the vector, so it must not be kept across a later NoteRegionFacts, flush
// or clear.
MapCachingBase_t::RegionFacts_t const* MapCachingBase_t::RegionFacts(unsigned int regionId) const {
  unsigned int const product = mFactory.ProductId();
  for (NotedFacts_t const& known : mRegionFacts) {
    if (known.productId == product && known.regionId == regionId) return &known.facts;
  }
  return nullptr;
}

MapReference_t* MapCachingBase_t::UseRegionFromExternal(unsigned int regionId) {
  Sync();
  unsigned int const product = mFactory.ProductId();
  auto const entry = std::find_if(mSecondLevel.begin(), mSecondLevel.end(), [&](MapReference_t const* r) {
    return r->RegionId() == regionId && r->ProductId() == product;
  });
  return entry == mSecondLevel.end() ? nullptr : TakeBack(entry);
}

MapReference_t* MapCachingBase_t::UseMapFromExternal(unsigned int mapId) {
  Sync();
  // The map id alone decides here, as in the first level's ordering, whereas a region is matched
  // together with the factory's product.
  auto const entry = std::find_if(mSecondLevel.begin(), mSecondLevel.end(),
                                  [&](MapReference_t const* r) { return r->MapId() == mapId; });
  return entry == mSecondLevel.end() ? nullptr : TakeBack(entry);
}

MapCachingIntf_t::iterator MapCachingBase_t::begin() {
  Sync();
  return mFirstLevel.begin();
}
MapCachingIntf_t::const_iterator MapCachingBase_t::begin() const {
  Sync();
  return mFirstLevel.begin();
}
// Does not sync, so comparing a lookup's result with end() cannot change the set in between.
MapCachingIntf_t::iterator MapCachingBase_t::end() { return mFirstLevel.end(); }
MapCachingIntf_t::const_iterator MapCachingBase_t::end() const { return mFirstLevel.end(); }
MapCachingIntf_t::reverse_iterator MapCachingBase_t::rbegin() { return reverse_iterator(end()); }
MapCachingIntf_t::reverse_iterator MapCachingBase_t::rend() { return reverse_iterator(begin()); }

bool MapCachingBase_t::empty() const {
  Sync();
  return mFirstLevel.empty();
}

MapCachingIntf_t::const_iterator MapCachingBase_t::find_region(unsigned int regionId) const {
  Sync();
  return std::find_if(mFirstLevel.begin(), mFirstLevel.end(),
                      [&](MapReference_t const* r) { return r->RegionId() == regionId; });
}

MapCachingIntf_t::const_iterator MapCachingBase_t::find_map(unsigned int mapId) const {
  Sync();
  return std::find_if(mFirstLevel.begin(), mFirstLevel.end(),
                      [&](MapReference_t const* r) { return r->MapId() == mapId; });
}

MapCachingIntf_t::iterator MapCachingBase_t::find_map(unsigned int mapId) {
  Sync();
  return std::find_if(mFirstLevel.begin(), mFirstLevel.end(),
                      [&](MapReference_t const* r) { return r->MapId() == mapId; });
}

// The limit is raised to at least 1 because MakeRoom takes the front of the list once the size
// reaches the limit; with 0 it would do so on an empty list. The constructing thread becomes the
// owner.
MapCaching_t::MapCaching_t(mpl::MapFactory_t const& factory, unsigned long loadedLimit)
    : MapCachingBase_t(factory, 50), mLoadedLimit(std::max(loadedLimit, 1ul)), mOwner(std::this_thread::get_id()) {
  tdb::ProductDir().AddListener(this);
}

MapCaching_t::~MapCaching_t() {
  try {
    tdb::ProductDir().RemoveListener(this);
  } catch (...) {
    // The directory could otherwise go on notifying a destroyed cache.
    std::terminate();
  }
  mLoaded.clear();
  MapCachingBase_t::Clear();
}

// The queue is swapped out under the lock and applied after its release. Flush and Clear call Sync
// again: the mutex must be free by then, and the emptied queue ends the nested call at once.
void MapCaching_t::Sync() const {
  std::vector<unsigned int> removed;
  {
    std::lock_guard<std::mutex> const lock(mRemovedLock);
    if (mRemoved.empty()) return;
    removed.swap(const_cast<MapCaching_t*>(this)->mRemoved);
  }
  for (unsigned int const productId : removed) const_cast<MapCaching_t*>(this)->RemoveProduct(productId);
}

void MapCaching_t::RemoveProduct(unsigned int productId) {
  // Flushing first saves the other products: with products 3 and 5 in the first level, removing 5
  // parks both in the second level and then destroys only those of 5.
  Flush();
  Clear(productId);
}

// Dropping one entry is enough, since additions to the list are made only below the limit or after
// this call.
void MapCaching_t::MakeRoom() const {
  if (mLoaded.size() < mLoadedLimit) return;
  mLoaded.front()->Unload();
  mLoaded.pop_front();
}

// When the map id is already held, the passed reference stays in the caller's pointer and the held
// entry is returned.
MapCachingIntf_t::iterator MapCaching_t::Insert(glo::AutoPtr<MapReference_t>& reference, bool load) {
  Sync();
  iterator const existing = find_map(reference->MapId());
  if (existing != end()) {
    NoteHeldUnderOtherRegion(reference->ProductId(), reference->RegionId(), **existing);
    if (load) (*existing)->Load();
    return existing;
  }
  if (reference->Loaded()) {
    // With the flag, an open map displaces the oldest one when the list is full. Without it, the
    // map stays open only if there is room and is closed otherwise.
    if (load) {
      MakeRoom();
      mLoaded.push_back(reference.get());
    } else if (mLoaded.size() < mLoadedLimit) {
      mLoaded.push_back(reference.get());
    } else {
      reference->Unload();
    }
  }
  return MapCachingBase_t::Insert(reference, load);
}

void MapCaching_t::Load(MapReference_t const& reference) const {
  Sync();
  const_iterator const entry = find_map(reference.MapId());
  BASE_ASSERT(entry != end() && *entry == &reference);
  // Opening comes before making room, so a load that throws leaves the list as it was. For a
  // moment one map more than the limit can be open.
  reference.Load();
  // A listed reference keeps its place, so the order is that of opening, not of last use.
  if (std::find(mLoaded.begin(), mLoaded.end(), &reference) != mLoaded.end()) return;
  MakeRoom();
  mLoaded.push_back(&reference);
}

void MapCaching_t::Unload(MapReference_t const& reference) const {
  mLoaded.remove(&reference);
  reference.Unload();
}

void MapCaching_t::UnloadAll() {
  Sync();
  for (MapReference_t const* reference : mLoaded) reference->Unload();
  mLoaded.clear();
}

void MapCaching_t::Erase(MapReference_t const& reference) {
  Sync();
  auto const entry = std::find_if(mLoaded.begin(), mLoaded.end(), [&](MapReference_t const* r) {
    return r->RegionId() == reference.RegionId();
  });
  if (entry != mLoaded.end()) mLoaded.erase(entry);
  MapCachingBase_t::Erase(reference);
}

void MapCaching_t::Flush() {
  // The list is emptied only afterwards, because each move already closes its map through
  // MapMovedToL2.
  MapCachingBase_t::Flush();
  mLoaded.clear();
}

void MapCaching_t::Clear() {
  mLoaded.clear();
  MapCachingBase_t::Clear();
}

void MapCaching_t::Clear(unsigned int productId) {
  // Every first-level reference goes, and with them every entry of the loaded list.
  mLoaded.clear();
  MapCachingBase_t::Clear(productId);
}

// Second-level references keep no map open, so one taken back has to be loaded again before it
// counts among the open maps.
void MapCaching_t::MapMovedToL2(MapReference_t& reference) { reference.Unload(); }

void MapCaching_t::ProductDirUpdate() {}

void MapCaching_t::ProductRemoved(unsigned int const& productId) {
  // On the owner's thread the removal takes effect before the call returns; from other threads it
  // waits for the next Sync.
  if (std::this_thread::get_id() == mOwner) {
    Flush();
    Clear(productId);
    return;
  }
  std::lock_guard<std::mutex> const lock(mRemovedLock);
  mRemoved.push_back(productId);
}

}  // namespace mpl
