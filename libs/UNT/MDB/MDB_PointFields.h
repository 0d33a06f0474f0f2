// The bit-packed local fields of extended points: business directory entries (an
// identifier, a flag and description texts with their kinds), related points (relations
// read from a table the RGN extended header places) and external records. Widths and bases
// come from the RGN extended header (offsets 36 and 40, 56 and 60).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The business directory entry of a point, as its init found it.
struct MDB_lcl_yellow_pages_wa_type {
  uint8_t yp_text_bits = 0, yp_kind_bits = 0, yp_id_bits = 0;
  uint32_t yp_pos = 0xFFFFFFFFu;  // after the field's length
  uint32_t yp_desc_cnt = 0;
  uint32_t yp_list_pos = 0;  // the description list: byte position and bit offset
  uint8_t yp_list_bit = 0;
};

struct MDB_lcl_yellow_pages_info_type {
  uint32_t yp_id = 0;
  uint8_t yp_flag = 0;
};

struct MDB_lcl_yellow_text_type {
  uint32_t yt_lbl = 0;
  uint32_t yt_kind = 0;
};

// 0; 1 for a length of 0 or a read failure.
unsigned MDB_get_lcl_pnt_yellow_pages_init(MDB_work_area_tag_type* area, uint32_t position,
                                           MDB_lcl_yellow_pages_wa_type* wa);
unsigned MDB_get_lcl_pnt_yellow_pages_info(MDB_work_area_tag_type* area, MDB_lcl_yellow_pages_wa_type const* wa,
                                           MDB_lcl_yellow_pages_info_type* info);
// At most n descriptions into texts; count receives how many.
unsigned mdb_get_lcl_pnt_yellow_pages_desc_text_list(MDB_work_area_tag_type* area, MDB_lcl_yellow_pages_wa_type const* wa,
                                                     MDB_lcl_yellow_text_type* texts, uint32_t n, uint32_t* count);
uint32_t mdb_get_lcl_pnt_yellow_pages_desc_text_count(MDB_lcl_yellow_pages_wa_type const* wa);
// The first description of the kind, else the first description: 0, 3 when there is none.
unsigned MDB_get_lcl_pnt_yellow_text_info(MDB_work_area_tag_type* area, MDB_lcl_yellow_pages_wa_type const* wa,
                                          uint32_t kind, MDB_lcl_yellow_text_type* text);

// Related points: the widths, the relation count and where the relations start.
struct MDB_lcl_poi_to_poi_wa_type {
  uint8_t pp_width1 = 0, pp_width2 = 0, pp_width3 = 0, pp_count_width = 0;
  uint32_t pp_count = 0;
  uint32_t pp_pos = 0xFFFFFFFFu;
  uint8_t pp_bit = 0;
};

struct MDB_lcl_poi_to_poi_rel_type {
  uint32_t rel_word = 0xFFFFFFFFu;
  uint32_t rel_b = 0;
  uint32_t rel_c = 0;
};

void MDB_get_lcl_pnt_poi_to_poi_init_wa(MDB_lcl_poi_to_poi_wa_type* wa);
void MDB_lcl_poi_to_poi_rel_type_init(MDB_lcl_poi_to_poi_rel_type* relation);
// Opens the relations of the point whose field holds offset: 0, or a read status.
unsigned MDB_get_lcl_pnt_poi_to_poi_open_wa(MDB_work_area_tag_type* area, uint32_t offset, MDB_lcl_poi_to_poi_wa_type* wa);
// At most n relations; count receives how many.
unsigned MDB_get_lcl_pnt_poi_to_poi_info(MDB_work_area_tag_type* area, MDB_lcl_poi_to_poi_wa_type const* wa,
                                         MDB_lcl_poi_to_poi_rel_type* relations, uint32_t n, uint32_t* count);

struct MDB_lcl_external_id_info_type {
  uint16_t ext_count = 0;
  uint32_t ext_hdr = 0;
  uint32_t ext_len = 0;
  uint32_t ext_pos = 0xFFFFFFFFu;  // after the header
};

// The walk over a point's external records: the current record's kind and value. A record
// with a length (header bit 4) gives that length as its value.
struct MDB_external_info_sws_type {
  MDB_lcl_external_id_info_type info;
  uint32_t ext_left = 0;
  uint32_t ext_at = 0;
  uint8_t ext_bit = 0;
  uint8_t ext_kind = 0;
  uint32_t ext_value = 0;
};

unsigned MDB_get_lcl_pnt_extrnal_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_external_id_info_type* info);
// 0 with a record, 3 at the end, 1 for missing arguments; the state's info set by the caller.
unsigned MDB_get_1st_external_record(MDB_work_area_tag_type* area, MDB_external_info_sws_type* state);
unsigned MDB_get_nxt_external_record(MDB_work_area_tag_type* area, MDB_external_info_sws_type* state);
