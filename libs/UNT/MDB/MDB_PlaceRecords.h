// The records of the LBL tables that name a tile's places: countries (table 1), regions or
// states (table 2) and cities (table 3), each numbered from 1, any of them one of a chain
// of consecutive records that give one place in several languages; the walk along such a
// chain, the record of a wanted language, and the labels of a region and its country that
// place labels read.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

enum : uint8_t { MDB_CSC_CITY = 1, MDB_CSC_REGION = 2, MDB_CSC_COUNTRY = 3 };

struct mdb_csc_rec_type {
  uint32_t num = 0;         // record number (set by the caller)
  uint8_t kind = 0;         // MDB_CSC_* (set by the caller)
  uint8_t lang_attr = 0;    // 2-bit attribute of the language
  uint8_t lang = 0;         // language number, 0 none
  uint8_t chain = 0;        // 0 alone, 1 first of a chain, 2 inside, 3 last
  uint32_t lbl = 0xFFFFFFFF;
  // Country: offset into the country-information section (0xFFFFFFFF none); region: its
  // country number (0 none); city: the point it is (0xFFFFFFFF none).
  uint32_t ref = 0xFFFFFFFF;
  uint32_t parent = 0;  // city: bits 0-13 parent number, bit 14 the parent is a country
  uint32_t iso = 0;     // city: region ISO-code record number, 0 none
};

// Reads the record of the kind and number: 0; 3 for number 0 or beyond the table; 1 for
// another kind, no work area, a record too short for its fields, or a city whose language
// word has bit 12 set (then read as far as it goes); or a read status.
unsigned mdb_csc_get_rec(MDB_work_area_tag_type* area, mdb_csc_rec_type* record);
// The city reader behind it, with the table's language-word and ISO-reference flags.
unsigned csc_get_city(MDB_work_area_tag_type* area, mdb_csc_rec_type* record, bool language_word, bool iso_reference);
// The next (next set) or previous record of the chain: 3 with the record unchanged at the
// chain's end.
unsigned mdb_csc_get_nxt_prv(MDB_work_area_tag_type* area, mdb_csc_rec_type* record, bool next);
// To the chain's first (first set) or last record.
unsigned mdb_csc_get_base_or_last_rec(MDB_work_area_tag_type* area, mdb_csc_rec_type* record, bool first);
// The record of the chain in the language (0: the engine's language), else the chain's
// first record: 0, or a read status.
unsigned mdb_csc_get_lang(MDB_work_area_tag_type* area, mdb_csc_rec_type* record, uint8_t language);

// The labels of a region and its country from a region-or-country reference (bits 0-13 a
// number, bit 14 a country number; 0 neither); with use_language the records in the
// engine's language. Both outputs start at 0; a number beyond its table sets its output to
// 0xFFFFFFFF and gives 3.
unsigned mdb_get_st_cntry_ex(MDB_work_area_tag_type* area, uint32_t reference, uint32_t* country, uint32_t* region,
                             bool use_language);
unsigned mdb_get_st_cntry(MDB_work_area_tag_type* area, uint32_t reference, uint32_t* country, uint32_t* region);

// A city with the labels of its region and country.
struct MDB_ucity_type {
  uint32_t city = 0;          // record number (set by the caller)
  uint32_t pnt = 0xFFFFFFFF;  // the point the city is, 0xFFFFFFFF none
  uint32_t lbl = 0xFFFFFFFF;  // its label (a point city's comes from the point)
  uint32_t state_lbl = 0;     // 0 none
  uint32_t cntry_lbl = 0;     // 0 none
};

// A record of the country-information section; optional values are 0 when absent.
struct MDB_cntry_info_type {
  uint8_t bits = 0;       // bits 0-3 a 4-bit value, bits 4-6 a 3-bit value
  uint8_t lang_cnt = 0;   // 0 or 1 language entries
  uint16_t v16 = 0;
  uint32_t v22 = 0;
  struct {
    uint8_t lang = 0;
    uint8_t value = 0;  // 4 bits
  } lang_entry;
  uint16_t v24_lo = 0;  // a 24-bit value: low 16 bits
  uint8_t v24_hi = 0;   // and high 8 bits
  uint16_t v16b = 0;
  uint16_t v10 = 0;
};

// A region ISO-code record: a 24-bit value.
struct MDB_region_iso_code_rec_type {
  uint16_t lo = 0;
  uint8_t hi = 0;
};

// The labels of a city and of its region and country, each from its record in the language
// (0: the engine's language). Outputs may be null; the region and country labels start at
// 0. 0, or a read status.
unsigned mdb_csc_get_lang_lbl_ids(MDB_work_area_tag_type* area, uint32_t city, uint32_t* point, uint32_t* city_label,
                                  uint32_t* state_label, uint32_t* country_label, uint8_t language);
// A city summary: its point and label (a point city's label from the point or its point
// information) and the labels of its region and country, from the records in the engine's
// language with user_language, else in the city record's own language.
unsigned MDB_get_city_info(MDB_work_area_tag_type* area, MDB_ucity_type* city, bool user_language);
// The region and country numbers of a city (both 0 first): a country parent leaves the
// region 0; a city without parent gives 3.
unsigned mdb_get_city_sc_info(MDB_work_area_tag_type* area, uint32_t city, uint16_t* state, uint16_t* country);
// Whether the city lies in the locality (a city, region or country record): answer 1 or 0;
// a city without region or country lies in none.
unsigned mdb_city_has_csc(MDB_work_area_tag_type* area, uint32_t city, mdb_csc_rec_type const* locality,
                          uint8_t* answer);
// The country-information record at the offset into its section: 3 for 0xFFFFFFFF or an
// offset past the section; else 0 or a read status.
unsigned MDB_csc_get_cntry_info(MDB_work_area_tag_type* area, uint32_t offset, MDB_cntry_info_type* info);
// The region ISO-code record of the number (from 1): 3 for 0, 1 beyond the section.
unsigned MDB_csc_get_region_iso_code(MDB_work_area_tag_type* area, uint32_t number, MDB_region_iso_code_rec_type* out);
