/*
 * Answers whether a link belongs to one named trail, from a cache of map squares packed into a
 * borrowed pool. A look-up finds the square holding the node, or loads it from the trail databases
 * behind the last tile, evicting old tiles until there is a place, and then scans its segments.
 * The pool's header and address table are the state that the helpers share. Opening must come
 * first, since it clears that header and records the pool size.
 */
#include "RTE_PreferredTrails.h"

#include <algorithm>
#include <cstring>

#include "MDB_Coordinates.h"
#include "MDB_Frame.h"

namespace rte_preferred_trails {

uint32_t& Size(uint8_t* pool) { return *reinterpret_cast<uint32_t*>(pool); }
uint32_t& Counter(uint8_t* pool) { return *reinterpret_cast<uint32_t*>(pool + 4); }
uint8_t& TileCount(uint8_t* pool) { return pool[8]; }
RTE_ptrail_tile_type** Table(uint8_t* pool) {
  return reinterpret_cast<RTE_ptrail_tile_type**>(pool + kRtePtrailTableOffset);
}
// Header plus segments: 3 segments give 24 + 3 * 16 = 72 bytes. Both sizes are multiples of 8, so
// packed tiles keep the alignment of the first one.
uint32_t TileBytes(RTE_ptrail_tile_type const* tile) {
  return static_cast<uint32_t>(sizeof(RTE_ptrail_tile_type) + tile->count * sizeof(MDB_trail_link_type));
}

bool Contains(RTE_ptrail_tile_type const* tile, int32_t lat, int32_t lon) {
  return int64_t(tile->south) <= lat && lat < int64_t(tile->south) + kRtePtrailTileSide && int64_t(tile->west) <= lon &&
         lon < int64_t(tile->west) + kRtePtrailTileSide;
}

// The next lower multiple of the tile side (towards minus infinity).
int32_t Corner(int32_t v) { return static_cast<int32_t>(v & ~(kRtePtrailTileSide - 1)); }

// The stamp takes the counter's value before the increment, so a later use has a smaller distance
// from the counter.
void Use(uint8_t* pool, RTE_ptrail_tile_type* tile) { tile->stamp = Counter(pool)++; }

// Removes the least recently used tile, moving the later ones down: false with no tile.
bool Evict(uint8_t* pool) {
  uint8_t const n = TileCount(pool);
  if (n == 0) return false;
  RTE_ptrail_tile_type** const table = Table(pool);
  uint32_t const now = Counter(pool);
  uint32_t oldest = 0;
  for (uint32_t i = 1; i < n; ++i) {
    // Ages are unsigned differences, so the order survives a counter wrap: at counter 2, stamp
    // 0xFFFFFFFE has age 4 and stamp 1 has age 1.
    if (now - table[i]->stamp > now - table[oldest]->stamp) oldest = i;
  }
  auto* const gap = reinterpret_cast<uint8_t*>(table[oldest]);
  uint32_t const removed = TileBytes(table[oldest]);
  // Table order is also address order, so the last entry marks the end of the used bytes. It must
  // be read before the table changes.
  auto* const end = reinterpret_cast<uint8_t*>(table[n - 1]) + TileBytes(table[n - 1]);
  std::memmove(gap, gap + removed, static_cast<std::size_t>(end - (gap + removed)));
  for (uint32_t i = oldest; i + 1 < n; ++i) {
    table[i] = reinterpret_cast<RTE_ptrail_tile_type*>(reinterpret_cast<uint8_t*>(table[i + 1]) - removed);
    // The move copied the old absolute segment address, which has to be rebuilt from the tile's
    // new place.
    table[i]->segs = reinterpret_cast<MDB_trail_link_type*>(reinterpret_cast<uint8_t*>(table[i]) + sizeof(RTE_ptrail_tile_type));
  }
  table[n - 1] = nullptr;
  --TileCount(pool);
  return true;
}

}  // namespace rte_preferred_trails

namespace rpt = rte_preferred_trails;

unsigned RTE_ptrail_open_wa(RTE_ptrail_wa_type* wa, void* pool, uint32_t pool_size, uint32_t key) {
  if (wa == nullptr || key == 0 || pool == nullptr || pool_size < kRtePtrailTilesOffset) return MDB_FAIL;
  wa->pool = static_cast<uint8_t*>(pool);
  wa->key = key;
  // Only the header and table are cleared; the zero tile count keeps the bytes behind them from
  // being read. The size is stored afterwards, or this would wipe it.
  std::memset(wa->pool, 0, kRtePtrailTilesOffset);
  rpt::Size(wa->pool) = pool_size;
  return MDB_init_named_trail(&wa->trails);
}

