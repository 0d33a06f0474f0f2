// The names of the search index's records: index labels from the index's label area, plain
// text or Huffman-coded with the index's table (loaded by MDB_mdr_init_huff_tbl), cleaned of
// control bytes and turned into wide text; street names with their prefix and marker
// options; the word delimiter string; and the labels of a city, its state and its country.
// Names kept in a map tile's own labels need that tile loaded into the index work area.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_mdr_ucity_type;
struct MDB_mdr_ustreet_type;

// Index-only options beside the label options of MDB_Labels.h.
enum : uint32_t {
  MDB_MDR_LBL_DROP_PREFIX = 0x2,         // kind 8: without the street's prefix
  MDB_MDR_LBL_BEFORE_MARKER = 0x20000,   // streets: the part before the first marker
  MDB_MDR_LBL_BASE_CHARS = 0x100000,     // letters reduced to their base characters
  MDB_MDR_LBL_NO_CONVERSION = 0x800000   // the index's code page, not wide text
};

// A map label: map number and label value (bit 31: a label offset; else a label number in
// the low 22 bits).
struct MDB_mdr_tmap_lbl_info_type {
  uint32_t map = 0;
  uint32_t lbl = 0;
};

// The name of a record of the kind (0 feature number, 1 city, 2 street, 3 postal code, 4
// country, 5 state, 6 index label, 7 map label, 8 street with its prefix options, 9 state
// spelling, 10 country spelling, 16 postal-code finder) into text (size bytes; wide text
// unless MDB_MDR_LBL_NO_CONVERSION). 0; 1 an unsupported kind or coding, an offset beyond
// the label area, or a name that only the map tile holds when no tile can be loaded; 3 no
// label; else a read status.
unsigned MDB_mdr_get_lbl(MDB_mdr_work_area_type* wa, void const* record, uint8_t kind, void* text, uint32_t size,
                         uint32_t options);
// A city (street) record n and its name in one call, for the lists that read records in
// order: the record as MDB_mdr_get_city (MDB_mdr_get_street) reads it, its status returned;
// when it is 0, *name_status is the status of MDB_mdr_get_lbl of the record as kind 1 (2)
// under the same text, size and options, and the name up to and including its terminator is
// what that call writes; the bytes of text after the terminator are not defined (the single
// call zeroes a wide name's rest, this one need not). When the record fails, *name_status is
// its status and the text (when it has room) is empty.
unsigned MDB_mdr_get_city_named(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* city, uint32_t n, void* text,
                                uint32_t size, uint32_t options, unsigned* name_status);
unsigned MDB_mdr_get_street_named(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* street, uint32_t n, void* text,
                                  uint32_t size, uint32_t options, unsigned* name_status);
// The index label at offset into text: the steps above for kind 6.
unsigned get_mdr_lbl(MDB_mdr_work_area_type* wa, uint32_t offset, char* text, uint32_t size, uint32_t options);
// The word delimiter string: 0 copied with its terminator; 2 size bytes copied without it;
// 3 none in the index; else a read status.
unsigned MDB_mdr_get_delims(MDB_mdr_work_area_type* wa, char* text, uint32_t size);
// The index labels of a city (city value: an index city record number with the by-city flag
// or with its top bit, else a map's state or country number) and of its state and country;
// outputs 0 when not known.
unsigned MDB_mdr_get_city_st_cntry(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t city, uint32_t* city_lbl,
                                   uint32_t* state_lbl, uint32_t* country_lbl, bool by_city);
unsigned MDB_mdr_get_city_st_cntry_ex(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t city, uint32_t* city_lbl,
                                      uint32_t* state_lbl, uint32_t* country_lbl, bool by_city, uint32_t options);
// The index label of a map's country or state number (the state's country label too): 3
// when the table has no such record; 1 when only the map tile could tell.
unsigned cntry2lbl_id(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t country, uint32_t* lbl);
unsigned state2lbl_id(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t state, uint32_t* lbl, uint32_t* country_lbl);
