// Road links of the network sub-file: the link header of either network format (names,
// flags, the lines at the current map level, the F2 link's optional blocks), the link
// location table and the link node-block index. A link offset names a link everywhere in a
// tile (all ones: none).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_uline_type;

struct MDB_ulnk_name_type {
  uint32_t lbl_ofs = 0xFFFFFFFF;  // 0 unnamed, all ones an unused slot
  uint32_t net_id = 0xFFFFFFFF;   // F1: the value after a name with bit 22
};

struct MDB_ulnk_hdr_type {
  uint32_t lnk_ofs = 0xFFFFFFFF;  // input
  MDB_ulnk_name_type names[4];
  uint32_t rd_len = 0;  // semicircles; F2 0
  uint8_t flag_a = 0;
  uint8_t flag_b = 0;
  uint8_t has_adr = 0;
  uint8_t wide_adr = 0;
  uint8_t has_nodes = 0;
  uint8_t top_lvl = 0;
  uint8_t name_info = 0xF0;  // bits 0-2 name selector, bit 3 more_lnk (F2); 0xF0 nothing read
  uint8_t rev = 0;
  uint16_t n_lines = 0;
  uint16_t cur_line = 0;
  uint32_t lines_pos = 0;
  uint32_t adr_pos = 0;
  MDB_bbox_type bbox;
  uint8_t name_cls[4] = {};
  uint8_t name_lang[4] = {};
  uint8_t flag_c = 0;
  uint8_t gdn_kind = 0;
  uint8_t dir_code = 0;
  uint32_t gdn_pos = 0;
  uint8_t flag_d = 0;
  uint16_t nod_ndx = 0xFFFF;
  uint32_t nod_blk = 0xFFFFFFFF;
  uint32_t more_lnk = 0xFFFFFFFF;
  uint32_t sign_rec_ofs = 0;
  uint32_t sign_txt_ofs = 0;
};

// One record of the link location table.
struct mdb_lnk_loc_type {
  uint32_t name_ndx = 0;
  uint32_t lnk_ofs = 0;
  uint32_t city_ndx = 0xFFFFFFFF;
  uint32_t zip_ndx = 0xFFFFFFFF;
};

// The whole-world box of a link whose box was not asked for.
MDB_bbox_type mdb_lnk_world_bbox();
// The box of the segment a-b, widened around its midpoint (by half of len plus 512 each way)
// to hold a road of length len between them when len exceeds their distance.
void MDB_calc_rough_bbox(scposn_type const* a, scposn_type const* b, uint32_t len, MDB_bbox_type* box);

// Reads the link hdr->lnk_ofs at the area's current level. With line and a non-zero
// line_opts (F1) the link's box is computed from its lines, else it is the whole world (F1)
// or the tile's box (F2). 0; 1 a bad argument or a position outside the section; 3 no such
// F1 link; or the read failure.
unsigned MDB_get_lnk_hdr(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t rev, MDB_uline_type* line,
                         uint16_t line_opts);
// Record rec_no of the link location table, read through file (the second network handle).
unsigned mdb_get_lnk_loc(MDB_work_area_tag_type* area, mdb_file_type const* file, uint32_t rec_no,
                         mdb_lnk_loc_type* loc);
// The routing-graph node block that holds the link: 0, or 1 (no table, no link, or below
// every key: *blk_ndx all ones), or the read failure.
unsigned mdb_find_link_node_block_ndx(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t* blk_ndx);
// The node block found for a link is kept per thread and taken again for the same tile and
// link (every read of a link's lines or records by its offset looks it up); the tile is told by
// the work area, its link file and the host port's open-and-close count. The switch (for tests
// comparing both ways) returns the previous setting; the count is of the lookups answered from
// what was kept.
bool mdb_set_link_block_memo(bool on);
uint64_t mdb_link_block_memo_hits();
