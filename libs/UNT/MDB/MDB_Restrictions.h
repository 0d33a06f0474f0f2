// Traffic restriction records of a routing graph at three levels: link level inside each
// node block (a restricted path of up to 32 nodes, named from a node's list of record
// offsets), block level (rules for every link of a block) and graph-file level (rules for
// the whole tile). The readers decode the common header, the node and link references,
// where the date and time modifiers lie and the small type-specific payloads; first/next
// iterators walk each level and all three.
#pragma once

#include <cstdint>

#include "MDB_RoadGraph.h"

struct MDB_rte_restriction_type {
  uint8_t restr_type = 0;
  uint8_t hdr_bit12 = 0;
  uint8_t path_node_cnt = 0;
  uint8_t group_flag = 0;
  uint16_t restr_attr = 0;
  uint8_t restr_level = 0;
  uint16_t access = 0;
  uint32_t dtm_ofst = 0;  // 0: the restriction holds at all times
  uint32_t lane_ofst = 0;
  uint32_t trans_info_ofst = 0;
  uint32_t trans_mod_ofst = 0;
  uint32_t nodes[32] = {};
  uint32_t links[31] = {};
  uint8_t speed_byte = 0;
  uint8_t usage_code = 0;
  uint8_t lanes_byte = 0;
  uint16_t t25_value = 0;
  uint32_t t10_value7 = 0;
  uint32_t t10_value6 = 0;
  uint16_t lm_flags = 0;
  uint16_t lm_preposition = 0;
  uint32_t lm_label = 0xFFFFFFFF;
  uint32_t lm_pref_ofst = 0xFFFFFFFF;
  uint32_t lm_poi = 0;
  uint32_t lm_packed = 0xFFFFFFFF;
  int32_t lm_lat = static_cast<int32_t>(0xBFFFFFFF);
  int32_t lm_lon = 0;
  uint8_t t29_byte = 0;
  uint32_t t29_ofst = 0xFFFFFFFF;
};

// One transport modifier.
struct mdb_rte_trans_mod_type_tag {
  uint8_t mod_kind = 0;
  uint16_t mod_flags = 0;  // bits 0-2 value bytes, bit 3 imperial units, bit 4 last of the list
  uint32_t mod_value = 0;
};

// Iterator states (contents private to the readers).
struct MDB_rte_restr_link_iter_type {
  uint8_t entry_width = 0;  // 1 to 3; 0 once the terminating entry was read
  uint32_t list_pos = 0;    // file position of the next offset entry
  MDB_rte_node_block_type blk{};
  MDB_rte_adj_link_cache_type* cache = nullptr;
  uint32_t cur_ofst = 0;
};
struct MDB_rte_restr_high_iter_type {
  uint32_t bytes_read = 0;
  uint32_t start = 0;  // file position of the level's records
  uint32_t len = 0;    // their length
  MDB_rte_node_block_type blk{};
  uint8_t first_format = 0;  // 1 after a first-format "first" call
};
struct MDB_rte_restr_all_iter_type {
  MDB_rte_restr_link_iter_type link;
  MDB_rte_restr_high_iter_type high;
  uint8_t cur_level = 0;
  uint8_t level_first = 1;
};

// Results: 0, 1 bad offset or record, 3 no (more) records, or a file error.
unsigned MDB_rte_get_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk, MDB_rte_restriction_type* restr,
                           uint32_t ofst, MDB_rte_adj_link_cache_type* cache, uint32_t type_mask);
unsigned MDB_get_high_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                  MDB_rte_restriction_type* restr);

unsigned MDB_rte_get_first_link_level_restr(MDB_rte_nod_wa_type* wa, uint32_t list_ofst,
                                            MDB_rte_node_block_type const* blk, MDB_rte_restr_link_iter_type* it,
                                            MDB_rte_restriction_type* restr, MDB_rte_adj_link_cache_type* cache,
                                            uint32_t type_mask);
unsigned MDB_rte_get_next_link_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_link_iter_type* it,
                                           MDB_rte_restriction_type* restr, uint32_t type_mask);
unsigned MDB_rte_get_first_block_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                             MDB_rte_restr_high_iter_type* it, MDB_rte_restriction_type* restr);
unsigned MDB_rte_get_next_block_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                            MDB_rte_restriction_type* restr);
unsigned MDB_rte_get_first_nod_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                           MDB_rte_restr_high_iter_type* it, MDB_rte_restriction_type* restr);
unsigned MDB_rte_get_next_nod_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                          MDB_rte_restriction_type* restr);
unsigned MDB_rte_get_first_restr_all_levels(MDB_rte_nod_wa_type* wa, uint32_t list_ofst,
                                            MDB_rte_node_block_type const* blk, MDB_rte_restr_all_iter_type* it,
                                            MDB_rte_restriction_type* restr, MDB_rte_adj_link_cache_type* cache,
                                            uint32_t type_mask, uint8_t with_links);
unsigned MDB_rte_get_next_restr_all_levels(MDB_rte_nod_wa_type* wa, MDB_rte_restr_all_iter_type* it,
                                           MDB_rte_node_block_type const* blk, MDB_rte_restriction_type* restr,
                                           uint32_t type_mask);

// Short names of the same iterators.
inline unsigned MDB_rte_get_first_restr(MDB_rte_nod_wa_type* wa, uint32_t list_ofst, MDB_rte_node_block_type const* blk,
                                        MDB_rte_restr_link_iter_type* it, MDB_rte_restriction_type* restr,
                                        MDB_rte_adj_link_cache_type* cache, uint32_t type_mask) {
  return MDB_rte_get_first_link_level_restr(wa, list_ofst, blk, it, restr, cache, type_mask);
}
inline unsigned MDB_rte_get_next_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_link_iter_type* it,
                                       MDB_rte_restriction_type* restr, uint32_t type_mask) {
  return MDB_rte_get_next_link_level_restr(wa, it, restr, type_mask);
}
inline unsigned MDB_rte_get_first_block_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                              MDB_rte_restr_high_iter_type* it, MDB_rte_restriction_type* restr) {
  return MDB_rte_get_first_block_level_restr(wa, blk, it, restr);
}
inline unsigned MDB_rte_get_next_block_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                             MDB_rte_restriction_type* restr) {
  return MDB_rte_get_next_block_level_restr(wa, it, restr);
}
inline unsigned MDB_rte_get_first_nod_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                            MDB_rte_restr_high_iter_type* it, MDB_rte_restriction_type* restr) {
  return MDB_rte_get_first_nod_level_restr(wa, blk, it, restr);
}
inline unsigned MDB_rte_get_next_nod_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                           MDB_rte_restriction_type* restr) {
  return MDB_rte_get_next_nod_level_restr(wa, it, restr);
}

// The transport modifier at *pos of the file; *pos moves behind it.
unsigned MDB_rte_get_trans_mod(uint32_t* pos, mdb_file_type nod_file, mdb_rte_trans_mod_type_tag* mod);
// Up to max entries of a node's offset list at file_pos (stored without the end bit).
unsigned MDB_get_restriction_offsets(MDB_rte_nod_wa_type* wa, uint32_t file_pos, MDB_rte_node_block_type const* blk,
                                     uint32_t* out_ofsts, uint32_t max, uint32_t* count);
// Bytes of one offset entry for a restriction section of len bytes.
inline uint32_t mdb_rte_restr_ref_width(uint32_t len) { return len < 128 ? 1 : len > 32766 ? 3 : 2; }
