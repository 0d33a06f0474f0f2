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
