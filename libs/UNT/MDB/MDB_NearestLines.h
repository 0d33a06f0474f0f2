// The lines of a tile nearest to a position, where on each line its nearest point lies, and
// the routing goal record built from such a line position. Distances are those of
// mdb_nearest_segpnt: semicircles of latitude in a local plane whose longitude differences
// are scaled by the cosine factor k (signed 1.31 fixed point).
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;
struct MDB_uline_type;
struct MDB_lnk_dscrptr_type;   // the road network's link descriptor
struct MDB_nrst_adr_tag_type;  // the nearest-address record of the address search
struct MDB_ulnk_hdr_type;
struct MDB_rte_aseg_info_tag_type;
struct MDB_rte_start_info_type;  // the route point request (MDB_RouteEnds.h)
struct MDB_rte_nod_wa_type;
struct MDB_adj_node_info_type;

// Where on one line the position is nearest. An empty result slot has line, link, label and
// metric 0xFFFFFFFF and every other field 0.
struct MDB_nrst_linfo_type {
  uint32_t line_id = 0xFFFFFFFF;   // feature id of the line in the tile
  uint32_t lnk_ofs = 0xFFFFFFFF;   // road-network link of the line; 0xFFFFFFFF for no road
  uint32_t line_val = 0xFFFFFFFF;  // the line's label reference
  scposn_type seg_a{};             // first vertex of the nearest segment
  scposn_type seg_b{};             // second vertex of the nearest segment
  uint16_t seg_ndx = 0;            // index of seg_a
  uint16_t line_type = 0;
  uint8_t subtype = 0;
  uint8_t side = 0;     // 1 right of seg_a -> seg_b or on it, 0 left
  uint8_t dir = 0;      // 10 two-way; one-way: sector code 2-9 of the nearest segment, 1 zero length
  uint8_t seg_pos = 0;  // 0 the line's first vertex, 2 its last, else 1
  uint32_t metric = 0xFFFFFFFF;  // distance to the nearest point; 0xFFFFFFFF none measured
  scposn_type posn{};            // the nearest point
  uint8_t access = 0;            // access class 0-2 (with a vehicle kind)
  uint8_t name_mismatch = 0;     // 1 when a wanted name is carried by no label of the road
};

// Which lines the nearest-line query considers: kind 0 the road lines of the link
// descriptor, 1 lines whose link is id, 2 lines whose link carries the label id, 3 lines
// whose link has address data.
struct mdb_dsrd_id_info_type {
  uint32_t kind = 1;
  uint32_t id = 0xFFFFFFFF;
  MDB_lnk_dscrptr_type const* lnk = nullptr;  // kind 0
};

// What the query asks of the road network's link records. The road network's own link
// headers serve unless another source is installed (mdb_set_nrst_lnk_src); with none (null),
// the steps that need a link's header or labels answer 1 when a candidate is a road.
struct MDB_nrst_lnk_src_type {
  struct Header_t {
    uint32_t labels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // name label ids
    uint32_t next = 0xFFFFFFFF;  // the continuation link
    uint8_t has_address = 0;     // the address-data flag
  };
  // The header of a link: 0 or a read code.
  unsigned (*lnk_hdr)(MDB_work_area_tag_type* area, uint32_t link, Header_t* header) = nullptr;
  // 0 when the link carries the label, 3 when not, else a read code.
  unsigned (*lnk2lbl_id)(MDB_work_area_tag_type* area, uint32_t link, uint32_t label) = nullptr;
};
// Installs the link source (null removes it); returns the one it replaces.
MDB_nrst_lnk_src_type const* mdb_set_nrst_lnk_src(MDB_nrst_lnk_src_type const* source);
// The header of a link through the installed source: 0, a read code, or 1 without a source.
unsigned mdb_nrst_lnk_hdr(MDB_work_area_tag_type* area, uint32_t link, MDB_nrst_lnk_src_type::Header_t* header);

// Nearest point of one line. k is the longitude scale at the position; box (or null) skips
// the segments whose box misses it. 1 when a point was measured, else 0.
uint8_t MDB_get_nrst_linfo(scposn_type const* position, int32_t k, MDB_bbox_type const* box, MDB_uline_type const* line,
                           MDB_nrst_linfo_type* info);
// The same within radius of the position, preferring on a one-way line the nearest segment
// whose heading lies within limit of the bearing (32-bit angles, 0 north, clockwise).
uint8_t MDB_get_nrst_linfo_brg_lmt(scposn_type const* position, uint32_t bearing, int32_t k, uint32_t radius,
                                   MDB_uline_type const* line, MDB_nrst_linfo_type* info, int32_t limit);
