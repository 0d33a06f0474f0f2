// The collation of map names through an opened sort table (MDB_SortFile.h): comparison by
// levels (primary weights first, then accents, case and further levels, some compared from
// the end), expansions (one unit, several elements), contractions (several bytes, one
// unit), single-byte, double-byte and UTF-8 text walked unit by unit, and computed weights
// for CJK ideographs. Without a sort table every function does the plain byte operation.
// Nothing here allocates except the weight strings; a work area serves one thread at a time.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// A decoded character index record.
struct mdb_srt_ndx_tbl_entry_type {
  uint8_t flags = 0;     // bit 2 starts contractions, bit 3 may be a contraction's second
                         // unit, bits 4-6 elements - 1, bit 7 a lead byte with its own table
  int32_t cnt_pos = 0;   // the unit's first contraction record, 0 for none
  uint32_t wgt_pos = 0;  // its weight record
};

// A decoded contraction record.
struct cnt_info_type {
  uint8_t flags = 0;  // bits 0-2 elements - 1, bits 3-5 key length - 2
  uint8_t key[9] = {};
  uint32_t wgt_pos = 0;  // the first of its weight records
  uint16_t rec_len = 0;
};

// One side of a comparison: where it stands (an offset from its start, -1 before it), its
// pending weights and whether it has reached its end.
struct mdb_srt_side_type {
  int32_t pos = 0;
  uint8_t next = 0;
  uint8_t count = 0;
  uint16_t weights[8] = {};
  bool ended = false;
};

// The comparison state, cleared before each comparison and level.
struct mdb_srt_strcmp_ws_type {
  MDB_srt_wa_tag_type const* table = nullptr;  // the work area, or a lead-byte table while one
                                               // unit is weighed
  char const* start[2] = {nullptr, nullptr};
  uint8_t level = 0;
  mdb_srt_side_type side[2];
  MDB_srt_wa_tag_type lead;  // the lead-byte table in use
};

// A weight string: the weights of one level and the unit position of each.
struct MDB_chr_weights_str_type {
  void* buffer = nullptr;  // owned; 3 bytes per weight of capacity
  uint32_t capacity = 0;
  uint32_t count = 0;
  uint8_t backward = 0;
  uint16_t* weights = nullptr;  // at the start of the buffer
  uint8_t* positions = nullptr;  // after the capacity's weights
};

// -1 when s1 sorts before s2, 0 when equal, 1 after; n bounds the weights compared per
// level (the largest u32 for whole strings); highest 0 compares primary weights only, 255
// every level and then the bytes.
int mdb_chr_strncmp_lvls(MDB_srt_wa_tag_type* area, char const* s1, char const* s2, uint32_t n, uint8_t highest);
// Where the pattern starts in text by primary weights, or none; position (in units) and
// length (in text units) are set to 0 first.
char const* mdb_chr_strstr(MDB_srt_wa_tag_type* area, char const* text, char const* pattern, uint32_t* position,
                           uint32_t* length);
// Collation units of s; elements (when asked) receives its collation elements.
uint32_t mdb_chr_strlen(MDB_srt_wa_tag_type* area, char const* s, uint32_t* elements);
uint32_t MDB_chr_coll_elem_cnt(MDB_srt_wa_tag_type* area, char const* s);
// The position after the first n units of s, or its terminator.
char const* mdb_skip_chars(MDB_srt_wa_tag_type* area, char const* s, uint32_t n);
uint32_t mdb_chr_strbytes(MDB_srt_wa_tag_type* area, char const* s, uint32_t n);
// The start of the unit before position in the string that begins at start.
char const* mdb_move_prev_char(MDB_srt_wa_tag_type* area, char const* position, char const* start);
// The first byte in byte order whose primary weight is that of the byte (its base letter).
uint8_t MDB_chr_get_base_char(MDB_srt_wa_tag_type* area, uint8_t byte);
// The base form of s into out, at most capacity bytes with the terminator.
void MDB_chr_get_base_str(MDB_srt_wa_tag_type* area, char const* s, char* out, uint32_t capacity);

// 0, 1 for missing weights, 2 out of memory.
unsigned MDB_chr_weights_init(MDB_chr_weights_str_type* weights, uint32_t n);
void MDB_chr_weights_destroy(MDB_chr_weights_str_type* weights);
// The weights of s at the level, growing the string as needed.
unsigned MDB_chr_weights_fetch(MDB_srt_wa_tag_type* area, char const* s, uint8_t level, MDB_chr_weights_str_type* weights);

// Building blocks: the UTF-8 sequence at s (status 1 for the terminator or an invalid
// sequence, code 0), the character index record of a byte value (index = byte - 1), the
// extended record of a code point above 254 (ideograph set, nothing read, for the CJK
// ranges), and the state's level weight of a weight record (0 when unreadable).
unsigned mdb_chr_get_unicode_val(MDB_srt_wa_tag_type const* area, char const* s, uint32_t* code, uint8_t* length);
unsigned mdb_chr_get_ndx_info(MDB_srt_wa_tag_type const* area, mdb_srt_ndx_tbl_entry_type* entry, uint8_t index);
unsigned mdb_chr_get_ext_ndx_info(MDB_srt_wa_tag_type const* area, mdb_srt_ndx_tbl_entry_type* entry, uint32_t code,
                                  uint8_t* ideograph);
uint16_t mdb_chr_get_lvl_weight(mdb_srt_strcmp_ws_type const* state, uint32_t position);
