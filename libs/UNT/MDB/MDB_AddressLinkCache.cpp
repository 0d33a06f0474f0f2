/*
 * Sorts road links into distance rings around a search position, so that a search can widen ring
 * by ring. On pass 0, MDB_addLinkToCache measures a link's distance from one of its nodes and
 * files the link under its ring and map; on other passes it only looks up whether the link belongs
 * to the current ring. The map and link queries read the current ring and give MDB_NONE until the
 * cache is marked filled. setSearchIteration moves to another ring and frees the one before it.
 */
#include "MDB_AddressLinkCache.h"

#include <algorithm>

#include "MDB_AddressSearch.h"
#include "MDB_Frame.h"
#include "MDB_LinkGeometry.h"
#include "MDB_LinkRouting.h"
#include "MDB_Nearest.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadGraphTypes.h"
#include "MTH_FixedPoint.h"

namespace mdb_address_link_cache {

constexpr char const* kSource = "libs/UNT/MDB/Mdb_AddressLinkCache";

// Miles to position units, truncated; all ones is the unbounded ring.
int32_t Radius(uint32_t miles) {
  // The range test comes before the cast, because converting an out-of-range double to int32_t is
  // undefined. One mile gives 172478 units; from 12451 miles on the result is the unbounded value.
  if (miles == 0xFFFFFFFFu) return SEARCH_RADIUS_UNBOUNDED_SC_TYPE;
  double const units = miles / 0.00062137 * 107.17318796639714;
  return units >= 2147483647.0 ? SEARCH_RADIUS_UNBOUNDED_SC_TYPE : static_cast<int32_t>(units);
}

}  // namespace mdb_address_link_cache

namespace Mdb {

AddressLinkCache::AddressLinkCache(scposn_type const& position, bool iterations, uint32_t const* radii,
                                   uint32_t count)
    : mIterations(iterations), mPosition(position) {
  for (uint32_t i = 0; radii != nullptr && i < count; ++i) mRadii.push_back(mdb_address_link_cache::Radius(radii[i]));
  // getSearchIterationForDistance takes the first radius that is large enough, so it needs
  // ascending order. The index of a radius is also the index of its ring.
  std::sort(mRadii.begin(), mRadii.end());
  mRings.resize(mRadii.size());
}

uint32_t AddressLinkCache::getSearchIterationForDistance(int32_t distance) const {
  if (!mIterations) return 0;
  for (uint32_t i = 0; i < mRadii.size(); ++i) {
    // A distance equal to a radius belongs to that ring: with radii 100 and 200, distance 100
    // gives ring 0 and 101 gives ring 1. Of two equal radii the second never receives a link.
    if (mRadii[i] >= distance) return i;
  }
  return 0;
}

bool AddressLinkCache::addLinkIdToCache(uint32_t map, uint32_t link, int32_t distance, MDB_csc_type const* cscs,
                                        uint32_t count) {
  if (mRings.empty()) return false;
  uint32_t const ring = getSearchIterationForDistance(distance);
  MapIdCacheInfo& info = mRings[ring][map];
  // The first non-empty list given for a map in this ring is kept; later ones are ignored.
  if (info.cscs.empty() && cscs != nullptr) info.cscs.assign(cscs, cscs + count);
  info.links.push_back(link);
  // The link is stored in either case; the result only says whether it is due in the current
  // iteration.
  return ring == mIteration;
}

bool AddressLinkCache::checkThisIterationForLink(uint32_t map, uint32_t link) {
  if (!mIterations) return true;
  if (mIteration >= mRings.size()) return false;
  MapIdCacheInfo const& info = mRings[mIteration][map];
  return std::find(info.links.begin(), info.links.end(), link) != info.links.end();
}

unsigned AddressLinkCache::getMapIdsForIteration(uint32_t const** ids, uint32_t* count) {
  if (ids == nullptr || count == nullptr) return MDB_FAIL;
  *ids = nullptr, *count = 0;
  if (!mFilled || mIteration >= mRings.size()) return MDB_NONE;
  // The ids handed out point into this member, so the next call that gets this far invalidates
  // them.
  mMapIds.clear();
  for (auto const& [map, info] : mRings[mIteration]) mMapIds.push_back(map);
  if (mMapIds.empty()) return MDB_NONE;
  *ids = mMapIds.data(), *count = static_cast<uint32_t>(mMapIds.size());
  return MDB_OK;
}

unsigned AddressLinkCache::getDesiredAddressForMap(uint32_t map, uint32_t const** links, uint32_t* link_count,
                                                   MDB_csc_type const** cscs, uint32_t* csc_count) {
  if (!mFilled || mIteration >= mRings.size()) return MDB_NONE;
  auto const it = mRings[mIteration].find(map);
  // An entry can exist without links, because checkThisIterationForLink creates one when it looks
  // up an unknown map.
  if (it == mRings[mIteration].end() || it->second.links.empty()) return MDB_NONE;
  *links = it->second.links.data(), *link_count = static_cast<uint32_t>(it->second.links.size());
  *cscs = it->second.cscs.empty() ? nullptr : it->second.cscs.data();
  *csc_count = static_cast<uint32_t>(it->second.cscs.size());
  return MDB_OK;
}

void AddressLinkCache::setSearchIteration(uint32_t iteration) {
  if (iteration >= mRings.size()) {
    MDB_utl_assert_impl(false, mdb_address_link_cache::kSource, 339);
    return;
  }
  // Pointers that getDesiredAddressForMap gave out for the previous ring dangle after this. Only
  // that one ring is freed, so a jump from 0 to 2 keeps ring 0.
  if (iteration > 0) std::map<uint32_t, MapIdCacheInfo>().swap(mRings[iteration - 1]);
  mIteration = iteration;
}

}  // namespace Mdb

