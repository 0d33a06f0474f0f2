// The merged listing of the search index's cities and postal-code finders: the user types
// the first letters of a name and browses one list in which the city spell-find's places
// and the finder spell-find's entries come interleaved in one name order (on an equal name
// the city first going forward, the finder first going backward). It keeps one search state
// of each kind and moves whichever supplies the next entry.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_MdrCitySpellFind.h"
#include "MDB_MdrPostalSpellFind.h"

// The caller fills both embedded states (buffers, name lengths, flags, filters and
// restrictions); the city state's mode and mark selection govern the listing (mark
// selection 2 lists cities only). The current entry's name is in the buffer of the state
// that supplies it.
struct MDB_mdr_merged_city_sws_type {
  void* user = nullptr;  // the caller's; never read or written here
  MDB_mdr_city_sws_type city_search;
  MDB_mdr_pcode_fndr_sws_type finder_search;
  uint8_t cities_done = 0;   // no further city in the current direction
  uint8_t finders_done = 0;  // no further finder in the current direction
  uint8_t forward = 0;       // the last move was forward
  uint8_t finder_current = 0;  // the current entry is the finder's
};

// 0; 1 a bad argument or unreadable record; 3 no (further) entry; 4 stopped by the progress
// callback; else a reader's status. use_cache goes to the city search; extra to the finder
// steps, which do not read it.
unsigned MDB_mdr_splfnd_nrst_merged_city(MDB_mdr_work_area_type* wa, char const* text,
                                         MDB_mdr_merged_city_sws_type* sws, uint8_t use_cache);
unsigned MDB_mdr_splfnd_nxt_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* sws, void* extra);
unsigned MDB_mdr_splfnd_prev_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* sws, void* extra);
