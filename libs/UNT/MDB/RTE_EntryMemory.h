// Memory of the route search's entries: one open entry a heap block, closed entries in slots of
// shared blocks, and what the search gives up when the heap runs dry (compacting half-used
// blocks, dead ends, then closed entries that no open entry needs).
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_clist_entry_tag;
struct RTE_olist_entry_tag;
struct RTE_closed_list_trp;

// A zeroed closed slot, or null when the heap has no block.
RTE_clist_entry_tag* rte_alloc_closed_entry(RTE_wa_type* wa);
// Returns a closed slot; its block goes back to the heap with its last live slot. Checks the
// lists afterwards when the work area asks for it.
void rte_free_closed_entry(RTE_wa_type* wa, RTE_clist_entry_tag* entry);
// The search's finish frees nearly every closed entry, block by block in no order of blocks:
// between these two calls the blocks with one free slot are kept in a bit table by block
// instead of the free-slot tree (each free a bit test where the tree took a walk of its
// depth), and the tree is made again from the table at the end, holding the same blocks with
// the same records; every free takes the same decision and hands blocks back to the heap in
// the same order as through the tree. Per thread; when the table cannot be had, or the blocks
// hold other than two slots, the tree serves as before. The other users of the tree end it
// first.
void rte_free_slots_batch_begin(RTE_wa_type* wa);
void rte_free_slots_batch_end(RTE_wa_type* wa);
// For tests: the table on or off for this thread's later finishes (on by default); and a check
// that keeps the tree beside the table, counting the frees where the two decide differently
// and the blocks where the sets differ at the end.
void rte_free_slots_batch_enable(bool on);
void rte_free_slots_batch_check(bool on);
uint64_t rte_free_slots_batch_frees();
uint64_t rte_free_slots_batch_mismatches();
// As rte_alloc_closed_entry, reclaiming memory first when needed.
RTE_clist_entry_tag* rte_alloc_closed_entry_aggressively(RTE_wa_type* wa);
// A zeroed open entry counted in the direction's open entries, reclaiming memory when needed;
// null when nothing could be reclaimed.
RTE_olist_entry_tag* rte_alloc_olist_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch);
// The same from a free heap block only, reclaiming nothing (no closed entry is moved or
// freed); null when the heap has no free block.
RTE_olist_entry_tag* rte_alloc_olist_entry_no_reclaim(RTE_wa_type* wa, RTE_srch_wa_type* srch);
// Gives an open entry's block back and uncounts it.
void rte_free_olist_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry);

// Empties the highest half-used block into free slots of lower blocks: 0 done, 2 nothing to do
// or no room.
unsigned rte_clist_defrag_block(RTE_wa_type* wa);
// Moves the live slots of block `from` into the unused block `to` and frees the slots of `to`
// that stay empty; `from` is the caller's afterwards.
void swap_blocks(RTE_wa_type* wa, void* from, void* to);

// Frees dead ends (closed, state 1, no children) found at the roots of the direction's closed
// lists: the first one, or, when thorough, all of them with the ancestors that become dead ends.
bool rte_clist_prune_deadends(RTE_wa_type* wa, RTE_srch_wa_type* srch, bool thorough);
void remove_deadend(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry, bool thorough);
// Frees the direction's closed entries that no open entry needs; true when any was freed.
bool rte_clist_prune_frontier(RTE_wa_type* wa, RTE_srch_wa_type* srch, bool aggressive);
void find_parent_and_remove_as_child_during_pruning(RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry,
                                                    RTE_closed_list_trp* lists, RTE_closed_list_trp* scratch);
// Moves every child of `from` to `to` and re-inserts `to` into `list`; what the insert returns.
RTE_clist_entry_tag* transfer_list_entry_children(RTE_clist_entry_tag* from, RTE_clist_entry_tag* to,
                                                  RTE_closed_list_trp* list);
// Frontier pruning of both directions, the one whose turn it is first (the turn passes on when
// that frees nothing); never once a solution exists. True when any was freed.
bool rte_prune_frontiers(RTE_wa_type* wa, bool aggressive);
