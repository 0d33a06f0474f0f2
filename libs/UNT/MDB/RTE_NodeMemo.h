// What a node's expansion reads that does not depend on the link the node is reached by, kept
// for the search loop running on this thread. A search state is an arrival over a link, so a
// node is expanded once for every link it is reached by; the first expansion keeps the node
// record with its block header, the adjacency list at the routing level used (as read, and the
// speed categories and zone marks the node's block and graph restrictions give each way out
// when the node has no restriction records of its own, whose matches follow the path) and
// the far nodes' positions as the estimate asks for them. Later arrivals take them from here.
//
// The memory covers one search loop (emptied when the loop starts, dropped on every way out of
// it) and an entry serves only the map work area, graph file, map, position resolution, node
// and level it was made for; everything else the readers take comes from the loop's
// configuration, which no expansion changes. Per thread, like the graph readers' caches
// (the caller's buffer stays the entry heap's alone); when it is full, expansions read as
// without it.
#pragma once

#include <cstdint>

#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraphTypes.h"

struct RTE_wa_type;
struct MDB_rte_nod_wa_type;

// One node's kept expansion. The arrays hold cnt values each.
struct RTE_node_memo_type {
  MDB_rte_node_info_type node;
  MDB_rte_node_block_type blk;
  uint32_t list_end = 0;     // the adjacency reader's end offset (the node's restriction list)
  unsigned list_status = 0;  // the adjacency reader's answer: 0, the code of no room or of none
  uint8_t cnt = 0;
  uint8_t fixed = 0;         // 1: flags, attr_lo and zone hold the restricted values
  uint32_t far_known = 0;    // bit i: far[i] is the far node's position of adjacency i
  MDB_adj_node_info_type* adjs = nullptr;  // as read
  uint32_t* flags = nullptr;               // adj_flags after the node's restrictions
  uint8_t* attr_lo = nullptr;              // adj_attr_lo after the node's restrictions
  uint8_t* zone = nullptr;                 // zone marks after the node's restrictions
  scposn_type* far = nullptr;
};

// Arms the memory for the work area's search loop on this thread, empty.
void rte_node_memo_begin(RTE_wa_type const* wa);
// Disarms it when the work area's loop ends.
void rte_node_memo_end(RTE_wa_type const* wa);
// Whether the memory serves this work area's expansions now.
bool rte_node_memo_armed(RTE_wa_type const* wa);
// The kept expansion of the node (local id) of the map at the level, or null.
RTE_node_memo_type* rte_node_memo_find(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint32_t node_id,
                                       uint8_t lvl);
// Asks the processor for the first index slot a later look-up of each node (local ids) of the map
// reads (every level of a node shares its run). Reads and writes nothing the search sees.
void rte_node_memo_prefetch(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint32_t const* node_ids,
                            unsigned cnt);
// Asks for the node's first kept record (of any level) when its slot is in the index: the slots
// are read (they should have been asked for earlier), the record is not. Nothing is counted.
// True where a record was found (the node's expansion will likely come from it).
bool rte_node_memo_prefetch_record(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint32_t node_id);
// Keeps a copy of an expansion's reads (far positions unknown) and answers the kept one; null
// when the memory is not armed for the work area or is full.
RTE_node_memo_type* rte_node_memo_store(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint8_t lvl,
                                        RTE_node_memo_type const& reads);
// Expansions this thread has taken from the memory so far.
uint64_t rte_node_memo_hits();
// Tests: switched off, every expansion reads as without the memory (on by default).
void rte_node_memo_enable(bool on);
