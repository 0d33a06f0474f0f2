// Checks of the route search's closed lists: keys, hashing, parent and child links, child
// counts, tree order and heap order. A debugging aid the search runs when configured to.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_clist_entry_tag;

// True when every closed list of both directions holds (alt: their reference-route lists).
bool rte_validate_clists(RTE_wa_type* wa, bool alt);
bool rte_validate_clist_for_srch_wa(RTE_wa_type* wa, RTE_srch_wa_type* srch, bool alt);
// Checks the entry and the tree below it as part of list `index`.
bool validate_clist_entry_and_children(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry,
                                       uint32_t index, bool alt);
