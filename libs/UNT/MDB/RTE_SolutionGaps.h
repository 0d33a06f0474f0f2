// Gap searches: a direction that dropped closed entries to save memory (drop_unexpanded) can
// leave holes in its half of the found path. Before the path is walked into route entries,
// each hole is closed by a small search between the pieces that remain (or between a piece
// and the route's end), and the path that search finds is joined into the saved one.
#pragma once

#include <cstdint>

#include "RTE_SearchLists.h"

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_clist_entry_tag;
struct RTE_closed_list_trp;
struct MDB_rte_goal_type;

// One hole of the path (64 bytes, taken from the block heap). The segments are written as the
// forward chain's entries see them (node, from-node, link); all ones where the hole is open
// towards the route's start (from_open) or goal end (to_open).
struct mdb_rte_gap_stack_entry_t {
  RTE_seg_id_type from_seg;
  RTE_seg_id_type to_seg;
  uint8_t dir;  // 1 opened from the forward side, 0 from the reverse side
  uint8_t from_open;
  uint8_t to_open;
  RTE_seg_id_type prev_seg;  // the segment before from_seg (history of the gap search)
  RTE_seg_id_type next_seg;  // the segment after to_seg
  mdb_rte_gap_stack_entry_t* next;
};

// Fills a gap record: from_seg from from_entry (its parent's node, its node, its link), else
// from prev_gap, else open; to_seg likewise from to_entry (its node, its parent's node, its
// link), prev_gap or open. dir as given, next null.
void init_path_stack_entry(mdb_rte_gap_stack_entry_t* gap, RTE_list_entry_base_tag const* from_entry,
                           RTE_list_entry_base_tag const* to_entry, mdb_rte_gap_stack_entry_t const* prev_gap,
                           uint8_t dir);

// A route end at the segment's node on the segment's link: 0 or the node or adjacency read's
// error.
int init_goal_from_seg(RTE_wa_type* wa, RTE_seg_id_type const* seg, MDB_rte_goal_type* goal);

// The direction's previous-adjacency history from the path held in `clists`, walking from the
// entry of `seg` up its parents (towards target_seg when given): 0 done, 1 not usable (the
// history is kept as far as it was filled), else a read error.
int init_prev_adjs(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_closed_list_trp* clists, RTE_seg_id_type const* seg,
                   RTE_seg_id_type const* target_seg, uint8_t dir);

// Seeds the forward direction on fwd_seg (or at the usable end nodes of its origin) and the
// reverse one on rev_seg (or likewise); the entries go into the open lists.
int setup_goal_entries(RTE_wa_type* wa, RTE_seg_id_type const* fwd_seg, RTE_seg_id_type const* rev_seg);

// Recounts the children of every closed entry of the direction, re-sorting its lists.
void fix_clist_child_counts(RTE_wa_type* wa, RTE_srch_wa_type* srch);

// The gap searches after a successful search (only when a solution exists and a direction
// dropped entries): 0 the path is whole; 1 a hole could not be closed or a progress event was
// refused; 2 no memory for a gap record or a gap search; or another error of the searches.
unsigned rte_close_solution_gaps(RTE_wa_type* wa);
