// Carrying the route search across tile borders: a tile's edge-node tables list its border
// nodes by position, so that a border node found in one tile is found again in the
// neighbouring tile of the same map series; the continuation is handed back to the search
// as adjacency records whose nodes belong to the other tile. Tiles not yet in the routing
// map cache come from the host through a map-loading callback.
#pragma once

#include <cstdint>

#include "MDB_NearestLines.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_Search.h"
#include "RTE_MapCache.h"

struct RTE_wa_type;
struct _MDB_multi_nod_wa_type;

// The cosine of the calculation's mean latitude (fixed point) applied to longitude
// differences; for dead reckoning (rte_estimate_position, RTE_util.h) also the Q31 sine and
// cosine of the headings 0, 4, ..., 64 and the longitude stretch 1 / cosine (unsigned Q31).
struct RTE_position_factor_type {
  int32_t cos_lat = 0;
  int32_t sin_cos[17][2] = {};
  uint32_t lon_factor = 0;
};

// The border node at the position: 0 and its id; 3 not listed or no table; 1 a record size
// of 0; a read error. The second table serves levels from edge_lvl on, when it exists.
unsigned RTE_find_edge_node(MDB_rte_nod_wa_type* wa, scposn_type const* posn, uint32_t* node_id, uint8_t level);

// The binary search's comparison of the sought position with edge record `index`.
struct rte_edge_node_srch_type {
  MDB_nod_wa_type* nod = nullptr;
  uint32_t tbl_ofst = 0;
  scposn_type posn{};
  uint32_t node_id = 0xFFFFFFFF;
  unsigned status = 0;
};
mdb_bscf_rslt_type edge_node_bscf(void* srch, int32_t index);
// Byte-order hook of the packed edge record; nothing to convert.
void ltoh_pckd_edge_node_type(void* data, void* ctx);

struct MDB_work_area_tag_type;

// Switches the map work area to the tile of wa (opened by its base name at resolution 24)
// unless it holds that tile already: 0 or the open error.
unsigned RTE_open_series_map(MDB_rte_nod_wa_type const* wa, MDB_work_area_tag_type* map_wa);

// The first tile of the cache's use order that is another tile of the current tile's series
// and family (not the caller's map), whose box holds the position and whose edge tables list
// it: 0 with the index and the goal's first node; 3 none; or an error. With a transit file
// only the tiles it serves count. With edge_posn the edge tables are asked for that position
// (the border node's) while the box test takes posn.
unsigned search_cache_for_same_series_adj(scposn_type const* posn, MDB_rte_nod_wa_type const* cur, uint8_t level,
                                          RTE_map_cache_type* cache, MDB_work_area_tag_type const* caller_map,
                                          RTE_map_cache_stats_type* stats, int16_t* ndx, MDB_rte_goal_type* goal,
                                          _MDB_multi_nod_wa_type const* transit = nullptr,
                                          scposn_type const* edge_posn = nullptr);
// The same over the first n work areas of the cache's map buffer; with skip, tiles whose box
// holds skip_posn (the direction's goal) are passed over. 0 with the buffer index, 3 none; an
// error of the transit file's check ends the search.
unsigned search_map_buff_for_same_series_adj(scposn_type const* posn, MDB_rte_nod_wa_type const* cur, uint8_t level,
                                             RTE_map_cache_type* cache, uint8_t n, uint8_t skip,
                                             scposn_type const* skip_posn, int16_t* buf_ndx, MDB_rte_goal_type* goal,
                                             _MDB_multi_nod_wa_type const* transit = nullptr,
                                             scposn_type const* edge_posn = nullptr);

// The map-jump line types a jump may snap onto when roads alone are not asked for.
extern uint16_t const map_jump_typs[16];

struct MDB_rte_cfg_type;
struct MDB_uline_type;

// Ties a position to the nearest node of the map work area's road network (within radius,
// searching forward or backward, with the heading when heading_set): the goal's node ids
// start all ones; lines are filtered to the road types (road_types) or the map-jump types,
// the work area's line filter is put back afterwards. With usable_only, an end whose goal
// flag does not mark it usable is cleared to all ones. 0 with the goal filled; 1 without a
// line buffer; the nearest-node search's error.
unsigned rte_find_nrst_node(MDB_rte_cfg_type const* cfg, MDB_uline_type* line, MDB_work_area_tag_type* map,
                            scposn_type const* posn, MDB_rte_goal_type* goal, uint8_t forward, uint8_t heading,
                            uint8_t heading_set, uint32_t radius, uint8_t road_types, uint8_t usable_only);

// The first of the n work areas of the cache's map buffer that is of another series or family
// than cur, whose box holds the position (with skip: and not skip_posn) and in which the map
// work area, switched to it, finds a node within radius 100 (roads only for road class 0):
// 0 with the buffer index and the goal; 3 none; or an error of the map opening.
unsigned search_map_buff_for_diff_series_adj(scposn_type const* posn, MDB_rte_nod_wa_type const* cur,
                                             RTE_map_cache_type* cache, uint8_t n, uint8_t skip,
                                             scposn_type const* skip_posn, MDB_work_area_tag_type* map_wa,
                                             MDB_rte_cfg_type const* cfg, uint8_t road_class, int16_t* buf_ndx,
                                             MDB_rte_goal_type* goal, _MDB_multi_nod_wa_type const* transit = nullptr);

