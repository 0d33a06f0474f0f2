// The readers of a feature's local fields, each at the RGN position that mdb_get_lcl_flds
// recorded (MDB_Fields.h): clearances, styles, text fonts, airport data, groups, landmarks,
// point symbols, generalization levels, display resolutions and label vertices. A position
// of 0xFFFFFFFF gives an empty result with status 0 (unless said otherwise); a variable-size
// field whose length is 0 gives 1.
#pragma once

#include <cstdint>

#include "MDB_Fields.h"
#include "MDB_Frame.h"

struct MDB_lcl_clear_info_tag_type {
  uint32_t clear_flags = 0;
  uint32_t clear_val1 = 0, clear_val2 = 0, clear_val3 = 0, clear_val4 = 0;
};

struct MDB_lcl_txtfnt_type {
  uint8_t font_lo = 0, font_mid = 0, font_hi = 0;
  uint16_t font_val = 0;
  uint8_t flag_a = 0, flag_b = 0;
  uint8_t extra = 0;
  uint8_t given = 0;  // bit 0: a font byte was given (else font_lo is 8), bit 1: the extra byte
};

struct MDB_lcl_airptdat_type {
  uint32_t ap_flags = 0;
  uint32_t ap_value = 0;
};

struct MDB_lcl_group_info_type {
  uint32_t group_id = 0;
};

struct MDB_lcl_landmark_info_type {
  uint32_t landmark = 0;
};

struct MDB_lcl_genlvl_type {
  uint8_t lvl_lo = 0, lvl_hi = 0;
};

struct MDB_lcl_resodisp_type {
  uint32_t reso_mask = 0;
};

struct MDB_lcl_labelvertex_type {
  uint16_t lv_index = 0;
  uint8_t lv_value = 0;
};

unsigned MDB_get_lcl_clear_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_clear_info_tag_type* info);
// A line's colour style: 1 unless the line table's first size code is 1 (two bytes).
unsigned MDB_get_lcl_color_style(MDB_work_area_tag_type* area, uint32_t position, uint8_t* style, uint8_t* colour);
// An area's fill style, its bits 10-15, 0-5 and 6-9: 1 when the area table's first size
// code is 0.
unsigned MDB_get_lcl_fill_style(MDB_work_area_tag_type* area, uint32_t position, uint8_t* high, uint8_t* low,
                                uint8_t* middle);
unsigned MDB_get_lcl_txtfnt(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_txtfnt_type* font);
unsigned MDB_get_lcl_airptdat(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_airptdat_type* data);
unsigned MDB_get_lcl_group_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_group_info_type* info);
unsigned MDB_get_lcl_group_id(MDB_work_area_tag_type* area, uint32_t position, uint32_t* id);
// 3 for position 0xFFFFFFFF.
unsigned MDB_get_lcl_landmark_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_landmark_info_type* info);
// 1 or 2 bytes by the point table's fourth size code; 1 when that code is 2 or 3.
unsigned MDB_get_lcl_pnt_symbol(MDB_work_area_tag_type* area, uint32_t position, uint32_t* symbol);
// 1 unless the line table's tenth size code is 0 or 1.
unsigned MDB_get_lcl_line_genlvl(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_genlvl_type* level);
unsigned MDB_get_lcl_resodisp(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_resodisp_type* mask);
unsigned MDB_get_lcl_labelvertex_cnt(MDB_work_area_tag_type* area, uint32_t position, uint32_t* count);
// At most n records into records; count receives how many were read.
unsigned MDB_get_lcl_labelvertex_recs(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_labelvertex_type* records,
                                      uint32_t n, uint32_t* count);

// Alternate names (the alias field at position, the feature's own label first): the first
// entry in the user's language of kind 0 or 1 gives the label and its 0-based number, else
// the given label stays and the number is 0 (either output may be null).
unsigned mdb_get_alias_lang_idx(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, uint32_t* label_out,
                                uint32_t* index_out);
// The label of entry n (0 the own label), 0xFFFFFFFF when there is none.
unsigned MDB_get_alias_id(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, uint32_t* label_out,
                          uint32_t n);
// Start and end of the variable-size field at position (start 0xFFFFFFFF when absent).
unsigned mdb_get_lcl_type_info(MDB_work_area_tag_type* area, uint32_t position, uint32_t* start, uint32_t* end);
// The 0-based number of the entry whose label reference is the wanted one; when none is,
// of the first entry whose text equals the wanted label's text by collation (every level);
// 0 when neither.
uint32_t mdb_get_alias_idx(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, uint32_t wanted);
// Gives the flag of each of the n entries that carry the flag 0xFF the low byte of the point
// table's third value, then the byte at the type information's start when that lies before
// its end.
unsigned mdb_get_lcl_ha_types(MDB_work_area_tag_type* area, uint32_t start, uint32_t end, mdb_lcl_alias_type* entries,
                              uint32_t n);
