// The optional data after the label of an extended area, line or point: class fields (a
// typed value chosen by type and subtype, decoded into the auxiliary information), local
// fields (up to 29 numbered fields, whose positions are recorded for their readers) and
// global fields (stepped over). Positions are RGN file positions.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_MarineData.h"

// Where each local field of a feature lies (0xFFFFFFFF: absent). Which field fills which
// member depends on the mode: 0 area, 2 line, 4 point.
struct MDB_lcl_field_type {
  uint8_t mode = 0;
  uint32_t style_pos = 0xFFFFFFFF;
  uint32_t hgtdepth_pos = 0xFFFFFFFF;
  uint32_t pos_c = 0xFFFFFFFF;
  uint32_t pos_d = 0xFFFFFFFF;
  uint32_t pos_e = 0xFFFFFFFF;
  uint32_t pos_f = 0xFFFFFFFF;
  uint32_t pos_g = 0xFFFFFFFF;
  uint32_t alias_pos = 0xFFFFFFFF;
  uint32_t clear_pos = 0xFFFFFFFF;
  uint32_t pos_h = 0xFFFFFFFF;
  uint16_t type_override = 0;
  uint32_t pos_i = 0xFFFFFFFF;
  uint32_t pos_j = 0xFFFFFFFF;
  uint32_t pos_k = 0xFFFFFFFF;
};

// The auxiliary information of a feature read: its class and the class data, which each
// class reads into its own member of the union.
struct MDB_aux_info_tag_type {
  uint8_t aux_class = 0;
  union Data_t {
    uint8_t raw[48];
    struct {
      uint8_t aux_code;
    } code;
    struct {
      uint32_t aux_value;
      uint32_t aux_label;
    } value;
    struct {
      uint8_t photo_flag_a, photo_flag_b;
      uint32_t photo_idx;
      uint32_t photo_word1, photo_word2, photo_word3, photo_word4, photo_word5;
      uint8_t photo_byte;
      uint32_t photo_end;
    } photo;
    struct {
      uint32_t rule_region;
      uint8_t rule_a, rule_b1, rule_b2;
      uint32_t rule_b3;
      uint8_t rule_c1, rule_c2;
      uint32_t rule_c3;
      uint16_t rule_d;
      uint8_t rule_flag;
    } rule;
    mdb_aux_depth_type depth;
    mdb_aux_line_style_type line_style;
    mdb_aux_rcmnd_route_type route;
    mdb_aux_light_type light;
    mdb_aux_buoy_type buoy;
    mdb_aux_danger_type danger;
  } data{};
};
static_assert(sizeof(MDB_aux_info_tag_type::Data_t) == 48, "the class data take 48 bytes");

// The record kind codes of the class-field table.
constexpr uint8_t kMdbClassKindArea = 2;
constexpr uint8_t kMdbClassKindLine = 12;
constexpr uint8_t kMdbClassKindPoint = 18;

struct MDB_lcl_hgtdepth_type {
  uint32_t hd_flags = 0;  // bit 0 height (else depth), bits 1-2 unit, bits 3-4 size - 1
  uint32_t hd_value = 0;
};

struct mdb_lcl_alias_info_type {
  uint8_t ali_lang = 0;
  uint32_t ali_lbl = 0xFFFFFFFF;
  uint32_t ali_list = 0xFFFFFFFF;
  uint32_t ali_end = 0;
  // Whether the feature's own label has been handed out.
  uint8_t ali_taken = 0;
};

struct mdb_lcl_alias_type {
  uint8_t al_lang = 0;
  uint8_t al_kind = 0;
  uint32_t al_lbl = 0;
  uint8_t al_flag = 0;
};

// Clears the record for the mode (0, 2 or 4; another mode is an engine assertion).
void mdb_init_lcl_flds(MDB_lcl_field_type* fields, uint8_t mode);
// Whether a point's replacement type (type byte, subtype in bits 8-12) is a known one.
bool mdb_is_type_override_known(uint16_t value);
// Bytes of an index over n records.
uint8_t mdb_get_ndx_fld_sz(uint32_t n);

// Reads (aux given) or steps over (aux null) the class fields at *position.
unsigned mdb_get_class_flds(MDB_work_area_tag_type* area, uint8_t kind, uint16_t type, uint8_t subtype,
                            uint32_t* position, MDB_aux_info_tag_type* aux);
// Walks the local fields at *position with the kind's field table (seven values: section
// offset and size, unused, global sizes, local mask, two words of size codes), recording
// their positions when fields is given, and moves past them.
unsigned mdb_get_lcl_flds(MDB_work_area_tag_type* area, uint32_t const* table, uint32_t* position,
                          MDB_lcl_field_type* fields);
// Steps *position over the global fields: 0.
unsigned mdb_get_gbl_flds(MDB_work_area_tag_type* area, uint32_t const* table, uint32_t* position);

// The height or depth at a position (0xFFFFFFFF: empty result, 0).
unsigned MDB_get_lcl_hgtdepth(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_hgtdepth_type* value);

// Alternate names: the field at position with the feature's own label reference.
unsigned mdb_get_lcl_alias_info(MDB_work_area_tag_type* area, uint32_t position, uint32_t label,
                                mdb_lcl_alias_info_type* info);
// The next at most n names (own label first): 0, 3 when none is left, 1 for missing arguments.
unsigned mdb_get_lcl_aliases(MDB_work_area_tag_type* area, mdb_lcl_alias_info_type* info, mdb_lcl_alias_type* entries,
                             uint32_t n, uint32_t* count);
// The label of the feature in the user's language: mdb_get_alias_lang_idx (MDB_LocalFields.h).
