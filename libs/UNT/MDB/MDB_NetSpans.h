// A piece of road between two positions as a link descriptor (a list of links travelled from
// a start position to an end position, or one sublink), turned into the lines that draw it,
// one line a call, in travel direction and trimmed to the two positions; and distances
// along a link and along a link list. Lengths are semicircles: segment lengths in the plane
// of the cosine factor of the latitude named in each step (mdb_seglen); at the tile's lowest
// level a link's distances are scaled to its stored road length.
#pragma once

#include <cstdint>

#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"

struct MDB_uline_type;
struct MDB_sublink_type;  // a stretch of one link between two shape points (the sublink reader)

// The link list form. links[i]: bits 0-21 the link offset, bit 22 travelled against the
// link's stored direction. Offsets along a link are in the units of its road length.
struct MDB_lnk_list_type {
  uint8_t kind;  // not 1
  uint16_t count;
  scposn_type unused_posn[3];
  scposn_type start;
  uint32_t start_ofs;
  uint32_t unused;
  scposn_type end;
  uint32_t end_ofs;
  uint32_t links[65536];
};

// The sublink form: one stretch of link lnk (all ones: a straight piece without a link).
struct MDB_sublnk_list_type {
  uint8_t kind;  // 1
  scposn_type start;
  scposn_type end;
  uint32_t lnk;
  MDB_sublink_type const* span;
};

// Either form, told apart by the kind both start with. A new descriptor is an empty link
// list.
struct MDB_lnk_dscrptr_type {
  MDB_lnk_dscrptr_type() : list{} {}
  union {
    MDB_lnk_list_type list;
    MDB_sublnk_list_type sub;
  };
  uint8_t kind() const { return list.kind; }
};

// The bit of a link list entry that reverses the link, and the offset bits.
constexpr uint32_t kMdbLnkListRev = 1u << 22;
constexpr uint32_t kMdbLnkListOfs = 0x3FFFFF;

// The iteration state of MDB_get_1st_net_line / MDB_get_nxt_net_line.
struct MDB_netline_ws_type {
  uint8_t first = 0;
  uint8_t clip = 0;      // the caller's choice: lines outside the search box are skipped
  int16_t buf_ndx = 0;   // next id in ids
  uint16_t lnk_ndx = 0;  // next link of the list
  uint16_t line_ndx = 0; // next line of the current link
  uint16_t line_cnt = 0; // lines of the current link
  uint16_t ids_left = 0;
  uint32_t walk = 0;     // running distance along the current link
  scposn_type last_posn{};
  MDB_ulnk_hdr_type hdr;
  uint32_t ids[4] = {};
  uint32_t start_dist = 0;
  uint32_t end_dist = 0;
  MDB_2d_split_type* splits = nullptr;  // 255 entries when asked for (opts bit 15)
  uint8_t started = 0;   // the start position has been placed on a line
  uint8_t link_done = 0; // the current link's lines are used up
  uint16_t span_first = 0, span_last = 0;  // sublink form: the walk's lines of the start and the end
  uint8_t split_cnt = 0;                    // entries in splits
  // The caller's choice: the descriptor's start and end positions are taken as unset, so
  // every line of its links comes whole (the nearest-line query over a link list).
  uint8_t untrimmed = 0;
};

// A split met on the last kept segment of a trimmed line: its place and the attribute of the
// piece after it; lat kMdbNoPlaceLat none.
struct mdb_split_edge_type {
  scposn_type pnt{static_cast<int32_t>(0xBFFFFFFFu), 0};
  uint8_t attr = 0;
};

// What MDB_get_dist_along_net finds: the nearest link of the descriptor, the nearest point
// on it, its distance from the position, and the distance along the descriptor.
struct MDB_nrst_nlinfo_type {
  uint32_t lnk = 0xFFFFFFFF;
  scposn_type posn{};
  uint32_t metric = 0xFFFFFFFF;
  uint32_t total = 0;
};

// The first line of the descriptor: starts the iteration at its start position; opts bit 15
// asks for a split buffer (1 when it cannot be had). Then as MDB_get_nxt_net_line.
unsigned MDB_get_1st_net_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                              MDB_lnk_dscrptr_type const* dsc, MDB_netline_ws_type* ws);
// The next line (0), 3 when the span is exhausted; read failures as they are. opts bits 0-14
// are the line reader's options. Any result but 0 ends the iteration. The sublink form gives
// the straight piece without a link (with the span's places off the road when a span is
// given), or the stretch of a link between its two places at the tile's lowest level, walked
// backwards when the span runs against the link's stored direction (a stretch without its
// span record gives 1).
unsigned MDB_get_nxt_net_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                              MDB_lnk_dscrptr_type const* dsc, MDB_netline_ws_type* ws);
// Distance along link lnk (stored direction) to the point of its lines nearest to posn, and
// the link's whole length: 0; 3 for no link or no lines at the current level; read failures.
unsigned mdb_get_distances(MDB_work_area_tag_type* area, uint32_t lnk, scposn_type const* posn, MDB_uline_type* line,
                           uint16_t opts, uint32_t* dist, uint32_t* total);
// The distance along the link list from its start to the point of its links nearest to
// posn, with that link and point: 0; 3 for the sublink form or no line near; read failures.
unsigned MDB_get_dist_along_net(MDB_work_area_tag_type* area, scposn_type const* posn, MDB_uline_type* line,
                                uint16_t opts, MDB_lnk_dscrptr_type const* dsc, MDB_nrst_nlinfo_type* info);

// Split list edits that keep a line's splits on their places as its points change (points
// of the line in line->ual.pnts, at most 255 splits in splits[0..*count)).
// Appends a point: a pending edge split before it comes back on the new last segment (and is
// used up); otherwise a last split at the old last point moves to the new one.
void lbuf_pushback(MDB_uline_type* line, scposn_type const& point, MDB_2d_split_type* splits, uint8_t* count,
                   mdb_split_edge_type* edge);
// Replaces the first point by one on the first segment: a split on that segment before the
// new point goes, one after it is rescaled to the shorter segment.
void lbuf_front(MDB_uline_type* line, scposn_type const& point, MDB_2d_split_type* splits, uint8_t* count);
// Inserts a point at index, dividing the segment before it: a split there moves to the part
// where it lies, rescaled (on the new point when it lies there); later splits shift by one.
void lbuf_pushinsert(MDB_uline_type* line, uint16_t index, scposn_type const& point, MDB_2d_split_type* splits,
                     uint8_t* count);
// The splits of a line whose n points were reversed: each takes the mirrored place of the
// split before it, the first the last point; the list order is reversed.
void mdb_mirror_splits(uint16_t n, MDB_2d_split_type* splits, uint8_t count);
// The finished split form of a line: a line without splits gets one at its last point with
// attr_end (when not 0xFFFF); while splits and points stay below max_points every split
// becomes a point of its own; then every point's low 4 coordinate bits carry its piece's
// attribute (latitude the high nibble, longitude the low one).
void mdb_apply_splits(MDB_uline_type* line, MDB_2d_split_type* splits, uint8_t* count, uint16_t attr_end,
                      uint16_t max_points);

// The place of b between a and c in 255ths of the flat distance a-b-c (each part at least 1;
// 1 where it rounds to 0), and its complement 255 - r.
uint8_t get_splits_ratio(scposn_type const* a, scposn_type const* b, scposn_type const* c, uint8_t* complement);
