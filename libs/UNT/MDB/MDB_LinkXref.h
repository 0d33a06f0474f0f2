// Where a position falls on the road network: the nearest segment of a given link or of a
// given line (its line, segment, nearest point and where on the line that point lies), and
// the compass sector of a one-way segment, which the nearest-line searches share.
#pragma once

#include <cstdint>
#include <vector>

#include "MDB_Coordinates.h"
#include "MDB_NearestLines.h"

struct MDB_work_area_tag_type;
struct MDB_uline_type;

// The node-point place of the nearest segment on its link (MDB_get_lnk_xref_aseg).
struct MDB_nrst_aseg_type {
  uint16_t ordinal = 0;  // node-point ordinal of the segment's first point
  uint8_t aseg_pos = 0;  // 0 the node point that starts the segment (or the link's start), 2 one that ends it, 1 elsewhere
};

// The compass sector of the segment a to b: 1 for equal points, else 2 north, 3 north-east,
// 4 east, 5 south-east, 6 south, 7 south-west, 8 west, 9 north-west (45-degree sectors
// centred on the compass points).
uint8_t mdb_determine_1way_dir(scposn_type const* a, scposn_type const* b);

// The nearest segment of link info->lnk_ofs to the position, its lines read into line:
// line_id is the line's position within the link in walking order. 0 (also when the link,
// its header or its lines run out, the record then as found); read codes. The level is
// restored on every exit.
unsigned MDB_get_lnk_xref(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                          uint16_t opts, MDB_nrst_linfo_type* info);
// The same with node points marked, equal distances taking the later segment, and the
// node-point ordinal of the nearest segment in aseg (optional).
unsigned MDB_get_lnk_xref_aseg(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                               uint16_t opts, MDB_nrst_linfo_type* info, MDB_nrst_aseg_type* aseg);
// The nearest segment of line line_id, or, when the line lies at another level, of its
// link's lines at the current level: 0; 1 a second-format routing graph; 3 a line without
// a link when the link is needed; read codes.
unsigned MDB_xref_line(MDB_work_area_tag_type* area, uint32_t line_id, scposn_type const* position,
                       MDB_uline_type* line, uint16_t opts, MDB_nrst_linfo_type* info);

// A link's lines as MDB_get_lnk_xref reads them (without node marks), kept so that the nearest
// segment of many positions on one link is found without reading the lines again. status: 0
// when the lines were read to their end; 3 when the link's header or line count is missing
// (the cross-reference then finds nothing); a read code.
struct mdb_lnk_xref_lines_type {
  unsigned status = 0;
  std::vector<std::vector<scposn_type>> lines;
};
unsigned mdb_read_lnk_xref_lines(MDB_work_area_tag_type* area, uint32_t link, MDB_uline_type* line, uint16_t opts,
                                 mdb_lnk_xref_lines_type* out);
// The nearest segment of such lines to the position as MDB_get_lnk_xref finds it (the first of
// equal distances): false when the lines hold no segment, else the line's position within the
// link, the segment's index and its first vertex.
bool mdb_lnk_xref_in_lines(mdb_lnk_xref_lines_type const& lines, scposn_type const* position, uint32_t* line_no,
                           uint16_t* seg_ndx, scposn_type* seg_a);
