// Route calculation services: the base speeds of the eight speed categories (a link's speed
// is its category's base plus 5 per step of its limit index, in miles or kilometres per hour
// as the link says) and a whole speed turned into that speed pair; over one tile's routing
// graph, a node read and the node's highest routing level.
#pragma once

#include <cstdint>

#include "MDB_RoadGraph.h"

struct RTE_wa_type;

extern uint8_t const RTE_speed_base_mph[8];
extern uint8_t const RTE_speed_base_kph[8];

// Speed in whole km/h (is_mph 0) or mph to its category (0-7) and limit index: the
// category whose range holds the speed, the index the number of 5-unit steps above the
// category's base speed; category 7 above 155 km/h or 105 mph gets index 5.
void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim);

// Reads the node whose id is in node (and its block header). The calculation work area,
// when given, lends its node and link caches; this build has no calculation work area yet,
// so callers pass none (a work area given is refused by the engine assertion).
unsigned RTE_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           RTE_wa_type* wa);

// The node's highest routing level: first format, the node flags' low three bits; second
// format, the largest adjacency level or link level over up to 30 adjacencies (0 without
// any). 0, or the adjacency reader's error (level not written).
unsigned RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_block_type* block,
                                  MDB_rte_node_info_type* node, uint8_t* level);
