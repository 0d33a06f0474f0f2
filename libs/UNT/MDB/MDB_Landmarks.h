// Natural-guidance landmarks: the landmark records a routing node holds, their names in the
// wanted language (a preferred-label list beside the record) and the prepositions that join
// an instruction to a landmark (a per-language table of the label sub-file).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_rte_natural_guidance_input_info_type {
  uint32_t restr_ofst = 0;  // the landmark record within the node block's restriction section
  uint32_t node_id = 0;
};

struct MDB_rte_natural_guidance_info_type {
  uint32_t restr_ofst = 0;
  uint32_t lm_label = 0;
  uint32_t lm_packed = 0;
  uint32_t lm_poi = 0;
  uint16_t lm_attrs = 0;
  uint16_t lm_preposition = 0;
  uint8_t lm_type = 0;
  int32_t lm_lat = static_cast<int32_t>(0xBFFFFFFF);  // absent
  int32_t lm_lon = 0;
};

struct MDB_rte_natural_guidance_preposition_type {
  uint16_t prep_ndx = 0;
  uint8_t prep_lang = 0;
  uint8_t prep_kind = 0;
  uint32_t prep_label = 0;
};

// The preferred-label list iterator: each entry yields a label and its language.
struct mdb_rte_ng_pref_lbl_iter_type {
  mdb_file_type file = nullptr;
  uint64_t bit = 0;  // the next entry
  uint32_t lbl_bits = 0, lang_bits = 0;
  uint8_t done = 1;
};

// The landmark type of the record's two-bit code.
void mdb_set_landmark_type(uint8_t* out, int code);

// 0 the entry of lang found; 3 none in lang (prep holds the list's last entry); 1 number 0
// (prep_ndx 0, the rest untouched), no table, a record or list outside the table or file, or
// an empty list; read errors.
unsigned mdb_rte_get_natural_guidance_preposition(MDB_rte_ng_prep_tbl_type const* tbl, uint16_t number, uint8_t lang,
                                                  MDB_rte_natural_guidance_preposition_type* prep);

// The list's first entry stands for the record's own label own_lbl. 0 with {*lbl, *lang};
// 3 after the last entry; 1 when the file is not open; read errors.
unsigned mdb_rte_natural_guidance_pref_lbl_get_first(mdb_file_type file, uint32_t ofst, uint32_t lbl_bits,
                                                     uint32_t lang_bits, uint32_t own_lbl,
                                                     mdb_rte_ng_pref_lbl_iter_type* it, uint32_t* lbl, uint8_t* lang);
unsigned mdb_rte_natural_guidance_pref_lbl_get_next(mdb_rte_ng_pref_lbl_iter_type* it, uint32_t* lbl, uint8_t* lang);
// Replaces *lbl by the label of the list's first entry in lang: 0 (also when none matches),
// 1 a null lbl, read errors.
unsigned mdb_rte_get_natural_guidance_preferred_lbl_id(mdb_file_type file, uint32_t ofst, uint8_t lang,
                                                       uint32_t lbl_bits, uint32_t lang_bits, uint32_t* lbl);

// The landmark of one record for language lang: the result of the preposition read (0, 3,
// 1), or an earlier error of the block or record read.
unsigned MDB_rte_get_natural_guidance_info(MDB_rte_nod_wa_type* nod_wa, MDB_work_area_tag_type* wa,
                                           MDB_rte_natural_guidance_input_info_type const* in, uint8_t lang,
                                           MDB_rte_natural_guidance_preposition_type* prep,
                                           MDB_rte_natural_guidance_info_type* info);
