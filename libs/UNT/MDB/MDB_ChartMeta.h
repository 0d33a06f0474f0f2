// Chart metadata of marine maps: one record per chart in the table of LBL header record 14
// (offset, size, record size; flags bit 0: the stored day of the third date is one less than
// the day), numbered from 1. An area whose class field is a chart identifier names its
// record by number.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_chart_date_type {
  uint8_t month = 0;
  uint8_t day = 0;
  uint16_t year = 0;
};

struct MDB_chart_meta_tag_type {
  uint32_t cm_index = 0;  // in: the record number
  uint8_t cm_depth_unit = 0;
  uint8_t cm_kind = 0;
  uint8_t cm_byte = 0;
  uint32_t cm_name_lbl = 0;
  uint32_t cm_lbl_b = 0;
  int32_t cm_coord1 = 0, cm_coord2 = 0, cm_coord3 = 0, cm_coord4 = 0, cm_coord5 = 0, cm_coord6 = 0;
  uint32_t cm_value = 0;
  uint32_t cm_lbl_c = 0;
  uint32_t cm_lbl_d = 0;
  MDB_chart_date_type cm_date1, cm_date2, cm_date3;
  uint32_t cm_value2 = 0;
};

// 0 with the record filled; 3 for record number 0, a record size of 0 or a number beyond the
// table (the record untouched); a read status otherwise.
unsigned MDB_get_chart_metadata(MDB_work_area_tag_type* area, MDB_chart_meta_tag_type* meta);
