// The address search of a whole map product through its search index: for each map that
// holds the chosen street (the street's match list), the per-map address search runs in
// that map's tile, restricted to the map's own numbers of the chosen city, state or country
// and postal code, and the per-map results merge into one list ordered by search key. Also
// the run of postal codes of one name and the address format records of the index.
#pragma once

#include <cstdint>
#include <vector>

#include "MDB_AddressSearch.h"
#include "MDB_MdrStreetMatches.h"

struct MDB_mdr_work_area_type;

// One found address of the product: the map record number and the map's result.
struct MDB_mdr_ainfo_type {
  uint32_t unused1 = 0;
  uint32_t map = 0;  // 0: an unused record
  MDB_ainfo_type ainfo;
  uint32_t unused2 = 0;
};

// Codes: 0; 1 a bad argument or a locality the index cannot resolve; 2 no memory; 3 from a
// map without address data; 4 cancelled by the index's progress callback; read failures.
// pcode is a postal-code record number or 0xFFFFFFFF; found (count records) comes back
// ordered by key; per_map (per_map_count records) is the per-map search's result buffer.
unsigned MDB_mdr_adr_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches, uint32_t match_count,
                          char const* nmbr, MDB_mdr_locality_type locality, uint32_t pcode, MDB_mdr_ainfo_type* found,
                          uint16_t count, MDB_uline_type* line, uint16_t line_opts, MDB_ainfo_type* per_map,
                          uint16_t per_map_count, uint8_t full_name, uint8_t* found_list, uint32_t found_list_size);
// The same with the link-cache hook handed to each per-map search.
unsigned MDB_mdr_adr_srch_ex(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches, uint32_t match_count,
                             char const* nmbr, MDB_mdr_locality_type locality, uint32_t pcode,
                             MDB_mdr_ainfo_type* found, uint16_t count, MDB_uline_type* line, uint16_t line_opts,
                             MDB_ainfo_type* per_map, uint16_t per_map_count, uint8_t full_name, uint8_t* found_list,
                             uint32_t found_list_size, MDB_adr_lnk_cache_hook_type* extra);

// Merges one map's results (ordered by key, ended by a negative number) into the found
// addresses: copied when these are still unused, else each inserted before the first found
// address whose key is not below its own, after the one placed before it.
void mdb_mdr_merge_ainfo(MDB_mdr_ainfo_type* found, uint16_t count, uint32_t map, MDB_ainfo_type const* results,
                         uint16_t result_count);
// The same for found addresses of several maps (ordered by key, ended by an unused record).
void mdb_mdr_merge_found_ainfo(MDB_mdr_ainfo_type* found, uint16_t count, MDB_mdr_ainfo_type const* more,
                               uint16_t more_count);

// A search's locality and postal code resolved in the index: the country list records
// (kind 3), the state spelling range (kind 2) or the run of cities of one name, state and
// country (kind 1), kind 0 for none; and the run of postal codes of the postal code's name.
// The country records are the caller's until it goes.
struct MDB_mdr_locality_prep_type {
  uint8_t kind = 0;
  MDB_mdr_ucntry_alpha_type* countries = nullptr;
  uint32_t country_count = 0;
  uint32_t first = 0, count = 0;
  bool has_pcode = false;
  uint32_t pcode_first = 0, pcode_count = 0;
  MDB_mdr_locality_prep_type() = default;
  MDB_mdr_locality_prep_type(MDB_mdr_locality_prep_type const&) = delete;
  MDB_mdr_locality_prep_type& operator=(MDB_mdr_locality_prep_type const&) = delete;
  ~MDB_mdr_locality_prep_type();
};
// Resolves the locality (none: id 0 or all ones, or a kind outside 1-3) and the postal-code
// record number pcode (0xFFFFFFFF none): 0, 2 no memory for the country list, or the range
// searches' codes.
unsigned mdb_mdr_prep_locality(MDB_mdr_work_area_type* wa, MDB_mdr_locality_type locality, uint32_t pcode,
                               MDB_mdr_locality_prep_type* prep);

// One map's own numbers of a resolved locality and postal code: every country number of the
// map's countries, the map's state, or its first city of the run (a flagged city's number
// stands for a postal code and leaves no locality) with the run's first record in the map
// and their count there. skip when the map lacks the postal code or the locality.
struct MDB_mdr_map_locality_type {
  std::vector<MDB_csc_type> cscs;
  uint32_t pcode = 0xFFFFFFFFu;
  bool skip = false;
  bool flagged = false;
  uint32_t first_city = 0, city_count = 0;
};
unsigned mdb_mdr_map_locality(MDB_mdr_work_area_type* wa, uint32_t map, MDB_mdr_locality_prep_type const* prep,
                              MDB_mdr_map_locality_type* out);

// The run of postal-code records with the name of record n: first 1-based.
unsigned mdb_mdr_find_exact_pcode_matches(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count);
uint8_t mdb_mdr_exact_pcode_bscf(void* context, int32_t i);

// Address format record n (1-based): the first field in the low half, the second in the
// high half, each present as the table's flags say; 3 for 0 or beyond the table.
unsigned MDB_mdr_get_addr_frmt_info(MDB_mdr_work_area_type* wa, uint32_t n, uint64_t* value);
