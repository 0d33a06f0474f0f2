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
// Whether a configuration that reads no vehicle modifiers and no rush-hour classes keys as
// none (on by default; off keys every configuration by its choices, for tests comparing both
// ways): returns the previous setting.
bool mdb_set_adj_list_cfg_shared(bool on);
// The lists this thread found in the cache or in its decoded lists by block so far.
uint64_t mdb_adj_list_cache_hits();
