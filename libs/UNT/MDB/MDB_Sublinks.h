// Sublinks: the stretch of one road link between two places on it, given as routing nodes,
// as positions or as node-point ordinals; the points of a link between two node points; and
// the places on a link nearest to positions or at distances along it, with the heading and
// one-way sector there. Node points are the shape points that the line reader marks (read
// option bit 15) by an odd latitude; the readers here clear the mark as they use a point.
// The node-point ordinal of the link's first point is 0; each further marked point counts
// one up, and the link's last point counts as a node point.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;
struct MDB_uline_type;

// A latitude that marks a place as none.
constexpr int32_t kMdbNoPlaceLat = static_cast<int32_t>(0xBFFFFFFFu);

struct MDB_sublink_type {
  uint16_t first_line = 0xFFFF;  // line of the start (all ones: start and end on last_line)
  uint16_t last_line = 0xFFFF;   // line of the end
  uint16_t first_pnt = 0xFFFF;   // point of the start within its line
  uint16_t last_pnt = 0xFFFF;    // point of the end within its line
  uint32_t len_lvl = 0xFFFFFFFF;  // bits 4-31 the stretch's length, bits 0-3 the tile's lowest level
  MDB_bbox_type bbox{};           // rough box of the stretch
  scposn_type in_pnt{kMdbNoPlaceLat, 0};   // the place nearest the start position when that lies off the road
  scposn_type out_pnt{kMdbNoPlaceLat, 0};  // the same for the end position
};

// One requested place on a link.
struct mdb_link_pnt_info_tag_type {
  uint8_t on_seg = 0;          // 1 inside a segment, 0 on a shape point
  uint8_t dir = 10;            // one-way sector of the place's segment; 10 not determined
  int16_t line_ndx = -1;       // line of the place; -1 not found
  uint16_t pnt_ndx = 0;        // first point of the place's segment
  scposn_type posn{};
  int32_t heading = 0;         // of the segment, 2^32 a turn clockwise from north
  uint32_t dist = 0x7FFFFFFF;  // nearest-point metric; 0x7FFFFFFF none yet, 0 placed by distance
  uint32_t ofs = 0;            // distance along the link to the place
};

// One line of the link (optional cache of mdb_get_link_points).
struct mdb_line_cache_type {
  MDB_bbox_type bbox{};
  uint32_t len = 0;
  uint16_t line_ndx = 0xFFFF;  // all ones: empty
};

// With *flags bit 7 the whole link (walked backwards unless bit 6), else the stretch between
// the places nearest the two positions: 0; 3 no link or no lines; read codes.
unsigned MDB_get_sublink(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                         scposn_type const positions[2], uint32_t* flags, MDB_sublink_type* sub);
// The stretch between two routing nodes (a node all ones: the place nearest its position).
unsigned MDB_get_sublink_nodes(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                               scposn_type const positions[2], uint32_t const nodes[2], MDB_sublink_type* sub);
// The stretch between two node-point ordinals and their points: 0; 1 when an end is not found.
unsigned MDB_get_sublink_aseg_idxs(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                                   uint16_t const ordinals[2], scposn_type out[2], MDB_sublink_type* sub);

// The point list of MDB_get_link_aseg_line, freed by MDB_free_link_aseg_line.
struct MDB_link_aseg_line_type {
  uint32_t count = 0;
  scposn_type* pnts = nullptr;
};
void MDB_free_link_aseg_line(void* points);
// The points of the link from node point a to node point b (reversed when a > b) into a new
// list at *points, which must be empty: 0 (no list when the link's lines end first); 1 equal
// ordinals, a list given, or an allocation failure.
unsigned MDB_get_link_aseg_line(MDB_work_area_tag_type* area, uint32_t link, uint16_t a, uint16_t b,
                                uint8_t keep_marks, void** points);

// The places on the link nearest to each of count positions (targets then optional distance
// hints, line_hints optional feature indexes), or, without positions, at the count target
// distances along it. cache (optional, one entry a line) is filled on the way and speeds up
// later calls. 0; 3 no link or no lines; read codes.
unsigned mdb_get_link_points(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                             uint32_t count, uint32_t const* targets, scposn_type const* positions,
                             uint32_t const* line_hints, mdb_link_pnt_info_tag_type* out, mdb_line_cache_type* cache);
