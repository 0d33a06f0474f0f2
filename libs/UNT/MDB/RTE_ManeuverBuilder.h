// The manoeuvre builder over the route entries of one calculation: each node's junction is
// counted from its adjacency list, links passing unlisted routing nodes gain entries for
// them, roundabout exits are counted along the ring, the manoeuvre is decided and adjusted
// against the previous one, quiet entries on one link merge, and the lengths, times, fuel
// and totals are worked out. Maps and links are reached through the caller's source.
#pragma once

#include <cstdint>

#include "RTE_Guidance.h"
#include "RTE_GuidanceLandmarks.h"
#include "RTE_ManeuverTypes.h"

struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_work_area_tag_type;
struct RTE_wa_type;

// The routing values of a link that the builder reads.
struct rte_mnvr_link_vals_type {
  uint8_t usage = 0;
  uint8_t spd_cls = 0;  // speed class 0-7
  uint32_t name = 0;  // first name label
  uint8_t w_b3 = 0, w_b7 = 0, w_b12 = 0, w_b24 = 0;
};

// Where the builder reads maps and links.
struct rte_mnvr_src_type {
  void* ctx = nullptr;
  // The routing graph of a map; null when the map is not at hand.
  MDB_rte_nod_wa_type* (*graph)(void* ctx, uint32_t map_id) = nullptr;
  // The routing values of a link: 0 or the reader's error.
  unsigned (*link_vals)(void* ctx, uint32_t map_id, uint32_t link, rte_mnvr_link_vals_type* out) = nullptr;
  // The guidance attributes (masked with 0x51) of the stretch of link from node a to node b
  // and whether a sign stands on it (optional: none when absent). 0 or the reader's error.
  unsigned (*guidance)(void* ctx, uint32_t map_id, uint32_t link, uint32_t a, uint32_t b, uint8_t* sign,
                       uint8_t* attr_a, uint8_t* attr_b) = nullptr;
  // Whether a landmark's preposition exists in the wanted language (optional: it does when
  // absent): 0, 3 none in that language, or the reader's error.
  unsigned (*preposition)(void* ctx, uint32_t map_id, uint16_t number) = nullptr;
  // The map work area of a map, open for reading (optional: jumps of kind 4 need it).
  MDB_work_area_tag_type* (*map)(void* ctx, uint32_t map_id) = nullptr;
  // The map work area series maps are opened in, made when a jump first needs it (optional:
  // the build's series_wa when absent).
  MDB_work_area_tag_type* (*series_area)(void* ctx) = nullptr;
};

struct rte_mnvr_build_type {
  MDB_rte_cfg_type const* cfg = nullptr;
  RTE_wa_type const* wa = nullptr;  // class speeds and fuel rates of the totals
  rte_mnvr_src_type src;
  // The start and the goal snapped onto their links.
  uint32_t start_link = 0xFFFFFFFF;
  uint32_t start_node_a = 0xFFFFFFFF, start_node_b = 0xFFFFFFFF;
  uint32_t dest_link = 0xFFFFFFFF;
  // The start lies off the route's first node, or its record says the start link is driven
  // into it (goal flags bit 10): when the start link is a ring link, the first node is then
  // a ring node passed and its exits count towards the exit number.
  uint8_t start_ring_arrival = 0;
  // The headings arriving at the start link's ends, and the goal link's ends with theirs.
  uint8_t start_angle_a = 0, start_angle_b = 0;
  uint32_t dest_node_a = 0xFFFFFFFF, dest_node_b = 0xFFFFFFFF;
  uint8_t dest_angle_a = 0, dest_angle_b = 0;
  // The calculation's current map (all ones: none): turns in it onto or off fast roads say so.
  uint32_t cur_map_id = 0xFFFFFFFF;
  // Jumps into another map product: the current map's work area (jumps of kinds 1 and 2 snap
  // into it), a map work area the builder opens series maps in (kind 3), the node at which a
  // jump of kind 4 is forced (all ones none) under the node index bits.
  MDB_work_area_tag_type* cur_map_wa = nullptr;
  MDB_work_area_tag_type* series_wa = nullptr;
  uint32_t jump_node = 0xFFFFFFFF;
  uint8_t node_bits = 24;
  // Junction views: the caller's enumerator of junction-view files and the opener of a
  // map's routing graph for their paths (no junction views without the enumerator).
  MDB_jcv_file_cb_type jcv_cb = nullptr;
  void* jcv_ud = nullptr;
  mdb_jcv_open_nod_cb_type open_nod_cb = nullptr;
  void* open_nod_ud = nullptr;
};

// The lane-guidance state carried along the route: a lane restriction covers the link
// arriving at this node (lc_flag), and the route entries a followed one still covers.
struct has_lane_info_check_tag_type {
  uint8_t lc_flag = 0;
  uint32_t lc_count = 0;
};

// The lane-guidance stretches after the main pass: a stretch whose entries carry no
// manoeuvre loses its marks; one that does is closed before it.
void rte_mnvr_lane_stretches(RTE_mnvr_route_type* rte);

// Combines the manoeuvre of an entry with that of the entry before it: the previous entry
// may take over the instruction (the current one falling quiet) or fall quiet itself.
struct rte_mnvr_combine_type {
  uint8_t drive_left = 0;
  uint8_t in_ramp = 0;       // the arriving link is a ramp
  uint8_t in_named = 0;      // the arriving link has a name label
  uint8_t in_attr = 0;       // its guidance attribute at this node
  uint8_t in_sign = 0;       // a sign stands on the arriving link
  uint8_t out_ramp = 0;      // the leaving link is a ramp
  uint8_t prev_ramp_only = 0, prev_keep_restr = 0;  // of the previous junction
};
// prev: the previous entry's manoeuvre byte (changed in place); cur: this one's. a and pa the
// turn angles (256 steps) here and there. Returns whether the previous entry was changed.
bool rte_combine_with_previous(uint8_t* prev, uint8_t* cur, uint8_t a, uint8_t pa, rte_mnvr_combine_type const* c);

// The corrections after the totals (lengths in metres): a keep just before a turn the other
// way, a keep shortly before a turn to its side, and a quiet node with a junction view.
void rte_mnvr_corrections(MDB_rte_cfg_type const* cfg, RTE_mnvr_route_type* rte);

// The corrections of two turns in a row after the totals (lengths in metres): two turns that
// make a U-turn become one U-turn, and a short connector between two turns becomes one turn
// to the side the route leaves by. 0 or a reader's error.
unsigned rte_mnvr_turn_corrections(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte);

// Turns in the calculation's current map that involve a road of speed class 5 or more
// become type 17 (side bit: the arriving road's class is 6 or more).
unsigned rte_mnvr_current_map_turns(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte);

// Separates the first pair of adjacency records at the node at `at` that share a heading:
// when the straight-line bearings to their far nodes differ (a stub keeps its heading), the
// first record's heading moves one step away from the second. 0 or the node reader's error.
unsigned rte_separate_equal_headings(MDB_rte_nod_wa_type* g, scposn_type const* at, MDB_adj_node_info_type* adj,
                                     uint8_t cnt);

// Builds the manoeuvres of the route in place. 0; 1 a map or a link not at hand, the first
// entry's node not on the start link, a route link missing from its node's adjacency list,
// a link whose quiet nodes lead round in a circle; 2 no room for an inserted entry; readers'
// errors.
unsigned rte_build_maneuvers(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte);
