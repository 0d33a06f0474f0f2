// The junction-view file ("TALVEX JCV"): its header, the table of map records (one per map
// tile, sorted by map id), each map's bit-packed link records (sorted by link), the image
// dimension records and the resources (images and what they refer to). Opens a file, picks
// the file of a caller's enumeration that covers a map (and, when an image size is wanted,
// the one whose images fit it best), finds map and link records and reads resources.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_fbitbuf_tag_type;
struct mdb_mbitbuf_multi_read_user_type;

// One open junction-view file.
struct MDB_jcv_wa_type {
  mdb_file_type file = nullptr;  // set by the caller or the file callback before opening
  uint8_t file_id[12] = {};
  uint32_t map_tbl_ofs = 0;
  uint32_t map_tbl_len = 0;
  uint32_t map_cnt = 0;
  uint16_t map_rec_size = 0;
  uint8_t lnk_wid_bytes = 1;  // 1-4
  uint32_t res_base = 0;
  uint32_t res_cnt = 0;
  uint8_t res_shift = 0;  // 0-3
  uint8_t res_bits = 1;   // bit length of res_cnt, at least 1
  uint8_t res_mask = 0;   // 0: resources stored plain
  uint32_t lnk_sect_ofs = 0, lnk_sect_len = 0;
  uint32_t path_sect_ofs = 0, path_sect_len = 0;
  uint32_t jcv_flags = 0;
  uint32_t lvl_sect_ofs = 0, lvl_sect_len = 0;
  uint32_t lvl_fmt = 0;
  uint32_t dim_tbl_ofs = 0;
  uint16_t dim_rec_size = 0;
  uint32_t dim_cnt = 0;
  uint8_t dim_bits = 0;  // bit length of dim_cnt - 1; 0 without dimensions
  uint32_t chosen_width = 0, chosen_height = 0;  // image size the file was chosen for; 0 none
  uint8_t use_kind2 = 0;  // caller's option: also use second-kind paths
  // The file's size when it was opened: no length read from the file reaches past it.
  uint32_t file_size = 0;
};

// One map's part of the file.
struct MDB_jcv_map_wa_type {
  uint32_t map_id = 0;
  uint32_t lnk_base = 0;
  uint16_t lnk_rec_bits = 0;
  uint32_t lnk_cnt = 0;
  uint8_t lnk_bits = 0;       // 9-24
  uint8_t path_ofs_bits = 0;  // at least 1
  uint32_t lnk_byte = 0;      // file byte and bit of the first link record
  uint8_t lnk_bit = 0;
  uint32_t path_base = 0;  // file offset of the map's path lists
  // The record's raw link start (bits into the link section) and path start (bytes into the
  // path section), from which the next record's counts are taken.
  uint32_t lnk_start = 0;
  uint32_t path_start = 0;
  MDB_jcv_wa_type const* jcv = nullptr;  // the file the record was read from
};

struct MDB_jcv_img_cfg_tag_struct;
// Scores a candidate image configuration against the wanted one: lower is better.
using MDB_jcv_img_cfg_compare_type = uint32_t (*)(MDB_jcv_img_cfg_tag_struct const* want,
                                                  MDB_jcv_img_cfg_tag_struct const* cand, void* user);

// An image configuration: what the caller wants, or what an image offers.
struct MDB_jcv_img_cfg_tag_struct {
  uint8_t day_night = 0;  // two-valued lighting mode
  uint8_t lang = 0;       // language code; 0: the program's current language
  uint8_t variant = 0;
  uint32_t width = 0, height = 0;
  MDB_jcv_img_cfg_compare_type compare = nullptr;  // null: day-night-and-language
  void* user = nullptr;
};

// Zeroes all but variant.
void MDB_jcv_init_img_cfg(MDB_jcv_img_cfg_tag_struct* cfg);

// The caller's enumerator of junction-view files: with first = 1 it opens the first file
// into wa (its file set, MDB_jcv_open_wa called), with 0 the next one; 3 when there is none
// (more).
using MDB_jcv_file_cb_type = uint32_t (*)(uint8_t first, MDB_jcv_wa_type* wa, void* user);