// The goal's ends in the tile as adjacency records (ends whose highest routing level is below
// min_level are left out), appended to out at *cnt. 0 or an error of the node readers.
unsigned convert_goal_to_adj(MDB_rte_goal_type const* goal, MDB_rte_nod_wa_type* wa,
                             RTE_position_factor_type const* factor, scposn_type const* posn, uint8_t min_level,
                             RTE_wa_type* calc, MDB_adj_node_info_type* out, uint8_t* cnt);

struct RTE_srch_wa_type;

// The continuation of the road at a border node of the tile in another tile: the same
// series from the tiles of the calculation's map cache in use order, else from the
// candidates its map-loading callback loads (the one found joins the cache; the others loaded
// are closed); then, through the auxiliary map work area (budget_wa), the nearest node of a
// tile of another series or family in the cache or among the loaded candidates (at most
// three such changes a direction from links of road class 0); last, the nearest node in the
// caller's current map from the fallback level on. With estimate, a same-series miss moves
// the position 10 m along heading first. The records go to out (*cnt of them) and the tile's
// cache index to *ndx: 0 with records, 3 none, or an error.
unsigned rte_get_multi_map_adjacency(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_adj_node_info_type* out,
                                     MDB_rte_node_info_type const* border_node, uint8_t road_class, uint8_t level,
                                     MDB_rte_nod_wa_type* tile, uint8_t* cnt, int16_t* ndx, uint8_t heading,
                                     uint8_t estimate);
// Whether rte_get_multi_map_adjacency could find a continuation at a border node of the tile
// at all: false when the map cache holds no tile but this one, no map-loading callback may
// load one, and neither the auxiliary map work area nor the caller's current map is given.
// Then the call would answer 3 with no records and change nothing, and the expansion passes
// it over (on a single tile nearly every node of some graphs is a border node).
bool rte_multi_map_adjacency_possible(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* tile);

// What the transit search hands its tile-edge step: its map cache (with the host's map loader
// and its buffer of candidates), the transit file whose maps alone the walk may enter (none:
// any), the auxiliary map work area for tiles of another series or family (none: not
// searched), the configuration of the nearest-node search and the position factor of the
// calculation's mean latitude.
struct RTE_edge_transit_req_type {
  RTE_map_cache_type* cache = nullptr;
  RTE_map_nod_cb_type map_cb = nullptr;
  void* map_ud = nullptr;
  _MDB_multi_nod_wa_type const* transit = nullptr;
  MDB_work_area_tag_type* aux_map = nullptr;
  MDB_rte_cfg_type const* cfg = nullptr;
  RTE_position_factor_type factor{};
};

// The continuation of a walk at a border node of the tile in the neighbouring tile, for the
// transit search: with a heading the tiles are chosen by the position 10 m ahead. First the
// cache's tiles of the same series (when it has nodes), then the candidates the map loader
// brings (same series, then, with the auxiliary map work area, another series or family);
// loaded candidates not chosen are closed. The tile found goes to *out_wa (a candidate of the
// map buffer is the caller's to keep or close). Mode 0 answers 2 for any goal found, mode 1
// answers 2 for a goal between two nodes; otherwise the goal's ends become records (the
// caller leaves room for two) at their distance from the border node. 0 with records, 2 as
// said, 3 nothing found or no record written, or an error.
unsigned rte_get_edge_adjacency(MDB_rte_node_info_type const* border, MDB_rte_nod_wa_type* tile,
                                uint8_t const* heading, RTE_edge_transit_req_type* req, MDB_rte_nod_wa_type** out_wa,
                                MDB_adj_node_info_type* out, uint8_t mode, uint8_t* cnt);

// Whether a border node stands at a corner of its tile's box, where more tiles than one
// neighbour may list it (the box's sides within one unit of its 24-bit grid).
uint8_t rte_edge_node_at_tile_corner(MDB_rte_nod_wa_type const* tile, scposn_type const* posn);

// The continuation at a tile corner for a border node reached over map jumps: the first tile
// of the current tile's series and family that is neither the current tile, the caller's map
// nor one of the tiles the jumps came through (`passed`, map cache indices), whose box holds
// the node and whose edge tables list it: from the cache in use order, else from the
// candidates the map-loading callback loads (the one found joins the cache, the others loaded
// are closed). At a corner where four tiles meet, the three jumps from one tile to the next
// reach every tile there, as a single continuation per border node would not. The records go
// to out (*cnt of them) and the tile's cache index to *ndx: 0 with records, 3 none, or an error.
unsigned rte_get_corner_adjacency(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_adj_node_info_type* out,
                                  MDB_rte_node_info_type const* border_node, uint8_t level, MDB_rte_nod_wa_type* tile,
                                  int16_t const* passed, uint8_t passed_cnt, uint8_t* cnt, int16_t* ndx);

// The tile of the map id: from the cache (reopened), or from the callback's candidates when
// the cache has room (the others it loaded are closed). 0 found, 3 not found.
unsigned rte_get_matching_map(uint32_t map_id, scposn_type const* posn, RTE_map_cache_type* cache,
                              RTE_map_nod_cb_type callback, void* user_data, MDB_rte_nod_wa_type** out);
