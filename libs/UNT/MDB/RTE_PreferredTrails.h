// The one named trail a route calculation prefers: whether an adjacency is a segment of it.
// The trail's segments are fetched from the named-trail databases one tile (a square of 2^19
// semicircles) at a time around the search front and kept in a pool the route search lends,
// the least recently used tile making room for a new one. The pool's layout:
//   0 u32 pool size, 4 u32 use counter, 8 u8 tile count (at most 255),
//   16 the tile table (255 addresses, in load order), 2056 the tiles, packed.
// A tile: i32 south, i32 west, u32 stamp (the counter at its last use), u32 segment count,
// the address of its first segment (its byte 24), then the segments (16 bytes each).
#pragma once

#include <cstdint>

#include "MDB_NamedTrails.h"

constexpr uint32_t kRtePtrailTableOffset = 16;
constexpr uint32_t kRtePtrailTilesOffset = 2056;
constexpr uint32_t kRtePtrailMaxTiles = 255;
constexpr int32_t kRtePtrailTileSide = 1 << 19;

struct RTE_ptrail_tile_type {
  int32_t south;
  int32_t west;
  uint32_t stamp;
  uint32_t count;
  MDB_trail_link_type* segs;
};
static_assert(sizeof(RTE_ptrail_tile_type) == 24 && sizeof(MDB_trail_link_type) == 16);

struct RTE_ptrail_wa_type {
  uint8_t* pool = nullptr;  // borrowed from the route search
  uint32_t key = 0;
  MDB_named_trail_wa_type trails;
};

// 1 for key 0 or a pool absent or under 2056 bytes; else the result of opening the
// named-trail databases (0 opened, 3 none registered, 1 failure).
unsigned RTE_ptrail_open_wa(RTE_ptrail_wa_type* wa, void* pool, uint32_t pool_size, uint32_t key);
unsigned RTE_ptrail_close_wa(RTE_ptrail_wa_type* wa);
// is_trail becomes 1 when the link between the two nodes (either direction) of the map is a
// segment of the trail. lat and lon are the expanded node's. 0, a failure of the trail query,
// or 1 when no tile can be placed.
unsigned RTE_ptrail_adj_is_ptrail(RTE_ptrail_wa_type* wa, uint32_t map_id, uint32_t this_node, uint32_t other_node,
                                  uint32_t link_id, int32_t lat, int32_t lon, uint8_t* is_trail);
