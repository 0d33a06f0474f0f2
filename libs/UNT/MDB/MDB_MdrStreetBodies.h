// Browsing street names by body in the search index: from one body group (the entries that
// share a body, whatever their prefixes and suffixes) to the next or previous one, and the
// distinct prefixes or suffixes within the body group of a chosen street, each listed from
// the first entry that carries it.
#pragma once

#include <cstdint>

#include "MDB_MdrStreetSpellFind.h"

enum : uint32_t { MDB_MDR_PS_WRAP = 0x8, MDB_MDR_PS_SAME_OTHER_PART = 0x10000000 };

// The caller's prefix and suffix search state. The code table's memory (codes_memory) is
// kept between calls and replaced by each first-prefix or first-suffix call; the caller
// releases it with std::free when it discards the state.
struct MDB_mdr_prefix_suffix_sws_type {
  char* name = nullptr;
  uint16_t name_size = 0;
  uint32_t flags = 0;
  uint32_t restriction = 0;  // city, state or country spelling; 0 or 0xFFFFFFFF none
  uint32_t map_count = 0;
  uint32_t const* maps = nullptr;
  uint32_t current = 0;  // 1-based entry of the list
  uint32_t group_first = 0, group_last = 0;
  uint32_t restriction_kind = 0;
  uint8_t list_kind = 0;
  uint32_t* codes = nullptr;
  uint32_t* codes_memory = nullptr;
  uint32_t code_count = 0;
  uint8_t block_form = 0;
  MDB_mdr_city_lloc_blk_info_type block;
};

unsigned MDB_mdr_splfnd_nxt_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws);
unsigned MDB_mdr_splfnd_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws);
unsigned MDB_mdr_splfnd_first_prefix(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_prefix_suffix_sws_type* ps);
unsigned MDB_mdr_splfnd_first_suffix(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_prefix_suffix_sws_type* ps);
unsigned MDB_mdr_splfnd_nxt_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps);
unsigned MDB_mdr_splfnd_prev_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps);
unsigned MDB_mdr_splfnd_nxt_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps);
unsigned MDB_mdr_splfnd_prev_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps);
unsigned MDB_mdr_splfnd_nxt_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps,
                                          uint8_t prefix);
unsigned MDB_mdr_splfnd_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps,
                                           uint8_t prefix);

unsigned get_nxt_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, bool forward);
unsigned get_first_prefix_suffix(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_prefix_suffix_sws_type* ps,
                                 bool prefix);
unsigned get_nxt_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps, bool forward,
                                    bool prefix);
// The body group (0-based first and last) of entry n of the state's list within [low, high],
// by a binary search of its body; the caller's state is not changed.
unsigned get_body_range_by_deref_csc_for_street(MDB_mdr_work_area_type* wa, uint32_t n, int32_t low, int32_t high,
                                                MDB_mdr_street_sws_type const* sws, uint32_t* first, uint32_t* last);