// Reads and checks the header: 0; 1 wrong tag or version, resources ending past 0x7FFFFFFF;
// read errors.
uint32_t MDB_jcv_open_wa(MDB_jcv_wa_type* wa);
// Closes the file when it is open: 0.
uint32_t MDB_jcv_close_wa(MDB_jcv_wa_type* wa);
// Makes wa the file that covers map_id and fills map (no image-size preference): 0 found,
// 3 not found, others errors.
uint32_t MDB_jcv_find_jcv_map_wa(uint32_t map_id, MDB_jcv_wa_type* wa, MDB_jcv_map_wa_type* map,
                                 MDB_jcv_file_cb_type file_cb, void* user);
// As above; with a want of non-zero width and height, the file whose images fit it best.
uint32_t find_jcv_map_wa(uint32_t map_id, MDB_jcv_img_cfg_tag_struct const* want, MDB_jcv_wa_type* wa,
                         MDB_jcv_map_wa_type* map, MDB_jcv_file_cb_type file_cb, void* user);
// Resource res_ndx into a new buffer the caller frees with free(): 0; 1 index out of range
// or a length beyond the file; 2 out of memory; read errors (the buffer then freed and the
// pointer cleared). The flag has no effect.
uint32_t MDB_jcv_get_svg_external_resource_data(MDB_jcv_wa_type const* wa, uint32_t res_ndx, void** data,
                                                uint32_t* size, uint8_t flag);

// Comparison callbacks.
uint32_t MDB_jcv_img_cfg_compare_day_night_lang(MDB_jcv_img_cfg_tag_struct const* want,
                                                MDB_jcv_img_cfg_tag_struct const* cand, void* user);
uint32_t MDB_jcv_img_cfg_compare_xaxis_stretch(MDB_jcv_img_cfg_tag_struct const* want,
                                               MDB_jcv_img_cfg_tag_struct const* cand, void* user);
uint32_t MDB_jcv_img_cfg_compare_yaxis_stretch(MDB_jcv_img_cfg_tag_struct const* want,
                                               MDB_jcv_img_cfg_tag_struct const* cand, void* user);

// Internals, open to the path readers and the tests.
uint8_t mdb_jcv_bit_length(uint32_t value);
// Map record ndx: 1 index or record outside the table; with id_only only map_id; with
// with_counts also lnk_cnt and path_ofs_bits from the next record or the sections' ends.
uint32_t mdb_jcv_read_map_rec(MDB_jcv_wa_type const* wa, uint32_t ndx, uint8_t id_only, uint8_t with_counts,
                              MDB_jcv_map_wa_type* map);
// Binary search of the map table: 0, 3 not found, 1 malformed.
uint32_t find_map_rec(MDB_jcv_wa_type const* wa, uint32_t map_id, MDB_jcv_map_wa_type* map);
// A bit buffer over the file that refills in chunks of at most 16 bytes.
uint32_t mdb_jcv_init_bitbuf_user_hndl(mdb_file_type file, uint32_t byte_position, uint32_t bit_offset,
                                       mdb_fbitbuf_tag_type* fb, mdb_mbitbuf_multi_read_user_type* hndl);
// Link record ndx of the map: the link (plus lnk_base) and its path-list offset (plus
// path_base).
uint32_t mdb_jcv_read_lnk_loc_rec(MDB_jcv_map_wa_type const* map, uint32_t ndx, mdb_fbitbuf_tag_type* fb,
                                  mdb_mbitbuf_multi_read_user_type* hndl, uint32_t* lnk, uint32_t* path_ofs);
// Dimension ndx: 0, 1 out of range, read errors.
struct mdb_jcv_img_dim_type {
  uint32_t ndx = 0;
  uint32_t width = 0, height = 0;
};
uint32_t mdb_jcv_read_img_dim(MDB_jcv_wa_type const* wa, mdb_jcv_img_dim_type* dim);
// Where resource res_ndx lies: the bytes after its length field and their count: 0; 1 index
// out of range or bytes past the file's end; read errors.
uint32_t mdb_jcv_locate_resource(MDB_jcv_wa_type const* wa, uint32_t res_ndx, uint32_t* pos, uint32_t* size);
