// The found route's path: after the search, each front holds its half of the best solution as
// a parent chain of closed entries from the meeting back to its origin. The chains are walked
// into node links (freeing each closed entry as its node link is made, so the path fits even
// in a nearly full heap), the partial first and last links are measured from the end
// positions, and the node links become the route record.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_clist_entry_tag;
struct MDB_rte_type;
struct _mdb_rte_node_link_t;

// The closed entry of the meeting as seen from a direction (dir 0 forward, 1 reverse) into
// *seg (null when not found) and, when asked, the entry just below the root of its parent
// chain into *ancestor.
void get_frontier_entries(RTE_wa_type* wa, uint8_t dir, RTE_clist_entry_tag** ancestor, RTE_clist_entry_tag** seg);

// The mask of the node within its map, and the map slot, of a global node id (by the
// configuration's node_index_bits).
uint32_t rte_local_node_mask(RTE_wa_type const* wa);
int16_t rte_node_slot(RTE_wa_type const* wa, uint32_t node_id);

// Frees a closed entry without children: it leaves its parent's child list and its closed
// list, and its slot is freed. The number of heap blocks given back (0 or 1).
unsigned free_clist_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag** entry);

// Walks the best solution into the route header `rte` (its entry array follows it) and a chain
// of node links starting at *first. 0; 1 a meeting entry is missing, a chain does not end at
// the expected end node or an end piece's node is no end node; 2 no heap block for a node link
// or a chain longer than the blocks available; or a read error.
unsigned rte_extract_solution_path(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t** first);

// The length in metres and the time and fuel of the partial link of a route end from its
// node (at_a: node_a, else node_b) to the end's position, with the goal flags' speed fields
// of `side_a` (bits 12-18) or of side B (bits 19-25).
struct RTE_end_piece_type {
  uint32_t dist;
  uint32_t time;
  uint32_t fuel;
  uint8_t cat;
};
RTE_end_piece_type rte_end_piece(RTE_wa_type const* wa, uint32_t semicircles, uint32_t goal_flags, bool side_a);