// MDB_get_nrst_linfo_brg_lmt with the limit 0x60000000 (135 degrees).
uint8_t MDB_get_nrst_linfo_brg(scposn_type const* position, uint32_t bearing, int32_t k, uint32_t radius,
                               MDB_uline_type const* line, MDB_nrst_linfo_type* info);

// The n lines of the work area's search box (at its resolution, through its line filter)
// nearest to the position, best first: by access class, then name mismatch, then distance,
// later candidates before earlier equal ones. 0 with the results filled and line holding the
// first; 3 when no line qualified or the position lies outside the search box; 4 when the
// progress callback stopped the walk; read codes as they are. The search box narrows while
// the results fill and is restored before every return.
unsigned mdb_get_nrst_lines_ex(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                               uint16_t options, MDB_nrst_linfo_type* results, uint16_t n,
                               mdb_dsrd_id_info_type const* selector, uint8_t const* vehicle, wchar_t const* name);
// The same without selector, vehicle or name; with an address record, then the nearest
// address of the first result (its failures other than 3 returned) and line holding that
// result's line again.
unsigned MDB_get_nrst_lines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                            uint16_t options, MDB_nrst_linfo_type* results, uint16_t n, MDB_nrst_adr_tag_type* address);
unsigned mdb_get_nrst_lines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                            uint16_t options, MDB_nrst_linfo_type* results, uint16_t n,
                            mdb_dsrd_id_info_type const* selector);
// The nearest-line query of a track's points, one after the other (mdb_get_nrst_lines without
// selector), with what the query before it learnt as a hint. The hint holds the lines a walk
// found in a box wider than the query's by a margin, in walk order, with their subdivisions.
// A later query whose search box lies inside that box (same work area, tile, files, level,
// request, line filter and exclusion box, no progress callback) walks the subdivisions as the
// full walk does and, inside each, only the held lines that the full walk would find there:
// every line whose box meets the query's box meets the wider box, and the subdivisions the
// query walks are among those the wider walk walked. The lines are offered in the full walk's
// order against the search box as it narrows, so the results (ties included: the later of
// equal lines first) and the line record returned are those of mdb_get_nrst_lines. Any other
// query runs the full walk, and a query outside the held box walks the wider box anew first.
// line may be null when the caller takes no line record: the results are the same, and a
// query answered from the held lines then does not read the first result's line again.
struct mdb_nrst_lines_hint_type;
mdb_nrst_lines_hint_type* mdb_new_nrst_lines_hint(int32_t margin);
void mdb_free_nrst_lines_hint(mdb_nrst_lines_hint_type* hint);
// Queries answered from the held lines, and wider walks made.
uint64_t mdb_nrst_lines_hint_replays(mdb_nrst_lines_hint_type const* hint);
uint64_t mdb_nrst_lines_hint_walks(mdb_nrst_lines_hint_type const* hint);
unsigned mdb_get_nrst_lines_hinted(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                                   uint16_t options, MDB_nrst_linfo_type* results, uint16_t n,
                                   mdb_nrst_lines_hint_type* hint);
unsigned MDB_get_nrst_net_line(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                               uint16_t options, MDB_nrst_linfo_type* result, MDB_lnk_dscrptr_type const* link);

// The routing goal of a line position.
struct MDB_rte_goal_type {
  scposn_type posn{};
  uint32_t node_a = 0xFFFFFFFF;
  uint32_t node_b = 0xFFFFFFFF;
  uint16_t node_a_num = 0;
  uint16_t node_b_num = 0;
  uint32_t dist_a = 0;
  uint32_t dist_b = 0;
  uint8_t heading_a = 0;
  uint8_t heading_b = 0;
  uint8_t side_a = 0;
  uint8_t side_b = 0;
  uint32_t flags = 0;
  uint16_t line_type = 0;
  uint32_t road_lbl = 0;
  uint32_t lnk = 0xFFFFFFFF;
  uint32_t line_id = 0;
  uint16_t line_num = 0;
  uint16_t seg_num = 0;
  scposn_type seg_start{};
  uint32_t lnk_dist = 0;
  uint32_t map_id = 0;
  uint32_t offset = 0;
  uint32_t line_dist = 0;
  // Extra cost bytes of the route's start entries towards node_a and node_b (clamped at 255).
  uint8_t cost_a = 0;
  uint8_t cost_b = 0;
};

