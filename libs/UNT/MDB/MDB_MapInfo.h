// What a caller chooses before reading features (the level through a resolution in bits,
// the search box around a position) and what an open tile offers (its map information), with
// the box helpers of the engine: search boxes, intersection, union and overlap across 180
// degrees.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_map_info_tag_type {
  uint8_t rsltn_cnt;
  uint8_t rsltns[9];
  uint8_t disp_bits;
  uint8_t flags_byte;
  uint16_t series;
  uint8_t scale_rsltn;
  uint8_t top_bits;
  uint32_t map_id;
  uint32_t caps;
  MDB_bbox_type bounds;
  uint16_t date_code;
  uint16_t family;
  uint32_t dem_info;
  uint32_t map_rev;
  uint32_t caps2;
};

unsigned MDB_get_map_info(MDB_work_area_tag_type* area, MDB_map_info_tag_type* info, uint16_t max_copyrights,
                          uint32_t* copyright_ids);
unsigned MDB_get_map_fam_ser_rsltn(MDB_work_area_tag_type* area, MDB_map_info_tag_type* info);
// Selects the level that queries read; returns its bits per coordinate.
uint8_t MDB_set_rsltn(MDB_work_area_tag_type* area, uint8_t bits, int8_t step);
void MDB_set_srch_bbox(MDB_work_area_tag_type* area, scposn_type const* centre, int32_t radius, int32_t inner_radius);
void MDB_calc_srch_bbox(scposn_type const* centre, int32_t radius, int32_t cos_factor, MDB_bbox_type* box);
void MDB_tighten_bbx(MDB_bbox_type* box, scposn_type const* centre, int32_t cos_factor, int32_t radius);
void MDB_calc_rough_bbox(scposn_type const* a, scposn_type const* b, int32_t width, MDB_bbox_type* box);
void MDB_combine_bbxs(MDB_bbox_type* out, MDB_bbox_type const* a, MDB_bbox_type const* b);
void MDB_add_bbxs(MDB_bbox_type* out, MDB_bbox_type const* a, MDB_bbox_type const* b);
// result 1 when the boxes overlap: latitudes as signed values, longitudes as the arc of the
// wider box from its west edge (across 180 degrees), which must hold an edge of the other.
// Inline: the area walk tests every area's box with it.
inline void MDB_bbxs_ovrlp(MDB_bbox_type const* a, MDB_bbox_type const* b, uint8_t* result) {
  bool const lat = a->south <= b->north && b->south <= a->north;
  uint32_t const width_a = static_cast<uint32_t>(a->east) - static_cast<uint32_t>(a->west);
  uint32_t const width_b = static_cast<uint32_t>(b->east) - static_cast<uint32_t>(b->west);
  MDB_bbox_type const* wide = width_b > width_a ? b : a;
  MDB_bbox_type const* narrow = wide == a ? b : a;
  uint32_t const span = wide == a ? width_a : width_b;
  uint32_t const west = static_cast<uint32_t>(wide->west);
  *result = lat && (static_cast<uint32_t>(narrow->west) - west <= span || static_cast<uint32_t>(narrow->east) - west <= span)
                ? 1
                : 0;
}
uint32_t mdb_calc_alen(int32_t a, int32_t b);
