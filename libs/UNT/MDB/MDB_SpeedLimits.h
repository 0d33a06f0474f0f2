// Speed limits of road links: a link carries a speed category (0-7, 8 none) and a limit
// step (0-6, 7 none) with a unit flag; the limit is the category's base speed plus five
// times the step. These functions turn the codes into speeds and gather a link's limit (or
// its category's speed range) with up to two conditional limits from its restrictions.
#pragma once

#include <cstdint>

// A link's limits: the first pair is its own limit (spd_min = spd_max) or its category's
// range; lmt2 and lmt3 two conditional limits (255 none). Speeds in the unit of the mph
// byte beside them (1: miles per hour); 254 means unlimited.
struct MDB_speed_lmt_info_type {
  uint8_t spd_min = 0;
  uint8_t spd_max = 0;
  uint8_t spd_mph = 0;
  uint8_t lmt2 = 255;
  uint8_t lmt2_mph = 0;
  uint8_t lmt3 = 255;
  uint8_t lmt3_mph = 0;
};

struct MDB_work_area_tag_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_cfg_type;
struct MDB_adj_node_info_type;
struct MDB_rte_node_block_type;
struct MDB_rte_node_info_type;
struct time_type;

// 0 and the speed; 1 for category 8 or above, step 7 or no output.
unsigned MDB_get_speed_lmt(uint8_t cat, uint8_t step, uint8_t mph, uint8_t* speed);
// The first pair from its codes, the conditional limits from theirs (step 7: none); 0 or 1.
unsigned get_speed_lmt_info(uint8_t cat, uint8_t step, uint8_t mph, uint8_t cat2, uint8_t step2, uint8_t mph2,
                            uint8_t cat3, uint8_t step3, uint8_t mph3, MDB_speed_lmt_info_type* out);
// The limits of an adjacency: its own codes and, when the node, its block or the graph has
// restrictions, the two conditional limits the speed-restriction lookup finds for it.
// An adjacency without a far node takes the link's own codes from the network sub-file.
unsigned MDB_get_speed_lmt_info(MDB_work_area_tag_type* map_wa, MDB_rte_nod_wa_type* nod_wa,
                                MDB_rte_cfg_type const* cfg, MDB_adj_node_info_type const* adj,
                                MDB_rte_node_block_type const* blk, MDB_rte_node_info_type const* node,
                                uint32_t link_id, time_type const* time, MDB_speed_lmt_info_type* out);
// A link's own limit from its extended routing information (no conditional limits).
unsigned MDB_get_link_speed_lmt_info(MDB_work_area_tag_type* map_wa, uint32_t link_id, MDB_speed_lmt_info_type* out);
