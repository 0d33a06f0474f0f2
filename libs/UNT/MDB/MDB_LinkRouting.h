// The routing answers of a road link: its road and speed classes, usage kind, whether both
// ends are routing nodes, the extended attribute set of guidance and speed limits, the
// rush-hour categories, where its guidance data lie and the guidance attributes of one
// segment, and the routing nodes along it at their shape-point positions. A first-format
// link keeps them in a small record of the routing graph file (its link node record),
// reached through the node pointer behind its line references; a second-format link in its
// record of its node block and in its header.
#pragma once

#include <cstdint>

#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAdjacency.h"

struct MDB_uline_type;

// Keeps a work area's current level and puts it back when it goes: the link readers that
// read at the tile's lowest level restore the caller's level on every exit.
class MDB_KeepLevel_t {
 public:
  explicit MDB_KeepLevel_t(MDB_work_area_tag_type* area);
  ~MDB_KeepLevel_t();
  MDB_KeepLevel_t(MDB_KeepLevel_t const&) = delete;
  MDB_KeepLevel_t& operator=(MDB_KeepLevel_t const&) = delete;

 private:
  MDB_work_area_tag_type* mArea;
  uint8_t mLevel;
};

// The extended routing attributes of a link (MDB_get_lnk_rte_info_ex2). The caller owns the
// record and sets the two optional output pointers.
struct MDB_lnk_rte_info_ex_wa_t {
  uint8_t road_cls = 0;
  uint8_t spd_cls = 0;
  uint8_t spd_code = 0;
  uint8_t gdn_attrs = 0;
  uint8_t w_b11 = 0;
  uint8_t w_b13 = 0;
  uint8_t w_b26 = 0, w_b27 = 0, w_b28 = 0, w_b30 = 0;
  uint8_t x_lo = 0;
  uint8_t w_b12 = 0;
  uint8_t w_b14 = 0;
  uint8_t w_b3 = 0;
  uint8_t w_b7 = 0;
  uint8_t w_b24 = 0, w_b21 = 0, w_b22 = 0;
  uint8_t dir_b20 = 0;
  uint8_t w_b29 = 0;
  uint8_t w_b23 = 0;
  uint32_t info_val = 0;
  uint8_t info_b0 = 0, info_b1 = 0, info_b2 = 0, info_b3 = 0;
  uint8_t x_b2 = 0, x_b3 = 0, x_b4 = 0;
  uint16_t info_u16 = 0;
  uint8_t* usage_out = nullptr;  // usage kind (optional)
  uint8_t* ends_out = nullptr;   // 1 when both ends of the link are routing nodes (optional)
};

// Where a routing node lies on its link (MDB_get_node_segpoint).
struct MDB_rte_aseg_info_tag_type {
  uint32_t link = 0xFFFFFFFF;  // input
  uint32_t node = 0xFFFFFFFF;  // input
  uint16_t line_ndx = 0;       // the line that holds the node, in stored order
  scposn_type pnt{};           // the node's point (its mark cleared)
  uint16_t pnt_ndx = 0;        // its index within that line
  uint16_t node_pnt_ndx = 0;   // its shape-point position along the link
  uint16_t node_cnt = 0;       // routing nodes met after the link's first point up to it
  uint8_t spd_cls = 0;
  uint32_t dist = 0;  // length of the link up to the node (segment lengths)
};

// What the link readers need of a first-format graph's node access (the adjacency list of a
// node restricted to one link, and a node's block), which the route calculation's node
// access installs. Without it, the steps that need an adjacency find none.
struct MDB_lnk_f1_adj_src_type {
  // The adjacencies of node along link (at most max; *cnt written): 0, 2 full, or a read code.
  unsigned (*adj_list)(MDB_work_area_tag_type* area, uint32_t node, uint32_t link, MDB_adj_node_info_type* out,
                       uint8_t max, uint8_t* cnt) = nullptr;
  // The block header of the block that holds the node: 0 or a read code.
  unsigned (*node_block)(MDB_work_area_tag_type* area, uint32_t node, MDB_rte_node_block_type* blk) = nullptr;
};
// The source of node access, the one in place until another is installed.
extern MDB_lnk_f1_adj_src_type const MDB_rte_nod_lnk_adj_src;
// Installs the source (null puts node access's back); returns the one it replaces.
MDB_lnk_f1_adj_src_type const* mdb_set_lnk_f1_adj_src(MDB_lnk_f1_adj_src_type const* source);

// The first-format link node record: *pos its position in the routing graph file, *n the
// node pointer byte (behind the link's address data when it has some). 0; 1 a missing
// argument or an invalid pointer; 3 no node data or no routing graph; the address header's
// read codes.
unsigned mdb_get_lnk_nodes_offset(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* hdr, uint32_t* pos,
                                  uint8_t* n);
