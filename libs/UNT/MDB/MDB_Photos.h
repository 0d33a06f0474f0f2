// The photos a tile's label sub-file can store: an index (LBL table 27) whose records give
// each photo's data offsets, one or two blobs, and a related photo; the data follow at the
// table's data base.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_photo_info_type {
  int32_t data_off = 0;  // LBL sub-file positions and lengths of the photo's blobs
  int32_t data_len = 0;
  int32_t data2_off = 0;
  int32_t data2_len = 0;
  uint32_t related = 0xFFFFFFFF;  // related photo number, 0xFFFFFFFF none
};

// Photo number (from 0): 0; 1 for a number outside the table, a related number beyond it,
// or offsets that run backwards or past the data; or a read status.
unsigned MDB_get_photo_info(MDB_work_area_tag_type* area, uint32_t photo, MDB_photo_info_type* info);
