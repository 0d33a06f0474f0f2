// The calculation work area of a route search, as far as the search lists and their memory use
// it: the entry heap with its free closed slots, the two directions, the results that gate
// pruning, the statistics and the trace hook. The route finder lays it out at the head of the
// caller's buffer and fills the rest of it.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "RTE_SearchLists.h"
#include "RTE_util.h"

// The search's counters that the lists and their memory keep.
struct MDB_rte_stats_type {
  uint32_t peak_open;      // largest sum of both directions' open entries
  uint32_t clist_lookups;  // closed-list look-ups by node or segment
  uint32_t defrag_calls;
  uint8_t pruned_hard;  // an aggressive frontier pruning freed something
};

// Trace events of the lists: 6 an open entry inserted or kept, 7 before 6 when a duplicate is
// kept, 9 a closed entry, 10 / 11 before 9 when it loses to / replaces a closed entry.
struct RTE_trace_type {
  uint8_t on;
  uint8_t on2;
  uint8_t on_adj;
  int (*fn)(int event, void const* data, uint32_t len);
};

struct RTE_wa_type {
  mdb_blk_heap_wa_type heap;  // 144-byte blocks
  uint32_t reserve;
  RTE_free_entry_avl free_slots;  // blocks with a free closed slot; its heap is &heap
  uint16_t olist_entry_size;      // sizeof(RTE_olist_entry_tag)
  uint16_t clist_entry_size;      // sizeof(RTE_clist_entry_tag)
  uint8_t clist_per_blk;          // closed slots a block
  RTE_closed_list_trp* tmp_clists;  // scratch lists of frontier pruning, as many as a direction has
  RTE_srch_wa_type fwd;
  RTE_srch_wa_type rev;
  uint32_t sol_cnt;
  uint8_t prune_dir;  // direction whose frontier is pruned first: 0 forward, 1 reverse
  MDB_rte_stats_type* stats;  // optional
  RTE_trace_type trace;
  uint8_t validate_lists;  // the configuration's switch: check the closed lists after each change
};

// The other direction of one.
inline RTE_srch_wa_type* rte_other_srch(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  return srch == &wa->fwd ? &wa->rev : &wa->fwd;
}
