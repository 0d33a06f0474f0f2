// The public doors into a tile's routing graph for the route search and its neighbours:
// opening and closing a routing node work area over an open map, reading a node, reading a
// node's adjacency list through a filter (second-format lists go to their own decoder, the
// older byte-packed first-format lists are decoded here), and one vehicle kind's access bit.
#pragma once

#include <cstdint>

#include "MDB_NodeAdjacency.h"

struct MDB_rte_cfg_type;

// What an adjacency read keeps. Pointers are optional conditions (null: no condition).
struct MDB_rte_adj_filter_type {
  uint8_t min_level = 0;     // adjacencies below this level are skipped
  uint8_t all_levels = 0;    // no level test; continuation entries are stored too
  uint32_t const* want_node = nullptr;
  uint32_t const* want_link = nullptr;
  uint8_t const* want_dir = nullptr;   // 1 forward, 0 backward
  uint8_t const* want_mark = nullptr;  // attribute bit 5 of the adjacency
  uint64_t aw_extra = 0;
};

// One transit access of a road node.
struct MDB_rte_node_access_type {
  uint32_t acc_target = 0;      // stop, access or road node id
  uint32_t acc_strand = 0;      // strand or walking link; all ones none
  uint32_t acc_off_road = 0;    // metres between road and access
  uint32_t acc_along_road = 0;  // metres along the road
  uint8_t acc_dir = 0;          // direction code 0-3
  uint8_t acc_side = 0;         // side flag
};
static_assert(sizeof(MDB_rte_node_access_type) == 20, "the transit access record is 20 bytes");

struct MDB_work_area_tag_type;

// Opens a node work area over an open map: with own_files the map's graph file is opened
// again for this work area (which then closes it), else the map's open graph file state is
// shared. 0 or the error of opening or of reading the map's family, series and resolution.
unsigned MDB_open_rte_nod_work_area(MDB_work_area_tag_type* map_wa, MDB_rte_nod_wa_type* nod_wa, uint8_t own_files,
                                    uint8_t opt);
// Closes the files the work area owns (the first failure is returned) and clears its flags.
int MDB_close_rte_nod_work_area(MDB_rte_nod_wa_type* nod_wa);

// Reads the node whose id is in node_info, and its block header.
unsigned MDB_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block,
                           MDB_rte_node_info_type* node_info);

// The node's adjacencies, optionally only those on want_link; all_levels keeps every level.
unsigned MDB_get_node_adj_list(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_adj_node_info_type* out, uint8_t max,
                               uint8_t* cnt, uint32_t* end_ofst, uint32_t const* want_link, uint8_t all_levels);

// The adjacency list of a node already read: 0, 2 when more than max records qualify (max
// are stored), or a read error (the records stored so far stay). end_ofst, when given,
// receives the file offset after the list. A second-format list read without a link cache
// comes from the thread's cache of decoded lists (MDB_AdjListCache.h) when it was read
// before under the same inputs.
unsigned MDB_rte_get_node_adj_list(MDB_rte_nod_wa_type* nod_wa, MDB_rte_adj_link_cache_type* link_cache,
                                   MDB_rte_cfg_type const* cfg, MDB_rte_node_info_type const* node_info,
                                   MDB_rte_node_block_type* block, MDB_adj_node_info_type* out, uint8_t max,
                                   uint8_t* cnt, uint32_t* end_ofst, MDB_rte_adj_filter_type const* filter);

// The transit accesses standing on the node (at most 128 are collected): 0, 2 when there are
// more than max (max are stored), or a read error.
unsigned MDB_get_node_access_adjs(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_rte_node_access_type* out,
                                  uint8_t max, uint8_t* cnt);

// Whether vehicle kind `kind` may pass: bit kind of access_bits when the mask has that bit,
// else the kind's default (kinds 4 and 9 no, kind 11 yes, the others as the car bit 0).
uint8_t mdb_is_access_flag_set(uint8_t kind, uint16_t access_bits, uint16_t mask);
