// Marine data of features: the readers of the marine class fields (depths, heights and
// ranges, line styles, recommended and marine routes, lights, buoys and beacons, isolated
// dangers, chart identifiers), which mdb_get_class_flds hands the class data to, the walks
// over a light's flash phases and sectors, and a point's local navaid record with its
// lights and their sectors. Positions are RGN file positions.
#pragma once

#include <cstdint>

#include "MDB_Fields.h"
#include "MDB_Frame.h"

// One step of a light's character: the n-th value of each of its two phase lists.
struct MDB_light_flash_type {
  uint16_t phase1 = 0;
  uint16_t phase2 = 0;
};

struct MDB_light_flash_sws_type {
  uint32_t fl_pos1 = 0, fl_pos2 = 0;
  uint16_t fl_saved1 = 0, fl_saved2 = 0;
  uint16_t fl_left = 0;
  uint8_t fl_rep1 = 0, fl_rep2 = 0;
};

// A light sector in tenths of a degree.
struct MDB_light_sctr_type {
  uint16_t sctr_start = 0;
  uint16_t sctr_end = 0;
  uint8_t sctr_colour = 0;
  uint8_t sctr_range = 0;
};

struct MDB_light_sctr_sws_type {
  uint32_t sc_pos = 0;
  uint32_t sc_colour_pos = 0;
  uint16_t sc_first = 0, sc_prev = 0;
  uint8_t sc_colour = 0, sc_range = 0;
  uint16_t sc_saved = 0;
  uint8_t sc_last = 0, sc_done = 0, sc_index = 0;
};

// One stored sector of a light's sector list.
struct raw_sector_type {
  uint16_t angle = 0;
  uint8_t colour = 0;
  uint8_t range = 0;
  uint8_t last = 0;
};

// A point's local navaid record. Absent references and nv_light_pos are 0xFFFFFFFF.
struct MDB_lcl_navaid_type {
  uint8_t nv_buoy_colour = 0;
  uint8_t nv_byte_c = 0;
  uint8_t nv_byte_b = 0;
  uint8_t nv_kind = 0;
  uint8_t nv_flag = 0;
  uint32_t nv_ref_a = 0xFFFFFFFFu;
  uint32_t nv_ref_c = 0xFFFFFFFFu;
  uint32_t nv_ref_b = 0xFFFFFFFFu;
  char nv_text[4] = {};
  uint8_t nv_light_cnt = 0;
  uint32_t nv_light_pos = 0xFFFFFFFFu;
  uint16_t nv_tail = 0;
};

struct MDB_lcl_navaid_light_type {
  uint8_t nl_code = 0;
  uint8_t nl_flag = 0;
  uint32_t nl_value = 0;
  uint16_t nl_nine = 0;
  uint8_t nl_lo = 0, nl_mid = 0, nl_hi = 0;
  uint8_t nl_sector_flag = 0;
  uint8_t nl_sector_cnt = 0;
  uint32_t nl_sector_pos = 0;
};

struct MDB_lcl_navaid_light_sector_type {
  uint16_t ns_start = 0, ns_end = 0;
  uint8_t ns_colour = 0;
  uint16_t ns_value = 0;
  uint8_t ns_byte = 0;
  uint16_t ns_nine = 0;
};

// Filled by the caller from the navaid: nv_light_cnt, nv_light_pos, 0.
struct MDB_lcl_navaid_light_sws_type {
  uint32_t nls_total = 0;
  uint32_t nls_pos = 0;
  uint8_t nls_index = 0;
};

// Filled by the caller from the light: nl_sector_cnt, nl_sector_flag, nl_sector_pos, 0, 0.
struct MDB_lcl_navaid_light_sector_sws_type {
  uint32_t nss_total = 0;
  uint8_t nss_flag = 0;
  uint32_t nss_pos = 0;
  uint16_t nss_first = 0;
  uint8_t nss_index = 0;
};

// Class readers: the data at position, the class byte c and the data size n. A reader that
// cannot take the data makes the class 1 and returns 0; the caller steps over the data.
unsigned mdb_get_depth_height_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                   MDB_aux_info_tag_type* aux);
unsigned mdb_get_color_linestyle_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                      MDB_aux_info_tag_type* aux);
unsigned mdb_get_rcmnd_route_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                  MDB_aux_info_tag_type* aux, uint8_t variable);
unsigned mdb_get_marine_light_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                   MDB_aux_info_tag_type* aux);
unsigned mdb_get_marine_buoy_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                  MDB_aux_info_tag_type* aux);
unsigned mdb_get_isolated_danger_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                      MDB_aux_info_tag_type* aux);
unsigned mdb_get_chart_id_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                               MDB_aux_info_tag_type* aux);
unsigned mdb_get_marine_route_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                   MDB_aux_info_tag_type* aux, uint8_t variable);

// The flash phases of a light (class 7) or buoy (class 8): 0 with a step, 3 at the end.
unsigned MDB_get_1st_light_flash(MDB_work_area_tag_type* area, MDB_aux_info_tag_type const* aux,
                                 MDB_light_flash_sws_type* state, MDB_light_flash_type* flash);
unsigned MDB_get_nxt_light_flash(MDB_work_area_tag_type* area, MDB_light_flash_sws_type* state,
                                 MDB_light_flash_type* flash);
// The sectors of a light (class 7): 0 with a sector, 3 at the end or for another class.
unsigned MDB_get_1st_light_sctr(MDB_work_area_tag_type* area, MDB_aux_info_tag_type const* aux,
                                MDB_light_sctr_sws_type* state, MDB_light_sctr_type* sector);
unsigned MDB_get_nxt_light_sctr(MDB_work_area_tag_type* area, MDB_light_sctr_sws_type* state,
                                MDB_light_sctr_type* sector);

// A point's navaid field (slot style_pos): 0, 1 for position 0 or 0xFFFFFFFF or a read failure.
unsigned MDB_get_lcl_navaid(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_navaid_type* navaid);
// The next light of a navaid, then of a light its next sector: 0, or 1 after the last.
unsigned MDB_get_nxt_lcl_navaid_light(MDB_work_area_tag_type* area, MDB_lcl_navaid_light_sws_type* state,
                                      MDB_lcl_navaid_light_type* light);
unsigned MDB_get_nxt_lcl_navaid_light_sector(MDB_work_area_tag_type* area, MDB_lcl_navaid_light_sector_sws_type* state,
                                             MDB_lcl_navaid_light_sector_type* sector);

// Internal steps, exposed for their tests: one phase value at *cursor (a repeated field is
// kept in *saved with *repeats left), and one raw sector at *cursor.
unsigned get_phase_field(MDB_work_area_tag_type* area, uint32_t* cursor, uint16_t* saved, uint8_t* repeats,
                         uint16_t* value);
unsigned read_raw_sector(MDB_work_area_tag_type* area, uint32_t* cursor, raw_sector_type* sector);
