// Decoded adjacency lists of recent reads of second-format routing graphs, kept per thread
// so that the route search, which reads a node's list at every expansion and in each
// direction, decodes the node's entries, completes them from the far nodes and joins them
// with their link records once. An entry is found again only when every input the decoder
// reads is the same: the graph file and the host port's open-and-close count, the node
// record and its block, the graph header's fields as the file state holds them, the filter,
// and the configuration's vehicle and rush-hour choices where the list reads them (a
// configuration that reads no vehicle modifiers and no rush-hour classes keys as none).
#pragma once

#include <cstdint>

#include "MDB_NodeAdjacency.h"

struct MDB_rte_cfg_type;
struct MDB_rte_adj_filter_type;
struct MDB_rte_nod_wa_type;

// What one list read depends on beyond the graph's bytes.
struct mdb_adj_list_key_type {
  void const* file = nullptr;
  void const* file2 = nullptr;
  uint32_t generation = 0;
  uint32_t node_id = 0;
  uint32_t blk_id = 0;
  int32_t lat = 0, lon = 0;
  int32_t blk_lat = 0, blk_lon = 0;
  uint8_t node_flags = 0, hdr_len = 0;
  uint8_t min_level = 0, all_levels = 0;
  // Bit 0 want_node, 1 want_link, 2 want_dir, 3 want_mark, 4 a configuration given.
  uint8_t given = 0;
  uint8_t want_dir = 0, want_mark = 0;
  uint8_t vehicle_kind = 0, vehicle_subkind = 0, rush_hour_mode = 0;
  uint32_t want_node = 0, want_link = 0;
  // The graph header's fields that the decoder reads, as the graph file state holds them.
  uint32_t nod_flags = 0, f2_node_ofst = 0, f2_node_len = 0;
  uint16_t f2_link_type_size = 0;
  uint8_t node_shift = 0, blk_shift = 0;
  bool operator==(mdb_adj_list_key_type const&) const = default;
};

// The key of a read of the node's list (block and node as read) through the graph file
// state nod with the filter and configuration (both optional).
mdb_adj_list_key_type mdb_adj_list_key(MDB_nod_wa_type const* nod, MDB_rte_node_info_type const* node,
                                       MDB_rte_node_block_type const* blk, MDB_rte_adj_filter_type const* filter,
                                       MDB_rte_cfg_type const* cfg);
// A list kept under the key whose records fit in max: copied to out with its count and the
// offset after the list; false when none is kept.
bool mdb_adj_list_cache_find(mdb_adj_list_key_type const& key, MDB_adj_node_info_type* out, uint8_t max,
                             uint8_t* cnt, uint32_t* end_ofst);
// Keeps a list read without error (longer lists than a slot holds are not kept).
void mdb_adj_list_cache_keep(mdb_adj_list_key_type const& key, MDB_adj_node_info_type const* recs, uint8_t cnt,
                             uint32_t end_ofst);
// A read of a second-format node's list under a far-node or link filter over all levels
// (all_levels set, min_level 0; no direction or mark filter) taken from the node's whole
// list over all levels, as the level filter alone reads it (the thread's decoded lists of the
// node's block or of the node): the records whose far node and link are the wanted ones, in
// order. The decoder computes every record before it filters, and under these filters keeps
// a record or not by its own far node and link alone, never replacing one: so the kept
// records are those of the whole list, the walk and the list end the same. A stub (no far
// node, no link) cannot be kept under a far node or link that is not all ones, and so no
// kept record is one that a later entry completes. More wanted records than max give
// MDB_NO_ROOM with the first max, as the decoder stops there. True with *status, the records,
// their count and the list end (on MDB_OK) written as the decoder writes them; false with
// nothing written when the filter is of another form, the wanted node or link is all ones,
// or the whole list cannot be read (an error, more than 30 records), so that the caller reads
// the list as before. cfg is read as the decoder reads it: only for vehicle modifiers and
// rush-hour classes, so a configuration asking for neither reads the whole list as none.
bool mdb_adj_list_from_whole(MDB_rte_nod_wa_type* nod_wa, MDB_rte_cfg_type const* cfg,
                             MDB_rte_node_info_type const* node, MDB_rte_node_block_type* blk,
                             MDB_rte_adj_filter_type const& filter, MDB_adj_node_info_type* out, uint8_t max,
                             uint8_t* cnt, uint32_t* end_ofst, unsigned* status);
// Whether filtered reads are taken from whole lists (on by default; off reads them as before,
// for tests comparing both ways): returns the previous setting; and how many were so far on
// this thread.
bool mdb_set_adj_list_from_whole(bool on);
uint64_t mdb_adj_list_from_whole_reads();
// Whether a configuration that reads no vehicle modifiers and no rush-hour classes keys as
// none (on by default; off keys every configuration by its choices, for tests comparing both
// ways): returns the previous setting.
bool mdb_set_adj_list_cfg_shared(bool on);
// The lists this thread found in the cache or in its decoded lists by block so far.
uint64_t mdb_adj_list_cache_hits();