// Road class, speed class, usage kind, both ends routing nodes, c-flag (each optional). 0;
// 3 no node data when no class is asked; 1 bad data; read codes.
unsigned MDB_get_lnk_rte_info(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t* road_cls,
                              uint8_t* spd_cls, uint8_t* usage, uint8_t* both_ends, uint8_t* c_flag);
// The line type of the link's first stored line (hdr->cur_line unchanged).
unsigned mdb_get_lnk_type(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t* type);
// The extended attributes, with the guidance attributes of segment seg (0 for the first form).
unsigned MDB_get_lnk_rte_info_ex(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_lnk_rte_info_ex_wa_t* ex);
unsigned MDB_get_lnk_rte_info_ex2(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t seg,
                                  MDB_lnk_rte_info_ex_wa_t* ex);

// The routing node at each shape-point position of the link in turn (the caller sets
// it->hdr, read by MDB_get_lnk_hdr): its id, or all ones when the point is no node. 0; 3 at
// the end (the first call: the link has no node list); 1 a node the adjacency search cannot
// find; read codes.
unsigned mdb_get_1st_lnk_node(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node);
unsigned mdb_get_nxt_lnk_node(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node);
// The whole walk of a second-format link's values (mdb_get_1st_lnk_node, then
// mdb_get_nxt_lnk_node until it answers 3), kept per thread under what the walk reads: the
// work area, its two files and the host port's open-and-close count, the link, its node block
// and record index as hdr gives them, and the lowest level; walks under an active filter,
// walks that end in an error and walks of more than 64 values are not kept. True with
// *values pointing at the count values (valid until the thread's next call); false when the
// walk is not kept (the caller walks it). The switch (for tests comparing both ways) returns
// the previous setting; the count is of the walks answered from what was kept.
bool mdb_kept_lnk_node_walk(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const& hdr, uint32_t const** values,
                            uint16_t* count);
bool mdb_set_lnk_node_walk_memo(bool on);
uint64_t mdb_lnk_node_walk_memo_hits();

// Where the link's guidance data lie (the network sub-file for the second format, the
// routing graph file for the first), their kind (0 none) and whether road-sign records
// exist. 0 or a read code.
unsigned MDB_get_seg_guidance_offset(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t* pos,
                                     uint8_t* kind, uint8_t* has_signs);
// The guidance attribute bits of segment seg from data of the kind at pos: 0 (attrs 0 when
// the segment has none); 1 an unknown kind or a malformed table; read codes.
unsigned MDB_get_seg_guidance_attrs(MDB_work_area_tag_type* area, uint32_t pos, uint8_t kind, uint16_t seg,
                                    uint8_t* attrs);

// The link's two rush-hour categories (both its speed class when the graph has none).
unsigned MDB_get_lnk_rush_hour_info(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t* cat,
                                    uint8_t* cat2);
// The two 3-bit categories of link index of the block: 0; 1 an index outside the block.
unsigned mdb_get_rushhour_cats(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t index,
                               uint8_t* cat, uint8_t* cat2);

// The last routing node at a point not after from and the first at a point not before to:
// 0 when both exist, else 1.
unsigned MDB_get_lnk_seg_nodes(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t from, uint16_t to,
                               uint32_t* before, uint32_t* after);
// The shape-point position of the node and the routing nodes met after point 0 up to it: 0;
// 1 both outputs absent; 3 the node is not on the link.
unsigned MDB_get_node_segpoint_idx(MDB_work_area_tag_type* area, uint32_t node, MDB_ulnk_hdr_type* hdr,
                                   uint16_t* pnt_ndx, uint16_t* node_cnt);
// The point, line and distance along the link of rec->node on rec->link, read at the
// tile's lowest level into line: 0; 1 a bad argument; 3 not found; read codes.
unsigned MDB_get_node_segpoint(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                               MDB_rte_aseg_info_tag_type* rec);
// MDB_get_node_segpoint keeps, per thread, what it found for a link and node of an open tile
// (the record's fields and the line it leaves behind), and a later call for the same tile,
// link, node, read options and lowest level takes it instead of walking the link's lines
// again (the nearest-node step asks the same links for every point of a track). Only found
// points are kept; the tile is told by the work area, its two files and the host port's
// open-and-close count. The switch (for tests comparing both ways) returns the previous
// setting; the count is of the calls answered from what was kept.
bool mdb_set_node_segpoint_memo(bool on);
uint64_t mdb_node_segpoint_memo_hits();
// The values at the shape points of a span: the node at or before from, those inside, the one
// at to (with real_only routing nodes only at both ends). 0; 1 bad input; 2 the span does not
// fit max.
unsigned MDB_lnk_all_seg_nodes(MDB_work_area_tag_type* area, uint32_t link, uint16_t from, uint16_t to,
                               uint32_t* nodes, uint32_t* count, uint32_t max, uint8_t real_only);
