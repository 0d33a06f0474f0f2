// Point addresses of road links: the single house numbers of an address segment, each with
// its own position beside the road. The point-address block of a link's address data holds
// a range stream in the extended form (read by two readers at once: one for the points, one
// for the trail ranges that carry second numbers), a geometry stream of one position record
// per point and a stream of name-label groups.
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"

struct mdb_strm_state_type;

// The point count of one side of a range (parity 1 or 2: every second number; 3 all; 0 none;
// other parities leave the count as it was).
void mdb_get_point_addr_rng_cnt(int32_t start, int32_t end, uint8_t parity, uint32_t* count);
// The number of point k (0-based) of a side with that range.
int32_t mdb_point_addr_nmbr(int32_t start, int32_t end, uint8_t parity, uint32_t k);

// The next point-address range, trail ranges skipped: the point counters of the state are
// updated; a side's trail flag tells that its points have second numbers in the trail.
unsigned mdb_get_next_point_addr(MDB_work_area_tag_type* area, mdb_fbuf_type* fbuf, mdb_strm_state_type* st,
                                 uint8_t* trail_a, uint8_t* trail_b, uint8_t* trail_rng);
// Moves the trail reader to the next trail range (or the end of its stream).
unsigned mdb_get_next_point_addr_trail(MDB_work_area_tag_type* area, mdb_fbuf_type* fbuf, mdb_strm_state_type* st);
// Whether the range now in the state is a trail range.
bool mdb_is_point_addr_trail(mdb_strm_state_type const* st);

// Name labels of point addresses: where the stream is and how wide its entries are.
struct mdb_addr_pnt_lbl_state_type {
  uint32_t start_ofs = 0;
  uint8_t start_bit = 0;
  uint8_t id_bits = 0;
  uint8_t lang_bits = 0;
  uint32_t end_ofs = 0;
};
// The label of the group read last (-1 none) and its language code.
struct mdb_addr_pnt_lbl_strm_state_type {
  int32_t lbl = -1;
  uint8_t lang = 0;
  mdb_fbitbuf_tag_type rdr;
};
// Reads one label group: the entry with the language (0 any), else the first entry.
unsigned mdb_get_point_addr_lbl(mdb_addr_pnt_lbl_state_type const* st, uint8_t lang,
                                mdb_addr_pnt_lbl_strm_state_type* rdr);
// Reads count groups; from the group with index wanted, the label and language.
unsigned mdb_get_point_addr_lbl_ex(mdb_addr_pnt_lbl_state_type const* st, uint8_t lang, uint32_t wanted,
                                   uint32_t count, mdb_addr_pnt_lbl_strm_state_type* rdr, int32_t* lbl,
                                   uint8_t* lang_out);

// One decoded position record: the distance delta (2^20 is the whole segment), then of each
// offset part the across and along values and the bearing when present.
struct mdb_addr_pnt_geo_info_type {
  int32_t dist = 0;
  int32_t across1 = 0, along1 = 0;
  uint8_t angle1_set = 0;
  int32_t angle1 = 0;
  int32_t across2 = 0, along2 = 0;
  uint8_t angle2_set = 0;
  int32_t angle2 = 0;
};

struct mdb_apt_adr_srch_wa_type;

// The geometry reader: bits most significant first from a look-ahead word.
struct mdb_addr_pnt_geo_stream_state_type {
  MDB_work_area_tag_type* area = nullptr;
  uint8_t dist_width = 0;
  mdb_fbitbuf_tag_type rdr;
  uint32_t consumed = 0;
  uint64_t look = 0;
  uint32_t capacity = 0;
  uint8_t end = 0;
  uint8_t look_bits = 0;
  MDB_huffman_tbl_type tbl[2];
  mdb_mbitbuf_multi_read_user_type apt_buf;
  uint8_t shift = 0;  // map units to 32-bit semicircles
};

// Opens the reader at the geometry offset (in the address point table's file when apt is
// given, else in the network sub-file) and loads the map's two point-address tables.
unsigned mdb_init_point_address_geo_stream(MDB_work_area_tag_type* area, uint32_t offset,
                                           mdb_addr_pnt_geo_stream_state_type* st, mdb_apt_adr_srch_wa_type* apt);
unsigned mdb_get_nxt_point_address_geo(mdb_addr_pnt_geo_stream_state_type* st, mdb_addr_pnt_geo_info_type* info);
void mdb_destroy_point_address_geo_stream(mdb_addr_pnt_geo_stream_state_type* st);

struct MDB_sublnk_list_type;
struct MDB_uline_type;
// The road-side and address positions of a point from its record (its distance already
// cumulative) along a section of seg_len: without a sublink list the line holds the whole
// section; with one the section is read line by line into the line record. 1 for a line of fewer than 2 points, a distance at or past the section's end, and an
// offset along a direction of length 0.
unsigned mdb_convert_point_address_geo_pnt(MDB_work_area_tag_type* area, MDB_sublnk_list_type const* sublinks,
                                           MDB_uline_type* line, uint16_t line_opts, uint32_t seg_len,
                                           mdb_addr_pnt_geo_info_type const* record, scposn_type* road,
                                           scposn_type* address);

struct MDB_ainfo_type;
struct mdb_adr_fmt_nmbr_type;
// The typed number to match against the point addresses of a found address: the first
// non-zero interpretation in the found address's format (or plain while the found address
// is a point address of a class other than 7); *number is left as it was when none is.
void mdb_get_best_adr_num_to_match_with_point_adr(MDB_ainfo_type const* info, mdb_adr_fmt_nmbr_type const* numbers,
                                                  uint8_t count, int32_t* number);
// The index of the point on the found address's side (side A's points from base_a, side B's
// from base_b) that holds the typed number; without exact, the number after it when it lies
// in the range, else the range's nearer end. Always 0.
unsigned mdb_get_point_adr_match_idx(MDB_ainfo_type const* info, mdb_adr_fmt_nmbr_type const* numbers, uint8_t count,
                                     uint32_t base_a, uint32_t base_b, uint8_t exact, uint32_t* index);

struct mdb_uadr_hdr_type;
struct mdb_extract_adr_type;
struct MDB_nrst_adr_tag_type;
// Fills one side of the record from a point address of the link whose address header is
// hdr: the point with the request's index (nearest 0), or on each side the point of the
// record's address segment nearest to the request's position (nearest 1): its number and
// format, its second number and label when it has them, its road-side and address
// positions, and the record's segment index and length. 1 without a target, for an index
// past the link's points, and for a point that cannot be placed on the road.
unsigned mdb_extract_point_addr(MDB_work_area_tag_type* area, mdb_uadr_hdr_type* hdr, MDB_uline_type* line,
                                uint16_t line_opts, uint8_t nearest, mdb_extract_adr_type const* request,
                                MDB_nrst_adr_tag_type* record, mdb_apt_adr_srch_wa_type* apt);
