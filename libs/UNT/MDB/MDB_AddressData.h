// Address data of a road link: for each address segment of the link (the stretch between two
// address nodes of its lines) the city and postal code on each side, the house-number ranges
// on each side, optional further cities, the mask of the link's names that the numbers belong
// to, and the position of the link's point addresses. The address header of a link records
// where each list and stream starts; the steppers below then walk them one segment (or one
// range) at a time through byte readers opened at the recorded offsets.
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"
#include "MDB_Search.h"

struct MDB_ulnk_hdr_type;
struct mdb_lnk_loc_type;
struct mdb_apt_adr_srch_wa_type;
struct mdb_csc_rec_type;

// A per-segment list (cities or postal codes): the values of both sides for the current
// segment, the segments the current item still covers (-1: one value for the whole link)
// and where the next item starts.
struct mdb_list_state_type {
  uint8_t end = 0;
  int32_t second = -1;
  int32_t first = -1;
  int16_t repeat = 0;
  uint32_t ofs = 0;
  int16_t left = 0;
  uint16_t width = 0;
};

// A house-number range stream. After each call the range fields hold the current range of
// both sides (inclusive ends) with their parities (0 none, 1 even, 2 odd, 3 all).
struct mdb_strm_state_type {
  int32_t run[2] = {};
  int32_t start[2] = {};
  int32_t end[2] = {};
  int32_t last_span[2] = {};
  uint8_t span_fmt = 0, skip_fmt = 0;  // bits 0-5 width, 0x40 negate, 0x80 sign-extend
  uint8_t out_par[2] = {};
  uint8_t cur_par[2] = {};
  uint32_t acc = 0;
  uint32_t ofs = 0;
  uint16_t left = 0;
  uint16_t pending = 0;  // empty ranges still to give without reading
  uint8_t acc_bits = 0;
  uint8_t fmt[2] = {};  // the sides' number format bytes (extended form)
  uint8_t item_end = 0;
  uint8_t eos = 0;
  uint8_t mask_bits = 0;  // the link's number of names
  uint8_t mask = 0;
  uint32_t pnt_before = 0, pnt_a = 0, pnt_b = 0;  // point counters of the point-address reader
  uint8_t started = 0;  // the stream's header has been read
};

// The name-mask stream: which of the link's names each range's numbers belong to.
struct mdb_lbl_amask_state_type {
  uint32_t ofs = 0;
  uint32_t left = 0;
  uint32_t mask = 0xF;
  uint8_t repeat = 0;
};

// One extra city list: its kind (0xFF none) and whether its values carry two flag bits.
struct mdb_xcity_list_type {
  uint8_t kind = 0xFF;
  uint8_t flag = 0;
  mdb_list_state_type list;
};

struct mdb_uadr_hdr_type {
  uint16_t seg_cnt = 0;
  uint8_t xcity_cnt = 0;
  mdb_list_state_type zip;
  mdb_list_state_type city;
  mdb_strm_state_type main;
  mdb_strm_state_type second;
  mdb_strm_state_type pa;        // the point-address stream
  mdb_strm_state_type pa_trail;  // the same data, read for the second numbers
  mdb_lbl_amask_state_type mask;
  mdb_xcity_list_type xcity[7];
  int16_t hdr_len = 0;  // bytes of the link's address data (plain encoding)
  uint32_t pa_ref = 0xFFFFFFFF;
  // Point addresses: where their geometry and name-label streams start, and the file that
  // holds them (the network sub-file, or the address point table's file).
  uint32_t pa_geo_ofs = 0;
  uint32_t pa_lbl_end = 0;
  uint32_t pa_lbl_byte = 0;
  uint8_t pa_lbl_bit = 0;
  uint8_t pa_lbl_id_bits = 0;
  uint8_t pa_lbl_lang_bits = 0;
  uint8_t pa_lbl_open = 0;
  mdb_fbitbuf_tag_type pa_lbl_rdr;
  mdb_file_type pa_file = nullptr;
  mdb_mbitbuf_multi_read_user_type pa_apt_buf;
};

// Decodes the link's address header (plain or compact encoding); a link without address data
// gets the initial header only. loc (the link's entry of the street-sorted list) supplies the
// default city and postal code of the compact encoding; without it the list is searched for
// the link. apt, when open, locates point-address blocks kept in an address point table.
unsigned mdb_get_adr_hdr(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* hdr,
                         mdb_lnk_loc_type const* loc, mdb_apt_adr_srch_wa_type* apt);

// The next segment's values of a list.
unsigned mdb_get_nxt_list_item(mdb_list_state_type* list, mdb_fbuf_type* fbuf);
// The bit-packed first item of a compact list, whose values default to the link's own.
unsigned get_defaulted_first_list_item(mdb_list_state_type* list, mdb_fbitbuf_tag_type* bits, int32_t dflt);

// The next range of a number stream (plain, or extended when ext).
unsigned mdb_get_nxt_anum_rng(MDB_work_area_tag_type* area, mdb_strm_state_type* st, mdb_fbuf_type* fbuf,
                              uint8_t ext);
// Up to 16 bits into consecutive bytes of destination, 8 a byte; an exhausted stream stops
// there with status 0.
unsigned get_sbits(mdb_strm_state_type* st, mdb_fbuf_type* fbuf, void* destination, uint8_t count);
// A field of the format: width bits, negated (0x40) or sign-extended (0x80).
unsigned get_sw_field(mdb_strm_state_type* st, mdb_fbuf_type* fbuf, int32_t* value, uint8_t format);
// Turns an exclusive end into the last number of the range and fits both ends to the parity.
void make_ends_inclusive(uint8_t parity, int32_t* start, int32_t* end);

// The mask of the next range.
unsigned mdb_get_nxt_lbl_mask(mdb_lbl_amask_state_type* st, mdb_fbuf_type* fbuf, uint8_t names);

// Whether the link lies in the city, region or country (place, or none) with the postal code
// (or -1): *answer 1 or 0; with neither given 1. At most 1024 segments are looked at.
unsigned mdb_lnk_has_csc_pcode(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk,
                               mdb_csc_rec_type const* place, int32_t zip, uint8_t* answer,
                               mdb_lnk_loc_type const* loc);

// The context of the street-name comparisons over a tile's street-sorted link list: the
// key (the body form of a street name), the last index probed, the number of characters
// compared (the key's length for a prefix search, one more for a whole name) and the cell
// that receives each probe's read status. The full-name comparison also compares the
// full form.
struct mdb_street_srch_ctx_type {
  MDB_work_area_tag_type* area = nullptr;
  char const* key = nullptr;
  uint32_t last = 0;
  uint32_t len = 0;
  unsigned* status = nullptr;
  char const* full = nullptr;
};
mdb_bscf_rslt_type mdb_street_body_bscf(void* context, int32_t index);
mdb_bscf_rslt_type mdb_street_lbl_bscf(void* context, int32_t index);

// A byte reader of the network sub-file at a list's or stream's recorded offset (buffer of
// 16 bytes given by the caller).
unsigned mdb_adr_open_rdr(MDB_work_area_tag_type* area, uint32_t offset, mdb_fbuf_type* fbuf, uint8_t* buffer);

// The number of leading names of the link that carry a label (at most 4).
uint8_t mdb_adr_name_cnt(MDB_ulnk_hdr_type const* lnk);