void mdb_initialize_goal_type(MDB_rte_goal_type* goal, uint32_t map_id);
// Fills the goal's position, offset, line, link, line and segment numbers, segment start and
// road label from a line result: at the request's given node when it has one (its segment
// point on the result's link), else through the link cross-reference of the goal position.
// line is scratch. segpnt (optional) receives the node's segment point (all zero without a
// given node), hdr (optional) the link's header. 0 or a read code.
unsigned mdb_fill_goal_from_linfo(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request,
                                  MDB_uline_type* line, uint16_t options, MDB_nrst_linfo_type const* info,
                                  MDB_rte_goal_type* goal, MDB_rte_aseg_info_tag_type* segpnt, MDB_ulnk_hdr_type* hdr);
// The routing nodes found for a link and a count of node points before the goal, and the
// heading at a node towards the goal's other node read from its adjacency along the link
// (get_node_angle with both nodes known), are kept per thread and taken again for the same
// tile (told by the work area, its two files and the host port's open-and-close count); the
// nearest-node step asks the same few links for every point of a track. The switch (for tests
// comparing both ways) returns the previous setting; the count is of the walks and headings
// answered from what was kept.
bool mdb_set_goal_nodes_memo(bool on);
uint64_t mdb_goal_nodes_memo_hits();
// Walks the link's lines up to the goal's line and segment: the distance along the link to
// the goal, the line type (when the goal has none), and the routing nodes before (node_a)
// and after (node_b) the goal. node_count (optional) receives the routing nodes met up to the
// goal's segment. 0; 1 when the goal's segment number is its line's last vertex; 3 when the
// lines end before the goal's line; read codes.
// walk (optional) receives how the distance was summed: the distance before the goal's own
// segment piece, the vertex that piece starts from and the cosine factor it was measured with,
// so that the distance of another position on the same segment is before + the piece's length.
struct mdb_goal_walk_type {
  uint32_t before = 0;
  scposn_type from{};
  int32_t cosine = 0;
};
unsigned mdb_fill_goal_nodes_from_address_segment(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr,
                                                  MDB_uline_type* line, uint16_t options, MDB_rte_goal_type* goal,
                                                  uint16_t* node_count, mdb_goal_walk_type* walk = nullptr);
// The length along a line from a vertex to a position, as the walk above measures it.
uint32_t mdb_goal_piece_length(scposn_type const& from, scposn_type const& to, int32_t cosine);
// The heading of the link arriving at node (one of the goal's nodes) from the goal's side:
// from the node's adjacency along the goal's link when the goal knows both nodes, else from
// the neighbouring vertex on the goal's side (0 when the node lies at the goal point).
// segpnt receives the node's segment point when that path is taken. 0; 1 no vertex before
// a link's first node; read codes.
unsigned get_node_angle(MDB_work_area_tag_type* area, uint32_t node, MDB_ulnk_hdr_type* hdr,
                        MDB_rte_goal_type const* goal, MDB_uline_type* line, uint16_t options, uint8_t* heading,
                        MDB_rte_aseg_info_tag_type* segpnt);
// The eight-sector code of a one-way segment from a to b (2 north, clockwise to 9
// north-west; 1 for a segment of zero length), as the nearest-line records give it: the
// one-way sector of mdb_determine_1way_dir (MDB_LinkXref.h).
uint8_t mdb_nrst_seg_dir(scposn_type const* a, scposn_type const* b);
// The 8-bit heading (256 to the turn, 0 north, 64 east) from one position to another.
uint8_t mdb_rte_calc_seg_angle(scposn_type const* from, scposn_type const* to);

// Node adjacencies for the access checks of route ends, over a route-node work area: the one
// adjacency from one node to another (3 when they are not adjacent), all adjacencies of a
// node (at most max; a fuller list is cut), and whether every adjacency of a list has the
// access flags of all the kinds set (mdb_is_access_flag_set with the mask; true for none).
unsigned RTE_get_node_adjacency(MDB_rte_nod_wa_type* nodes, uint32_t from, uint32_t to, MDB_adj_node_info_type* adj);
unsigned mdb_get_nrst_node_adjs(MDB_rte_nod_wa_type* nodes, uint32_t node_id, MDB_adj_node_info_type* adjs, uint8_t max,
                                uint8_t* cnt);
bool mdb_adjs_access_set(MDB_adj_node_info_type const* adjs, uint8_t cnt, uint8_t const* kinds, uint8_t n_kinds,
                         uint16_t mask);
