// The address link cache: an address search that works outwards from a position in rings of
// growing radius. A first pass over a street's links files each link, per map, under the
// ring that holds its first routing node, with the localities the search asked for; later
// searches examine only the links of the current ring, map by map.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "MDB_Coordinates.h"
#include "MDB_Intersections.h"

struct MDB_work_area_tag_type;
struct MDB_ulnk_hdr_type;
struct MDB_rte_nod_wa_type;
struct MDB_dsrd_adr_type;

constexpr int32_t SEARCH_RADIUS_UNBOUNDED_SC_TYPE = 2147483647;

namespace Mdb {

class AddressLinkCache {
 public:
  // The links and localities of one map in one ring.
  struct MapIdCacheInfo {
    std::vector<MDB_csc_type> cscs;
    std::vector<uint32_t> links;  // bits 0-23 link, bits 29-31 name slot
  };

  // Radii in miles (0xFFFFFFFF unbounded), sorted ascending, one empty ring each.
  AddressLinkCache(scposn_type const& position, bool iterations, uint32_t const* radii, uint32_t count);

  uint32_t getMaxNumSearchIterations() const { return static_cast<uint32_t>(mRadii.size()); }
  // The first ring whose radius is not below the distance; 0 beyond every ring or with
  // iterations off.
  uint32_t getSearchIterationForDistance(int32_t distance) const;
  // Files the link in its ring's entry for the map; true when that ring is the current one.
  bool addLinkIdToCache(uint32_t map, uint32_t link, int32_t distance, MDB_csc_type const* cscs, uint32_t count);
  bool checkThisIterationForLink(uint32_t map, uint32_t link);
  // The current ring's maps, ascending: 3 when the cache is not filled or the ring is empty.
  unsigned getMapIdsForIteration(uint32_t const** ids, uint32_t* count);
  unsigned getDesiredAddressForMap(uint32_t map, uint32_t const** links, uint32_t* link_count,
                                   MDB_csc_type const** cscs, uint32_t* csc_count);
  // Moves to the ring, emptying the one before it; a ring past the last is refused.
  void setSearchIteration(uint32_t iteration);

  bool getDoSearchIterations() const { return mIterations; }
  bool getExactMatchFound() const { return mExactFound; }
  void setExactMatchFound(bool found) { mExactFound = found; }
  bool getIsCacheFilled() const { return mFilled; }
  void setIsCacheFilled(bool filled) { mFilled = filled; }
  uint32_t getSearchIteration() const { return mIteration; }
  scposn_type getSearchPosition() const { return mPosition; }
  void setSearchPosition(scposn_type const& position) { mPosition = position; }
  // The ring radii in position units.
  std::vector<int32_t> const& radii() const { return mRadii; }

 private:
  bool mIterations;
  bool mExactFound = false;
  bool mFilled = false;
  uint32_t mIteration = 0;
  scposn_type mPosition;
  std::vector<int32_t> mRadii;
  std::vector<std::map<uint32_t, MapIdCacheInfo>> mRings;
  std::vector<uint32_t> mMapIds;
};

}  // namespace Mdb

// Offers a link of the street to the cache during a search pass: *examine tells whether the
// search looks at it. In pass 0 the link is filed by the distance of its first routing node
// from the cache's position. 0; 1 for a link without a routing node; read failures.
unsigned MDB_addLinkToCache(MDB_work_area_tag_type* area, Mdb::AddressLinkCache* cache, uint32_t map, uint32_t link,
                            MDB_ulnk_hdr_type const* header, MDB_csc_type const* cscs, uint32_t count,
                            MDB_rte_nod_wa_type* nodes, uint8_t pass, uint8_t* examine);
unsigned MDB_getMapIdsForIteration(Mdb::AddressLinkCache* cache, uint32_t const** ids, uint32_t* count);
// Writes the map's links and localities of the current ring into the desired address, for a
// per-map search without a street label.
unsigned MDB_getDesiredAddressForMap(uint32_t map, Mdb::AddressLinkCache* cache, MDB_dsrd_adr_type* desired);
