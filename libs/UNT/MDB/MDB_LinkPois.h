// Link point-of-interest groups: one extended-point record (type byte 10) whose class fields
// hold a group of points of interest along one road. The group record: a marker byte (bits
// 5-7 set; bit 1 a two-byte road reference; bit 2 an extension byte), a variable-size
// length, the road reference (its value + 1 is bits 0-16 of the group word), for a group
// announcing 32 points a count byte, the extension byte (bits 17-24 of the group word), one
// point block per point, one type byte per point, and then the position stream: the fixed
// signs of the two coordinate deltas and the Huffman-coded deltas of the points after the
// first (mdb_fetch_aux_pnt_huff_frmt2). The point reader opens or skips a group when it
// meets the record and takes the group's points one by one.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_upnt_type;
struct MDB_aux_info_tag_type;

// The attributes of one point block.
struct lpl_name_attr_t {
  uint32_t num = 0xFFFFFFFF;   // house number, or a label offset with no_num
  uint32_t lbl2 = 0xFFFFFFFF;  // 22-bit label offset
  uint8_t cls = 0;
  uint8_t n_more = 0;
  char phone[102] = {};
  char phone_fmt[152] = {};
  uint8_t odd = 0;
  uint8_t no_num = 1;  // 1: num is a label offset or absent
  uint8_t xbyte = 0;
  uint8_t xbits = 0;
  uint32_t xpos = 0;
  uint32_t brand = 0xFFFFFFFF;
  uint32_t lbl3 = 0xFFFFFFFF;
  uint32_t val24 = 0xFFFFFFFF;
  uint32_t open_dtm = 0xFFFFFFFF, open_dtm2 = 0xFFFFFFFF;  // position and bit offset of the block
  uint32_t ext_flags = 0;
  uint32_t name = 0xFFFFFFFF;  // the block's name reference (as the point's label)
  uint16_t seg = 0;            // segment number
};

// Opens the group whose class fields start at pos (the announcing point in pnt: its type
// and subtype, position and, in its location's item bits, the point wanted), or skips it
// when the wanted point lies beyond it (area->lpl_ndx: the item number of the group's first
// point). 0 in both cases: when opened, pnt is the group's first point and area->lpl_active
// says whether more follow; area->lpl_cnt holds the group's point count. 1 for a refused
// marker or a record that ends inside itself; read errors.
unsigned mdb_init_or_skip_lpl_traversal(MDB_work_area_tag_type* area, MDB_upnt_type* pnt, MDB_aux_info_tag_type* aux,
                                        uint32_t pos);
// The group's next point (type, subtype, position, label, block position and segment
// number): 0; 1 when the group is finished or its record ends.
unsigned mdb_get_nxt_lpl_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* pnt, MDB_aux_info_tag_type* aux);
// The attributes of a group point's block (pnt->lpl_pos, within the open group's record).
unsigned get_name_attr(MDB_work_area_tag_type* area, MDB_upnt_type const* pnt, lpl_name_attr_t* attr);
struct MDB_upinfo_tag_type;
// The information record of a group point: its attributes (phone, brand, second label,
// extra block, opening times, extended flags) and its house-number address on its road:
// the number placed on the range of its address segment (its segment number plus the node
// points of the road's lines before its road line) on the side its odd bit names, with that
// side's city and postal code, or the text of its label; the address line joins the number
// and the road's name. Unless flags bit 23 (MDB_LBL_MAP_CODE_PAGE) is set, texts come out
// in the host form (the address line only while flags bit 21 is clear). 0; 1 for a missing
// argument or a road without address data for a number; 2 when the line would exceed 151
// bytes; reader failures.
unsigned mdb_get_lpl_epnt_info(MDB_work_area_tag_type* area, MDB_upnt_type const* pnt, MDB_upinfo_tag_type* info,
                               uint32_t flags);
// The point's brand id (all ones none): 0; 1 for a missing output; the attribute reader's errors.
unsigned mdb_get_lpl_brand_id(MDB_work_area_tag_type* area, MDB_upnt_type const* pnt, uint32_t* brand);