unsigned MDB_addLinkToCache(MDB_work_area_tag_type* area, Mdb::AddressLinkCache* cache, uint32_t map, uint32_t link,
                            MDB_ulnk_hdr_type const* header, MDB_csc_type const* cscs, uint32_t count,
                            MDB_rte_nod_wa_type* nodes, uint8_t pass, uint8_t* examine) {
  if (examine == nullptr) return MDB_FAIL;
  *examine = 1;
  if (cache == nullptr || !cache->getDoSearchIterations()) return MDB_OK;
  if (pass != 0) {
    *examine = cache->checkThisIterationForLink(map, link) ? 1 : 0;
    return MDB_OK;
  }
  if (area == nullptr || header == nullptr || nodes == nullptr) return MDB_FAIL;
  mdb_lnk_node_sws_type it;
  it.hdr = *header;
  uint32_t node = 0xFFFFFFFF;
  unsigned s = mdb_get_1st_lnk_node(area, &it, &node);
  while (s == MDB_OK && node == 0xFFFFFFFF) s = mdb_get_nxt_lnk_node(area, &it, &node);
  if (s == MDB_NONE) {
    MDB_utl_assert_impl(false, mdb_address_link_cache::kSource, 484);
    return MDB_FAIL;
  }
  if (s != MDB_OK) return s;
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type info;
  info.node_id = node;
  if (unsigned const st = MDB_get_node_info(nodes, &block, &info)) return st;
  scposn_type const at = cache->getSearchPosition();
  int32_t const lat = info.posn.lat & ~1;
  // The sum is formed in 64 bits because two latitudes of the same sign could overflow 32.
  int32_t const mean = static_cast<int32_t>((int64_t{lat} + at.lat) / 2);
  int32_t cos = mdb_fxd_cos_s32(mean);
  if (cos == 0) cos = 1;
  // Unsigned subtraction wraps where signed would overflow: longitudes 2000000000 and -2000000000
  // differ by -294967296, the short way round.
  uint32_t const d = mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(info.posn.lon) - static_cast<uint32_t>(at.lon)),
                                static_cast<int32_t>(static_cast<uint32_t>(lat) - static_cast<uint32_t>(at.lat)), cos);
  // Without the clamp a huge distance could turn negative and match the first ring.
  int32_t const dist = d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(d);
  *examine = cache->addLinkIdToCache(map, link, dist, cscs, count) ? 1 : 0;
  return MDB_OK;
}

unsigned MDB_getMapIdsForIteration(Mdb::AddressLinkCache* cache, uint32_t const** ids, uint32_t* count) {
  if (cache == nullptr) return MDB_NONE;
  return cache->getMapIdsForIteration(ids, count);
}

unsigned MDB_getDesiredAddressForMap(uint32_t map, Mdb::AddressLinkCache* cache, MDB_dsrd_adr_type* desired) {
  if (cache == nullptr || desired == nullptr) return MDB_NONE;
  uint32_t const* links = nullptr;
  MDB_csc_type const* cscs = nullptr;
  uint32_t nl = 0, nc = 0;
  // On any status but success, desired is left untouched. On success it borrows the cache's
  // arrays, so the cache must outlive its use.
  if (unsigned const s = cache->getDesiredAddressForMap(map, &links, &nl, &cscs, &nc)) return s;
  desired->street = 0xFFFFFFFF;
  desired->lnks = links, desired->lnk_cnt = nl;
  desired->cscs = cscs, desired->csc_cnt = nc;
  return MDB_OK;
}
