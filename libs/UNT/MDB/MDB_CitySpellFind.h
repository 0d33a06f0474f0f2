// The city spell-find of one tile: the user types the first letters of a city's name and
// steps through the tile's cities in name order (the city table is sorted by name, then by
// region reference), optionally only those of one country or one region, optionally only
// cities that are map points. A city stored as a chain of records in several languages is
// listed once, under its chain's first record. Names compare by primary collation weights.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_upnt_type;

// Search-state flags: the mode in bits 0-1 (0 at, 1 after, 2 before the typed text, 3 only
// names that begin with it), bit 2 the last city of an equal name, bits 3-5 the end
// behaviour (0 stop, 8 wrap, any other value clamp).
enum : uint32_t { MDB_CITY_SWS_LAST = 0x4, MDB_CITY_SWS_WRAP = 0x8, MDB_CITY_SWS_CLAMP = 0x10 };

// The caller's search state.
struct MDB_city_sws_type {
  char* name = nullptr;      // the current city's name (map code page)
  uint8_t name_len = 0;      // collation elements of the typed text to compare
  uint16_t name_size = 0;    // bytes of name
  uint32_t flags = 0;
  int32_t nearest = 0;       // where the search landed; after success the current city
  uint32_t city_count = 0;
  uint8_t points_only = 0;
  uint16_t state_count = 0;  // regions of the restricting country; 0xFFFF for one region
  MDB_upnt_type* point = nullptr;  // scratch for a point city's label (none: a local one)
  uint32_t current = 0;      // the current city record (from 1)
  int32_t country = -1;      // restricting country, -1 none
  int32_t state = -1;        // the country's first region, or the restricting region; -1 none
};

// Places the search on the city nearest the text (country and state -1, or 0xFFFFFFFF,
// when not given); count (may be null) receives the count of the last name search. 0; 1 a
// bad argument; 3 none (also for points only on a tile whose cities cannot be points, or a
// tile without cities); 4 stopped by the progress callback; or a read status.
unsigned MDB_splfnd_nrst_city(MDB_work_area_tag_type* area, char const* text, uint8_t points_only, uint32_t country,
                              uint32_t state, MDB_city_sws_type* sws, uint32_t* count);
// The next or previous acceptable city over the whole table, without wrap (byte not read).
unsigned MDB_splfnd_nxt_city(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint8_t byte);
unsigned MDB_splfnd_prev_city(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint8_t byte);
// Makes the city current when it is acceptable and loads its name; else 3.
unsigned mdb_get_city_with_idx(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint8_t byte, uint32_t city);
