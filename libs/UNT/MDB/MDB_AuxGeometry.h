// Huffman-coded auxiliary geometry of second-format maps: a delta stream in the feature
// geometry sub-file (magnitudes from the sub-file's Huffman table, a sign mode per
// coordinate, longitude first), read most significant bit first, optionally with an extra
// value per point that is merged into the low latitude bits.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_ual_type_tag;

// Decodes the size bytes at pos of the geometry sub-file and appends the points to the
// record, whose last point is the feature's start point. b: the caller's coordinate bits;
// p: its precision bits (0 to 8). opts bits 0-14: the points wanted (nothing is decoded
// for fewer than 2); bit 15: merge the extra values. 0; 1 malformed; read and table errors.
unsigned mdb_fetch_aux_huff_geo_frmt2(MDB_work_area_tag_type* area, uint32_t pos, uint8_t b, uint8_t p, uint32_t size,
                                      mdb_ual_type_tag* line, uint16_t opts, uint8_t no_header);

// The next point of the link point-of-interest group being walked: one longitude and one
// latitude delta from the group's position stream (area->lpl_base, lpl_bits taken, up to
// lpl_end), signed by the group's fixed signs (lpl_sign1 longitude, lpl_sign2 latitude; 0:
// a sign bit after each non-zero magnitude), shifted by 32 - the subdivision's coordinate
// bits - lpl_shift and added to lpl_posn. 0; 1 at the stream's end or for a delta cut off
// by it; read and table errors.
unsigned mdb_fetch_aux_pnt_huff_frmt2(MDB_work_area_tag_type* area);
