// Road links of a second-format routing graph: the drawing cursor that walks a link node by
// node through the graph, the link's index within its node block, and the link's geometry
// record in the network sub-file, which lies directly below the link's record and is read
// backwards: its length, the table of node steps per line, shape records per line and
// generalised level records, and below it the split lists of its lines.
#pragma once

#include <cstdint>

#include "MDB_NetLinks.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"

struct MDB_uline_type;
struct MDB_uline_optional_info_type;

// The drawing cursor of one link. Its walker request points into the cursor itself and is
// wired again before every use, so the cursor may be copied.
struct mdb_rte_adj_draw_wa_type {
  MDB_adj_node_info_type cur_adj;  // adj_node all ones when the link ends at the node
  MDB_rte_adj_wa_type req;
  uint8_t cur_cnt = 0;
  uint8_t shape_rec = 0;    // the link has shape records (li_attr bit 18)
  uint8_t single_line = 0;  // one line, no adjacency-count table (li_attr bit 17)
  uint8_t has_lvls = 0;     // generalised level records (li_attr bit 19)
  uint8_t split_info = 0;   // split lists below the record (li_attr bit 25)
  uint32_t geo_end = 0;     // file position of the record's last byte
  MDB_rte_link_info_frmt2_type lnk;
  MDB_rte_link_type_type lnk_type;
  uint8_t want_ndx = 0xFF;  // link index in the current node's block
  uint8_t by_id = 0;        // across blocks the link is matched by its id
  uint32_t want_link = 0xFFFFFFFF;
  MDB_rte_node_info_type node;
  MDB_rte_node_block_type blk;
  uint8_t rnd_bits = 0;
  MDB_nod_wa_type* nod = nullptr;
};

// One routing node placed in a line: its point index, node id and block id.
struct MDB_uline_node_entry_type {
  uint16_t pnt = 0;
  uint32_t node_id = 0;
  uint32_t blk_id = 0;
};

// One split of a line (MDB_get_2d_line_splits).
struct MDB_2d_split_type {
  uint16_t pnt = 0;
  uint8_t ratio = 0;
  uint8_t attr = 0;
};

// Opens the cursor on the first node of link lnk_ndx of block blk_ndx (table index): 0; 3
// when the area's feature filter leaves out the link's type; the graph readers' errors.
unsigned mdb_init_lnk_draw_frmt2(MDB_work_area_tag_type* area, uint32_t blk_ndx, uint8_t lnk_ndx,
                                 mdb_rte_adj_draw_wa_type* d);
// Moves the cursor to the next node along the link (cur_adj.adj_node all ones when the link
// ends there): 0, 3 when it already stood at the end, or a graph reader's error.
unsigned mdb_get_next_lnk_node_frmt2(mdb_rte_adj_draw_wa_type* d);
// The index within block blk_ndx of the link with the largest id not above lnk_id (the first
// of equal ones) and, with cnt, its number of lines: 0, or 1 when no link fits.
unsigned mdb_get_lnk_node_info_frmt2(MDB_work_area_tag_type* area, uint32_t lnk_id, uint32_t blk_ndx, uint16_t* ndx,
                                     uint16_t* cnt);
// mdb_get_lnk_node_info_frmt2 keeps, per thread, the answers it found for a link and block of
// an open tile (the record index, and the line count when asked) and takes them again for the
// same tile, link and block, instead of decoding the block's link records one by one to find
// the link. Only found answers are kept; the tile is told by the work area, its two files and
// the host port's open-and-close count. The switch (for tests comparing both ways) returns
// the previous setting; the count is of the calls answered from what was kept.
bool mdb_set_lnk_node_info_memo(bool on);
uint64_t mdb_lnk_node_info_memo_hits();
// With the switch on, a lookup not kept yet searches the ids of its block's link records,
// decoded once per block of the open tile (the same key without the link) instead of one by
// one for each link; the count is of the blocks decoded so.
uint64_t mdb_lnk_node_blocks_kept();
// Appends the rounded positions of the cursor's node and up to steps further nodes (at most
// opts & 0x7FFF points) to the line; opts bit 15 marks every point but the first by bit 0 of
// its latitude (the last one unmarked again with last); info (optional) receives an entry
// per node. 0.
unsigned get_node_geometry(mdb_rte_adj_draw_wa_type* d, uint16_t steps, MDB_uline_type* line, uint16_t opts,
                           uint8_t last, MDB_uline_optional_info_type* info);

