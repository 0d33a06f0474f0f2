// The marine routing graph of a tile (the ".MAR" sub-file of its container): layers by depth,
// each with nodes, adjacencies between two nodes with their end vertices, vertex blocks,
// bridge heights and per-node radius lists.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_mar_lyr_info_t {
  uint32_t lyr_depth = 0;
  uint32_t lyr_kind = 0;
  uint32_t node_ofst = 0, node_size = 0, node_len = 0;
  uint32_t vtx_ofst = 0, vtx_size = 0, vtx_len = 0;
  uint32_t vblk_ofst = 0, vblk_size = 0, vblk_len = 0;
  uint32_t adj_ofst = 0, adj_size = 0, adj_len = 0;
  uint32_t badj_ofst = 0, badj_size = 0, badj_len = 0;
  uint32_t rad_ofst = 0, rad_len = 0;
  uint32_t brg_ofst = 0, brg_size = 0, brg_len = 0;
  uint8_t vtx_bits = 0, vblk_bits = 0, rad_bits = 0, rad_scale = 0;
  uint32_t node_cnt = 0, vtx_cnt = 0, vblk_cnt = 0, adj_cnt = 0, badj_cnt = 0, brg_cnt = 0;
  uint32_t lyr_ndx = 0xFFFFFFFF;  // all ones: no layer read
  uint8_t flag_kind = 0;          // where a node keeps its flag: 0 none, 1 radius, 2 adjacency, 3 back-adjacency
};

struct mdb_mar_wa_t {
  mdb_file_type file = nullptr;
  uint32_t value = 0;  // the caller's
  uint32_t lyr_tbl_ofst = 0, lyr_tbl_size = 0, lyr_tbl_len = 0, lyr_cnt = 0;
  mdb_mar_lyr_info_t lyr;
};

struct mdb_mar_node_t {
  uint32_t mnode_ndx = 0;  // input
  uint32_t rad_bit_ofst = 0xFFFFFFFF;
  uint32_t first_adj = 0, adj_cnt = 0;
  uint32_t first_badj = 0, badj_cnt = 0;
  uint8_t mnode_flag = 0;
};

struct mdb_mar_adj_t {
  uint32_t word = 0xFFFFFF;  // bits 0-23 the other node (0xFFFFFF none), 24 and 25 the vertex flags
  scposn_type vtx1{}, vtx2{};
};

struct mdb_mar_adj_read_wa_t {
  uint32_t remaining = 0;
  mdb_mar_node_t node;  // read by the caller
};

// 0; 3 when the map is not in a container or has no marine sub-file; 1 a wrong tag or
// version; or the read failure. Layer 0 becomes current when there are layers.
unsigned mdb_mar_read_header(mdb_mar_wa_t* wa, char const* base_name, MDB_user_hndl_type_struct* host, uint32_t value);
// Closes the work area's file.
void mdb_mar_close(mdb_mar_wa_t* wa);
unsigned mdb_mar_read_layer_header(mdb_mar_wa_t* wa, uint32_t index, mdb_mar_lyr_info_t* layer);
// Makes the first layer with a depth not below depth current: 0, or 3 (current unchanged).
unsigned mdb_mar_open_layer_at_depth(mdb_mar_wa_t* wa, uint32_t depth);
unsigned mdb_mar_read_node(mdb_mar_wa_t* wa, mdb_mar_node_t* node);
// Adjacency index as seen from node from: the other end and the vertices in from's order.
unsigned mdb_mar_read_adj(mdb_mar_wa_t* wa, uint32_t index, uint32_t from, mdb_mar_adj_t* adj);
unsigned mdb_mar_read_bk_adj(mdb_mar_wa_t* wa, uint32_t index, uint32_t from, mdb_mar_adj_t* adj);
unsigned mar_read_vtx(mdb_mar_wa_t* wa, uint32_t ref, scposn_type* pos, uint8_t* flag);
// The adjacencies of state->node (forward ones, then back ones): 0 each, 3 when none is left.
unsigned mdb_mar_read_frst_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* adj);
unsigned mdb_mar_read_nxt_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* adj);
// 0; 3 no record; 1 more than one record; or the read failure. -1: unknown.
unsigned mdb_mar_read_bridge_height(mdb_mar_wa_t* wa, uint32_t node, int32_t* height);
// The radius of a node's entry: 255 none, 0 for entry all ones.
unsigned mdb_mar_read_radius(mdb_mar_wa_t* wa, mdb_mar_node_t const* node, uint32_t entry, uint8_t* radius);
// A number of 1 to 4 bytes, as many as the bound needs, at *pos (which moves past it).
unsigned read_sized_record_num(mdb_file_type file, uint32_t bound, uint32_t* pos, uint32_t* value);
uint32_t mdb_mar_sized_bytes(uint32_t bound);
void ltoh_mar_hdr(void* data, void* ctx);
void ltoh_mar_lyr_hdr(void* data, void* ctx);
void ltoh_noop_func(void* data, void* ctx);
