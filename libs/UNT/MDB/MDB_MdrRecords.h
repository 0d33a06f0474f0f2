// The records of the search index's tables (MDB_MdrFile.h), read by their 1-based record
// number: countries and states per map, their product-wide lists and spellings with the
// tables that hang off them (city, state and finder ids, country zones), cities, streets and
// the city, state and country localities, features with their type and subtype tables,
// postal codes, postal-code finders and the map table. Map numbers and index labels are
// stored in the widths the opening derived; every other record-number field in the width
// its table's count calls for. Status 0; 1 for record number 0 or beyond the table, or a
// layout the reader does not support; 3 where stated; else the host's read status.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

constexpr uint32_t kMdbMdrNoLabel = 0xFFFFFFFF;

struct MDB_mdr_ucountry_type { uint32_t map = 0, number = 0, lbl = 0; };
struct MDB_mdr_ustate_type { uint32_t map = 0, number = 0, country = 0, lbl = 0; };
struct MDB_mdr_ucntry_alpha_type { uint32_t map = 0, number = 0, map_lbl = 0; };
struct MDB_mdr_ustate_alpha_type { uint32_t map = 0, number = 0, country = 0, map_lbl = 0; };

// A country or state spelling. base is the base spelling's record number (0 for a base
// spelling); content holds the first four content bytes.
struct MDB_mdr_uspelling_type {
  uint32_t list = 0, lbl = 0, lloc = 0, base = 0, city_first = 0, state_first = 0;
  uint32_t acc_pos = 0;
  uint16_t acc_hdr = 0;
  uint8_t is_base = 0, every_lang = 0, lang = 0;
  uint32_t pcode_fndr = 0, lloc2 = 0, adr_fmt = 0;
  uint32_t content = 0;
};
using MDB_mdr_ucntry_alpha_spl_type = MDB_mdr_uspelling_type;
using MDB_mdr_ustate_alpha_spl_type = MDB_mdr_uspelling_type;

struct MDB_mdr_ucity_type {
  uint32_t map = 0, number = 0, map_lbl = 0, region = 0, lbl = kMdbMdrNoLabel;
  uint8_t flagged = 0;
  uint32_t lloc = 0, lloc_pos = 0, region_spl = 0, base = 0;
  uint8_t is_base = 0, flag6 = 0, value = 0;
  uint32_t adr_fmt = 0;
};

// A street, or a locality record: full form (map, labels, byte, combined field) or compact
// form (flags and street only).
struct MDB_mdr_ustreet_type {
  uint32_t map = 0, map_lbl = 0, lbl = kMdbMdrNoLabel;
  uint8_t byte = 0;
  uint8_t flag = 0;      // bit 0 of the combined field
  uint32_t low = 0, high = 0;  // its low k bits and the rest
  uint8_t flags = 0;     // compact form: flag 1 in bit 0, flag 2 in bit 1
  uint32_t street = 0;   // compact form: the street record number
};

struct MDB_mdr_ufeat_type {
  uint32_t map = 0, point = 0, map_lbl = 0, city = 0, lbl = kMdbMdrNoLabel;
  uint8_t flag7 = 0, flag6 = 0, value = 0;
  uint32_t next = 0;
  uint64_t further = 0;
};
struct MDB_mdr_feat_hdr_type { uint8_t type = 0; uint32_t first_grp = 0; };
struct MDB_mdr_feat_grp_type { uint8_t subtype = 0; uint32_t feature = 0; uint8_t flag = 0; };
struct MDB_mdr_upcode_type { uint32_t map = 0, number = 0, lbl = kMdbMdrNoLabel; };
struct MDB_mdr_upcode_fndr_type {
  uint32_t block = 0;
  uint8_t value = 0;
  uint32_t lbl = kMdbMdrNoLabel;
  uint8_t flag = 0;
  uint32_t map = 0, blk_value = 0, region_spl = 0;
};

