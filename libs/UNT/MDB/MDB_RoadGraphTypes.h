// The plain records of a tile's routing graph (".NOD"): node block headers, node records,
// block locations, link records and the link-type cache entries. The graph file state in
// MDB_Frame.h keeps small caches of them, so they live in this lean header of their own.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

// One node block header as the readers decode it; copied whole into and out of caches.
// blk_id all ones marks an empty cache entry. The adjacency lists' block entries compare a
// header as runs of adjacent fields (MDB_AdjBlockCache.cpp): a field added here joins a run.
struct MDB_rte_node_block_type {
  uint32_t blk_id = 0xFFFFFFFF;
  uint32_t map_id = 0;
  scposn_type posn{};
  uint32_t restr_sect_len = 0;  // 24 bits
  uint8_t link_cnt = 0;
  uint8_t ext_node_cnt = 0;
  uint8_t f1_tail = 0;
  uint8_t access_mask_cnt = 0;
  uint8_t link_type_cnt = 0;
  uint8_t opt_mask1 = 0;
  uint8_t opt_mask2 = 0;
  uint8_t opt_mask3 = 0;
  uint8_t ext_bit1 = 0;
  uint16_t link_bits = 0;
  uint16_t hdr_flags = 0;
  uint32_t blk_ndx = 0;
  uint32_t base_link_id = 0;
  uint8_t prfrd_flags = 0;
  uint8_t prfrd_cnt = 0;
  uint8_t prfrd_bits = 0;
  uint32_t prfrd_map = 0;
  uint8_t sect_flags = 0;
  uint32_t blk_restr_len = 0;  // 24 bits
  uint8_t veh_mod_cnt = 0;
  uint8_t veh_mod_bits = 0;
  uint16_t veh_mod_kinds = 0;
  uint32_t veh_mod_ofst = 0;
  int16_t elev_base0 = INT16_MIN;
  int16_t elev_base1 = INT16_MIN;
  int16_t elev_base2 = INT16_MIN;
  uint8_t act_cnt = 0;
  uint8_t act_bits = 0;
  uint16_t act_kinds = 0;
  uint32_t act_ofst = 0;
};

// One routing node as read.
struct MDB_rte_node_info_type {
  uint32_t node_id = 0;  // input
  uint32_t map_id = 0;
  scposn_type posn{};
  scposn_type rnd_posn{};
  uint32_t blk_id = 0;
  uint8_t node_flags = 0;  // bit 7 extension, bits 5-6 adjacency encoding, bit 4 restriction references, bit 3 tile edge
  uint8_t blk_delta = 0;   // first format only
  uint8_t hdr_len = 0;     // bytes before the adjacency data
};

// The extension of a node: its flags and, when asked, one elevation.
struct MDB_rte_node_ext_info_type {
  uint8_t xnode_flags = 0;
  uint8_t xflags = 0;
  uint8_t xbyte2 = 0;
  uint8_t xwant_elev = 0;  // input
  uint8_t xelev_kind = 0;  // input, 0-2
  int16_t xelev = INT16_MIN;
};

// Where a block's nodes lie in the node data, its table index and its id (the stored value).
struct MDB_rte_blk_lctn_type {
  uint32_t lctn_start = 0;
  uint32_t lctn_end = 0;
  uint32_t lctn_ndx = 0;
  uint32_t lctn_raw = 0xFFFFFFFF;
};

// One link record of a node block; also the entry of the link cache.
struct MDB_rte_link_info_frmt2_type {
  uint32_t li_map_id = 0;
  uint32_t li_blk_id = 0;
  uint32_t li_link_id = 0xFFFFFFFF;
  uint32_t li_attr = 0;
  uint32_t li_attr2 = 0;
  uint32_t li_start_node = 0;
  uint32_t li_prfrd_mask = 0;
  uint16_t li_access_mask = 0;
  uint8_t li_link_ndx = 0xFF;
  uint8_t li_veh_mod_ndx = 0;
  uint8_t li_act_ndx = 0;
  uint8_t li_bits2 = 0;
  uint8_t li_byte = 0;
};

// A link-type record decoded: the type and the link indices [first, end) it covers.
struct MDB_rte_link_type_type {
  uint16_t type = 0xFFFF;
  uint8_t first = 0xFF;
  uint8_t end = 0xFF;
};

// An entry of the graph file's link-type cache; all ones when empty.
struct MDB_rte_link_type_mru_type {
  uint32_t blk_id = 0xFFFFFFFF;
  MDB_rte_link_type_type lt{};
};
