// The city spell-find of the search index: the user types the first letters of a city's
// name and steps through the cities of the whole product in name order, or only those of
// one state or country, filtered by maps, a state or country, the user's language, the
// presence of streets and the city's mark. A place present in several maps is listed once,
// on the first of its exact matches (equal name, state and country), with their number.
// The narrowing of a typed prefix is remembered in the index work area (one per open
// index), so searches of two indexes on two threads never share it. Names compare by
// primary collation weights.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_MdrRecords.h"

// Search-state flags: the mode in bits 0-1 (0 at, 1 after, 2 before the typed text, 3 only
// names that begin with it).
enum : uint32_t {
  MDB_MDR_CITY_LAST = 0x4,             // the last city of an equal name
  MDB_MDR_CITY_WRAP = 0x8,             // wrap around the range's ends (else clamp)
  MDB_MDR_CITY_STRICT_LANG = 0x1000000,
  MDB_MDR_CITY_MARKED = 0x2000000,     // mark selection 1: marked cities only
  MDB_MDR_CITY_UNMARKED = 0x4000000,   // mark selection 2: unmarked cities only
  MDB_MDR_CITY_STREETS = 0x10000000    // cities with streets only
};

// The locality filter: kind 0 none; 3 state and country references (first, second); 4 the
// country reference (second); 5 state and country names; 6 the country name. References
// are index labels as MDB_mdr_get_city_st_cntry gives them.
struct MDB_mdr_city_lloc_filter_type {
  uint8_t kind = 0;
  uint32_t first = 0, second = 0;
  char const* state = nullptr;
  char const* country = nullptr;
};

// The caller's search state; the caller owns the three name buffers (151 bytes each).
struct MDB_mdr_city_sws_type {
  char* name = nullptr;
  uint8_t name_len = 0;      // collation elements of the typed text
  uint16_t name_size = 151;
  uint32_t flags = 0;
  int32_t nearest = 0;       // 0-based position where the search landed
  uint32_t city_count = 0;
  MDB_mdr_ucity_type city;   // the current city's record
  uint32_t current = 0;      // 1-based; the first of its exact matches after a step
  uint32_t base_city = 0;
  char* state_name = nullptr;
  uint16_t state_name_size = 151;
  char* country_name = nullptr;
  uint16_t country_name_size = 151;
  uint32_t const* maps = nullptr;
  uint32_t map_count = 0;
  uint32_t match_count = 0;  // exact matches of the current city
  MDB_mdr_city_lloc_filter_type filter;
  int32_t restriction = -1;  // a state or country spelling whose cities are searched, -1 none
  uint32_t restriction_kind = 0;  // 9 state, 10 country
  int32_t restriction_first = -1, restriction_last = -1, restriction_position = -1;
};

// Places the search; bit 0 of use_cache allows the index's remembered narrowing. 0; 1 a bad
// argument or a restriction the spelling table cannot serve; 3 none; 4 stopped by the
// progress callback; else a reader's status.
unsigned MDB_mdr_splfnd_nrst_city(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_city_sws_type* sws,
                                  uint8_t use_cache);
// The next or previous place over the whole city table (or the restriction's records),
// without wrap unless the flags ask for it.
unsigned MDB_mdr_splfnd_nxt_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* sws);
unsigned MDB_mdr_splfnd_prev_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* sws);
// Whether the city the search stands on has streets: its group city carries a first-street
// reference, or its street list in block form is not empty. An unreadable record gives false.
bool MDB_mdr_splfnd_city_has_streets(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* sws);

// The 1-based records of the state city, country city, state postal-code finder or country
// postal-code finder table that belong to a state or country spelling: 1 without work area
// or outputs; 0 and both -1 (0xFFFFFFFF) for the spelling -1; 3 for a spelling without a
// list; last ends before the next spelling that has one, else at the table's count.
unsigned mdb_mdr_get_state_city_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
unsigned mdb_mdr_get_cntry_city_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
unsigned mdb_mdr_get_state_pcode_fndr_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                            uint32_t* last);
unsigned mdb_mdr_get_cntry_pcode_fndr_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                            uint32_t* last);
