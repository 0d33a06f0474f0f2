// Turning a found path into the route result: the node links of the path get their road
// attributes from the routing graph and consecutive node links of one road piece are merged
// (compact_route), the tolls met along the path are collected (get_route_money_costs), and the
// node links are moved into the route's entry array inside the calculation buffer, the rest of
// the buffer going back to the block heap for the manoeuvre builder (reorg_rte_heap).
#pragma once

#include <cstdint>

#include "MDB_RouteRecord.h"

struct RTE_wa_type;

// Collects the tolls of the path's links into the work area's monetary cost work area (none
// attached, or a route without links: nothing). The first half adds the start node's end-link
// tolls, the second half the goal node's. Reader results 3 count as success; 2 marks the costs
// incomplete (status 0xFFFFFFFF) and counts as success. 0; 1 when a node's map is missing or
// its link cannot be found at either node; or a read error.
unsigned get_route_money_costs(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t* first_link,
                               uint8_t is_first_half);

// Gives each node link with a successor its road attributes from the adjacency along its link
// (direction, length, road class, speed class and unit, marks) after the speed restrictions at
// the route's date and time, and merges node links of one link with equal attributes (unless
// the configuration's guid_opt_f is set), freeing the merged ones to the block heap. A chain of
// one node link gets the unknown attributes. 0; 1 when a link's adjacency is missing; or a
// read error.
unsigned compact_route(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t* first_link, uint8_t is_rev_half);

// Moves the chain's node links into rte->links (entry i at links + 48 i), swapping 56-byte
// records that lie in the way, moves the map cache's records to the top of the block heap, and
// re-bases the heap between *mem_end (entry number reserve_links) and the lowest moved record.
// 0; 2 when the entries and the moved records do not fit below the heap's end.
unsigned reorg_rte_heap(RTE_wa_type* wa, _mdb_rte_node_link_t* first_link, MDB_rte_type* rte, uint32_t reserve_links,
                        uint8_t** mem_end);

// The map-transition records a route needs: consecutive node links whose maps differ, except
// where both maps have the same series and family.
uint16_t rte_count_map_transitions(RTE_wa_type const* wa, _mdb_rte_node_link_t const* first_link);
