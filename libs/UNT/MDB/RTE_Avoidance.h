// The extra cost the route configuration puts on a link beside its base cost: avoided
// road-class groups and link types, toll, unpaved and marked links, narrow roads and surfaces,
// avoided link sections and areas, a caller's dynamic cost and a traffic source. Nothing here
// lowers a cost; 0xFFFFFFFF prohibits the link.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct RTE_wa_type;
struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_adj_node_info_type;
struct MDB_work_area_tag_type;

constexpr uint32_t RTE_COST_PROHIBITED = 0xFFFFFFFF;

// One avoided link section (28 bytes), the records of the configuration's avoid_seg_list.
struct RTE_avoid_seg_type {
  uint32_t seg_map_id;
  uint32_t seg_link_id;
  uint32_t seg_node_a;  // 0xFFFFFFFF: the end is no node
  uint32_t seg_node_b;
  uint32_t seg_cost;
  uint32_t seg_length;  // non-zero: the section runs this many metres from seg_node_a along the road
  uint16_t seg_idx_a;   // line-point indexes of the ends; 0xFFFF until the search computed them
  uint16_t seg_idx_b;
};
static_assert(sizeof(RTE_avoid_seg_type) == 28);

// What the dynamic-cost callback is told about one traversal.
struct RTE_dyn_cost_rec_type {
  MDB_work_area_tag_type* map_wa;
  MDB_rte_nod_wa_type* nod_wa;
  uint8_t spd_cat;
  uint16_t speed;  // the adjacency's speed value, 0.1 m/s; 0 none
  uint8_t zero;
  uint8_t fwd;
  uint8_t detail_inv;
  uint32_t link_id;
  uint32_t dist;  // metres
  uint32_t time;  // seconds
  uint32_t node_from;
  uint32_t node_to;
  uint16_t idx_from;
  uint16_t idx_to;
  scposn_type from_pos;
  scposn_type to_pos;
  RTE_wa_type* wa;
};
// The extra cost of the traversal; 0xFFFFFFFF: no answer (the configured default then stands).
using RTE_dyn_cost_fn = uint32_t (*)(RTE_dyn_cost_rec_type const* rec, void* user);
// The traffic value at a position (0 free flow, larger slower).
using RTE_traffic_fn = uint32_t (*)(scposn_type const* pos, void* user);

// The map reads the section and area tests need: a node's line-point index on a link, a node's
// exact position, a node's adjacencies, and the points of a link between two positions (its
// network lines joined, at most `cap`). Each answers 0 on success. The route finder points
// them at the graph and geometry readers of the map cache.
struct RTE_avoid_readers_type {
  unsigned (*node_segpoint_idx)(void* ctx, MDB_rte_nod_wa_type* nod_wa, uint32_t link_id, uint32_t node_id,
                                uint16_t* idx);
  unsigned (*node_posn)(void* ctx, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, scposn_type* posn);
  unsigned (*node_adjs)(void* ctx, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_adj_node_info_type* out,
                        uint8_t cap, uint8_t* cnt);
  unsigned (*sublink_pts)(void* ctx, MDB_rte_nod_wa_type* nod_wa, uint32_t link_id, scposn_type const* from,
                          scposn_type const* to, scposn_type* pts, uint16_t cap, uint16_t* cnt);
  void* ctx;
};

// The level function: 0 nothing, 1-128 a × level × 2 / 128, 129-255 a + a × (level - 127) × 8 / 128,
// in truncating 32-bit arithmetic.
uint32_t rte_avoid_level_cost(uint8_t level, uint32_t a);

// The average of the four road-class group levels, as the route finder stores it in the work area.
uint8_t rte_avoid_average_level(MDB_rte_cfg_type const* cfg);

// The extra cost of leaving node `from_node` (at `from`) along adj with base cost a; grp_from and
// grp_to are the road-class groups of the arriving and leaving link. Sections, areas and the
// dynamic cost are looked at when nod_wa and other_pos (the far end) are given.
uint32_t RTE_get_avoidance_cost(RTE_wa_type* wa, uint32_t from_node, scposn_type const* from,
                                MDB_adj_node_info_type const* adj, uint32_t a, uint8_t grp_from, uint8_t grp_to,
                                uint8_t rev, uint8_t no_toll_list, MDB_rte_nod_wa_type* nod_wa,
                                scposn_type const* other_pos);

// Whether RTE_get_avoidance_cost answers 0 for every adjacency and base cost when it is given
// no map work area and far end (as the expansion calls it): no road-class group, link type or
// factor of the configuration avoids anything. The expansion decides it once a node.
bool rte_avoidance_cost_free(MDB_rte_cfg_type const* cfg);

// Whether a search's traversals must be looked at one by one for their avoided sections, areas
// and dynamic cost (the expansion then passes each way out's far end): the configuration avoids
// sections or areas, or asks a dynamic-cost callback that the caller gave (dyn_cost_cb).
bool rte_avoid_lookups_on(MDB_rte_cfg_type const* cfg, bool dyn_cost_cb);

// Avoided sections, avoided areas and the dynamic cost of one traversal from node_id at pos.
uint32_t rte_get_avoid_cost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id,
                            MDB_adj_node_info_type const* adj, scposn_type const* pos, scposn_type const* other_pos,
                            uint8_t fwd);

// The cost of the first of `count` section records on adj's link from node_id to adj's node; 0 none.
uint32_t rte_get_multimodal_avoid_cost(RTE_wa_type* wa, MDB_rte_cfg_type const* cfg, uint32_t node_id,
                                       MDB_adj_node_info_type const* adj, RTE_avoid_seg_type const* records,
                                       uint32_t count);

// The line-point indexes of two nodes on a link (0xFFFF where a lookup fails). A node given as
// 0xFFFFFFFF is not looked up: it takes the index beside the other one.
void get_node_indices(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t link_id, uint32_t node_a,
                      uint32_t node_b, uint16_t* idx_a_out, uint16_t* idx_b_out);

// 1 when an end lies in the box (then *inside_out = 1 when given) or the segment crosses an edge.
int does_seg_cross_box(scposn_type const* p1, scposn_type const* p2, MDB_bbox_type const* box, uint8_t* inside_out);
