// The maps that results of a family's search index come from, opened per thread: a search
// result names its map by record number in the index's map table, and reading its label,
// position or address needs that map open. Each thread keeps up to 64 of them in a
// most-recently-used cache keyed by record number; the 65th pushes out the least recently
// used one, which the cache keeps until the next one is pushed out or the cache is emptied.
// The cache holds the thread's map factory for its whole life, so every map opened for a
// result shares the factory's sort work area. Maps from the cache stay on their thread.
#pragma once

#include <cstdint>

#include "GLO_MRUCache.h"
#include "MPL_Map.h"
#include "MPL_MapFactory.h"

struct MDB_mdr_work_area_type;

namespace mpl {

// What the cache reads of an open search index: the family whose maps it lists and the
// map id of a record of its map table.
class MdrMapTableIntf_t {
 public:
  virtual ~MdrMapTableIntf_t() = default;
  virtual unsigned short FamilyId() const = 0;
  // The map id of the 1-based record number; false for 0, a number beyond the table or a
  // failed read.
  virtual bool MapIdOfRecord(unsigned int recordNumber, unsigned int& mapId) const = 0;
};

// The map table of a search index open in an engine work area: the family of the work
// area's host handle, map ids read from the index.
class WorkAreaTable_t : public MdrMapTableIntf_t {
 public:
  explicit WorkAreaTable_t(MDB_mdr_work_area_type& wa) : mWorkArea(wa) {}
  unsigned short FamilyId() const override;
  bool MapIdOfRecord(unsigned int recordNumber, unsigned int& mapId) const override;

 private:
  MDB_mdr_work_area_type& mWorkArea;
};

class MdrMapCache_t {
 public:
  using Cache_t = glo::PointerMRUCache_t<unsigned int, Map_t, glo::PointerMRURemovingNoOp_t<unsigned int, Map_t>>;
  static constexpr std::size_t kCapacity = 64;

  // Takes the thread's shared map factory.
  MdrMapCache_t();
  ~MdrMapCache_t();
  MdrMapCache_t(MdrMapCache_t const&) = delete;
  MdrMapCache_t& operator=(MdrMapCache_t const&) = delete;

  // The cached map of the record number, made the most recent; null when not cached. The
  // record number of the last map found or opened is answered without a lookup.
  Map_t* Find(unsigned int recordNumber);
  // Opens the map of the record number, caches it and makes it the last one; null (nothing
  // cached) when the index has no such record. An error opening the map passes through.
  Map_t* Open(MdrMapTableIntf_t const& index, unsigned int recordNumber);
  // The same for the index open in the engine work area.
  Map_t* Open(MDB_mdr_work_area_type* workArea, unsigned int recordNumber);
  // Deletes every map, the one pushed out last included, and forgets the last one.
  void Empty();

  // For inspection: the cache, the map pushed out last and the factory held.
  Cache_t const& Entries() const { return mCache; }
  Map_t const* Evicted() const { return mCache.Spare(); }
  MapFactory_t const& Factory() const { return mFactory; }

 private:
  Cache_t mCache{kCapacity};
  MapFactory_t mFactory;
  unsigned int mLastKey = 0xFFFFFFFF;
  Map_t* mLastMap = nullptr;
};

// The calling thread's cache, made on its first call; the table of the threads' caches is
// made on the first call in the process and destroyed at its exit.
MdrMapCache_t* MdrMapCache();
// Empties the calling thread's cache.
void MdrMapCacheShutdown();

// The map of a family's map id: the family's map index gives the product and the id to
// open (FindMapInFamily's errors pass through); the thread's shared map factory is switched
// to that product, for every holder of it, and opens the map.
Map_t OpenMdrMap(unsigned short familyId, unsigned int mapId);

// What the engine's search-index reader asks of the map layer when a result names a map
// by its record number: the thread's cached map of the record, opened when missing, whose
// engine work area becomes the index's current map. 0, or 1 (current map unchanged) when
// the record names no map.
unsigned int LoadMdrMap(MdrMapTableIntf_t const& index, unsigned int recordNumber, void*& currentMap);
// Clears the current map; the map stays cached. 0.
unsigned int ReleaseMdrMap(void*& currentMap);

}  // namespace mpl
