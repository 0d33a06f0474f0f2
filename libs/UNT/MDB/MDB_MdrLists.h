// The country and state lists of the search index in the user's language: the country or
// state spelling table walked in its (alphabetical) record order one entry at a time, skipping
// spellings of other languages and, on request, regions without streets; states optionally
// those of one country. Each step fills the caller's name buffers.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

enum : uint32_t {
  MDB_MDR_LIST_STRICT_LANGUAGE = 0x1000000,  // base and every-language spellings need the language too
  MDB_MDR_LIST_STREETS_ONLY = 0x10000000     // only regions with streets
};

struct MDB_mdr_cntry_spell_sws_type {
  char* name = nullptr;
  uint16_t name_sz = 0;
  uint32_t options = 0;
  uint32_t cur = 0;     // the current spelling
  uint32_t result = 0;  // its base spelling
  uint8_t all_langs = 0;
};

struct MDB_mdr_state_spell_sws_type {
  char* name = nullptr;
  uint16_t name_sz = 0;
  char* cntry_name = nullptr;
  uint16_t cntry_name_sz = 0;
  uint32_t options = 0;
  uint32_t cur = 0;
  uint32_t result = 0;
  uint32_t cntry_filter = 0;  // a country spelling, 0 or 0xFFFFFFFF for all states
  uint32_t pos = 0, first_pos = 0, last_pos = 0;  // in the country state table when filtered
  uint8_t all_langs = 0;
};

// 0 with an entry current and its names filled; 3 at the list's end (the names of the last
// entry kept); else a read or label status.
unsigned MDB_mdr_get_first_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* state);
unsigned MDB_mdr_get_next_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* state);
unsigned MDB_mdr_get_prev_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* state);
unsigned MDB_mdr_get_first_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* state);
unsigned MDB_mdr_get_next_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* state);
unsigned MDB_mdr_get_prev_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* state);
