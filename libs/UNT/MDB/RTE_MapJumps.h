// Map jumps of the manoeuvre builder into another map product: the jump point snapped onto a
// link of the map entered by the nearest-node search (the jump's node into the next map, or
// the next node back into this one), the turn at the jump kept in the map-transition record,
// and the entries completed after the main pass so that the stretch across the jump and the
// turn after it are entries of their own.
#pragma once

#include <cstdint>

#include "MDB_NodeAccess.h"
#include "RTE_Guidance.h"

struct MDB_adj_node_info_type;
struct MDB_work_area_tag_type;
struct rte_mnvr_build_type;

// The entry's node in its map as the builder read it: its record, block and adjacency list.
struct rte_jump_node_type {
  MDB_rte_nod_wa_type* graph = nullptr;
  MDB_rte_node_info_type* info = nullptr;
  MDB_rte_node_block_type* blk = nullptr;
  MDB_adj_node_info_type const* adj = nullptr;
  uint8_t cnt = 0;
};

// Snaps map-jump entry i of kind 1-4 onto the map entered and fills transition record
// rte->trans[rte->trans_cnt] (the counter is the caller's to advance at the jump's second
// half). in_link and in_fwd: the link the route arrives by and its direction; here: entry i's
// node; next_graph: the routing graph of entry i + 1. *kept: the bearing kept for the second
// half (kinds 1 and 3: the snapped link's heading arriving at the next node; 2 and 4: the
// snapped link's heading leaving this node). 0; 1 the node reached is not an end of the
// snapped link or a map is not at hand; 2 no transition record left; reader and
// nearest-node errors.
unsigned rte_mnvr_snap_jump(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte, uint32_t i, uint8_t kind,
                            rte_jump_node_type const* here, MDB_rte_nod_wa_type* next_graph, uint32_t in_link,
                            uint8_t in_fwd, uint8_t* kept);

// The turn at a jump of kind 1-4 for its second half: kinds 1 and 3 the leaving bearing
// after the jump minus the kept one, kinds 2 and 4 the kept one minus the arriving bearing
// before the jump; within 31 steps of straight on it is 0.
uint8_t rte_mnvr_jump_angle(uint8_t kind, uint8_t kept, uint8_t arriving, uint8_t leaving);

// The bearing of the route at entry i: arriving (dir 0, the heading of travel into the node;
// the start's heading at its end for the first entry, the link before a map change read at
// the node before it) or leaving (dir 1; the goal's heading reversed at the last entry). 0;
// 1 the node is not an end of the start's or the goal's link; 3 the link is not at the node
// (*bearing 128); reader errors.
unsigned get_outgoing_bearing(rte_mnvr_build_type const* b, RTE_mnvr_route_type const* rte, uint32_t i, uint8_t dir,
                              uint8_t* bearing);

// Completes the second halves (type 21) of the jumps of kind 1-4 after the main pass: for
// kinds 1 and 3 the turn after the jump becomes an entry after it, for 2 and 4 the turn at
// the jump's node an entry before it. 0; 1 a transition record is missing; 2 no room.
unsigned rte_mnvr_complete_jumps(RTE_mnvr_route_type* rte);