// Reads line area->draw_line of the link at the area's drawing cursor at the current level
// into line: 0; 3 no such line at this level (also for a record of no lines); 1 bad data or
// a record this reader does not decode; read errors.
unsigned mdb_fetch_link_geo_feature_frmt2(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                                          MDB_uline_optional_info_type* info);
// *answer 1 when link lnk_ndx of block blk_ndx has geometry at the current level (above the
// tile's lowest level).
unsigned mdb_lnk_geo_at_lvl_frmt2(MDB_work_area_tag_type* area, uint32_t blk_ndx, uint8_t lnk_ndx, uint8_t* answer);
// Points the drawing cursor at the road line that line_id (subdivision << 16 | road
// reference number) names: block = the reference group's base, link index = the
// reference's low byte, line index = its high part. 0 or the line reader's status.
unsigned mdb_select_road_line(MDB_work_area_tag_type* area, uint32_t line_id);
// The splits of a line from its split reference (out has room for 255): 0 (a count of 0 for all ones); 1 for a
// missing argument; a read error (count 0).
unsigned MDB_get_2d_line_splits(MDB_work_area_tag_type* area, uint32_t split_ref, MDB_2d_split_type* out,
                                uint8_t* cnt);

// The adjacency-count table of a geometry record read backwards from the byte at top (most
// significant bit first): the line count n, the entry width w and the index of the shape
// flag within an entry; with entries (room for 254), its n - 1 entries. 0; 1 for a count
// byte of 0 (a damaged record, n given as 0) or a short read.
unsigned mdb_rte_get_adj_cnts(mdb_file_type file, uint32_t top, uint16_t* entries, uint8_t* flag_bit, uint8_t* n,
                              uint8_t* w);

// A position of a backward bit reader: the byte it takes bits from and the bits of it
// already taken.
struct mdb_rbits_pos_type {
  int64_t cur = 0;
  uint8_t used = 0;
};

// The link-node iterator: the link header (the caller sets its lnk_ofs and reads it); over a
// second-format link the drawing cursor, the readers over the geometry record's table
// and over the current shape record, and the walk state.
struct mdb_lnk_node_sws_type {
  MDB_ulnk_hdr_type hdr;
  mdb_rte_adj_draw_wa_type draw;
  mdb_rbits_pos_type rec_bits;  // the next table entry
  mdb_rbits_pos_type seg_bits;  // in or after the current shape record
  mdb_rbits_pos_type seg_end;   // the byte after the current shape record
  uint16_t seg_pre = 0;         // the shape record's spare bits not yet taken
  uint8_t seg_pre_bits = 0;
  uint32_t seg_left = 0;        // data bits of the shape record not yet taken
  uint8_t line_cnt = 0;
  uint8_t cnt_bits = 0;
  uint8_t cnt_flag_bit = 0;
  uint16_t line_nodes = 0;  // node steps of the current line; 0xFFFF until the link ends
  uint8_t line_has_shape = 0;
  uint8_t next_has_shape = 0;
  uint8_t line_no = 0;
  uint16_t step_no = 0;
  uint8_t walk_state = 0;  // 0 new, 3 start of a line, 1 at a node, 2 in a shape record, 4 finished
  uint8_t marker = 0, lead_in = 0, end_bits = 0;
  int8_t lon_mode = 0, lat_mode = 0;
  uint16_t seg_count = 0;  // points left in a counted segment
  uint8_t in_seg = 0;      // a segment is being read
  uint8_t rec_ended = 0;   // the shape record ended by its end rule
  uint8_t first_call = 1;
  // The first-format walk over the link node record's node bits (MDB_LinkRouting.h): the
  // first node, the current one, the shape-point position and count, the current bits byte
  // and where the bits start.
  uint32_t first_node = 0xFFFFFFFF;
  uint32_t cur_node = 0xFFFFFFFF;
  uint16_t pos_ndx = 0;
  uint16_t pos_cnt = 0;
  uint8_t bits = 0;
  uint32_t file_pos = 0;
};

// The segment points of the link: its first point, every routing node (its id, once where
// two lines meet) and every marked shape point (all ones), one a call. 0; 3 after the
// last; 1 when a reader cannot be refilled; the graph readers' errors.
unsigned mdb_rte_get_1st_node_frmt2(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node);
unsigned mdb_rte_get_nxt_node_frmt2(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node);
