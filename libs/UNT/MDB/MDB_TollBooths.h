// Tolls: whether a toll booth on a restricted path costs nothing because the toll lanes
// along the path are closed to the configured vehicle at the time of travel, the table
// of fees met along a route by currency and kind, and the tolls of a route's links and ends
// collected into the calculation's monetary cost work area.
#pragma once

#include <cstdint>

#include "MDB_RouteRecord.h"

struct RTE_wa_type;
struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_restriction_type;
struct MDB_rte_node_info_type;
struct MDB_rte_node_block_type;
struct MDB_adj_node_info_type;

// *free_out = 1 when the path is exempt (an avoid-list record on it) or has toll lanes of
// which none holds for the vehicle at the travel time, else 0. 0; 1 when a step of the path
// has no adjacency; or a read error.
unsigned rte_is_non_costed_toll_booth(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                      MDB_rte_restriction_type const* restr, uint8_t* free_out);


// Adds the fee to the line of its currency and kind, or to the first free line; nothing
// when the table is full.
void set_detailed_fee_info(MDB_detailed_fee_info_t* fee_infos, uint32_t fee_info_cnt, uint16_t currency, uint8_t kind,
                           uint32_t fee);

// The tolls of the node's link-level records (list at list_ofst) on the link of adj, in the
// direction of travel (reverse: the node is the far end of the travelled link): toll points
// pay at once, ticket entries record their key (into the current attempt's run of keys),
// ticket exits pay when their key was recorded. The calculation work area must carry a
// monetary cost work area; its key array is allocated on first use. 0; 1 when the key
// array cannot grow; or a read error.
unsigned RTE_get_money_restrs(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_info_type const* node_info,
                              MDB_rte_node_block_type const* block, uint32_t list_ofst,
                              MDB_adj_node_info_type const* adj, uint8_t reverse);
// The tolls on the end link of a route end node: the forward search's goal (reverse 0) or
// the reverse search's (the route's start). 0; 1 when the end's map is not in the map cache;
// or a read error.
unsigned RTE_get_goal_money_restrs(RTE_wa_type* wa, uint32_t node_id, uint8_t reverse);
