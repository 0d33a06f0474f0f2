// The start entries of the two search fronts: the forward front starts from the route's
// start, the reverse front from its destination, each at an end node of the origin's link
// with the cost of the partial link from the snapped position to that node, or on a given
// segment when the start continues an earlier route. Every start entry hangs below a
// synthetic closed parent, the origin anchor, so that every open entry has a parent.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_olist_entry_tag;
struct RTE_seg_id_type;

// The start entry of the direction at end node `node` (id within the origin's map) of the
// origin's link, and its anchor at the link's other end, which goes into the closed lists;
// the entry is allocated and counted but not yet in the open list. 0; 1 when the node is
// neither end of the origin's link; 2 without memory; or the error of a node or adjacency
// read.
unsigned RTE_init_goal_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, uint32_t node, RTE_olist_entry_tag** entry);

// A start entry on the segment (node, from-node, link; global ids) with its anchor at the
// from-node. 0, or 2 without memory.
unsigned RTE_init_clist_goal_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_seg_id_type const* seg,
                                   RTE_olist_entry_tag** entry);
