// The Japanese address tables of a tile's LBL sub-file: prefectures, the cities of each
// prefecture and the housing areas of each city, with the child ranges of a parent, the
// children in name order through a parent's sort-key block, and spell-finds by typed name
// over the prefectures, over one prefecture's cities and over one city's housing areas.
// Names compare at every collation level.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_unpacked_prefecture_type {
  uint32_t skey_ofs = 0xFFFFFFFF;  // its sort-key block, 0xFFFFFFFF none
  uint32_t skey_len = 0;
  uint32_t first_city = 0, last_city = 0;
  uint32_t lbl_a = 0xFFFFFFFF, lbl_b = 0xFFFFFFFF;
};

struct MDB_unpacked_prefecture_city_type {
  uint32_t skey_ofs = 0xFFFFFFFF;
  uint32_t skey_len = 0;
  uint32_t lbl_a = 0xFFFFFFFF, lbl_b = 0xFFFFFFFF;
  uint32_t first_area = 0, last_area = 0;
};

struct MDB_unpacked_housing_area_type {
  uint32_t lbl_a = 0xFFFFFFFF, lbl_b = 0xFFFFFFFF;
  uint32_t coord1 = 0x80000000u, coord2 = 0x80000000u;  // 24-bit map units shifted left by 8
};

// Search states; flags bit 3 wraps at the ends.
enum : uint32_t { MDB_JPN_SWS_WRAP = 0x8 };

struct MDB_prefecture_sws_type {
  char* name = nullptr;
  uint8_t name_len = 0;   // collation elements compared
  uint16_t name_size = 0;
  uint32_t flags = 0;
  uint32_t current = 0;   // prefecture number
  uint32_t label = 0xFFFFFFFF;
  uint8_t use_label_a = 0;
};

struct MDB_prefecture_city_sws_type {
  char* name = nullptr;
  uint8_t name_len = 0;
  uint16_t name_size = 0;
  uint32_t flags = 0;
  uint32_t current = 0;   // city record number
  uint32_t position = 0;  // place in the prefecture's sort order, from 0
  uint32_t first = 0, last = 0;
  uint32_t label = 0xFFFFFFFF;
  uint32_t prefecture = 0;  // input
  uint8_t sort_key_bits = 0;
  uint32_t sort_key_offset = 0;
  uint8_t use_sort_key = 0;
};

struct MDB_housing_area_sws_type {
  char* name = nullptr;
  uint8_t name_len = 0;
  uint16_t name_size = 0;
  uint32_t flags = 0;
  uint32_t city = 0;  // input: the prefecture-city number
  uint32_t current = 0;
  uint32_t position = 0;
  uint32_t first = 0, last = 0;
  uint32_t label = 0xFFFFFFFF;
  uint8_t sort_key_bits = 0;
  uint32_t sort_key_offset = 0;
  uint8_t use_sort_key = 0;
};

// Records by number (from 1): 0; 1 without tile or output or with record size 0; 3 for an
// empty table or a number 0 or beyond it; or a read status.
unsigned MDB_get_prefecture_rec(MDB_work_area_tag_type* area, uint32_t number, MDB_unpacked_prefecture_type* out);
unsigned MDB_get_prefecture_city_rec(MDB_work_area_tag_type* area, uint32_t number,
                                     MDB_unpacked_prefecture_city_type* out);
unsigned MDB_get_housing_area_rec(MDB_work_area_tag_type* area, uint32_t number, MDB_unpacked_housing_area_type* out);
// The child range of a parent record: first and last child, the sort-key block.
unsigned get_prefecture_city_range(MDB_work_area_tag_type* area, uint32_t prefecture, uint32_t* first, uint32_t* last,
                                   uint32_t* skey_ofs, uint32_t* skey_len);
unsigned get_housing_area_range(MDB_work_area_tag_type* area, uint32_t city, uint32_t* first, uint32_t* last,
                                uint32_t* skey_ofs, uint32_t* skey_len);
// The child at place k of the parent's name order, as a 0-based record index; 3 past it.
unsigned MDB_get_pref_city_id_by_skey(MDB_work_area_tag_type* area, uint32_t prefecture, uint32_t k, uint32_t* out);
unsigned MDB_get_housing_area_id_by_skey(MDB_work_area_tag_type* area, uint32_t city, uint32_t k, uint32_t* out);

// Spell-finds: 0 found, 1 a bad argument or inconsistent table, 3 none, 4 stopped by the
// progress callback, or a read status.
unsigned MDB_splfnd_nrst_prefecture(MDB_work_area_tag_type* area, char const* text, MDB_prefecture_sws_type* sws,
                                    uint8_t use_label_a);
unsigned MDB_splfnd_nxt_prefecture(MDB_work_area_tag_type* area, MDB_prefecture_sws_type* sws);
unsigned MDB_splfnd_prev_prefecture(MDB_work_area_tag_type* area, MDB_prefecture_sws_type* sws);
unsigned MDB_splfnd_nrst_prefecture_city(MDB_work_area_tag_type* area, char const* text,
                                         MDB_prefecture_city_sws_type* sws, uint8_t use_sort_key);
unsigned MDB_splfnd_nxt_prefecture_city(MDB_work_area_tag_type* area, MDB_prefecture_city_sws_type* sws);
unsigned MDB_splfnd_prev_prefecture_city(MDB_work_area_tag_type* area, MDB_prefecture_city_sws_type* sws);
unsigned MDB_splfnd_nrst_housing_area(MDB_work_area_tag_type* area, char const* text, MDB_housing_area_sws_type* sws,
                                      uint8_t use_sort_key);
unsigned MDB_splfnd_nxt_housing_area(MDB_work_area_tag_type* area, MDB_housing_area_sws_type* sws);
unsigned MDB_splfnd_prev_housing_area(MDB_work_area_tag_type* area, MDB_housing_area_sws_type* sws);
