/*
 * Keeps the maps named by search results open per thread and lends them to the engine's
 * search-index reader through the two callbacks at the end. A load tries the thread's cache by
 * record number; on a miss the index turns the record into a map id, the family's map index turns
 * that into a product and map, and the thread's factory opens it. The reader gets a borrowed work
 * area, and releasing it closes nothing.
 */
#include "MPL_MdrMapCache.h"

#include <memory>

#include "GLO_Optional.h"
#include "MDB_HostPort.h"
#include "MDB_MdrRecords.h"
#include "MPL_HostPort.h"
#include "MPL_MapIndex.h"
#include "THR_ThreadLocalCache.h"

namespace mpl_mdr_map_cache {

using Table_t = thr::ThreadLocalCache_t<mpl::MdrMapCache_t>;

Table_t& Table() {
  // The threads' caches release their map factories when the table goes at process exit:
  // the factories' own table must outlive it, so it is made first.
  mpl::ThreadsCache();
  static Table_t table;
  return table;
}

}  // namespace mpl_mdr_map_cache

namespace mpl {

unsigned short WorkAreaTable_t::FamilyId() const {
  // Without a host handle the family is 0.
  return mWorkArea.host != nullptr ? mWorkArea.host->family_id : 0;
}

bool WorkAreaTable_t::MapIdOfRecord(unsigned int recordNumber, unsigned int& mapId) const {
  uint32_t id = 0;
  if (MDB_mdr_map_rnum_to_id(&mWorkArea, recordNumber, &id) != MDB_OK) return false;
  mapId = id;
  return true;
}

MdrMapCache_t::MdrMapCache_t() : mFactory(MapFactory()) {}

// Members are destroyed in reverse order of declaration, so mFactory would go before mCache;
// emptying here deletes the maps while the factory is still held.
MdrMapCache_t::~MdrMapCache_t() { Empty(); }

Map_t* MdrMapCache_t::Find(unsigned int recordNumber) {
  // In a new or emptied cache the key 0xFFFFFFFF is paired with a null map, so even asking for
  // that number reads as a miss.
  if (recordNumber == mLastKey) return mLastMap;
  Cache_t::Node_t* const node = mCache.FindImpl(recordNumber);
  if (node == nullptr) return nullptr;
  mLastKey = recordNumber;
  mLastMap = node->GetValue();
  return mLastMap;
}

Map_t* MdrMapCache_t::Open(MdrMapTableIntf_t const& index, unsigned int recordNumber) {
  // Forgotten before anything can fail: if opening the map throws, Find must not answer from an
  // outdated pair.
  mLastKey = 0xFFFFFFFF;
  mLastMap = nullptr;
  unsigned int mapId = 0;
  if (!index.MapIdOfRecord(recordNumber, mapId)) return nullptr;
  auto map = std::make_unique<Map_t>(OpenMdrMap(index.FamilyId(), mapId));
  Map_t* const cached = mCache.InsertImpl(recordNumber, map.release())->GetValue();
  mLastKey = recordNumber;
  mLastMap = cached;
  return cached;
}

Map_t* MdrMapCache_t::Open(MDB_mdr_work_area_type* workArea, unsigned int recordNumber) {
  return Open(WorkAreaTable_t(*workArea), recordNumber);
}

void MdrMapCache_t::Empty() {
  mCache.clear();
  mLastKey = 0xFFFFFFFF;
  mLastMap = nullptr;
}

MdrMapCache_t* MdrMapCache() { return &mpl_mdr_map_cache::Table().GetInstance(); }

void MdrMapCacheShutdown() { MdrMapCache()->Empty(); }

Map_t OpenMdrMap(unsigned short familyId, unsigned int mapId) {
  ProductMap_t const entry = FindMapInFamily(familyId, mapId);
  MapFactory_t factory = MapFactory();
  factory.ChangeProduct(entry.productId);
  return factory.OpenMap(entry.mapId, glo::Optional_t<unsigned int>(mapId), std::wstring());
}

unsigned int LoadMdrMap(MdrMapTableIntf_t const& index, unsigned int recordNumber, void*& currentMap) {
  MdrMapCache_t& cache = *MdrMapCache();
  Map_t* map = cache.Find(recordNumber);
  if (map == nullptr) map = cache.Open(index, recordNumber);
  if (map == nullptr) return 1;
  currentMap = &map->WorkArea();
  return 0;
}

unsigned int ReleaseMdrMap(void*& currentMap) {
  currentMap = nullptr;
  return 0;
}

}  // namespace mpl

unsigned MDB_mdr_load_usr_data(MDB_mdr_work_area_type* wa, uint32_t map, uint8_t) {
  if (wa == nullptr) return MDB_FAIL;
  return mpl::LoadMdrMap(mpl::WorkAreaTable_t(*wa), map, wa->cur_map);
}

// A null work area has nothing to clear and counts as success, whereas loading for one fails.
unsigned MDB_mdr_rel_usr_data(MDB_mdr_work_area_type* wa, uint32_t) {
  if (wa == nullptr) return MDB_OK;
  return mpl::ReleaseMdrMap(wa->cur_map);
}
