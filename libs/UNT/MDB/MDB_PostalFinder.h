// The postal-code finder section of a tile's LBL sub-file: bit-packed records, each a group
// of postal codes that share a leading part (the name of a postal-code record) and differ in
// a few trailing characters, with a position for each code and optional extended data.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The extended data of one finder entry.
struct MDB_pcode_fndr_ext_info_type {
  uint32_t item_cnt = 0;      // its items, 0 none
  uint32_t ofs = 0;           // byte offset of the record's extended block from the record's start
  uint32_t value_a = 0xFFFFFFFF;  // 22 bits, 0xFFFFFFFF absent
  uint32_t value_b = 0xFFFFFFFF;
  int32_t lat = 0, lon = 0;   // the entry's position plus the block's offsets (semicircles)
};

// Entry `entry` (from 0) of the finder record at `record` (a byte offset into the section):
// its position, the postal-code number (0-based) whose name the record's codes share, the
// record's flag bit, its text (the shared name and the entry's trailing characters, cut to
// size - 1 characters; wide text unless options hold MDB_LBL_MAP_CODE_PAGE) and its
// extended data. position, text and ext may be null. 0; 1 for an entry count above 256, an
// entry beyond the record, a tile without postal codes, flags bits 6-7 set or a stream that
// ends inside a position delta; or a Huffman, read or label status.
unsigned MDB_get_pcode_fndr_info(MDB_work_area_tag_type* area, uint32_t record, uint16_t entry, scposn_type* position,
                                 uint32_t* pcode, uint8_t* flag, void* text, uint32_t size, uint32_t options,
                                 MDB_pcode_fndr_ext_info_type* ext);
