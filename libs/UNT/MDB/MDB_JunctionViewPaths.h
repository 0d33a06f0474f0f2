// The paths of a junction-view file's links: arriving on a link at a node in a direction and
// then taking the links a path's steps choose among the routing graph's adjacencies, show
// one of the path's images. Reads a link's path list, walks a path's steps over the routing
// graph, matches paths against a route and chooses and reads a path's image for a wanted
// lighting mode, language and size, with its level records.
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"
#include "MDB_JunctionViewFile.h"
#include "MDB_NodeAdjacency.h"

// A link's path list.
struct mdb_jcv_link_info_ws_tag_type {
  uint32_t lnk_id = 0;
  uint32_t path_ofs = 0;
  uint32_t next_pos = 0;  // byte after the list header
  uint8_t path_hdr_bytes = 1;
  uint8_t has_kind2 = 0, has_kind1 = 0;
  uint8_t path_state = 0;  // 0 no more paths, 1 first-kind paths, 2 second-kind paths
  mdb_fbitbuf_tag_type fb;
  mdb_mbitbuf_multi_read_user_type hndl;
  MDB_jcv_wa_type const* jcv = nullptr;
  uint64_t rec_end = 0;  // bit position of the current record's end
};

// One path. Block positions are byte numbers; each block starts bit_phase bits into its byte.
struct mdb_jcv_path_info_ws_tag_type {
  uint8_t path_flags = 0;  // bit 0 direction, 1 position, 2 last step by link index, 3 last of its kind, 4 attributes, 5 header bit 14
  uint8_t step_cnt = 0;
  uint8_t lvl_wid = 0;
  uint8_t path_kind = 0;  // 0 first kind, 1 second kind
  uint32_t start_node = 0;
  int32_t lat = 0, lon = 0;
  uint8_t bit_phase = 0;
  uint32_t steps_pos = 0, steps_end = 0;
  uint32_t img_pos = 0, img_end = 0;
  uint8_t img_has_dim = 0;
  uint8_t variant_bits = 0;
  uint8_t attr_bits = 0;
  uint32_t attr_pos = 0, attr_end = 0;
  uint8_t img_started = 0;
  mdb_fbitbuf_tag_type img_fb;
  mdb_mbitbuf_multi_read_user_type img_hndl;
  mdb_fbitbuf_tag_type attr_fb;
  mdb_mbitbuf_multi_read_user_type attr_hndl;
  uint32_t path_no = 0;
  mdb_jcv_img_dim_type dim_cache{0xFFFFFFFFu, 0, 0};
};

// Supplies the open routing work area of a map.
using mdb_jcv_open_nod_cb_type = uint32_t (*)(uint32_t map_id, MDB_rte_nod_wa_type** nod_wa, void* user);

// One step of a path.
struct mdb_jcv_path_adj_info_tag_type {
  uint32_t map_id = 0;
  uint32_t node_id = 0xFFFFFFFFu;
  uint32_t lnk_id = 0xFFFFFFFFu;
  uint8_t dir = 1;
};

// The walk over a path's steps.
struct mdb_jcv_path_adj_read_ws_tag_type {
  mdb_jcv_path_info_ws_tag_type const* path = nullptr;
  mdb_fbitbuf_tag_type fb;
  mdb_mbitbuf_multi_read_user_type hndl;
  MDB_rte_nod_wa_type* nod_wa = nullptr;
  MDB_rte_node_info_type node_info;
  MDB_rte_node_block_type blk;
  MDB_adj_node_info_type adj[30];
  uint8_t adj_cnt = 0;
  uint8_t steps_left = 0;
  uint8_t at_edge = 0;
  mdb_jcv_open_nod_cb_type open_nod_cb = nullptr;
  void* user = nullptr;
  uint32_t map_id = 0;  // the map of the current node
};

// A level entry of an image.
struct mdb_jcv_img_lvl_rec_type {
  uint16_t lvl_val1 = 0;
  uint16_t lvl_val2 = 0;
  uint8_t lvl_flag = 0;
};

// A chosen image.
struct mdb_jcv_img_lvl_info_tag_type {
  MDB_jcv_img_cfg_tag_struct cfg;
  uint32_t res_pos = 0;
  uint32_t res_size = 0;
  uint32_t lvl_pos = 0xFFFFFFFFu;
  uint32_t lvl_cnt = 0;
  uint8_t* res_buf = nullptr;                 // caller's, at least res_size bytes
  mdb_jcv_img_lvl_rec_type* lvl_recs = nullptr;  // caller's, at least lvl_cnt records
  uint32_t res_ndx = 0;
};

// The route at a position, as the route matching reads it (0xFFFFFFFF: not given).
struct mdb_jcv_rte_node_desc_type {
  uint32_t map_id = 0;
  uint32_t node_id = 0xFFFFFFFFu;
  uint32_t in_lnk = 0xFFFFFFFFu, out_lnk = 0xFFFFFFFFu;
  uint8_t in_dir = 0, out_dir = 0;
};
// Moves a route position on: 0, 3 at the route's end, errors.
using mdb_jcv_rte_next_cb_type = uint32_t (*)(uint32_t* rte_pos, void* user);
// Describes the route at a position: 0, 3 no node there, errors.
using mdb_jcv_rte_node_cb_type = uint32_t (*)(uint32_t rte_pos, mdb_jcv_rte_node_desc_type* desc, void* user);

