// The traffic file ("TALVEX TRF") of a map product: its header, the map table loaded at open,
// and the country records with the places and sizes of their location tables. Every read goes
// through the host port; the work area (TRF_wa_type, MDB_Frame.h) owns the map table.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_fbitbuf_tag_type;

struct trf_cntry_tbl_rec_type {
  uint16_t index = 0;  // set by the caller
  uint8_t extended_country_code = 0;
  uint8_t country_code = 0;
  uint8_t info_coordinate_bits = 0;
  uint8_t location_table_number = 0;
  uint8_t offset_widths = 0;
  int32_t extent[4] = {};
  uint32_t point_offset = 0;
  uint16_t point_record_size = 0;
  uint32_t point_count = 0;
  uint32_t road_offset = 0;
  uint16_t road_record_size = 0;
  uint32_t road_count = 0;
  uint32_t area_offset = 0;
  uint16_t area_record_size = 0;
  uint32_t area_count = 0;
  uint32_t point_info_offset = 0, road_info_offset = 0, area_info_offset = 0;
};

unsigned TRF_open(TRF_wa_type* wa, char const* path, MDB_user_hndl_type_struct* host);
unsigned TRF_close(TRF_wa_type* wa);
unsigned trf_get_cntry_rec(TRF_wa_type* wa, trf_cntry_tbl_rec_type* rec);

// Bytes of an offset measured against a section of this size: 1 below 256, then 2, 3 or 4.
uint32_t trf_offset_width(uint32_t measure);
unsigned read_table_offset(mdb_fbitbuf_tag_type* fb, uint32_t measure, uint32_t* out);
unsigned read_table_offset_size(mdb_fbitbuf_tag_type* fb, uint32_t measure, uint32_t* offset, uint16_t* record_size);
