// Highway exits of the label sub-file (exit service records, road exit lists) and the entry
// points of points of interest: groups of positions on the road network, each optionally with
// the links it lies on, read through a caller-held walk state.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_upinfo_tag_type;

struct MDB_ex_srvc_type {
  uint32_t ndx = 0;  // in: the record number, from 1
  uint32_t ref_ofs = 0xFFFFFFFF;
  uint8_t svc_kind = 0;
  uint8_t fac_kind = 0;
  uint16_t extra = 0;
};

struct MDB_ex_rd_type {
  int32_t ndx = 0;  // in: the highway record number, from 1
  uint32_t lbl_ofs = 0xFFFFFFFF;
  uint32_t first_exit = 0xFFFFFFFF;
  int16_t n_exits = 0;
};

struct MDB_entry_pnt_sws_type {
  MDB_upinfo_tag_type const* info = nullptr;  // set by the caller
  uint8_t full = 0;  // the next entry is a full entry
  uint32_t left = 0;
  uint32_t pos = 0, bit = 0;
  uint32_t xpos = 0, xbit = 0;
  uint8_t flags = 0;
  int32_t ndx = 0;
  uint32_t next_pos = 0, next_bit = 0;
  // The current entry.
  scposn_type posn{};
  uint32_t ep_ndx = 0;
  uint32_t lnk_ofs = 0;
  uint8_t val6 = 0;
  uint8_t cval2 = 0;
  uint8_t lat_flag = 0;
  uint8_t lval2 = 0;
  int16_t val16 = 0;
  uint8_t val8 = 0;
  uint32_t val32 = 0;
};

// 0; 3 for a record number out of range; or the read failure.
unsigned MDB_get_exit_srvc(MDB_work_area_tag_type* area, MDB_ex_srvc_type* srvc);
// The services of the exit whose first service record is first, up to its last-service mark.
unsigned MDB_get_n_exit_srvcs(MDB_work_area_tag_type* area, uint32_t first, uint16_t* count);
unsigned MDB_get_road_exit_list(MDB_work_area_tag_type* area, MDB_ex_rd_type* road);
// 0 with the next entry in the state, 3 when there is none, 1 for a missing state, work area
// or point information or an extra stream of length 0, or the read failure.
unsigned MDB_get_1st_entry_point(MDB_work_area_tag_type* area, MDB_entry_pnt_sws_type* sws);
unsigned MDB_get_nxt_entry_point(MDB_work_area_tag_type* area, MDB_entry_pnt_sws_type* sws);
// Starts a group with flags at (pos, bit) of the file (first: the walk's first group).
unsigned reset_entry_point_sws(mdb_file_type file, MDB_entry_pnt_sws_type* sws, uint8_t flags, uint32_t pos,
                               uint32_t bit, uint8_t first);
void ltoh_pckd_ex_srvc_type(void* data, void* ctx);
void ltoh_pckd_ex_rd_type(void* data, void* ctx);
