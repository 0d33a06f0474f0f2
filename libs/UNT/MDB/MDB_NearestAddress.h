// The address at a position on a road: on each side the house number estimated from the
// link's ranges, its format, city, postal code and the street name that carries the
// numbers, with the position on the road, the road's heading and the address segment. A
// request is either an address search result (segment and offset known) or a nearest
// query (the line and segment point nearest to a position).
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;
struct MDB_ulnk_hdr_type;
struct MDB_uline_type;
struct MDB_nrst_linfo_type;

// The request: the link and, for a search result, the offset along the address segment,
// the segment, the link's name slot, the extra city list (1-based, 0 the main city list)
// and the sub-range of the secondary numbers (1-based, 0 none); for a nearest query the
// nearest position, the index of the link's line that holds it and the segment point
// before it within that line.
struct mdb_extract_adr_type {
  uint32_t lnk = 0xFFFFFFFF;
  int32_t pnt_ndx = -1;
  int32_t ofs = 0;
  uint16_t seg = 0;
  uint8_t slot = 0;
  uint8_t xcity = 0;
  uint8_t sub_rng = 0;
  scposn_type posn;
  uint32_t line_ndx = 0;
  uint16_t seg_pnt = 0;
};

// One side of the answer.
struct MDB_nrst_adr_side_type {
  int32_t nmbr = 0;
  uint32_t city = 0xFFFFFFFF;
  uint32_t zip = 0xFFFFFFFF;
  uint32_t street = 0xFFFFFFFF;
  uint8_t fmt = 0;
  uint8_t slot = 0;
  int32_t nmbr2 = 0;
  uint8_t fmt2 = 0;
  uint32_t pnt_lbl = 0xFFFFFFFF;
  scposn_type road_posn;
  scposn_type adr_posn;
};

// The nearest-address record: offset from the start of the address segment, position,
// heading (semicircles, the link's direction minus a quarter turn), segment, both sides,
// the segment's length and its start and following shape point.
struct MDB_nrst_adr_tag_type {
  uint32_t ofs = 0;
  scposn_type posn;
  int32_t heading = 0;
  uint16_t seg = 0;
  MDB_nrst_adr_side_type side[2];
  uint32_t seg_len = 0;
  scposn_type seg_start;
  scposn_type seg_next;
};
using MDB_nrst_adrs_type = MDB_nrst_adr_tag_type;

// Cleared: zeros, with the cities, postal codes, street labels and point labels all ones.
void mdb_clear_nrst_adr(MDB_nrst_adrs_type* answer);

// The number at offset along a segment of length len of the range first..last of the
// parity (1 even, 2 odd: steps of 2; 3 all; other parities give 0).
int32_t est_adr(int32_t first, int32_t last, uint8_t parity, uint32_t len, uint32_t offset);

// Mode 1 a nearest query, mode 0 a search result. 0; 3 for the missing link; read
// failures. line is scratch space for the link's lines, read with line_opts.
unsigned mdb_extract_adr(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t line_opts, uint8_t mode,
                         mdb_extract_adr_type* request, MDB_nrst_adrs_type* answer);
// The address at the start of a link: the lowest numbers of its first segment on both
// sides; a link without address data leaves the answer as it was.
unsigned MDB_extract_nrst_adr(MDB_work_area_tag_type* area, uint32_t lnk, MDB_nrst_adrs_type* answer);
// The address at the nearest point of a nearest-line result: info (line, segment point and
// nearest position) is first rewritten to its link's cross-reference, then the address is
// extracted as a nearest query. A failed cross-reference clears the answer and is returned.
unsigned MDB_get_nrst_adr(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t line_opts,
                          MDB_nrst_linfo_type* info, MDB_nrst_adrs_type* answer);

// The house-number range of address segment seg on one side of the link (side 0 or 1): the
// main stream's range, or, where that side has none, the segment's first range of the
// secondary stream for it; with that side's city and postal code (all ones none). 0; 1 when
// the side has no range there (or needs a secondary stream the link lacks); read failures.
unsigned mdb_get_adr_seg_side(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, uint32_t seg, uint8_t side,
                              int32_t* first, int32_t* last, uint32_t* city, uint32_t* zip);

// Places the number of the range first..last on address segment seg of the link, read at
// the map's most detailed level: *offset along the segment (half its length when first
// equals last) and the position there. 0, or the failure of the link and line readers.
unsigned mdb_adr_place_nmbr(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t line_opts, uint32_t lnk,
                            uint16_t seg, int32_t nmbr, int32_t first, int32_t last, int32_t* offset,
                            scposn_type* posn);