struct mdb_jcv_get_path_for_rte_node_wa_tag_type {
  MDB_jcv_wa_type* jcv = nullptr;  // in and out
  mdb_jcv_path_info_ws_tag_type path_out;
  uint32_t rte_pos = 0;
  mdb_jcv_rte_next_cb_type next_cb = nullptr;
  void* next_ud = nullptr;
  mdb_jcv_rte_node_cb_type node_cb = nullptr;
  void* node_ud = nullptr;
  MDB_jcv_file_cb_type file_cb = nullptr;
  void* file_ud = nullptr;
  mdb_jcv_open_nod_cb_type open_nod_cb = nullptr;
  void* open_nod_ud = nullptr;
  MDB_jcv_img_cfg_tag_struct const* want = nullptr;
  MDB_jcv_map_wa_type map_out;  // the map of the chosen path
  uint32_t match_len = 0;       // the chosen path's match length
};

// The least route the matching reads: its nodes in order, each with the links arriving and
// leaving and their directions; a position is an index into it. The callbacks below read it
// (user: the list).
struct mdb_jcv_route_list_type {
  mdb_jcv_rte_node_desc_type const* nodes = nullptr;
  uint32_t cnt = 0;
};
uint32_t mdb_jcv_route_list_next(uint32_t* rte_pos, void* user);
uint32_t mdb_jcv_route_list_node(uint32_t rte_pos, mdb_jcv_rte_node_desc_type* desc, void* user);

// 0 the link has paths; 3 not in the table or no usable kind; others errors.
uint32_t mdb_jcv_find_info_for_link(MDB_jcv_wa_type const* wa, MDB_jcv_map_wa_type const* map, uint32_t lnk,
                                    mdb_jcv_link_info_ws_tag_type* info);
// 0 a path, 3 no more, 1 malformed record or bad state, read errors.
uint32_t mdb_jcv_get_first_path_for_link(mdb_jcv_link_info_ws_tag_type* info, mdb_jcv_path_info_ws_tag_type* path);
uint32_t mdb_jcv_get_next_path_for_link(mdb_jcv_link_info_ws_tag_type* info, mdb_jcv_path_info_ws_tag_type* path);
// The walk over the steps: 0 a step, 3 no more steps, 1 malformed.
uint32_t mdb_jcv_path_adj_read_init(MDB_jcv_wa_type const* wa, MDB_jcv_map_wa_type const* map,
                                    mdb_jcv_path_info_ws_tag_type const* path, mdb_jcv_open_nod_cb_type open_nod_cb,
                                    void* user, mdb_jcv_path_adj_read_ws_tag_type* ws);
uint32_t mdb_jcv_path_adj_read_next(mdb_jcv_path_adj_read_ws_tag_type* ws, mdb_jcv_path_adj_info_tag_type* step);
// 0 a path matched (in path_out, its file in jcv), 3 none, errors.
uint32_t mdb_jcv_get_path_for_rte_node(mdb_jcv_get_path_for_rte_node_wa_tag_type* ws);
// How the path follows the route from position rte_pos (d: the route there): *len 0 when the
// path does not start at d's node in its arriving direction or leaves the route, else the
// length matched (the whole path). 0 or a reader's or the route callbacks' error.
uint32_t mdb_jcv_path_route_match(MDB_jcv_wa_type const* jcv, MDB_jcv_map_wa_type const* map,
                                  mdb_jcv_path_info_ws_tag_type const* path, mdb_jcv_open_nod_cb_type open_nod_cb,
                                  void* open_nod_ud, mdb_jcv_path_adj_read_ws_tag_type* walk,
                                  mdb_jcv_rte_node_desc_type const* d, uint32_t rte_pos, mdb_jcv_rte_next_cb_type next_cb,
                                  void* next_ud, mdb_jcv_rte_node_cb_type node_cb, void* node_ud, uint32_t* len);
// The best image of the next group of image entries: 0, 3 no (more) images, 1 malformed.
uint32_t mdb_jcv_get_first_img_lvl_info(MDB_jcv_wa_type const* wa, mdb_jcv_path_info_ws_tag_type* path,
                                        MDB_jcv_img_cfg_tag_struct const* want, mdb_jcv_img_lvl_info_tag_type* out);
uint32_t mdb_jcv_get_next_img_lvl_info(MDB_jcv_wa_type const* wa, mdb_jcv_path_info_ws_tag_type* path,
                                       MDB_jcv_img_cfg_tag_struct const* want, mdb_jcv_img_lvl_info_tag_type* out);
// The image bytes (unmasked) and the level records: 0, 1 bad level format, 3 no level array
// or no levels, read errors.
uint32_t mdb_jcv_get_img_lvl(MDB_jcv_wa_type const* wa, mdb_jcv_img_lvl_info_tag_type const* out);
