// Where the line nearest to a position meets other lines (a road junction), with every line
// through that crossing, and the crossing test of two segments that the intersection
// searches and the route calculation share. A latitude word of 0xBFFFFFFF (an impossible
// latitude) marks an absent position.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;
struct MDB_uline_type;

// The latitude word of an absent position.
constexpr int32_t kMdbNoPosnLat = static_cast<int32_t>(0xBFFFFFFFu);

// One line through a crossing.
struct MDB_nrst_xline_type {
  uint32_t line_id = 0xFFFFFFFF;   // feature id of the line
  uint32_t lnk_ofs = 0xFFFFFFFF;   // road-network link, 0xFFFFFFFF for none
  uint32_t line_val = 0xFFFFFFFF;  // label reference; 0xFFFFFFFF after a refinement pass
  scposn_type prev{kMdbNoPosnLat, 0};  // the vertex before the crossing vertex, or absent
  scposn_type next{kMdbNoPosnLat, 0};  // the vertex after it, or absent
  uint16_t vtx_ndx = 0;  // the vertex at (or ending the segment through) the crossing
  uint16_t line_type = 0;
  uint8_t side = 0;  // mdb_get_side(prev, next, position)
  uint8_t dir = 0;   // 10 two-way; one-way: the eight-sector code 2-9 at the crossing
};

// A crossing: its point, its distance from the position (0xFFFFFFFF before anything is
// found) and the lines through it, in caller storage of the capacity given to the query.
struct MDB_nrst_xinfo_type {
  scposn_type posn{};
  uint32_t metric = 0xFFFFFFFF;
  uint16_t count = 0;
  MDB_nrst_xline_type* lines = nullptr;
};

// Query modes: 1 alone refines at the tile's most detailed level; otherwise the bit 2 takes
// the caller's line as the nearest line and the bit 4 also accepts proper crossings of
// segments that share no vertex.
constexpr uint8_t kMdbXlinesRefine = 1;
constexpr uint8_t kMdbXlinesGivenLine = 2;
constexpr uint8_t kMdbXlinesSegments = 4;

// The crossing nearest to the position between the line nearest to it (searched, or the
// caller's line with kMdbXlinesGivenLine) and any other line of the search box. 0 with the
// record filled and its lines sorted by type then line id; 3 when none was found, the
// capacity is below 2, or the lines met are all pieces of one road link; 4 when the
// progress callback stopped the walk; read codes as they are (the count then 0). nearest
// receives the nearest line (or holds the caller's); other is scratch. The work area's
// level, line filter and search box are the same afterwards.
unsigned MDB_get_nrst_xlines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* nearest,
                             MDB_uline_type* other, uint16_t options, MDB_nrst_xinfo_type* info, uint16_t capacity,
                             uint8_t mode);
// One pass of the query; pass mode 1 is the refinement at the most detailed level, which
// finds again the links that the record's lines hold.
unsigned get_nrst_xlines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* nearest,
                         MDB_uline_type* other, uint16_t options, MDB_nrst_xinfo_type* info, uint16_t capacity,
                         uint8_t mode, uint8_t pass);
// Order of two crossing lines: by type, then by line id; negative, 0 or positive.
int cmp_xlines(MDB_nrst_xline_type const* a, MDB_nrst_xline_type const* b);

// Whether segment a (a[0] to a[1]) properly crosses segment b (b[0] to b[1]): 1 with the
// crossing point written, rounded to a multiple of 256 semicircles; 0 for segments that
// miss each other, touch at their starts or a start and an end, or run collinear (the
// output's latitude is then 0xBFFFFFFF). Latitudes are compared without their lowest bit.
uint8_t mdb_segx_chk(scposn_type const* a, scposn_type const* b, scposn_type* crossing);
