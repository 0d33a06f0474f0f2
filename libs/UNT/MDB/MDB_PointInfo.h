// Point information: the record of a point in the LBL point-information table (name, house
// number, street, city, postal code, phone number, highway exit, sub-record, extended and
// trailing blocks, second reference, brand), each field present by the table's global mask
// and the record's local mask; the street line made of house number, street and unit; the
// digit-packed (BCD-plus) numbers and the table-compressed phone numbers of bit streams.
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"

struct MDB_upnt_type;

struct MDB_upinfo_tag_type {
  uint32_t pinfo_ofs = 0xFFFFFFFF;
  uint32_t lbl_id = 0xFFFFFFFF;
  uint32_t city_idx = 0xFFFFFFFF, zip_idx = 0xFFFFFFFF;
  uint32_t street_lbl_id = 0xFFFFFFFF;
  char street[152] = {};
  char phone[104] = {};
  char phone_fmt[152] = {};
  uint8_t num_len = 0, line_len = 0, street_len = 0, poi_class = 5;
  uint8_t exit_flag = 0;
  uint32_t exit_ref = 0xFFFFFFFF, hwy_idx = 0xFFFFFFFF, exit_fac_idx = 0xFFFFFFFF;
  uint16_t blk_len = 0;
  uint32_t blk_pos = 0, blk_flags = 0, blk_value = 0xFFFFFFFF;
  uint32_t ext_ref1 = 0xFFFFFFFF, ext_ref2 = 0xFFFFFFFF, ext_word = 0;
  uint8_t ext_flags = 0, ext_byte1 = 0, ext_byte2 = 0, photo_info = 0;
  uint32_t photo_pos = 0, ext_data_pos = 0;
  uint8_t tail_byte = 0, tail_flags = 0;
  uint32_t tail_pos = 0;
  uint32_t alt_lbl_id = 0xFFFFFFFF, brand_id = 0xFFFFFFFF, landmark_id = 0xFFFFFFFF;
  uint32_t ext_data = 0xFFFFFFFF;
  uint8_t hours_flags = 0;
  uint32_t hours[3] = {};
  // The fields the embedded information of extended points adds (MDB_ExtPoints.h).
  uint32_t ext_val24 = 0xFFFFFFFF;
  uint8_t hours_flag = 0;
  uint32_t hours_pos = 0xFFFFFFFF, hours_bit = 0xFFFFFFFF;
  uint32_t pinfo_xflags = 0;
  uint32_t ext_value = 0xFFFFFFFF;
  uint32_t ext_values[10] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                             0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // Where the point's entry points lie (MDB_Exits.h): the flags byte of their first group
  // (0: none), the byte position, and in ep_bit bits 0-2 the bit offset there, bit 3 set when
  // the data lie in the RGN sub-file rather than the LBL.
  uint8_t ep_flags = 0;
  uint8_t ep_bit = 0;
  uint32_t ep_pos = 0;
};

// The point's record: 0, 3 without a record (or out of range), or a read status. The
// extended point types are read from their embedded information (mdb_get_embedded_epnt_info,
// MDB_ExtPoints.h), or on a linked-points line from their group's block and road
// (mdb_get_lpl_epnt_info, MDB_LinkPois.h), whose status is returned. A landmark the point's
// local fields name gives landmark_id.
// options are label options (MDB_Labels.h) for the street; without MDB_LBL_MAP_CODE_PAGE the
// texts are converted to wide text.
unsigned MDB_get_pinfo_with_opts(MDB_work_area_tag_type* area, MDB_upinfo_tag_type* info, MDB_upnt_type const* point,
                                 uint32_t options);
unsigned MDB_get_pinfo(MDB_work_area_tag_type* area, MDB_upinfo_tag_type* info, MDB_upnt_type const* point);
// The point's brand number, 0xFFFFFFFF without a record; 1 without an output.
unsigned MDB_get_brand_id(MDB_work_area_tag_type* area, MDB_upnt_type const* point, uint32_t* brand);
// The point class of a type: 0 to 5 (below 5: the point has properties), 6 for the types
// of extended points that have their own reader.
uint8_t mdb_pinfo_class(uint16_t type);
// A BCD-plus field from bytes: its text (at most 103 symbols, trailing "-" removed) into
// text (104 bytes), or with label the reference of the label form (text then empty). The
// bytes the field took, 0 when too few are given.
uint32_t mdb_decode_bcd_plus(uint8_t const* bytes, uint32_t available, char* text, uint32_t* label);
// The house number text before its first single "-" into number (two "-" stand for one),
// its byte count; unit (when given) receives the unit word and the rest after the "-".
uint32_t mdb_split_house_number(char const* text, char* number, uint32_t size, char* unit, uint32_t unit_size);
// A phone number of an extended-point bit stream into text; bits receives the bits read.
unsigned mdb_get_phone_num(MDB_work_area_tag_type* area, mdb_fbitbuf_tag_type* bits_in, char* text, uint32_t size,
                           uint32_t* bits);
