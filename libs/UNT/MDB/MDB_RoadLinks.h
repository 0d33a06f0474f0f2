// The link records of a routing-graph node block: the packed record of each link that
// starts in the block (network link id, attribute words, preferred mask, vehicle-modifier
// and activity entry numbers, access mask) and the table of link types that groups the
// block's links by type.
#pragma once

#include <cstdint>

#include "MDB_RoadGraph.h"

struct mdb_fbitbuf_tag_type;

// The record of rec->li_link_ndx in block rec->li_blk_id (its header given, or read through
// the cache): 0; 1 for index 0xFF, a bad index or an inconsistent header; read errors. Only
// the fields of a full read (or li_link_id alone for a minimal read without a cache) are
// written into rec.
unsigned MDB_rte_get_link_info_by_index(MDB_rte_nod_wa_type* wa, MDB_rte_link_info_frmt2_type* rec,
                                        MDB_rte_node_block_type* blk, MDB_rte_adj_link_cache_type* cache,
                                        uint8_t minimal);
// The second-format record: full reads every field, start_node also the start node of a
// block-relative link.
unsigned mdb_get_link_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                 MDB_rte_link_info_frmt2_type* rec, uint8_t full, uint8_t start_node);
// The speed-limit code of the block's form into li_attr bits 8-11.
unsigned read_speed_cat_lmt(mdb_fbitbuf_tag_type* fb, MDB_rte_node_block_type const* blk,
                            MDB_rte_link_info_frmt2_type* rec);

// The type record covering a link index (through the graph file's link-type cache).
unsigned mdb_find_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint8_t ndx,
                                  MDB_rte_link_type_type* type);
// Type record number i of the block.
unsigned mdb_rte_get_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t i,
                                     MDB_rte_link_type_type* type);

// Byte-order hook of the 5-byte first-format record; nothing to convert on this host.
void ltoh_pckd_node_link_info_type(void* data, void* ctx);

struct MDB_work_area_tag_type;

// Which activity sub-types may use a link: one flag each for the eleven sub-types, which the
// vehicle kinds with sub-types own in turn (MDB_rte_vehicle_subtype_count).
struct MDB_rte_link_activity_info_type {
  uint8_t veh_ok[11] = {};
  uint8_t act_ok[11] = {};
};

// The number of sub-types of each of the twelve vehicle kinds.
extern uint8_t const MDB_rte_vehicle_subtype_count[12];

// The activity flags of the link with offset lnk_ofs of the area's second-format graph: 0
// (all 0 when the link's block has neither modifiers nor markers); 3 when the tile has no
// activity data; the callees' errors.
unsigned MDB_rte_get_link_activities(MDB_work_area_tag_type* area, uint32_t lnk_ofs,
                                     MDB_rte_link_activity_info_type* out);
