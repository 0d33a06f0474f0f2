// Which way out of a node continues a road straight on: given the adjacencies of a node and
// the one a road arrives by, the adjacency that carries the road on, refused when the choice is
// ambiguous; the continuing adjacency at a border between two maps from a heading alone; and a
// walk along a road, straight on from node to node, for a given distance.
//
// Headings are 256 steps a turn. Links have a routing kind; kind 3 is special: such a link
// only continues a link of kind 3.
#pragma once

#include <cstdint>

struct MDB_work_area_tag_type;
struct MDB_ulnk_hdr_type;
struct MDB_adj_node_info_type;
struct scposn_type;
struct MDB_uline_type;

// Reads a link's routing kind, using hdr as the scratch link header; 0 on success. The route
// calculation points it at the link attribute reader of the map; without a reader every link
// is of kind 0.
struct MDB_lnk_kind_reader_type {
  unsigned (*fn)(void* ctx, MDB_work_area_tag_type* map_wa, MDB_ulnk_hdr_type* hdr, uint32_t link_id, uint8_t* kind);
  void* ctx;
};

// The deviation of two headings, 0-128.
uint8_t mdb_heading_deviation(uint8_t h1, uint8_t h2);

// The adjacency continuing adjs[in_ndx] straight on: 1 with *out_ndx set, or 0 with *out_ndx =
// cnt. allow_unknown admits adjacencies to an unknown node; max_dev is the tolerance of the
// ambiguity test; use_rev takes adjacencies usable backwards. *dev_out (optional) receives the
// chosen adjacency's deviation.
uint8_t MDB_find_straight_adj_bidirectional(MDB_work_area_tag_type* map_wa, MDB_adj_node_info_type const* adjs,
                                            uint8_t cnt, MDB_ulnk_hdr_type* hdr, uint8_t in_ndx, uint8_t* out_ndx,
                                            uint8_t allow_unknown, uint8_t max_dev, uint8_t use_rev,
                                            MDB_lnk_kind_reader_type const* kinds, uint8_t* dev_out = nullptr);
// The same with tolerance 32, forwards.
uint8_t MDB_find_straight_adj(MDB_work_area_tag_type* map_wa, MDB_adj_node_info_type const* adjs, uint8_t cnt,
                              MDB_ulnk_hdr_type* hdr, uint8_t in_ndx, uint8_t* out_ndx, uint8_t allow_unknown,
                              MDB_lnk_kind_reader_type const* kinds);

// The adjacency that continues, across a map border, a link of kind kind_in travelling at heading.
uint8_t MDB_map_transition_best_match_adj_ex(MDB_work_area_tag_type* map_wa, MDB_adj_node_info_type const* adjs,
                                             uint8_t cnt, MDB_ulnk_hdr_type* hdr, uint8_t kind_in, uint8_t heading,
                                             uint8_t class_in, uint8_t use_rev, uint8_t* out_ndx,
                                             MDB_lnk_kind_reader_type const* kinds);

// Where a position lies on the road network: its link and end nodes, the distances to them
// (1/107 m) and which ends can be reached. A status other than 0 is an error.
struct MDB_road_place_type {
  uint32_t link;
  uint32_t node_a;
  uint32_t node_b;
  uint32_t dist_a;
  uint32_t dist_b;
  uint8_t use_a;
  uint8_t use_b;
};
// The reads the road walk needs: placing the start on the network (the nearest-node search),
// and a node's adjacencies (at most cap). Both answer 0 on success.
struct MDB_road_readers_type {
  unsigned (*place)(void* ctx, MDB_work_area_tag_type* map_wa, scposn_type const* start, MDB_uline_type* line_buf,
                    uint16_t max_pts, MDB_road_place_type* out);
  unsigned (*node_adjs)(void* ctx, MDB_work_area_tag_type* map_wa, uint32_t node, MDB_adj_node_info_type* out,
                        uint8_t cap, uint8_t* cnt);
  MDB_lnk_kind_reader_type kinds;
  void* ctx;
};

// Follows the road straight on from start for dist metres: *link, *from_node and *node give the
// link travelled last and its two ends (all ones when the start has no single direction). 0 or
// the error of a read.
int MDB_project_dist_along_road(MDB_work_area_tag_type* map_wa, uint32_t dist, scposn_type const* start,
                                MDB_uline_type* line_buf, uint16_t max_pts, uint32_t* link, uint32_t* from_node,
                                uint32_t* node, MDB_road_readers_type const* readers);
