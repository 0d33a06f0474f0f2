// The routing map cache: one routing node work area per tile a route calculation touches,
// referred to by a small signed index that never changes once handed out. Tiles whose work
// area the cache owns may be auto-closed (their graph files closed while too many are open
// and reopened on the next use), and when work-area memory runs out the least recently used
// such tile lends its work area to another tile and gets one back when it is used again.
// Work areas are carved downwards from the end of the calculation's memory, shrinking its
// block heap when the spare room is used up.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// One tile of the cache: everything needed to rebuild its work area after it was lent.
struct RTE_map_cache_node_type {
  RTE_map_cache_node_type* next = nullptr;
  MDB_user_hndl_type_struct* user_hndl = nullptr;
  uint32_t map_id = 0;
  MDB_bbox_type map_bbox{};
  uint16_t series_id = 0;
  uint16_t family_id = 0;
  int16_t cache_ndx = -1;
  uint8_t rsltn_bits = 0;
  uint8_t wa_flags = 0;  // the work area's flags, plus bit 2 for the cache's own copy
  char map_name[11] = {};
  uint8_t min_truck_lvl = 0;
};
static_assert(sizeof(RTE_map_cache_node_type) <= 144, "a cache node is one block of the calculation's heap");

struct RTE_map_cache_type {
  MDB_rte_nod_wa_type** wa_tbl = nullptr;         // by index; empty when the work area is lent
  MDB_rte_nod_wa_type* wa_free = nullptr;         // the lowest carved slot (the memory's end at first)
  RTE_map_cache_node_type* node_list = nullptr;  // most recently used first
  uint32_t free_bytes = 0;                        // spare room for slots below wa_free
  int16_t wa_cnt = 0;
  int16_t map_cnt = 0;
  int16_t open_cnt = 0;   // auto-close tiles with open files
  int16_t max_open = 0;   // auto-close tiles that may keep their files open; also the work-area limit
  uint16_t max_maps = 0;  // the tile limit (wa_tbl has room for it)
  // The map-loading callback's buffer of candidate work areas, and the most it may load at
  // once in transit routing.
  MDB_rte_nod_wa_type* map_buf = nullptr;
  uint16_t max_buf_maps = 0;
};

// The host's map loader: fills buf with up to max candidate work areas of tiles around the
// position (of the series, or any series for 0), and answers how many it placed. Work areas
// whose wa_flags bit 0 is set are closed by the caller after use unless they were kept.
using RTE_map_nod_cb_type = uint8_t (*)(scposn_type const* posn, RTE_map_cache_node_type* node_list,
                                        MDB_rte_nod_wa_type* buf, uint8_t max, uint16_t series_id, void* user_data);

// The two map cache counters of the calculation's statistics (plain data: the statistics
// record is cleared as a whole).
struct RTE_map_cache_stats_type {
  uint32_t hits;
  uint32_t reopens;
};

// Adds a tile: 0 with its index in *out (when given); 1 refused (cache full, or node ids
// wider than node_bits); 2 no memory and no tile to take a work area from, or no node
// supplied for a new tile; or a file error. With copy the cache takes a copy of the work
// area (and its files: the caller's graph file state is cleared); without, it keeps the
// caller's work area.
unsigned rte_add_map_with_mem(RTE_map_cache_type* cache, MDB_rte_nod_wa_type* wa, int16_t* out, uint8_t copy,
                              mdb_blk_heap_wa_type* heap, uint8_t node_bits, RTE_map_cache_node_type* node);

struct RTE_wa_type;

// Adds a tile to the calculation's map cache, as rte_add_map_with_mem with the limits of the
// calculation's configuration (map_slot_cnt tiles, map_cache_cap2 work areas, node_index_bits)
// and the node of a new tile taken from the calculation's block heap; when the heap is
// exhausted the search gives up memory first (dead ends of both directions, then the
// frontier), and 2 when nothing could be freed.
unsigned RTE_add_map(RTE_wa_type* wa, MDB_rte_nod_wa_type* tile, int16_t* out, uint8_t copy);
// rte_get_map of the calculation's map cache, counted in its statistics.
MDB_rte_nod_wa_type* RTE_get_map(RTE_wa_type* wa, int16_t ndx, uint8_t reopen);

// The tile's work area, after reopening or reclaiming it as needed; none for an index
// outside the cache or when no work area can be had.
MDB_rte_nod_wa_type* rte_get_map(RTE_map_cache_type* cache, int16_t ndx, uint8_t reopen,
                                 RTE_map_cache_stats_type* stats);
MDB_rte_nod_wa_type* rte_get_map_by_id(RTE_map_cache_type* cache, uint32_t map_id, uint8_t reopen,
                                       RTE_map_cache_stats_type* stats);
int16_t RTE_get_map_cache_idx(RTE_map_cache_type const* cache, uint32_t map_id);
RTE_map_cache_node_type* rte_get_map_cache_info(RTE_map_cache_type const* cache, uint32_t map_id);
RTE_map_cache_node_type* rte_get_map_cache_node(RTE_map_cache_type const* cache, int16_t ndx);

// The work area at the index with its files open.
MDB_rte_nod_wa_type* rte_get_auto_close_map(RTE_map_cache_type* cache, int16_t ndx, RTE_map_cache_stats_type* stats);
// A work area for the node's tile taken from the least recently used eligible tile.
MDB_rte_nod_wa_type* rte_open_cache_map(RTE_map_cache_type* cache, RTE_map_cache_node_type* node, uint8_t reopen,
                                        RTE_map_cache_stats_type* stats);
// A recycled work area initialised for the tile of wa (its identity and graph file state).
MDB_rte_nod_wa_type* replace_map(RTE_map_cache_type* cache, MDB_rte_nod_wa_type const* wa);
// Opens the files of the auto-close tile at the index, closing those of the least recently
// used one at the limit: 0; 1 index outside the cache; 2 limit reached, nothing to close;
// or a file error.
unsigned rte_add_auto_close_map(RTE_map_cache_type* cache, int16_t ndx);

// Closes the auto-close tiles whose map is not among the given route map ids (all of them
// without ids); without ids the carved work areas are destroyed too.
void rte_cleanup_map_cache(RTE_map_cache_type* cache, uint32_t const* route_map_ids, uint32_t route_map_cnt);
