// Point queries: the points of the subdivisions at the work area's level that lie in the
// search box (and not in the exclusion box) and pass the point filter, subdivision by
// subdivision, the indexed points before the ordinary ones, and a direct read by location.
// The point-in-box test is MDB_pnt_in_bbx (MDB_Nearest.h).
#pragma once

#include <cstdint>

#include "MDB_Fields.h"
#include "MDB_Frame.h"

struct MDB_upnt_type {
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint32_t lctn = 0;
  uint32_t lbl = 0xFFFFFFFF;
  scposn_type posn{static_cast<int32_t>(0xBFFFFFFFu), 0};
  MDB_lcl_field_type lcl_flds;
  uint32_t pinfo = 0xFFFFFFFF;
  int32_t xtra_info = -1;
  uint32_t lpl_pos = 0;
  int16_t lpl_seg = -1;
  uint16_t orig_type = 0;
  uint8_t orig_subtype = 0;
};


// 0 a point; 3 no (more) points; another failure. aux may be null.
unsigned MDB_get_1st_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux);
unsigned MDB_get_nxt_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux);
// Reads the point that point->lctn names, without filter or box test.
unsigned MDB_get_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux);
void MDB_init_pnt(MDB_upnt_type* point, uint32_t location);
// Adds refinement entry `entry` (from 0) of the given part of the extra-resolution data to
// the point's position: 0, 3 when the data hold no such entry, or a read status.
unsigned mdb_refine_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_finfo_type const* refinement,
                        uint32_t entry);
