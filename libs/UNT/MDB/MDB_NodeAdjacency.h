// The adjacency list of a second-format routing node: one bit-packed entry per way out of
// the node (forward along a link stored here, backward along a link stored at the far
// node, or a stub that only gives a direction), decoded into records, completed from node
// positions and the far node's list where the packed form leaves values out, joined with
// the link records and filtered as the caller asks.
#pragma once

#include <cstdint>

#include "MDB_RoadGraph.h"

// One way out of a node.
struct MDB_adj_node_info_type {
  uint32_t adj_node = 0xFFFFFFFF;  // all ones for a stub
  uint32_t adj_link = 0xFFFFFFFF;  // network link id; all ones for a stub
  uint32_t dist_m = 0;
  uint32_t dist = 0;  // 2^32 units to 40076594 m
  uint32_t adj_flags = 0;
  uint32_t primary_node = 0xFFFFFFFF;
  uint32_t adj_prfrd_mask = 0;
  uint8_t adj_link_ndx = 0xFF;
  uint8_t heading = 0;
  uint8_t end_heading = 0;
  uint8_t straightness = 0xFF;
  uint8_t adj_attr_lo = 0;
  uint8_t adj_class = 0;
  uint8_t adj_bits = 0;
  uint8_t adj_attr_hi = 0;
  uint16_t adj_type_bits = 0;
  uint8_t adj_byte = 0;
  uint8_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint8_t adj_ordinal = 0;
  uint8_t adj_primary_ordinal = 0;
  uint16_t adj_bits2 = 0;
  uint16_t reserved3 = 0;
};

// Flag bits of adj_flags.
constexpr uint32_t kMdbAdjOneWayAlong = 1u << 0;
constexpr uint32_t kMdbAdjOneWayAgainst = 1u << 1;
constexpr uint32_t kMdbAdjForward = 1u << 2;
constexpr uint32_t kMdbAdjSecondary = 1u << 5;
constexpr uint32_t kMdbAdjShape = 1u << 31;

// The request. Optional filters are pointers (null: no filter).
struct MDB_rte_adj_wa_type {
  MDB_nod_wa_type* aw_nod = nullptr;
  MDB_rte_node_info_type const* aw_node = nullptr;
  MDB_rte_node_block_type const* aw_blk = nullptr;
  uint8_t* aw_cnt_out = nullptr;
  MDB_adj_node_info_type* aw_out = nullptr;
  uint8_t aw_min_lvl = 0;
  uint8_t aw_max_cnt = 0;
  uint32_t* aw_end_out = nullptr;
  uint32_t const* aw_want_node = nullptr;
  uint32_t const* aw_want_link = nullptr;
  uint8_t const* aw_want_ndx = nullptr;
  uint8_t const* aw_want_kind = nullptr;
  uint8_t const* aw_want_attr13 = nullptr;
  uint8_t const* aw_want_type89 = nullptr;
  uint8_t aw_keep_all = 0;
};

// 0; 1 bad data (invalid header, a backward adjacency without a heading, a failed nested
// read); 2 the output array or the table of 30 link headings is full; or a read error.
// *aw_cnt_out always receives the number of records written.
// With a configuration whose vehicle sub-kind is not 255, a link that the block's vehicle
// modifier marks for the configured vehicle gets adj_class bit 7; with a rush-hour choice
// the link's rush-hour category replaces the road class (flag bits 14-16) and adj_attr_lo
// bits 0-2 are set.
struct MDB_rte_cfg_type;
unsigned MDB_rte_get_node_adj_list_frmt2(MDB_rte_nod_wa_type* wa, MDB_rte_adj_wa_type* req,
                                         MDB_rte_adj_link_cache_type* cache, MDB_rte_cfg_type const* cfg = nullptr);

// The rush-hour category that stands for the road class of link link_ndx of the block when
// the configuration routes by rush hour (1 the first category, others the second) and the
// graph has rush-hour data: 0 with *cls set; 3 when none applies; read codes.
unsigned mdb_rte_rush_hour_class(MDB_nod_wa_type* nod, MDB_rte_cfg_type const* cfg, MDB_rte_node_block_type const* blk,
                                 uint32_t link_ndx, uint8_t* cls);

// The drawing walkers (the first for nodes with self-contained entries, the second for the
// others): the first forward entry whose link index is *aw_want_ndx (or, without one, whose
// link id is *aw_want_link) goes to aw_out[0] as decoded, uncompleted, and is counted; the
// second also stops without a match at the first entry of code 0, 1 or 2. 0 (count 0 when
// nothing matched) or the first error.
unsigned mdb_rte_get_abs_draw_adj(MDB_rte_adj_wa_type* req);
unsigned mdb_rte_get_rel_draw_adj(MDB_rte_adj_wa_type* req);

// The class code of a link type (64 for stubs gives 0).
uint8_t mdb_rte_link_type_class(uint16_t type);
// The heading (256 steps a turn, clockwise from north) and the straight-line length of the
// step from a to b, with the cosine of their mean latitude.
uint8_t mdb_rte_straight_heading(scposn_type const& a, scposn_type const& b);
uint32_t mdb_rte_straight_length(scposn_type const& a, scposn_type const& b);
// Distance units to metres, rounded.
uint32_t mdb_rte_dist_to_m(uint32_t dist);
