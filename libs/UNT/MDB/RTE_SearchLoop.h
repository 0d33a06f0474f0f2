// The bidirectional route search: the forward front grows from the start, the reverse front
// from the destination, in turns. Each step takes the cheapest open entry of the current
// front, evaluates a meeting when the other front has closed its node, and otherwise expands
// it. The loop reports progress, honours cancellation, stops once enough solutions are found
// and finally strips both fronts down to their halves of the best solution.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;

// Runs the search prepared in the work area (both fronts seeded). 0 the search ended normally
// (the best solution, if any, in wa->best, each front's closed lists holding only its half of
// it); 1 a progress callback asked to stop; 2 list memory ran out before any solution; 3 no
// route; other codes of expansion or evaluation.
unsigned RTE_calc_route(RTE_wa_type* wa);

// Moves the front's deferred map-jump entries into its open list: 0, or the code of a
// per-entry progress update.
unsigned rte_add_bmap_jumps_to_open_list(RTE_wa_type* wa, RTE_srch_wa_type* srch);
// Empties the front's open list and its deferred jump entries.
void release_olist_entries(RTE_wa_type* wa, RTE_srch_wa_type* srch);
// Reduces the front's closed lists to its half of the best solution.
void release_clist_entries(RTE_wa_type* wa, RTE_srch_wa_type* srch);
