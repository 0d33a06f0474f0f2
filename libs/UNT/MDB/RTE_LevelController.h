// The routing level controller of one search direction: it learns, from the costs at which
// the search closes nodes where a road of a higher routing level starts, from which cost on
// the search may expand only the higher levels, and answers for each entry the lowest level
// the search may expand there.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct RTE_list_entry_base_tag;
struct MDB_rte_node_info_type;
struct MDB_adj_node_info_type;

enum rte_routing_level_switching_style_tag : uint8_t {
  RTE_ROUTING_LEVEL_SWITCHING_STANDARD = 0,
  RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS = 1,
};

constexpr unsigned RTE_ROUTING_LEVEL_CNT = 4;
constexpr unsigned RTE_ROUTING_LEVEL_SECTORS = 32;
constexpr unsigned RTE_ROUTING_LEVEL_COST_SLOTS = 350;
constexpr uint32_t RTE_ROUTING_LEVEL_RADIUS_UNKNOWN = 0xFFFFFFFF;

extern uint32_t const STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_COUNTS[RTE_ROUTING_LEVEL_CNT];
extern uint32_t const STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES[RTE_ROUTING_LEVEL_CNT];
extern uint32_t const AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_COUNTS[RTE_ROUTING_LEVEL_CNT];
extern uint32_t const AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES[RTE_ROUTING_LEVEL_CNT];

struct rte_routing_level_controller_tag {
  scposn_type origin;
  uint32_t sector_max[RTE_ROUTING_LEVEL_SECTORS];  // largest closed cost per 11.25-degree sector
  uint32_t conn_cnt[RTE_ROUTING_LEVEL_CNT];
  uint32_t conn_cost[RTE_ROUTING_LEVEL_COST_SLOTS];  // per level a slice, descending
  uint32_t radius[RTE_ROUTING_LEVEL_CNT];            // cost from which level i + 1 is required
  uint32_t const* needed;       // connections needed per level
  uint32_t const* slice_start;  // first slot of each level's slice
};

// Always 0; a style other than 0 or 1 is an assertion failure.
unsigned rte_routing_level_controller_construct(rte_routing_level_controller_tag* ctl, scposn_type const* origin,
                                                rte_routing_level_switching_style_tag style);
// The number of leading levels whose radius the entry's cost has reached (0-4).
uint8_t rte_routing_level_controller_get_routing_level_for_node(rte_routing_level_controller_tag const* ctl,
                                                                RTE_list_entry_base_tag const* entry);
// The search closed the entry at the node with these adjacencies: updates the sector maxima
// and, when a road of a higher level starts there, records the connection.
void rte_routing_level_controller_notify_of_closing_node(rte_routing_level_controller_tag* ctl,
                                                         RTE_list_entry_base_tag const* entry,
                                                         MDB_rte_node_info_type const* node,
                                                         MDB_adj_node_info_type const* adjacencies, uint32_t count);
// Recomputes one level's radius.
void routing_level_controller_update_search_radius(rte_routing_level_controller_tag* ctl, uint8_t level);
// The index-th stored cost of the level, 0 the largest.
uint32_t routing_level_controller_get_connection_cost(rte_routing_level_controller_tag const* ctl, uint8_t level,
                                                      uint32_t index);
