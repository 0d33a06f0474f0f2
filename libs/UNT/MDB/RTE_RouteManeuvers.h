// The manoeuvres of a route found by the route search: the route record's entries are handed
// to the manoeuvre builder in place, with the calculation's routing map cache as its source of
// graphs and the link readers as its source of link values, and the builder's totals and
// landmark records go back into the route record.
#pragma once

#include <cstdint>

struct MDB_rte_goal_type;
struct MDB_rte_type;
struct RTE_wa_type;

// Builds the manoeuvres of rte (found by the calculation wa from start to dest) in place,
// within the memory ending at mem_end. jump_node: the node at which a map jump of kind 4 is
// forced (all ones: none). 0; 1 a map, node or link not found or the first entry's node not
// on start's link; 2 no room; readers' errors.
uint32_t RTE_get_route_maneuvers(RTE_wa_type* wa, MDB_rte_type* rte, MDB_rte_goal_type const* start,
                                 MDB_rte_goal_type const* dest, uint32_t jump_node, void* mem_end);
