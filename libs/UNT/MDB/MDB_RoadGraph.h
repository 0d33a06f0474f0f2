// A tile's routing graph (".NOD"): the header fields the graph readers use, the block
// location table, node block headers in the two on-disk formats with their caches, node
// records, external node ids, and the per-block tables of preferred masks, vehicle
// modifiers and activity markers. Node ids are byte offsets into the node data shifted
// right by node_shift; block ids likewise by blk_shift (a block's header follows its nodes).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The per-calculation cache of block headers and link records; its arrays belong to the
// caller and are zeroed before use (an entry whose map_id is 0 ends the used part).
struct MDB_rte_adj_link_cache_type {
  MDB_rte_node_block_type* blk_cache = nullptr;
  MDB_rte_link_info_frmt2_type* lnk_cache = nullptr;
  void* aux_cache = nullptr;
  uint32_t blk_hits = 0, blk_misses = 0, lnk_hits = 0, lnk_misses = 0;
  uint16_t lnk_cache_cap = 0, blk_cache_cap = 0, aux_cache_cap = 0;
};

// Names the header's fields in the graph file state and resets its caches; the opener calls
// it after reading the header and extended header.
void mdb_nod_take_graph_fields(MDB_nod_wa_type* nod);
// Empties the block-location, block-header and link-type caches.
void mdb_nod_reset_caches(MDB_nod_wa_type* nod);
// A graph is of the second format when its second node data length is non-zero.
inline bool mdb_nod_is_frmt2(MDB_nod_wa_type const* nod) { return nod->f2_node_len != 0; }

// Block location table (second format).
unsigned mdb_get_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_blk_lctn_type* lctn, uint32_t ndx);
unsigned mdb_find_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, uint32_t offset, MDB_rte_blk_lctn_type* lctn);
uint32_t mdb_get_offset_blk_id_frmt2(MDB_nod_wa_type* nod, uint32_t offset);
uint32_t MDB_rte_get_node_blk_id(MDB_rte_nod_wa_type* wa, uint32_t node_id, uint8_t blk_delta);

// Block headers: 0, 1 (outside the node data, or not of the format), or a read error.
unsigned mdb_get_node_block_header_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* blk);
unsigned mdb_get_node_block_header_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* blk);
unsigned mdb_get_node_block_header_cached_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* blk);
unsigned mdb_get_blk_from_ndx_frmt2(MDB_nod_wa_type* nod, uint32_t ndx, MDB_rte_node_block_type* blk);
unsigned MDB_rte_get_node_block_header(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type* blk,
                                       MDB_rte_adj_link_cache_type* cache);

// Node records.
unsigned mdb_rte_get_node_info_frmt1(MDB_rte_nod_wa_type* wa, MDB_rte_adj_link_cache_type* cache,
                                     MDB_rte_node_block_type* blk, MDB_rte_node_info_type* node);
unsigned mdb_rte_get_node_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                     MDB_rte_node_info_type* node, uint8_t rnd_bits);
// Rounds both coordinates to n bits (1 <= n <= max_bits; otherwise unchanged).
scposn_type mdb_rte_round_posn(scposn_type posn, uint8_t n, uint8_t max_bits);

// External node ids (24 bits).
unsigned MDB_rte_get_external_node_id(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type* blk, uint32_t ndx,
                                      uint32_t* id, MDB_rte_adj_link_cache_type* cache);
unsigned mdb_get_extern_node_id_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t ndx,
                                      uint32_t* id);

// Per-block tables (entry numbers from 1).
uint32_t mdb_get_node_block_prfrd_mask_from_ndx_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                                      uint32_t number);
unsigned mdb_get_node_block_veh_mod_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t number,
                                          uint8_t kind, uint32_t* value);
unsigned mdb_get_node_block_act_marker_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                             uint32_t number, uint8_t kind, uint32_t* value);
unsigned mdb_rte_get_blk_block_restr_offset_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                                  uint32_t* offset);

// File offsets of a second-format block's parts, computed from the header's stored sizes
// (inline: every record read of the graph readers places itself by them).
inline uint64_t mdb_nod_blk_base_frmt2(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  return uint64_t{nod->f2_node_ofst} + (uint64_t{blk->blk_id} << nod->blk_shift);
}
inline uint64_t mdb_nod_blk_link_table_frmt2(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  return mdb_nod_blk_base_frmt2(nod, blk) + 19 + ((blk->hdr_flags & 0x800) ? 1 : 0);
}
inline uint64_t mdb_nod_blk_ext_ids_frmt2(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  // The link table's bytes as a 32-bit count, as the header reader skips them.
  return mdb_nod_blk_link_table_frmt2(nod, blk) +
         static_cast<uint32_t>((uint64_t{blk->link_cnt} * blk->link_bits + 7) / 8);
}
inline uint64_t mdb_nod_blk_link_types_frmt2(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  return mdb_nod_blk_ext_ids_frmt2(nod, blk) + 3u * blk->ext_node_cnt;
}
inline uint64_t mdb_nod_blk_access_masks_frmt2(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  return mdb_nod_blk_link_types_frmt2(nod, blk) + uint64_t{blk->link_type_cnt} * nod->f2_link_type_size;
}
// Start of the block's restriction section (link-level records), either format.
uint64_t mdb_nod_blk_restr_sect(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk);

// Bit reading shared by the graph readers: n from 0 (value 0) to 64 bits, of which the low
// 32 are kept; the bit position of the next unread bit; and re-seating the reader at that
// position after another read moved its file.
struct mdb_fbitbuf_tag_type;
unsigned mdb_nod_fetch_bits(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n);
uint64_t mdb_nod_bit_pos(mdb_fbitbuf_tag_type const* fb);
unsigned mdb_nod_reseat(mdb_fbitbuf_tag_type* fb);
// The number of significant bits of a value (0 for 0).
inline uint32_t mdb_nod_sig_bits(uint32_t v) { return v == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(v)); }

// Byte-order hooks of the two packed headers; nothing to convert on this host.
void ltoh_mdb_pckd_node_block_frm2_t(void* data, void* ctx);
void ltoh_pckd_node_block_type(void* data, void* ctx);
