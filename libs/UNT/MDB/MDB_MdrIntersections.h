// Where two streets cross, over a whole map product through its search index: for each pair
// of the two streets' matches that lie in one map, the per-map intersection search runs in
// that map's tile, restricted to the map's own numbers of the chosen city, state or country
// and postal code, and the per-map results merge into one list ordered by match key without
// the same crossing twice.
#pragma once

#include <cstdint>

#include "MDB_Intersections.h"
#include "MDB_MdrStreetMatches.h"

struct MDB_mdr_work_area_type;

// One found intersection of the product: the map record number and the map's result. An
// unused record has map 0 and key 0xFF.
struct MDB_mdr_iinfo_type {
  uint32_t unused = 0;
  uint32_t map = 0;
  MDB_iinfo_type iinfo;
};

// 1 when both are one crossing: the same point and the same two street labels, in either
// order; else 0.
uint8_t do_iinfos_match(MDB_iinfo_type const* a, MDB_iinfo_type const* b);

// Merges one map's results (ordered by key, ended by key 0xFF) into the found intersections:
// copied when these are still unused, else each inserted before the first found one with a
// greater key, after the one placed before it. A crossing already found at the same key
// ends the merge.
void mdb_mdr_merge_iinfo(MDB_mdr_iinfo_type* found, uint16_t count, uint32_t map, MDB_iinfo_type const* results,
                         uint16_t result_count);

// The crossings of the first street (matches1) with the second (matches2). pcode is a
// postal-code record number or 0xFFFFFFFF; found (count records) comes back ordered by key;
// per_map (per_map_count records) is the per-map search's result buffer and capacity, cache
// (cache_size bytes) its link cache. Codes: 0; 1, 2 and 3 from resolving the locality and
// postal code; 4 cancelled by the index's progress callback; tile loading and per-map search
// codes as they are.
unsigned MDB_mdr_intrsctn_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches1, uint32_t count1,
                               MDB_mdr_strt_mtch_type const* matches2, uint32_t count2, MDB_mdr_locality_type locality,
                               uint32_t pcode, MDB_uline_type* line1, MDB_uline_type* line2, uint16_t line_opts,
                               MDB_mdr_iinfo_type* found, uint16_t count, MDB_iinfo_type* per_map,
                               uint16_t per_map_count, uint8_t* cache, uint32_t cache_size);
