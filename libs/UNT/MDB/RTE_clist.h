// Closing the route search's entries: the cheapest open entry of a direction moves into its
// closed lists; when a segment is reached again more cheaply the closed entry is replaced and
// the saving is pushed down to everything reached through it (open entries rise in the open
// list, meetings of the two directions are evaluated again). Also the heading that arrives at
// an entry's parent, a temporary open entry made from a closed one, and a solution mark.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_list_entry_base_tag;
struct RTE_olist_entry_tag;
struct RTE_clist_entry_tag;

// Moves an open entry into the closed lists: 0; 2 when no closed slot could be had; or the
// answer of the per-entry progress.
unsigned rte_clist_close_root(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry);
// Puts `repl` (same key, lower cost, not in a list) in the place of the closed entry `old`.
void rte_replace_closed_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* old,
                              RTE_clist_entry_tag* repl);
// Lowers the cost of every descendant of `old` by cost_diff (aux_cnt by aux_diff); open ones
// move up in the open list, solution entries are evaluated again. `repl` is the entry that
// takes old's place.
void propagate_cost(RTE_wa_type* wa, bool fwd, RTE_list_entry_base_tag* old, RTE_list_entry_base_tag* repl,
                    uint32_t cost_diff, uint32_t aux_diff);
// Evaluates again a solution entry whose cost fell.
void propagate_solution_cost(RTE_wa_type* wa, bool fwd, RTE_list_entry_base_tag* entry, uint32_t cost_diff);
// Marks a closed entry as lying on a solution (state 3); what the re-insert returns.
RTE_clist_entry_tag* rte_clist_mark_solution(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry);
// A temporary open entry of the direction copying a closed one; null on failure.
RTE_olist_entry_tag* convert_clist_to_olist(RTE_wa_type* wa, bool fwd, RTE_list_entry_base_tag const* entry);
// The heading of the link that arrives at the entry's parent (skipping a map-jump parent); 0
// when unknown.
uint8_t get_in_bearing(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry);