unsigned RTE_ptrail_close_wa(RTE_ptrail_wa_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  return MDB_close_named_trail(&wa->trails);
}

unsigned RTE_ptrail_adj_is_ptrail(RTE_ptrail_wa_type* wa, uint32_t map_id, uint32_t this_node, uint32_t other_node,
                                  uint32_t link_id, int32_t lat, int32_t lon, uint8_t* is_trail) {
  if (is_trail == nullptr) return MDB_FAIL;
  *is_trail = 0;
  if (wa == nullptr || wa->pool == nullptr) return MDB_FAIL;
  uint8_t* const pool = wa->pool;
  RTE_ptrail_tile_type** const table = rpt::Table(pool);
  RTE_ptrail_tile_type* tile = nullptr;
  for (uint32_t i = 0; i < rpt::TileCount(pool) && tile == nullptr; ++i) {
    if (rpt::Contains(table[i], lat, lon)) tile = table[i];
  }
  if (tile != nullptr) {
    rpt::Use(pool, tile);
  } else {
    // Corners on a fixed grid keep tiles from overlapping: 600000 gives 524288, and -1 gives
    // -524288.
    int32_t const south = rpt::Corner(lat), west = rpt::Corner(lon);
    for (;;) {
      uint8_t const n = rpt::TileCount(pool);
      if (n < kRtePtrailMaxTiles) {
        uint32_t const at = n == 0 ? kRtePtrailTilesOffset
                                   : static_cast<uint32_t>(reinterpret_cast<uint8_t*>(table[n - 1]) - pool) +
                                         rpt::TileBytes(table[n - 1]);
        // The comparison keeps the unsigned subtraction from wrapping. An empty pool of 4096 bytes
        // leaves 2040, which is room for (2040 - 24) / 16 = 126 segments.
        uint32_t const free = at < rpt::Size(pool) ? (rpt::Size(pool) - at) & ~7u : 0;
        if (free >= sizeof(RTE_ptrail_tile_type)) {
          auto* const fresh = reinterpret_cast<RTE_ptrail_tile_type*>(pool + at);
          fresh->south = south, fresh->west = west, fresh->count = 0;
          fresh->segs = reinterpret_cast<MDB_trail_link_type*>(pool + at + sizeof(RTE_ptrail_tile_type));
          // The square with its edges: the next square's first row and column are included.
          MDB_bbox_type square;
          square.south = south, square.west = west;
          square.north = static_cast<int32_t>(std::min<int64_t>(int64_t(south) + kRtePtrailTileSide, INT32_MAX));
          square.east = static_cast<int32_t>(std::min<int64_t>(int64_t(west) + kRtePtrailTileSide, INT32_MAX));
          uint32_t const room = (free - static_cast<uint32_t>(sizeof(RTE_ptrail_tile_type))) /
                                static_cast<uint32_t>(sizeof(MDB_trail_link_type));
          uint32_t count = 0;
          unsigned const status = MDB_find_trail_adjs(&wa->trails, &square, wa->key, fresh->segs, room, &count);
          // The tile is not yet in the table, so a failed query leaves no half-filled tile behind,
          // though earlier evictions stand.
          if (status != MDB_OK) return status;
          fresh->count = count;
          table[n] = fresh;
          ++rpt::TileCount(pool);
          rpt::Use(pool, fresh);
          tile = fresh;
          break;
        }
      }
      // Reached when the table is full or the tile header does not fit. Each pass drops one tile,
      // so the loop ends at the latest with an empty pool.
      if (!rpt::Evict(pool)) return MDB_FAIL;
    }
  }
  for (uint32_t i = 0; i < tile->count; ++i) {
    MDB_trail_link_type const& s = tile->segs[i];
    if (s.map_id == map_id && s.link_id == link_id &&
        ((s.org_node_id == this_node && s.dst_node_id == other_node) ||
         (s.org_node_id == other_node && s.dst_node_id == this_node))) {
      *is_trail = 1;
      break;
    }
  }
  return MDB_OK;
}
