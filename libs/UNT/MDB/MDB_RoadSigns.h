// Road signs of the road network: the sign records a destination link holds (where on it a
// sign applies, the link the sign stands along and which of that link's text records holds
// the sign's text), the sign-text tables of sign links, the strings of text entries and the
// three condensed strings of a sign. Every read stays inside the sign field it belongs to
// and inside its sub-file.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_lbl_extra_data_list_type;
struct MDB_adj_node_info_type;

struct MDB_rte_sign_loc_type {
  uint32_t dest_lnk_id = 0;
  uint32_t sign_lnk_id = 0;  // 22 bits
  uint16_t dest_pnt_idx = 0;
  uint16_t sign_pnt_idx = 0;
  uint8_t txt_ndx = 0;  // 0..15
};

// Iteration state: the caller fills lo_pnt_idx, hi_pnt_idx (exclusive) and lnk_id.
struct MDB_rte_sign_sws_type {
  uint16_t lo_pnt_idx = 0;
  uint16_t hi_pnt_idx = 0;
  uint32_t lnk_id = 0xFFFFFFFF;
  uint16_t rec_cnt = 0;
  uint16_t rec_ndx = 0;
  uint8_t rec_size = 0;
  uint8_t dest_pnt_bits = 0;
  uint8_t sign_pnt_bits = 0;
  uint8_t txt_hi_bits = 0;
  uint32_t rec_offset = 0;
  MDB_rte_sign_loc_type loc;
  mdb_file_type file = nullptr;  // the sub-file the records lie in
};

// Sign flags of a link's sign data block.
enum : uint8_t { MDB_SIGN_HAS_RECORDS = 1, MDB_SIGN_HAS_TEXTS = 2 };

// The position of the link's sign data block in *file and its two sign flags: 0; 3 a
// first-format link without sign data; the link-header read's error.
unsigned get_dest_list_offset(MDB_work_area_tag_type* wa, uint32_t lnk_id, uint32_t* pos, uint8_t* flags,
                              mdb_file_type* file);
// The first-format sign data block behind the node-data byte at node_pos of the routing
// graph: 0 with the block's position and flags, 3 without sign data.
unsigned mdb_get_sign_block_frmt1(mdb_file_type file, uint32_t node_pos, uint32_t* pos, uint8_t* flags);

// 0 a sign in sws->loc; 1 null arguments or lnk_id all ones, or a record field that reaches
// past its field or file; 3 no sign (more) in the range; read errors.
unsigned MDB_get_1st_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* sws);
unsigned MDB_get_nxt_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* sws);
// Whether the link holds sign records; false on any error.
bool MDB_is_link_road_sign_dest(MDB_work_area_tag_type* wa, uint32_t lnk_id);

// Sign text entries: bits 0-21 the value, bits 23-25 the kind.
inline uint32_t mdb_sign_txt_val(uint32_t entry) { return entry & 0x3FFFFF; }
inline uint8_t mdb_sign_txt_kind(uint32_t entry) { return static_cast<uint8_t>((entry >> 23) & 7); }

// The language-filtered text entries of the sign, at most max: 0 (*cnt may be 0); 2 out of
// memory; 3 no text; 1 a field that reaches past its block or file; read errors.
unsigned MDB_get_road_sign_text(MDB_work_area_tag_type* wa, MDB_rte_sign_loc_type const* loc, uint32_t* out,
                                uint8_t max, uint8_t* cnt);
// The string of one entry (opts bit 0: the spoken form; convert: to wide text): 0; 1 the
// conversion failed; 2 a number too long for buf; the label reader's errors.
unsigned MDB_get_road_sign_label_ex(MDB_work_area_tag_type* wa, uint32_t entry, char* buf, uint16_t len,
                                    uint8_t convert, uint32_t opts, MDB_lbl_extra_data_list_type* xtra);
unsigned MDB_get_road_sign_label(MDB_work_area_tag_type* wa, uint32_t entry, char* buf, uint16_t len,
                                 uint8_t convert, uint32_t opts);

struct mdb_road_sign_str_data_type {
  char txt[151] = {};
  uint8_t kind = 0;
};

// Appends txt to dst (cap bytes, terminated) after sep when dst is not empty, as much as fits.
void append_str(MDB_work_area_tag_type* wa, char* dst, uint32_t cap, char const* txt, char const* sep);
// Condenses the n strings of a sign into s1 (numbers and names), s2 (directions, or the
// first override kind met) and s3 (the third group), each converted to wide text in its own
// length: true when all three conversions succeed.
bool mdb_get_road_sign_condensed_strs(MDB_work_area_tag_type* wa, mdb_road_sign_str_data_type const* recs, uint32_t n,
                                      char* s1, uint32_t l1, char* s2, uint32_t l2, char* s3, uint32_t l3,
                                      char const* sep);

// Whether a sign standing at sign_pnt_idx on the arriving link lies on the side of the
// junction J that the arriving link comes from (its back node K), given the two lookups of
// J's and K's shape-point indexes: a lookup that failed (its status not 0) never takes the
// sign, since the side cannot be told.
bool mdb_sign_on_arriving_side(unsigned j_status, uint16_t i_j, unsigned k_status, uint16_t i_k,
                               uint16_t sign_pnt_idx);

// The shape-point index of a node on a link (0, or a failure), as the caller reads it.
using mdb_sign_node_index_fn = unsigned (*)(void* ctx, uint32_t node, uint32_t link, uint16_t* idx);

// The sign that announces a turn at junction node_j to a driver arriving on adjs[arr] (whose
// far node is the back node K): over every other entry but the straight-on one, in list
// order, the signs of its link between J and its far node that stand along the arriving link
// on K's side of J. False for fewer than 3 entries, a failed index lookup of a sign range, a
// read error, or no such sign; a sign whose side cannot be told is not taken.
bool mdb_find_sign_at_junction(MDB_work_area_tag_type* wa, MDB_adj_node_info_type const* adjs, uint8_t cnt,
                               uint8_t arr, uint8_t straight, uint32_t node_j, mdb_sign_node_index_fn node_index,
                               void* ctx, MDB_rte_sign_loc_type* found);
