// Learned preferred links during the route search: the direction's cache of preferred links
// is re-centred on the search front when the front leaves its box, and an adjacency's cost is
// lowered piece by piece where the cache says the user drives that way. A piece on the learned
// route the trip follows costs a quarter of its share; otherwise a preferred piece loses 10 to
// 20 percent of its share, by how its weight compares with the trip's strongest link.
// Result codes: 0 success, 1 failure, 2 no cache, 3 nothing found.
#pragma once

#include <cstdint>

#include "MDB_G2s.h"

struct RTE_wa_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_node_info_type;
struct MDB_adj_node_info_type;
struct MDB_preferred_link_cache_type;
struct scposn_type;

constexpr uint32_t kRteAdjSegMax = 50;
constexpr uint32_t kRteAdjListCount = 32;  // adjacency indexes 0 to 31 of an expanded node

// An adjacency split into the graph segments along its link: map, link, and per segment its
// end node, its start node and its share of the adjacency's length in percent.
struct RTE_adj_seg_list_type {
  uint32_t map_id = 0;
  uint32_t link_id = 0;
  uint32_t node_id[kRteAdjSegMax] = {};
  uint32_t from_node_id[kRteAdjSegMax] = {};
  uint8_t percent[kRteAdjSegMax] = {};
  uint8_t count = 0;
};

// The piece lists of the node being expanded, one per adjacency index, with the mask of the
// indexes already fetched. The route search clears the mask for every node it expands.
struct RTE_adj_piece_lists_type {
  uint32_t fetched = 0;
  MDB_g2s_ssid_list_type ssids[kRteAdjListCount];
  RTE_adj_seg_list_type segs[kRteAdjListCount];
};

// Re-centres the cache on the position and refills it from the preferred-links database with
// the time at which the trip is estimated to reach the position. direction non-zero: the
// reverse search's cache. The finder's result, or 1 when the configuration has no date and
// time or the work area has no preferred links.
unsigned rte_update_preferred_link_cache(RTE_wa_type* wa, scposn_type const* posn, MDB_preferred_link_cache_type* cache,
                                         uint8_t direction);

// Replaces *cost by the sum of the adjacency's pieces' costs after their reductions; *found
// becomes 1 when a piece lies on the trip's learned route, else 0 (unchanged for an adjacency
// without pieces). When the trip's link weights give no divisor the cost is left as it came.
// The result of the last cache look-up, or of the list fetch when nothing was looked up.
unsigned rte_apply_preferred_link_cost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_preferred_link_cache_type* cache,
                                       MDB_rte_node_info_type const* node, MDB_adj_node_info_type const* adj,
                                       uint8_t adj_index, uint8_t travel_flag, uint32_t* cost, uint8_t* found);

// The route search's use of the two for one adjacency: refill when the position lies outside
// the direction's cache box; a failed refill or an empty cache leaves the cost as it is.
void rte_preferred_link_adjacency_cost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_rte_node_info_type const* node,
                                       MDB_adj_node_info_type const* adj, uint8_t adj_index, uint8_t travel_flag,
                                       scposn_type const* posn, uint8_t direction, uint32_t* cost, uint8_t* found);
