// The search index's name Bloom filters (three of them, arrays of 4-bit entries indexed by a
// masked djb2 hash of a name, loaded into the work area on demand) and its land-survey
// records (survey states, townships, ranges, sections and objects: bit records whose child
// records form ranges).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// Loads filter kind 0, 1 or 2 into the work area: 0 (also when loaded already); 3 for an
// absent filter; 2 without memory; 1 for another kind or a filter beyond the file's end;
// else the read status.
unsigned MDB_blm_open_filter(MDB_mdr_work_area_type* wa, uint8_t kind);
// Releases the loaded copy of kind 0, 1 or 2.
void MDB_blm_close_filter(MDB_mdr_work_area_type* wa, uint8_t kind);
// The djb2 hash of the text's bytes up to its terminator.
uint32_t MDB_blm_get_hash_code(char const* text);
// The entry of the masked hash (its low four bits; for an odd index the other entry above
// them), from the loaded copy or one byte of the file; 0 for another kind, an index beyond
// the filter or a failed read.
uint8_t MDB_blm_lookup_hash_code(MDB_mdr_work_area_type* wa, uint32_t hash, uint8_t kind);

struct MDB_mdr_pls_ustate_type {
  uint32_t lbl = 0xFFFFFFFF;
  uint8_t code = 0;
  uint32_t map = 0, key = 0, first_township = 0;
};
struct MDB_mdr_pls_utownship_type { uint8_t v1 = 0, v2 = 0; uint16_t number = 0; uint32_t first_range = 0; };
struct MDB_mdr_pls_urange_type { uint8_t v1 = 0, v2 = 0, v3 = 0; uint16_t number = 0; uint32_t first_section = 0; };
struct MDB_mdr_pls_usection_type { uint16_t number = 0; uint32_t first_object = 0; };
struct MDB_mdr_pls_uobj_type {
  uint32_t map = 0;
  int32_t coords[4] = {0, 0, 0, 0};
  uint32_t key = 0;
};

// Record n (1-based): 1 for 0 or beyond the count (output cleared), else 0 or a read status.
unsigned MDB_mdr_get_pls_state(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_ustate_type* out);
unsigned MDB_mdr_get_pls_township(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_utownship_type* out);
unsigned MDB_mdr_get_pls_range(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_urange_type* out);
unsigned MDB_mdr_get_pls_section(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_usection_type* out);
unsigned MDB_mdr_get_pls_obj(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_uobj_type* out);
// The child records of record n: townships of a state, ranges of a township, sections of a
// range, objects of a section.
unsigned MDB_mdr_get_pls_state_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
unsigned MDB_mdr_get_pls_township_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
unsigned MDB_mdr_get_pls_range_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
unsigned MDB_mdr_get_pls_section_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last);
