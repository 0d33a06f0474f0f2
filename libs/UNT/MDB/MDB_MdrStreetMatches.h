// The street match lists of the search index: a street chosen in a street list becomes one
// match per map that holds it (with the street's identity in that map's tile), first the
// run of identical names, then the other names of its body group, so that per-map address
// and intersection searches can run tile by tile.
#pragma once

#include <cstdint>

#include "MDB_MdrStreetSpellFind.h"

// The locality of a search: a city, state spelling or country spelling.
struct MDB_mdr_locality_type {
  uint32_t id = 0xFFFFFFFFu;  // 0 or 0xFFFFFFFF none
  uint8_t kind = 0;           // 1 city, 2 state, 3 country
};

struct MDB_mdr_strt_mtch_type {
  uint32_t map = 0;
  uint32_t street = 0;  // the map label's low 22 bits
  uint8_t exact = 0;
  uint8_t prefixed = 0;
  uint8_t prefixed_too = 0;
};

// The matches of entry (1-based in the locality's list): 0; 2 the output became full; 1 a
// bad argument or a locality whose list cannot be chosen; else a read status. count out is
// the number written. With an alphabet, neighbouring names (the body's characters counted
// up through the alphabet like an odometer) add their matches.
unsigned MDB_mdr_get_street_mtch_list(MDB_mdr_work_area_type* wa, uint32_t entry, MDB_mdr_strt_mtch_type* matches,
                                      uint32_t* count, uint32_t capacity, uint32_t const* maps, uint32_t map_count,
                                      uint8_t exact_only, MDB_mdr_locality_type locality, uint8_t whole_names,
                                      char const* alphabet);
// The most matches the list can give for the entry.
unsigned MDB_mdr_get_max_street_mtch_cnt(MDB_mdr_work_area_type* wa, uint32_t entry, uint32_t unused,
                                         MDB_mdr_locality_type locality, uint8_t whole_names, uint32_t* count);
// The body group and the run of identical names of an entry (0-based firsts).
unsigned mdb_mdr_find_street_matches(MDB_mdr_work_area_type* wa, uint32_t entry, uint8_t kind, uint32_t restriction,
                                     uint32_t* body_first, uint32_t* body_count, uint32_t* run_first,
                                     uint32_t* run_count, uint8_t drop_prefix, char const* body, char const* full);
// The comparison callback of the body group search (context street_ws_type).
uint8_t mdb_mdr_street_body_bscf(void* context, int32_t i);
