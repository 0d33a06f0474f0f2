// Labels: a 32-bit label reference names a string in the LBL label section (reference
// shifted by the label offset shift) or, with bit 31, in the RGN sub-file. The text is
// stored in one of six encodings (6-bit alphabet, 7-bit, zero-terminated bytes, the same
// aware of double-byte code pages, Huffman-coded bytes with an optional word dictionary,
// the same aware of double-byte code pages) and carries shield codes, short-form markers,
// a name separator and extra-data escapes, which an option word turns into the text a
// caller wants.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// Option flags of the label readers.
enum : uint32_t {
  MDB_LBL_BOTH_PARTS = 0x1,
  MDB_LBL_SHORT = 0x2,
  MDB_LBL_SHIELD_TEXT = 0x4,
  MDB_LBL_GENERIC = 0x8,
  MDB_LBL_SECOND_OR_WHOLE = 0x10,
  MDB_LBL_LOCAL_NAME = 0x20,
  MDB_LBL_GENERIC_TRAIL = 0x40,
  MDB_LBL_SECOND_ONLY = 0x80,
  MDB_LBL_ELEVATION = 0x100,
  MDB_LBL_EMBEDDED_ELEVATIONS = 0x200,
  MDB_LBL_NO_ABBREVIATION = 0x400,
  MDB_LBL_TITLE_CASE = 0x800,
  MDB_LBL_DEPTH = 0x1000,
  MDB_LBL_EMBEDDED_DEPTHS = 0x2000,
  MDB_LBL_DIRECTION = 0x8000,
  MDB_LBL_ALIAS = 0x10000,
  MDB_LBL_SHIELD_MARKER = 0x20000,
  MDB_LBL_AFTER_SHORT = 0x40000,
  MDB_LBL_SHIELD_3 = 0x80000,
  MDB_LBL_BASE_CHARS = 0x100000,
  MDB_LBL_PHONETIC = 0x200000,
  MDB_LBL_MAP_CODE_PAGE = 0x800000
};

struct MDB_lbl_extra_data_type {
  uint8_t tag = 0;
  uint8_t length = 0;
  uint8_t source = 0;  // 1 the LBL sub-file, 2 the RGN sub-file
  uint32_t offset = 0;
};

// The first two extra-data blocks of a label.
struct MDB_lbl_extra_data_list_type {
  MDB_lbl_extra_data_type items[2];
  uint8_t count = 0;
};

// The decoder states, resumable across buffer ends.
struct mdb_lbl_6b_ws_type {
  uint8_t const* data = nullptr;
  uint32_t avail = 0;
  uint8_t* out = nullptr;
  uint32_t room = 0;
  uint32_t codes = 0;
  uint32_t carry = 0;
  uint8_t carry_bits = 0;
  uint8_t row = 0;
};

// One label's text in the map's code page (after the options) into buffer: 0, 1 a read
// failure or bad table, 2 an overflow of text or escapes, 3 an unknown or out-of-range
// reference. end (when given) receives the sub-file offset past the label and its extra
// data; extra (when given) its first two extra-data blocks.
unsigned mdb_get_lbl_offset(MDB_work_area_tag_type* area, uint32_t reference, char* buffer, uint32_t size,
                            uint32_t flags, uint32_t* end, MDB_lbl_extra_data_list_type* extra);
// The label of an object (kind 0 area, 1 an exit list state, 2 line, 3 a nearest-line
// result, 4 point, 5 a bare reference, 6 a postal-code index, 7 a road-network reference;
// roads that store no label take their link's) into buffer, converted to wide text unless
// MDB_LBL_MAP_CODE_PAGE.
unsigned MDB_get_lbl_id_ex(MDB_work_area_tag_type* area, void* object, uint8_t kind, void* buffer, uint32_t size,
                           uint32_t flags, MDB_lbl_extra_data_list_type* extra);
// The option-driven post-processing of a decoded label.
void mdb_lbl_apply_options(MDB_srt_wa_tag_type* sort, char* text, uint32_t size, uint32_t flags);
// 6-bit decoding of the state's bytes: true when the label ended.
bool mdb_unpack_6bit_lbl(mdb_lbl_6b_ws_type* ws);
// The row-0 byte of a 6-bit code: false, or true for a code above 63.
bool mdb_lbl_get_6bit_prim(uint8_t code, uint8_t* byte);

// A stored offset scaled by a multiplier from the file (a shift): beyond every file (the
// largest u64) when a non-zero offset is shifted past 32 bits, so that a crafted multiplier
// never shifts out of range.
uint64_t mdb_scaled_offset(uint32_t offset, uint8_t shift);

// Reference lookups; each sets its output to 0xFFFFFFFF first: 0, 3 out of range.
unsigned mdb_net2lnk_id(MDB_work_area_tag_type* area, uint32_t index, uint32_t* link);
unsigned mdb_pinfo2lbl_id(MDB_work_area_tag_type* area, uint32_t offset, uint32_t* reference);
unsigned mdb_pcode2lbl_id(MDB_work_area_tag_type* area, uint32_t index, uint32_t* reference);
