// Decoded adjacency lists of second-format routing graphs kept per thread by node block: a
// block's entry holds the lists of its nodes decoded so far in one array of the records the
// reader hands out, with each node's offset, count and list end. The route search reads a
// node's list at each of its arrivals at the node and its neighbours' lists soon after, so
// the reads of one block are served from one entry found once. An entry serves a read only
// when every input of the decoding is the same: the graph file and its second file, the
// host port's open-and-close count, the map id, the graph header's fields as the file state
// holds them, the whole block header, the node record, the level filter and the
// configuration's vehicle and rush-hour choices. The combined read of a node, its block
// header and its list keeps what it read apart from them, laid out by node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MDB_NodeAdjacency.h"

struct MDB_rte_cfg_type;

// Serves a read of the node's list without far-node, link, direction or mark filters and
// without a link cache (min_level and all_levels as the filter gives them; cfg optional):
// true with the reader's status, the records, their count and the list end written as the
// decoder writes them; false when the list is not served from the cache (an error, or more
// records than max), in which case nothing was written and the caller decodes the list.
bool mdb_adj_block_list(MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg, MDB_rte_node_info_type const* node,
                        MDB_rte_node_block_type const* blk, uint8_t min_level, uint8_t all_levels,
                        MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt, uint32_t* end_ofst);
// One read of a node with its block header and its list, checked once: the node whose id is
// in node (second format), read as RTE_get_node_info reads it without a calculation (the
// work area's rounding; node_id and blk_delta kept), its block header as
// MDB_rte_get_node_block_header gives it without a link cache (blk_ndx kept), and its list as
// mdb_adj_block_list gives it. True with all of it written; false with nothing written when
// it cannot be served (entries off, first format, a read error, more records than max), in
// which case the caller makes the separate reads. What a node's read gives is kept in its
// graph's layout by node (see MDB_AdjBlockCache.cpp), found again from the node id by
// arithmetic; a node not yet held there is read from the file here and kept. A reader that
// walks the nodes in the order they were kept finds each where the last read left off,
// without the look-up. A layout
// outlives opens and closes of files: it serves a graph whose files' bytes the host names
// the same (mdb_file_identity), at the same place, map id and graph fields.
// The read's filter, its node and where it writes, passed to it as one record: the read
// then takes each only where it needs it, and hands them on whole when it cannot serve the
// node at once (ten separate arguments put four on the stack and kept the rest in saved
// registers around the read's check).
struct MDB_adj_node_read_type {
  MDB_rte_cfg_type const* cfg;
  MDB_rte_node_block_type* blk;
  MDB_rte_node_info_type* node;
  MDB_adj_node_info_type* out;
  uint8_t* cnt;
  uint32_t* end_ofst;
  uint8_t min_level, all_levels, max;
};
bool mdb_adj_block_node_read(MDB_rte_nod_wa_type* wa, MDB_adj_node_read_type const* rd);
inline bool mdb_adj_block_node(MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg, uint8_t min_level,
                               uint8_t all_levels, MDB_rte_node_block_type* blk, MDB_rte_node_info_type* node,
                               MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt, uint32_t* end_ofst) {
  MDB_adj_node_read_type const rd{cfg, blk, node, out, cnt, end_ofst, min_level, all_levels, max};
  return mdb_adj_block_node_read(wa, &rd);
}
// Ask the processor ahead for what a later mdb_adj_block_node of wa's graph reads, where the
// layout last used is that graph's: for nodes the search will read soon the records at their
// buckets' heads (_prefetch_heads), and for the next one the record after the last served and
// its own record with the start of its list (found by walking its bucket a few steps). They
// read only the layout and change nothing any read sees.
void mdb_adj_block_node_prefetch_heads(MDB_rte_nod_wa_type const* wa, uint32_t const* node_ids, unsigned cnt);
void mdb_adj_block_node_prefetch(MDB_rte_nod_wa_type const* wa, uint32_t node_id);
// The node's position as the node read gives it (RTE_get_node_info without a calculation),
// where wa's graph's layout holds the node under any filter: true with *posn written; false
// with nothing written (no layout of the graph, or the node not in it). It reads only the
// layout: a position asked for after files opened or closed anywhere, which empties the
// tables keyed by the open-and-close count, is found here while the graph's files are
// the same.
bool mdb_adj_block_node_posn(MDB_rte_nod_wa_type const* wa, uint32_t node_id, scposn_type* posn);
// The positions mdb_adj_block_node_posn found on this thread so far.
uint64_t mdb_adj_block_node_posns();
// Turns the two prefetches above on or off (on at first); returns the previous setting.
bool mdb_adj_block_node_prefetch_enable(bool on);
// The records mdb_adj_block_node_prefetch found and asked for on this thread so far.
uint64_t mdb_adj_block_node_prefetches();
// Turns this thread's block entries on or off (off: every list through the per-node cache or
// the decoder as before, the path tests compare with); returns the previous setting.
bool mdb_adj_block_cache_use(bool on);
// Turns the packed form of this thread's kept lists on or off (off: every list kept whole, as
// lists that do not pack are; the tests read both forms); empties the entries and returns the
// previous setting.
bool mdb_adj_block_cache_pack(bool on);
// Empties this thread's block entries and node layouts.
void mdb_adj_block_cache_clear();
// Sets the bytes this thread's node layouts may hold together (the tests make it small, so
// that layouts give back their memory between reads); empties them and returns the
// previous bound.
std::size_t mdb_adj_block_cache_bound(std::size_t bytes);
// Sets the most nodes this thread's block entries hold together before they are emptied (at
// most the default; the tests make it small, so that the entries are emptied between reads,
// which leaves the node layouts as they are); empties the entries and layouts and returns
// the previous bound.
uint32_t mdb_adj_block_entries_bound(uint32_t nodes);
// The lists this thread found in its block entries and node layouts so far.
uint64_t mdb_adj_block_cache_hits();
// The reads of mdb_adj_block_node this thread served from its node layouts so far.
uint64_t mdb_adj_block_node_hits();
// The reads of mdb_adj_block_node this thread served or tried from a layout that looked the
// node up by its id (not found where the last read of that layout left off).
uint64_t mdb_adj_block_node_lookups();
// How often this thread started a node layout for a graph (or started one again) and found
// one again by its files' identities after their handles or the open-and-close count moved.
void mdb_adj_block_node_layouts(uint64_t* started, uint64_t* found_again);