// Countries and states.
unsigned MDB_mdr_get_country(MDB_mdr_work_area_type* wa, MDB_mdr_ucountry_type* out, uint32_t n);
unsigned MDB_mdr_get_state(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_type* out, uint32_t n);
unsigned MDB_mdr_get_cntry_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_type* out, uint32_t n);
unsigned MDB_mdr_get_state_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_type* out, uint32_t n);
unsigned MDB_mdr_get_cntry_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_spl_type* out, uint32_t n);
unsigned MDB_mdr_get_state_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_spl_type* out, uint32_t n);
// The spelling, or for an alias the base spelling it names (an alias naming 0 is its own base).
unsigned mdb_mdr_get_base_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_spl_type* out, uint32_t n);
unsigned mdb_mdr_get_base_state(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_spl_type* out, uint32_t n);
// Content bit 0 (cities) or 1 (postal codes) of the base spelling; 0 without reading when the
// table has no content bytes; 1 for a null work area or flag.
unsigned MDB_mdr_cntry_has_city(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag);
unsigned MDB_mdr_cntry_has_pcode(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag);
unsigned MDB_mdr_state_has_city(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag);
unsigned MDB_mdr_state_has_pcode(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag);
// One id of the country city, country state or state city table (id 0 on failure).
unsigned MDB_mdr_get_cntry_city_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id);
unsigned MDB_mdr_get_cntry_state_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id);
unsigned MDB_mdr_get_state_city_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id);
// One bit record of the country or state postal-code finder table.
unsigned MDB_mdr_get_cntry_pcode_fndr_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id);
unsigned MDB_mdr_get_state_pcode_fndr_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id);
// out[0] the Z & 2 field, out[1] the Z & 1 field (0 when absent); 3 for n 0 or beyond.
unsigned MDB_mdr_get_cntry_zone(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t out[2]);
// The country state table records of a country spelling: 3 when it has none; 0xFFFFFFFF
// both for the spelling 0xFFFFFFFF.
unsigned mdb_mdr_get_cntry_state_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
// The state list records of a state spelling: 1 when there are none.
unsigned mdb_mdr_get_state_spell_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count);
// The country list records a country spelling (or country zone) stands for, sorted by map
// number, in a std::malloc'd array the caller frees: 1 none for a plain spelling, 3 none for
// a zone, 2 without memory.
unsigned mdb_mdr_get_cntry_alpha_range(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_ucntry_alpha_type** list,
                                       uint32_t* count);
// The 0-based positions of the entries of a map in such an array: 3 when there are none.
unsigned mdb_mdr_get_tmap_cntry_ids_for_maps(MDB_mdr_work_area_type* wa, uint32_t map,
                                             MDB_mdr_ucntry_alpha_type const* list, uint32_t count, uint32_t* first,
                                             uint32_t* last);
int cntry_alpha_qsort_compare(void const* a, void const* b);

// Cities, streets, localities.
unsigned MDB_mdr_get_city(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, uint32_t n);
unsigned MDB_mdr_get_street(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n);
// The same records through the general readers, which lay the fields out by the table's
// flags on every call (the readers above keep that layout in the work area).
unsigned mdb_mdr_get_city_by_flags(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, uint32_t n);
unsigned mdb_mdr_get_street_by_flags(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n);
unsigned MDB_mdr_get_city_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n);
unsigned MDB_mdr_get_state_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n);
unsigned MDB_mdr_get_cntry_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n);
// The state or country locality form over a table the caller describes.
unsigned MDB_mdr_get_cntrystate_lloc(MDB_mdr_work_area_type* wa, uint32_t ofs, uint32_t rec_sz, uint32_t count,
                                     uint32_t flags, MDB_mdr_ustreet_type* out, uint32_t n);
// The b-bit field (1 to 32) at index i from byte position p of the bit-packed city
// locality area: 1 and 0 when the table is not bit-packed or b is out of range.
unsigned MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(MDB_mdr_work_area_type* wa, uint32_t* value, uint32_t p, uint32_t b,
                                               uint32_t i);

// Features, postal codes, maps.
unsigned MDB_mdr_get_feat_ex(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, uint32_t n, bool follow);
unsigned MDB_mdr_get_feat(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, uint32_t n);
unsigned MDB_mdr_get_feat_hdr_rec(MDB_mdr_work_area_type* wa, MDB_mdr_feat_hdr_type* out, uint32_t n);
unsigned MDB_mdr_get_feat_grp_rec(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_type* out, uint32_t n);
// The type and subtype of a feature and its group record number: 3 when no group names it.
unsigned MDB_mdr_get_grp_stype_for_feat_id(MDB_mdr_work_area_type* wa, uint32_t feature, uint8_t* type,
                                           uint8_t* subtype, uint32_t* group);
unsigned MDB_mdr_get_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_type* out, uint32_t n);
unsigned MDB_mdr_get_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_fndr_type* out, uint32_t n);
unsigned MDB_mdr_map_rnum_to_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id);
// 3 and 0xFFFFFFFF for an id no map has.
unsigned MDB_mdr_map_id_to_rnum(MDB_mdr_work_area_type* wa, uint32_t id, uint32_t* n);
// The map's own number for an index locality of kind 1 (cities), 3 (postal codes), 9 (state
// lists) or 10 (country lists) whose records first to first + count - 1 are ordered by map:
// number 0xFFFFFFFF and 0 when the map has none; 1 for another kind.
unsigned mdb_mdr_get_tmap_id_for_map(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t first, uint32_t count,
                                     uint32_t* number, uint8_t kind, uint8_t* flag, uint32_t* first_city,
                                     uint32_t* city_count);
