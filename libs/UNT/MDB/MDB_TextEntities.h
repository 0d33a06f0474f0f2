// Free texts of the LBL sub-file: lists of text entities, walked chunk by chunk into a
// caller's buffer, and text lists with one variant per key. They lie in the text table of
// LBL header record 15 (offset, size, the shift of text offsets in byte 12 and the default
// Huffman table in the low 3 bits of byte 13); a text offset o names the LBL position
// table offset + (o << shift). Texts are plain or Huffman-coded, in the map's code page.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The walk's workspace: the caller sets tx_offset, tx_buf and tx_buf_size; the walk owns
// the rest.
struct MDB_txt_unpck_ws_type {
  uint32_t tx_offset = 0;
  char* tx_buf = nullptr;
  uint16_t tx_buf_size = 0;
  uint32_t tx_pos = 0;
  uint32_t tx_count = 0;
  uint32_t tx_size = 0;
  uint32_t tx_used_bits = 0;
  uint32_t tx_unpacked = 0;
  uint8_t tx_coding = 0;
  uint8_t tx_table = 0;
  uint8_t tx_more = 0;
  uint8_t tx_kind = 0;
  uint8_t tx_index = 0;
};

// The text table of the work area's LBL header.
struct mdb_txt_table_type {
  uint32_t txt_base = 0;
  uint32_t txt_size = 0;
  uint8_t txt_shift = 0;
  uint8_t txt_table = 0;
};
mdb_txt_table_type mdb_get_txt_table(MDB_work_area_tag_type const* area);

// Starts the list at tx_offset and delivers the first chunk of its first entity.
unsigned MDB_get_1st_txt_entity(MDB_work_area_tag_type* area, MDB_txt_unpck_ws_type* ws);
// 0 with a chunk in tx_buf (zero-terminated; tx_more set while the entity has text left),
// 3 when the list is exhausted (or after its 255th entity), 1 without work area or workspace
// or for an entity that does not fit the text table, 2 when memory runs out or the buffer
// holds only the terminator, a read or Huffman status otherwise. Without a buffer (or with
// a size of 0) each call steps over one entity.
unsigned MDB_get_nxt_txt_entity(MDB_work_area_tag_type* area, MDB_txt_unpck_ws_type* ws);

// The values of the text-list variant at LBL position whose key matches, else of the
// first variant: 0; 1 for a bad length or a variant count outside 1 to 7.
unsigned MDB_get_txtlist_sz(MDB_work_area_tag_type* area, uint32_t position, uint8_t key, uint32_t* value_a,
                            uint32_t* value_c, uint32_t* value_b);
// The text at a text offset into buffer, zero-terminated: with packed_size 0 the buffer
// size - 1 bytes as they stand, else packed_size Huffman-coded bytes decoded with table 0.
unsigned MDB_get_txtlist_text(MDB_work_area_tag_type* area, uint32_t offset, char* buffer, uint32_t buffer_size,
                              uint32_t packed_size);
