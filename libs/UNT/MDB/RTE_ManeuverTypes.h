// Manoeuvre types of route entries: the turn class of a turn angle, the junction description
// the decision reads, the decision of the manoeuvre at a route node from the two links that
// meet the route there, and the follow-up rules that the manoeuvre builder applies to a
// decided type (roundabout exit numbers, ramps, attribute changes).
#pragma once

#include <cstdint>

#include "MDB_NodeAdjacency.h"

struct MDB_rte_cfg_type;
struct MDB_work_area_tag_type;

// Manoeuvre types (bits 0-4 of a route entry's manoeuvre byte).
enum : uint8_t {
  RTE_MNVR_NONE = 0,
  RTE_MNVR_SLIGHT_RIGHT = 1,
  RTE_MNVR_RIGHT = 2,
  RTE_MNVR_SHARP_RIGHT = 3,
  RTE_MNVR_UTURN = 4,
  RTE_MNVR_SHARP_LEFT = 5,
  RTE_MNVR_LEFT = 6,
  RTE_MNVR_SLIGHT_LEFT = 7,
  RTE_MNVR_STRAIGHT = 8,
  RTE_MNVR_STRAIGHT_JCV = 9,
  RTE_MNVR_RAMP = 10,
  RTE_MNVR_LEAVE_RAMP = 11,
  RTE_MNVR_FERRY_ON = 12,
  RTE_MNVR_FERRY_OFF = 13,
  RTE_MNVR_RING_ENTER = 14,
  RTE_MNVR_RING_EXIT_ACW = 15,
  RTE_MNVR_RING_EXIT_CW = 16,
  RTE_MNVR_CUR_MAP_TURN = 17,
  RTE_MNVR_RING_EXIT_ACW_FAR = 18,
  RTE_MNVR_RING_EXIT_CW_FAR = 19,
  RTE_MNVR_JUMP_FIRST = 20,
  RTE_MNVR_JUMP_SECOND = 21,
  RTE_MNVR_KEEP_LEFT = 24,
  RTE_MNVR_KEEP_RIGHT = 25,
  RTE_MNVR_ATTR_CHANGE = 26,
  RTE_MNVR_RESTR0 = 27,
};

// Bits of the manoeuvre byte above the type.
constexpr uint8_t kRteMnvrTypeMask = 0x1F;
constexpr uint8_t kRteMnvrSkipName = 0x20;
constexpr uint8_t kRteMnvrSideBit = 0x40;
constexpr uint8_t kRteMnvrExitBit = 0x80;

// Usage kinds of links.
enum : uint8_t { RTE_USAGE_RING = 2, RTE_USAGE_RAMP = 3, RTE_USAGE_FERRY = 4 };

// The junction at a route node as the manoeuvre decision sees it; filled from zero by the
// junction analysis.
struct rte_topology_type {
  MDB_adj_node_info_type near_adj;  // the usable link closest to straight ahead
  MDB_adj_node_info_type in_adj;    // the arriving link at the node
  uint32_t node_id;
  uint32_t alt_node;  // far node and link of the nearest competitor; all ones none
  uint32_t alt_link;
  uint8_t alt_type;
  uint8_t in_found;
  uint8_t near_found;
  uint8_t minor_only;
  uint8_t out_is_near;
  uint8_t out_left_of_near;
  uint8_t out_right_of_near;
  uint8_t ramp_only;
  uint8_t near_ties;
  uint8_t oth_max_spd;
  uint8_t oth_max_cls;
  uint8_t far_max_cls;
  uint8_t oth_min_cls;
  uint8_t adj_cnt;
  uint8_t two_way_cnt;
  uint8_t choice_cnt;
  uint8_t ahead_cnt;
  uint8_t ahead_near_cnt;
  uint8_t ahead_far_cnt;
  uint8_t left_cnt;
  uint8_t right_cnt;
  uint8_t same_cnt;
  uint8_t left_ramp_cnt;
  uint8_t left_ring_cnt;
  uint8_t right_ring_cnt;
  uint8_t right_ramp_cnt;
  uint8_t ramp_oth_cnt;
  uint8_t same_ramp_cnt;
  uint8_t comp_cnt;
  uint8_t comp_ramp_cnt;
  uint8_t carpool_cnt;
  uint8_t same_name_cnt;
  uint8_t comp_min_dev;
  uint8_t keep_restr;
  uint8_t no_mnvr_restr;
  uint8_t restr0_flag;
  uint8_t gdn_restr;
  uint8_t gdn_code;
  uint32_t gdn_end;
};

// What the decision knows of the arriving (in) and the leaving (out) link at the node.
struct rte_mnvr_links_type {
  uint8_t usage_in = 0, usage_out = 0;  // usage kinds
  uint32_t name_in = 0, name_out = 0;   // name labels; 0 or all ones: no name
  uint8_t spd_in = 0, spd_out = 0;      // speed classes 0-7
  uint8_t cls_in = 0, cls_out = 0;      // road classes 0-4
  uint8_t attr_in = 0, attr_out = 0;    // guidance attributes at this node, masked with 0x51
  uint8_t both_w_b3 = 0;                // both links have w_b3 of their extended routing information
  // Without a map: the guidance attribute of the nearest competitor at the node, masked
  // with 16 (16 when unknown).
  uint8_t comp_attr = 16;
};

// The turn class 0-7 of a turn angle (256 steps a turn, 0 straight on).
uint8_t rte_get_turn_maneuver(uint8_t angle);

// 1 when the straightest link and the arriving link share a highway class code (1-3) and the
// nearest competitor is of class 4-12 other than 11.
uint8_t is_hwy_with_non_hwy_alternative(rte_topology_type const* topo);

// The manoeuvre type 0-25 at a node. map: the open map (null: the competitor's attribute
// counts as unknown); cur_map: it is the calculation's current map; prev_type and prev_len:
// the previous entry's type and the length of the stretch before (map units); drive_left:
// the map drives on the left.
uint8_t rte_get_maneuver_type(MDB_rte_cfg_type const* cfg, MDB_work_area_tag_type* map, uint8_t angle,
                              rte_mnvr_links_type const* links, rte_topology_type const* topo, uint8_t cur_map,
                              uint8_t prev_type, uint32_t prev_len, uint8_t drive_left);

// The roundabout exit number of a type 15 or 16 from the two ring counters (both cleared):
// the side may flip, counts of 5-8 give 18 or 19, 9 or more a plain turn (2 or 6).
void rte_apply_ring_exit(uint8_t* mnvr, uint16_t* ring_right, uint16_t* ring_left);

// The builder's rules after the decision that need only this node: a type-0 restriction
// (27), a ramp left right after leaving a ramp (keep), a straight-on onto a ramp, the side
// and exit bits of a ramp, an attribute change (26) and the straight-through hint. Returns
// the new manoeuvre byte.
struct rte_mnvr_rule_ctx_type {
  uint8_t prev_type = 0;         // type of the previous entry
  uint32_t prev_len_m = 0;       // length of the previous stretch in metres
  uint8_t prev_angle = 0;        // the previous entry's turn angle (256 steps)
  uint8_t w_b12_in = 0, w_b12_out = 0;
  uint8_t w_b7_in = 0, w_b7_out = 0;
};
uint8_t rte_apply_node_rules(MDB_rte_cfg_type const* cfg, uint8_t mnvr, uint8_t angle,
                             rte_mnvr_links_type const* links, rte_topology_type const* topo,
                             rte_mnvr_rule_ctx_type const* ctx);
