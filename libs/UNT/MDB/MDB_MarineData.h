// The class data of the marine class fields, as each marine class overlays the auxiliary
// information of a feature (MDB_Fields.h). Units of dh_unit and dg_unit are the engine's
// unit codes: 0 feet, 1 tenths of feet, 2 metres, 3 tenths of metres.
#pragma once

#include <cstdint>

// Classes 2 (depth), 3 (height) and 13 (a range: dh_value its low end, dh_max its high end).
struct mdb_aux_depth_type {
  uint8_t dh_unit;
  int32_t dh_value;
  uint32_t dh_max;
  uint8_t dh_extra;
};

// Class 4: colour and line style.
struct mdb_aux_line_style_type {
  uint8_t ls_colour, ls_style, ls_extra;
};

// Class 6: recommended route.
struct mdb_aux_rcmnd_route_type {
  uint16_t rr_flags;
  uint8_t rr_kind, rr_has_a, rr_has_b;
  uint16_t rr_val_a, rr_val_b;
  uint8_t rr_nib_lo, rr_nib_hi;
};

// Class 7: marine light. Positions are RGN positions, 0 when the part is absent.
struct mdb_aux_light_type {
  uint8_t lt_code, lt_a, lt_b, lt_flag;
  uint32_t lt_num1, lt_num2;
  uint16_t lt_nine, lt_angle;
  uint32_t lt_ref1, lt_ref2, lt_ref3;
  uint8_t lt_nibble, lt_colour, lt_range;
  uint32_t lt_sctr_pos, lt_colour_pos;
  uint8_t lt_flash_cnt;
  uint32_t lt_flash_pos;
};

// Class 8: buoy or beacon; by_flag lies where lt_flag lies.
struct mdb_aux_buoy_type {
  uint8_t by_colour, by_light_colour, by_code, by_flag;
  uint32_t by_ref1, by_ref2, by_ref3;
  uint16_t by_nine;
  uint8_t by_flash_cnt;
  uint32_t by_flash_pos;
};

// Class 9: isolated danger; dg_value lies where dh_value lies. dg_class is 5 when the danger
// carries a value, dg_subkind then 1 for a depth and 2 for a height.
struct mdb_aux_danger_type {
  uint8_t dg_kind, dg_class, dg_unit;
  uint32_t dg_value;
  uint8_t dg_subkind;
};
