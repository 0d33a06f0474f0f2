// Line queries: the classic lines, the road references and the extended lines of the
// subdivisions at the work area's level whose boxes meet the search box and pass the line
// filter; direct reads by location; the road-reference groups of a subdivision; and the
// flat-earth helpers that line, nearest-feature and routing code share.
#pragma once

#include <cstdint>

#include "MDB_Geometry.h"

// Bit 13 of a line location: a road reference.
constexpr uint32_t kMdbLctnRoadRef = 0x2000;

struct MDB_uline_type {
  uint8_t lnk_flag_a = 0;
  uint8_t oneway = 0;
  uint8_t lnk_flag_b = 0;
  uint8_t lnk_flag_c = 0;
  uint16_t lnk_attr = 0;
  uint8_t lnk_byte = 0;
  uint32_t net_off = 0xFFFFFFFF;  // road record in the NET sub-file
  uint32_t lnk_aux = 0xFFFFFFFF;  // second format: the split reference, all ones none
  // Second-format road lines: the link's index in its node block, its class byte, the
  // trailing split byte, and 1 when routing-node entries were recorded.
  uint8_t lnk_ndx = 0xFF;
  uint8_t lnk_class = 0;
  uint8_t split_byte = 0;
  uint8_t node_entries = 0;
  mdb_ual_type_tag ual;
};

struct MDB_uline_optional_info_type {
  uint8_t count = 0;
  void* node_info = nullptr;
};

void MDB_uline_optional_info_init(MDB_uline_optional_info_type* info);
void* MDB_uline_optional_info_set_fetch_node_info(MDB_uline_optional_info_type* info);
void MDB_uline_optional_info_free(MDB_uline_optional_info_type* info);

void MDB_init_line(MDB_uline_type* line, uint32_t location);
// 0 a line; 3 no (more) lines; another failure. aux and info may be null. A road reference
// is made into a line from the link geometry of a second-format routing graph (1 without).
unsigned MDB_get_1st_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                          MDB_aux_info_tag_type* aux);
unsigned MDB_get_nxt_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                          MDB_aux_info_tag_type* aux);
unsigned MDB_get_1st_line_ex(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                             MDB_aux_info_tag_type* aux, MDB_uline_optional_info_type* info);
unsigned MDB_get_nxt_line_ex(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                             MDB_aux_info_tag_type* aux, MDB_uline_optional_info_type* info);
// Whether the line walk on this thread remembers the road-reference lines it decoded in a
// tile, passing over those whose box misses the search box and taking the others as they
// were decoded (on by default; the walk's results are the same either way): sets it and
// returns the previous setting.
bool mdb_set_line_boxes(bool on);
// How many lines the walk on this thread has passed over by their remembered boxes.
uint64_t mdb_line_boxes_passed();
// Whether the boxes and lines remembered for a tile outlive its closing on this thread, so
// that a later opening of the same tile through the same host handle takes them up, or one
// through another handle when the host vouches for every file's bytes being those of the
// earlier opening (mdb_file_identity) (on by default; the walk's results are the same either
// way; a few closed tiles are kept, within bounds): sets it and returns the previous setting;
// switching it off drops what is kept.
bool mdb_set_kept_line_boxes(bool on);
// Whether an opening through another host handle may take them up by the files' identities
// (on by default; off keeps them to the same handle): sets it and returns the previous setting.
bool mdb_set_kept_line_boxes_by_bytes(bool on);
// How many openings on this thread took up the remembered boxes of an earlier one.
uint64_t mdb_kept_line_boxes_adopted();
// The access class of a nearest-line candidate kept with the open tile's remembered boxes
// (so kept past the tile's closing with them), by the candidate's link and nearest point,
// the read options, the vehicle kind and the area's level: false when none is kept.
bool mdb_kept_access_class(MDB_work_area_tag_type* area, uint32_t link, scposn_type const& posn, uint16_t options,
                           uint8_t vehicle, uint8_t* access);
// Keeps the access class found for such a candidate.
void mdb_keep_access_class(MDB_work_area_tag_type* area, uint32_t link, scposn_type const& posn, uint16_t options,
                           uint8_t vehicle, uint8_t access);
// Whether candidates' access classes are kept (on by default; the answers are the same
// either way): sets it and returns the previous setting. How many were taken as kept.
bool mdb_set_kept_access_classes(bool on);
uint64_t mdb_kept_access_class_hits();
// Whether the walk passes over a run of references whose remembered boxes all miss in one
// step rather than one reference at a time (on by default; the walk's results and the state
// it leaves are the same either way): sets it and returns the previous setting.
bool mdb_set_line_box_runs(bool on);
// Whether finding a road reference by its number (mdb_get_road_ref) takes the subdivision's
// group headers as read once per tile rather than reading each header before the reference
// (on by default; the same reference and cursor either way): sets it and returns the
// previous setting.
bool mdb_set_road_ref_heads(bool on);
// Whether a road-reference line read by its location (MDB_get_line) is taken as the line walk
// decoded it at the subdivision's level with the same request, when the walk kept it (on by
// default; the same line and drawing position either way): sets it and returns the previous
// setting. The count is of the reads answered so, on this thread.
bool mdb_set_direct_kept_lines(bool on);
uint64_t mdb_direct_kept_line_hits();
// A number for the tile the area holds open, shared on this thread by every opening of the
// same tile over the same bytes (the proof the kept boxes are taken up by: the same host
// handle, or another handle whose host vouches for every file's bytes, with the same
// headers), and never given to another tile: a key under which what is decoded from the tile
// may be kept across its openings and work areas. 0 when none can be proved (no host handle,
// a file of the tile not open) or when switched off; a few tiles are numbered at a time, one
// dropped from them gets a new number when it is met again.
uint64_t mdb_kept_tile_serial(MDB_work_area_tag_type const* area);
// Whether tiles are numbered so (on by default): sets it and returns the previous setting.
bool mdb_set_kept_tile_serials(bool on);
// Reads the line that line->ual.lctn names, without filter or box test.
unsigned MDB_get_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                      MDB_aux_info_tag_type* aux);
unsigned MDB_get_line_ex(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t request,
                         MDB_aux_info_tag_type* aux, MDB_uline_optional_info_type* info);

// Road references of the loaded subdivision: the group header of group (from 0): 0, 3 past
// the last group, 1 for a malformed header or a road network without links; the next
// reference; reference number (from 1).
unsigned get_first_road_ref(MDB_work_area_tag_type* area, uint16_t group);
unsigned get_next_road_ref(MDB_work_area_tag_type* area);
unsigned mdb_get_road_ref(MDB_work_area_tag_type* area, uint32_t number);

// 1 when p lies on or left of the line from a to b (64-bit cross product), else 0.
uint8_t mdb_get_side(scposn_type const* a, scposn_type const* b, scposn_type const* p);
// The flat distance between two positions (the cosine of their mean latitude).
uint32_t MDB_flat_dist(scposn_type const* p, scposn_type const* q);
// The flat distance from the position to the farthest corner of the box.
uint32_t MDB_max_dst_to_bbx(scposn_type const* p, MDB_bbox_type const* box);
